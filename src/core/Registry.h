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
    // False when the store could not be written.
    bool write(const QString &name, const QString &value);
    // Where the values are kept (a file on Linux), for messages.
    QString location() const;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace quillet
