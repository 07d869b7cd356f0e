// .xlsx: a zip of XML parts, read with libzip and streamed through QXmlStreamReader.
// Only the parts a cell text needs are read: the workbook (sheet names, active sheet, date
// system), its relations, the styles (which cells carry a date format), the shared strings
// and the one sheet asked for, up to the row limit.

#include "SheetFormats.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <vector>

namespace quillet::sheets {

namespace {

// Most bytes the XML reader may pull between two marks (one token: a text, a tag). The
// reader holds a whole token in memory; a cell needs far less.
constexpr qint64 kMaxTokenBytes = qint64(4) << 20;
// Entries of a part kept at most (cell formats), and of the smaller lists (sheets,
// relations, number formats), with the longest name or target kept.
constexpr int kMaxEntries = 65536;
constexpr int kMaxListEntries = 4096;
constexpr qsizetype kMaxNameChars = 1024;

// One zip entry as a sequential device, so the XML reader pulls it in small blocks. At most
// `limit` bytes are unpacked, and at most kMaxTokenBytes between two calls of mark().
class ZipEntryDevice final : public QIODevice {
public:
    // Only stores the handle, entry index and byte limit; nothing is read until openEntry() has
    // succeeded. The limit counts all bytes unpacked from this one entry.
    ZipEntryDevice(zip_t *zip, zip_uint64_t index, qint64 limit) : m_zip(zip), m_index(index), m_limit(limit) {}
    ~ZipEntryDevice() override
    {
        if (m_file)
            zip_fclose(m_file);
    }

    // Opens the zip entry first and only then the device. On failure the message comes from the
    // archive's error state, which openPart() inspects again to tell password and encryption
    // errors apart. Unbuffered mode sends every read straight to readData(), so the byte counters
    // see each block as it is pulled.
    bool openEntry(QString *error)
    {
        m_file = zip_fopen_index(m_zip, m_index, 0);
        if (!m_file) {
            *error = QString::fromUtf8(zip_error_strerror(zip_get_error(m_zip)));
            return false;
        }
        return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // The XML reader only reads forward, and the unpacked size is not known in advance.
    bool isSequential() const override { return true; }
    // The reader has moved on to a new token.
    void mark() { m_sinceMark = 0; }
    // Set both by a libzip read error and by either byte cap. tooLarge() tells the two cases
    // apart, and failure() holds text only for a libzip error.
    bool failed() const { return m_failed; }
    bool tooLarge() const { return m_tooLarge; }
    QString failure() const { return m_failure; }

protected:
    // The bytes are counted before the caps are tested, so a block that crosses a cap is refused
    // whole. With a limit of 100 and 60 bytes already read, a 50-byte block makes the total 110
    // and fails. Returning -1 ends the XML reader's input, and the flags let parseFailed() report
    // the real cause instead of the XML error that follows.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_failed || !m_file)
            return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n < 0) {
            m_failed = true;
            m_failure = QString::fromUtf8(zip_error_strerror(zip_file_get_error(m_file)));
            return -1;
        }
        m_total += n;
        m_sinceMark += n;
        if (m_total > m_limit || m_sinceMark > kMaxTokenBytes) {
            m_failed = m_tooLarge = true;
            return -1;
        }
        return n;
    }
    // The device is opened read-only, so writes are refused.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_t *m_zip;
    zip_uint64_t m_index;
    qint64 m_limit;
    // Null until openEntry() succeeds; the destructor closes it only if it was opened.
    zip_file_t *m_file = nullptr;
    qint64 m_total = 0;
    qint64 m_sinceMark = 0;
    bool m_failed = false;
    bool m_tooLarge = false;
    QString m_failure;
};

// One entry of a .rels part; relations() keys it by its Id.
struct Relation {
    QString type;
    QString target; // part name inside the zip
};

// Text of an OOXML string: control characters are written as _xHHHH_.
QString decodeEscapes(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        // Requiring i + 6 < size ensures the closing underscore at s[i + 6] exists before it is
        // read.
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            bool ok = false;
            const uint code = QStringView(s).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 7;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// Appends up to the cell text limit.
void appendCapped(QString &to, QStringView text)
{
    // Once the text holds kMaxCellChars characters nothing more is added; before that, only enough
    // of `text` to reach the cap is taken.
    if (to.size() < kMaxCellChars)
        to += text.left(kMaxCellChars - to.size());
}

// Column number from a cell reference such as "AB12"; 0 when it has no letters.
int columnOf(QStringView ref)
{
    int col = 0;
    for (QChar c : ref) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            col = col * 26 + (u - u'A' + 1);
        else if (u >= u'a' && u <= u'z')
            col = col * 26 + (u - u'a' + 1);
        else
            break;
        if (col > kRowBeyond)
            return kRowBeyond;
    }
    return col;
}

// Skips the leading letters (any letter isLetter() accepts) and reads the rest as a bounded
// number, so "AB12" gives the number from "12".
int rowOf(QStringView ref)
{
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    return boundedNumber(ref.mid(i));
}

// Only "1" and "true" in any case count; "0", "false", an empty value and anything else are false.
bool truthy(QStringView v)
{
    return v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
}

// Keeps the parsed workbook and the open archive. load() must succeed before any other call: it
// fills m_sheets, m_active, m_date1904, m_styleKinds and m_sstPart, which readSheet() then uses.
// The object owns the zip handle.
class XlsxFile final : public SheetFile {
public:
    struct Sheet {
        QString name;
        QString part;
    };

