#include "IniFile.h"

#include "SafeOutput.h"

#include <QFile>
#include <QFileInfo>

namespace quillet {

namespace {

QString escapeValue(const QString &v)
{
    QString out;
    out.reserve(v.size());
    for (QChar c : v) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString unescapeValue(QStringView v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == u'\\' && i + 1 < v.size()) {
            const QChar n = v[i + 1];
            if (n == u'\\' || n == u'n' || n == u'r') {
                out += n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : QChar(u'\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
    reload();
}

bool IniFile::reload()
{
    m_sections.clear();
    m_dirty = false;
    QFile f(m_path);
    if (m_path.isEmpty() || !f.exists())
        return true;
    // A pipe or a device in its place would block or never end.
    if (!QFileInfo(m_path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    setText(QString::fromUtf8(bytes));
    m_dirty = false;
    return true;
}

void IniFile::setText(const QString &text)
{
    m_sections.clear();
    Section *current = nullptr;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView raw : lines) {
        QStringView line = raw;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
            continue;
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            const QString name = t.mid(1, t.size() - 2).trimmed().toString();
            current = find(name);
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || !current)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        const QString value = unescapeValue(line.mid(eq + 1));
        bool replaced = false;
        for (auto &e : current->entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            current->entries.push_back({key, value});
    }
    m_dirty = true;
}

QString IniFile::toText() const
{
    QString out;
    for (const auto &s : m_sections) {
        out += u'[' + s.name + QStringLiteral("]\n");
        for (const auto &e : s.entries)
            out += e.key + u'=' + escapeValue(e.value) + u'\n';
        out += u'\n';
    }
    return out;
}

bool IniFile::flush(QString *error)
{
    if (!m_dirty)
        return true;
    // A new file beside the old one, renamed into place; a link or a special file standing
    // at the path is refused, never written through.
    SafeOutputFile f(m_path);
    if (!f.open() || !f.write(toText().toUtf8()) || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    m_dirty = false;
    return true;
}

IniFile::Section *IniFile::find(const QString &section)
{
    for (auto &s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::find(const QString &section) const
{
    return const_cast<IniFile *>(this)->find(section);
}

QString IniFile::value(const QString &section, const QString &key, const QString &def) const
{
    if (const Section *s = find(section))
        for (const auto &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return def;
}

int IniFile::intValue(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    const int v = value(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    if (const Section *s = find(section))
        for (const auto &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = find(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    m_dirty = true;
    for (auto &e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    }
    s->entries.push_back({key, value});
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    if (Section *s = find(section)) {
        std::erase_if(s->entries, [&](const Entry &e) {
            return e.key.compare(key, Qt::CaseInsensitive) == 0;
        });
        m_dirty = true;
    }
}

void IniFile::eraseSection(const QString &section)
{
    std::erase_if(m_sections, [&](const Section &s) {
        return s.name.compare(section, Qt::CaseInsensitive) == 0;
    });
    m_dirty = true;
}

bool IniFile::hasSection(const QString &section) const
{
    return find(section) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const auto &s : m_sections)
        out << s.name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = find(section))
        for (const auto &e : s->entries)
            out << e.key;
    return out;
}

} // namespace quillet
