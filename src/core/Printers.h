#pragma once
// Choosing the printer made current at start.

#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// The installed printer that `name` (or, when it is blank, the stored default) names,
// compared without regard to case; nullopt leaves the current printer as it is.
// With no name at all and more than one printer, nothing is chosen.
std::optional<QString> matchPrinter(const QString &name, const QString &storedDefault, const QStringList &installed);

} // namespace quillet
