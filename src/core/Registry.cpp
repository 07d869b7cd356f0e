#include "Registry.h"

#include <QSettings>

namespace quillet {

namespace {
const QString kGroup = QStringLiteral("TVKQLT_CDHP/");
}

Registry::Registry(const QString &filePath)
    : m_settings(filePath.isEmpty()
                     ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                   QStringLiteral("Tarnvik"), QStringLiteral("Quillet"))
                     : std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

Registry::~Registry() = default;

QString Registry::read(const QString &name) const
{
    const QVariant v = m_settings->value(kGroup + name);
    return v.isValid() ? v.toString() : QStringLiteral("空");
}

bool Registry::write(const QString &name, const QString &value)
{
    m_settings->setValue(kGroup + name, value);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QString Registry::location() const
{
    return m_settings->fileName();
}

} // namespace quillet
