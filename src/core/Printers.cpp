#include "Printers.h"

namespace quillet {

std::optional<QString> matchPrinter(const QString &name, const QString &storedDefault, const QStringList &installed)
{
    QString wanted = name.trimmed();
    if (wanted.isEmpty())
        wanted = storedDefault.trimmed();
    if (wanted.isEmpty() && installed.size() > 1)
        return std::nullopt;
    for (const QString &p : installed)
        if (p.toUpper() == wanted.toUpper())
            return p;
    return std::nullopt;
}

} // namespace quillet