    // Takes ownership of `zip`; the destructor discards it.
    XlsxFile(const QString &path, zip_t *zip) : m_path(path), m_zip(zip) {}
    // zip_discard closes the archive without writing anything back.
    ~XlsxFile() override
    {
        if (m_zip)
            zip_discard(m_zip);
    }

    bool load(QString *error);

    Kind kind() const override { return Kind::Xlsx; }
    // Lists only the entries load() kept as worksheets, in workbook order.
    QStringList sheetNames() const override
    {
        QStringList out;
        for (const Sheet &s : m_sheets)
            out << s.name;
        return out;
    }
    // An index into the kept sheets, not the workbook's own tab number.
    int activeSheet() const override { return m_active; }
    std::optional<SheetData> readSheet(int index, const SheetReadOptions &options, QString *error) override;

private:
    // Opens a part for streaming; nullptr when it is absent (error left empty) or unreadable.
    std::unique_ptr<ZipEntryDevice> openPart(const QString &part, QString *error) const;
    // Sets *error from a failed parse of `part`.
    bool parseFailed(const QXmlStreamReader &xml, const ZipEntryDevice &dev, const QString &part,
                     QString *error) const;
    QHash<QString, Relation> relations(const QString &part, QString *error) const;
    bool loadStyles(const QString &part, QString *error);
    // Reads the shared strings named in `needed` (ascending), and no further than the last
    // of them; an index past the table gives an empty text.
    bool loadSharedStrings(const std::vector<qint64> &needed, std::vector<QString> *strings, RowCollector &rows,
                           QString *error) const;
    QString cellText(QStringView type, int style, const QString &value) const;

