#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillet. Arguments go to the program
# (for example --home DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/bin/quillet "$@"
