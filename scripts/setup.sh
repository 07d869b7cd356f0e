#!/usr/bin/env bash
# Installs the Debian 12 packages Quillet needs to build, run and test, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev libqt6sql6-sqlite libsqlite3-dev
  libxlsxwriter-dev libfreexl-dev libzip-dev nettle-dev mdbtools-dev
  libgtest-dev libbenchmark-dev
  fonts-wqy-microhei fonts-noto-cjk
  # The fonts templates are made for: 宋体, 楷体 and 黑体 with ASCII half an em wide.
  fonts-arphic-uming fonts-arphic-ukai fonts-wqy-zenhei
  xvfb xauth imagemagick poppler-utils
  # A real printer queue for the printing tests (a private scheduler with a cups-pdf queue).
  cups printer-driver-cups-pdf
  qt6-translations-l10n
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
