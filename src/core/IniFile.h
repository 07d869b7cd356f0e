#pragma once
// Sectioned settings file (Config.ini, Debug.ini, template cache files): UTF-8, sections and
// keys found without regard to case, their order kept, values written raw (a comma stays a
// comma) with line breaks and backslashes escaped. Changes stay in memory until flush(), which
// writes a temporary file and renames it into place.

#include <QString>
#include <QStringList>

#include <vector>

namespace quillet {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString &path); // reads the file when it exists

    const QString &path() const { return m_path; }
    // Reads the file again, dropping unflushed changes. A missing file gives an empty store.
    bool reload();
    // Writes atomically when anything changed since the last read or flush.
    bool flush(QString *error = nullptr);

    QString value(const QString &section, const QString &key, const QString &def = {}) const;
    int intValue(const QString &section, const QString &key, int def) const;
    bool contains(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);
    bool hasSection(const QString &section) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // The whole file as text, as flush() would write it.
    QString toText() const;
    // Replaces the content by the parsed text (unflushed).
    void setText(const QString &text);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    Section *find(const QString &section);
    const Section *find(const QString &section) const;

    QString m_path;
    std::vector<Section> m_sections;
    bool m_dirty = false;
};

} // namespace quillet