    QString m_path;
    zip_t *m_zip;
    std::vector<Sheet> m_sheets;
    int m_active = 0;
    // Set from the workbook's date1904 flag and passed to serialDateText() with every date serial.
    bool m_date1904 = false;
    std::vector<DateKind> m_styleKinds; // per cell format (the s attribute)
    // Empty when the workbook names no shared-strings part; shared-string cells then read as empty
    // text.
    QString m_sstPart;
};

// "xl/workbook.xml" gives "xl/". A name with no slash, such as the empty package name, gives an
// empty folder.
QString partFolder(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// Backslashes become slashes. A leading slash means the path starts at the package root; any other
// target is taken relative to the source part's folder. For example, source "xl/workbook.xml" with
// target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml". cleanPath folds away "." and
// ".." segments.
QString resolveTarget(const QString &sourcePart, const QString &target)
{
    QString t = target;
    t.replace(u'\\', u'/');
    if (t.startsWith(u'/'))
        return QDir::cleanPath(t.mid(1));
    return QDir::cleanPath(partFolder(sourcePart) + t);
}

// Finds the part by name, ignoring case. Callers rely on the contract that an absent part returns
// nullptr with an empty error while a failed open sets the error. Each device is capped at
// kMaxPartBytes.
std::unique_ptr<ZipEntryDevice> XlsxFile::openPart(const QString &part, QString *error) const
{
    error->clear();
    const zip_int64_t index = zip_name_locate(m_zip, part.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return nullptr;
    auto dev = std::make_unique<ZipEntryDevice>(m_zip, zip_uint64_t(index), kMaxPartBytes);
    QString why;
    if (!dev->openEntry(&why)) {
        // The archive's error code after the failed open separates password or encryption problems
        // from other damage.
        const int code = zip_error_code_zip(zip_get_error(m_zip));
        *error = (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
                     ? passwordFileMessage(m_path)
                     : damagedFileMessage(m_path, part + QStringLiteral(": ") + why);
        return nullptr;
    }
    return dev;
}

// The size cap and the read error are checked before the XML error, because a refused read appears
// to the reader as broken XML. Returns true when *error was set.
bool XlsxFile::parseFailed(const QXmlStreamReader &xml, const ZipEntryDevice &dev, const QString &part,
                           QString *error) const
{
    if (dev.tooLarge())
        *error = tooLargeFileMessage(m_path);
    else if (dev.failed())
        *error = damagedFileMessage(m_path, part + QStringLiteral(": ") + dev.failure());
    else if (xml.hasError())
        *error = damagedFileMessage(m_path, part + QStringLiteral(": ") + xml.errorString());
    else
        return false;
    return true;
}

// For "xl/workbook.xml" this reads "xl/_rels/workbook.xml.rels"; for the empty package name it
// reads "_rels/.rels". A missing .rels part gives an empty map and an empty error. On a duplicate
// Id the later entry replaces the earlier one. A parse error is left in *error, so callers check
// it rather than the map.
QHash<QString, Relation> XlsxFile::relations(const QString &part, QString *error) const
{
    QHash<QString, Relation> out;
    const QString relsPart = partFolder(part) + QStringLiteral("_rels/") + part.mid(partFolder(part).size())
                             + QStringLiteral(".rels");
    auto dev = openPart(relsPart, error);
    if (!dev)
        return out;
    QXmlStreamReader xml(dev.get());
    while (!xml.atEnd() && out.size() < kMaxListEntries) {
        // Called before every token, so the per-token cap counts only the bytes pulled for that
        // one token.
        dev->mark();
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // External targets point outside the package and are not parts, so they are dropped.
        if (a.value(QLatin1String("TargetMode")) != u"External")
            out.insert(a.value(QLatin1String("Id")).left(kMaxNameChars).toString(),
                       {a.value(QLatin1String("Type")).left(kMaxNameChars).toString(),
                        resolveTarget(part, a.value(QLatin1String("Target")).left(kMaxNameChars).toString())});
    }
    parseFailed(xml, *dev, relsPart, error);
    return out;
}

// The steps run in order: package relations name the workbook part, the workbook gives the sheet
// list and flags, the workbook's relations resolve each sheet, the shared strings and the styles,
// and finally the styles are loaded. The default workbook name stays when no package relation has
// an officeDocument type, including when the package .rels part is missing.
bool XlsxFile::load(QString *error)
{
    // The workbook part, as the package's relations name it.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relation &r : relations(QString(), error))
        if (r.type.endsWith(u"/officeDocument"))
            workbookPart = r.target;
    if (!error->isEmpty())
        return false;

    auto dev = openPart(workbookPart, error);
    // An absent workbook part leaves the error empty, and that case is reported as an unsupported
    // file.
    if (!dev) {
        if (error->isEmpty())
            *error = unsupportedFileMessage(m_path); // a zip, but no workbook in it
        return false;
    }
    struct Entry {
        QString name, relId;
    };
    std::vector<Entry> entries;
    int activeTab = 0;
    QXmlStreamReader xml(dev.get());
    // The cap counts sheet entries only; other elements do not count toward it.
    while (!xml.atEnd() && entries.size() < size_t(kMaxListEntries)) {
        dev->mark();
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView n = xml.name();
        if (n == u"workbookPr") {
            m_date1904 = truthy(xml.attributes().value(QLatin1String("date1904")));
        } else if (n == u"workbookView") {
            // toInt() gives 0 for a missing or malformed value, which selects the first tab.
            activeTab = xml.attributes().value(QLatin1String("activeTab")).toInt();
        } else if (n == u"sheet") {
            Entry e;
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                if (a.name() == u"name")
                    e.name = a.value().left(kMaxNameChars).toString();
                else if (a.name() == u"id") // r:id, whatever the prefix
                    e.relId = a.value().left(kMaxNameChars).toString();
            }
            entries.push_back(e);
        }
    }
    if (parseFailed(xml, *dev, workbookPart, error))
        return false;

    const QHash<QString, Relation> rels = relations(workbookPart, error);
    if (!error->isEmpty())
        return false;
    QString stylesPart;
    for (const Relation &r : rels) {
        if (r.type.endsWith(u"/sharedStrings"))
            m_sstPart = r.target;
        else if (r.type.endsWith(u"/styles"))
            stylesPart = r.target;
    }
    // Chart sheets and the like are not worksheets; the active tab counts them all.
    for (int i = 0; i < int(entries.size()); ++i) {
        const Relation r = rels.value(entries[size_t(i)].relId);
        if (!r.type.isEmpty() && !r.type.endsWith(u"/worksheet"))
            continue;
        if (i == activeTab)
            m_active = int(m_sheets.size());
        m_sheets.push_back({entries[size_t(i)].name, r.target});
    }
    if (m_sheets.empty()) {
        *error = damagedFileMessage(m_path, QStringLiteral("没有工作表"));
        return false;
    }
    // Without a styles part m_styleKinds stays empty, and cellText() then reads every number as a
    // plain number.
    return stylesPart.isEmpty() || loadStyles(stylesPart, error);
}

// Custom number formats are collected as they appear, and each xf inside cellXfs is appended in
// document order, so its position equals the cell's s attribute. A custom code is used when its id
// was seen; otherwise the built-in id decides the date kind. xf elements outside cellXfs (cell
// style formats) are not counted. An absent part returns true.
bool XlsxFile::loadStyles(const QString &part, QString *error)
{
    auto dev = openPart(part, error);
    if (!dev)
        return error->isEmpty();
    QHash<int, QString> codes;
    bool inCellXfs = false;
    QXmlStreamReader xml(dev.get());
    while (!xml.atEnd() && m_styleKinds.size() < size_t(kMaxEntries)) {
        dev->mark();
        const auto token = xml.readNext();
        // The end of cellXfs is checked before the start-element filter below; otherwise that end
        // tag would be skipped.
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView n = xml.name();
        if (n == u"numFmt") {
            const QXmlStreamAttributes a = xml.attributes();
            if (codes.size() < kMaxListEntries)
                codes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                             a.value(QLatin1String("formatCode")).left(1024).toString());
        } else if (n == u"cellXfs") {
            inCellXfs = true;
        } else if (n == u"xf" && inCellXfs) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            const auto code = codes.constFind(id);
            m_styleKinds.push_back(code != codes.cend() ? formatCodeDateKind(*code) : builtinDateKind(id));
        }
    }
    return !parseFailed(xml, *dev, part, error);
}

// One forward pass: index counts si items from 0, and next walks the sorted needed list.
// strings[k] is filled for needed[k]. Indices past the end of the table keep their empty text.
// Rich-text runs add several t elements to one item, and they are joined. Each kept string charges
// the row budget; a 10-character text costs 10*2+32 = 52.
bool XlsxFile::loadSharedStrings(const std::vector<qint64> &needed, std::vector<QString> *strings,
                                 RowCollector &rows, QString *error) const
{
    strings->assign(needed.size(), QString());
    if (m_sstPart.isEmpty() || needed.empty())
        return true;
    auto dev = openPart(m_sstPart, error);
    if (!dev)
        return error->isEmpty();
    QXmlStreamReader xml(dev.get());
    qint64 index = -1;
    size_t next = 0; // the next needed string
    bool inItem = false;
    QString text;
    while (!xml.atEnd() && next < needed.size()) {
        dev->mark();
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView n = xml.name();
            if (n == u"si") {
                inItem = true;
                ++index;
                text.clear();
            } else if (n == u"rPh" || n == u"phoneticPr") {
                // Phonetic runs hold t elements of their own, which would otherwise be joined into
                // the item's text.
                xml.skipCurrentElement(); // reading aids, not part of the text
            } else if (n == u"t" && inItem) {
                const QString t = xml.readElementText();
                // Every t element is read to move the reader on, but only the text of a needed
                // item is kept.
                if (index == needed[next])
                    appendCapped(text, t.contains(u"_x") ? decodeEscapes(t) : t);
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"si") {
            inItem = false;
            // needed holds no duplicates, so each item matches at most one slot, and next advances
            // once per match.
            if (index == needed[next]) {
                rows.charge(text.size() * qint64(sizeof(QChar)) + 32);
                (*strings)[next++] = text;
                if (rows.overBudget()) {
                    *error = tooLargeFileMessage(m_path);
                    return false;
                }
            }
        }
    }
    // If every needed string was found the loop stopped early and the rest of the part is never
    // checked. If the table ran out first, the remaining slots stay empty, and only a real parse
    // error fails.
    return next == needed.size() || !parseFailed(xml, *dev, m_sstPart, error);
}

// An empty type or "n" is a number. The style index picks a date kind; -1 or any index past the
// styles table means no date. A date style with a value that parses as a number gives date text;
// any other value goes to numberText().
QString XlsxFile::cellText(QStringView type, int style, const QString &value) const
{
    if (type.isEmpty() || type == u"n") {
        if (value.isEmpty())
            return {};
        const DateKind kind = style >= 0 && size_t(style) < m_styleKinds.size() ? m_styleKinds[size_t(style)]
                                                                                 : DateKind::None;
        if (kind != DateKind::None) {
            bool ok = false;
            const double serial = value.toDouble(&ok);
            if (ok)
                return serialDateText(serial, kind, m_date1904);
        }
        return numberText(QStringView(value));
    }
    if (type == u"b")
        return truthy(value) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // An ISO value that does not parse is returned unchanged. A date with no time part, or a time
    // of exactly midnight, is shown as a date alone.
    if (type == u"d") {
        const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
        if (!dt.isValid())
            return value;
        if (!value.contains(u'T') || dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // "str" (a formula's text), "inlineStr", "e" (an error such as #N/A): the text itself.
    return value.contains(u"_x") ? decodeEscapes(value) : value;
}

// Reads the sheet part once, storing each cell in the RowCollector as it is found. Shared-string
// cells are only recorded during that pass; afterwards their indices are sorted and resolved in a
// single pass over the shared strings, which stops at the highest index used. Unlike the helpers,
// `error` may be null here.
std::optional<SheetData> XlsxFile::readSheet(int index, const SheetReadOptions &options, QString *error)
{
    QString err;
    if (index < 0 || index >= int(m_sheets.size())) {
        if (error)
            *error = noSuchSheetMessage(index);
        return std::nullopt;
    }
    const Sheet &sheet = m_sheets[size_t(index)];
    auto dev = openPart(sheet.part, &err);
    if (!dev) {
        if (error)
            *error = err.isEmpty() ? damagedFileMessage(m_path, sheet.part) : err;
        return std::nullopt;
    }

    RowCollector rows(options);
    struct Shared {
        int row, col;
        qint64 index;
    };
    std::vector<Shared> shared; // cells that name a shared string, filled in at the end
    bool truncated = false;
    bool inData = false;
    // The last row and column seen; they supply the position when a row or cell has no r
    // attribute.
    int rowNum = 0, colNum = 0;
    // Counts empty rows skipped past the row limit, so a part made only of such rows still ends
    // the loop.
    int rowsPast = 0;
    QXmlStreamReader xml(dev.get());
    while (!xml.atEnd() && !rows.overBudget()) {
        dev->mark();
        const auto token = xml.readNext();
        // Nothing after sheetData is read, such as merged ranges.
        if (token == QXmlStreamReader::EndElement && xml.name() == u"sheetData")
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView n = xml.name();
        if (n == u"sheetData") {
            inData = true;
            continue;
        }
        if (!inData)
            continue;
        if (n == u"row") {
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            // A missing r means the row after the previous one, capped at kRowBeyond.
            rowNum = r.isEmpty() ? std::min(rowNum + 1, kRowBeyond) : boundedNumber(r);
            colNum = 0;
            if (rowNum > rows.maxRows()) {
                // Past the limit a row with cells ends the read, whatever they hold; rows
                // without cells (a height, a format) are passed over, a bounded number.
                if (xml.readNextStartElement()) {
                    truncated = true;
                    break;
                }
                if (++rowsPast > kRowBeyond)
                    break;
                continue;
            }
            // A false return from progress() means the read was cancelled.
            if (!rows.progress(rowNum)) {
                if (error)
                    *error = cancelledMessage();
                return std::nullopt;
            }
            continue;
        }
        // Row-level elements other than cells are skipped whole, with their contents.
        if (n != u"c") {
            xml.skipCurrentElement();
            continue;
        }

        const QXmlStreamAttributes a = xml.attributes();
        const QStringView ref = a.value(QLatin1String("r"));
        const QString type = a.value(QLatin1String("t")).toString();
        const QStringView s = a.value(QLatin1String("s"));
        const int style = s.isEmpty() ? -1 : s.toInt();
        // A cell with no reference takes the column after the previous cell, capped at kRowBeyond.
        const int col = ref.isEmpty() ? std::min(colNum + 1, kRowBeyond) : columnOf(ref);
        colNum = col;
        // When no row number is known yet, the cell's own reference supplies it.
        if (rowNum == 0 && !ref.isEmpty())
            rowNum = rowOf(ref);
        // A row number taken from the cell reference can also pass the limit.
        if (rowNum > rows.maxRows()) {
            truncated = true;
            break;
        }
        // Column 0 comes from a reference with no letters. Cells outside the column limit, or with
        // no valid row, are skipped whole.
        if (col < 1 || col > rows.maxColumns() || rowNum < 1) {
            xml.skipCurrentElement();
            continue;
        }

        QString value;
        // v holds the stored value, and is holds an inline string given as plain t elements or as
        // runs of t elements. Other children, such as a formula, are skipped.
        while (xml.readNextStartElement()) {
            const QStringView child = xml.name();
            if (child == u"v") {
                value = xml.readElementText();
                value.truncate(kMaxCellChars);
            } else if (child == u"is") {
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"t") {
                        appendCapped(value, xml.readElementText());
                    } else if (xml.name() == u"r") {
                        while (xml.readNextStartElement()) {
                            if (xml.name() == u"t")
                                appendCapped(value, xml.readElementText());
                            else
                                xml.skipCurrentElement();
                        }
                    } else {
                        xml.skipCurrentElement();
                    }
                }
            } else {
                xml.skipCurrentElement();
            }
        }
        // The loop ends here, and parseFailed() below turns the error into a message.
        if (xml.hasError())
            break;
        // The value is an index into the shared strings. A negative or non-numeric index drops the
        // cell, so it is never set.
        if (type == u"s") {
            bool ok = false;
            const qint64 index = value.trimmed().toLongLong(&ok);
            if (ok && index >= 0) {
                shared.push_back({rowNum, col, index});
                rows.charge(sizeof(Shared));
            }
            continue;
        }
        rows.set(rowNum, col, cellText(type, style, value));
    }
    // A read cut short at the row limit is not checked for parse errors.
    if (!truncated && parseFailed(xml, *dev, sheet.part, &err)) {
        if (error)
            *error = err;
        return std::nullopt;
    }
    if (!shared.empty()) {
        // Sorting and removing duplicates turns indices 5, 2, 5 into 2, 5, the ascending order
        // loadSharedStrings() needs.
        std::vector<qint64> needed;
        needed.reserve(shared.size());
        for (const Shared &c : shared)
            needed.push_back(c.index);
        std::sort(needed.begin(), needed.end());
        needed.erase(std::unique(needed.begin(), needed.end()), needed.end());
        std::vector<QString> strings;
        if (!loadSharedStrings(needed, &strings, rows, &err)) {
            if (error)
                *error = err;
            return std::nullopt;
        }
        // lower_bound finds each index's position in needed, which is also its slot in strings.
        for (const Shared &c : shared)
            rows.set(c.row, c.col,
                     strings[size_t(std::lower_bound(needed.begin(), needed.end(), c.index) - needed.begin())]);
    }
    // The last cells or the shared strings may have pushed the collector past its budget after the
    // loop's check.
    if (rows.overBudget()) {
        if (error)
            *error = tooLargeFileMessage(m_path);
        return std::nullopt;
    }
    return rows.finish(sheet.name, truncated);
}

} // namespace

// ZIP_CHECKCONS makes libzip check the archive's consistency when opening it. When the open fails,
// the error code is turned into text through a temporary zip_error_t. When load() fails, the file
// object is destroyed, and its destructor discards the archive.
std::unique_ptr<SheetFile> openXlsx(const QString &path, QString *error)
{
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        *error = damagedFileMessage(path, QString::fromUtf8(zip_error_strerror(&e)));
        zip_error_fini(&e);
        return nullptr;
    }
    auto file = std::make_unique<XlsxFile>(path, zip);
    QString err;
    if (!file->load(&err)) {
        *error = err;
        return nullptr;
    }
    return file;
}

} // namespace quillet::sheets
