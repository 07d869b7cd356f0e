#pragma once
// The program's values under the current user's key: RunPath, Version, FullPath.

#include <QString>

#include <memory>

class QSettings;

namespace quillet {

class Registry {
public:
    // Native store (organisation "Tarnvik", application "Quillet"), or an INI file at
    // `filePath` when given (tests).
    explicit Registry(const QString &filePath = {});
    ~Registry();

    // The value's text, or "空" when it does not exist.
    QString read(const QString &name) const;
    bool write(const QString &name, const QString &value);

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace quillet
