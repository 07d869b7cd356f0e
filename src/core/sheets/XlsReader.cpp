// .xls (and the other OLE workbooks of that family) through libfreexl, which gives cells as
// numbers, UTF-8 texts and already formatted dates.
//
// libfreexl trusts the file's compound-file structure and sizes: a bad directory entry makes
// it read past its buffers, and a sheet's claimed dimensions decide how much it allocates.
// So the file is checked here first (header, sector chains, directory entries, the Workbook
// stream) and the Workbook's records are scanned for what libfreexl will allocate; a file
// that fails is refused before libfreexl sees it.

#include "SheetFormats.h"

#include <QFile>

#include <freexl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace quillet::sheets {

namespace {

QString freexlError(int code)
{
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
        return QStringLiteral("文件头无效");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("读取出错，文件可能不完整");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件中没有工作簿");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("文字编码无法识别");
    default:
        return QStringLiteral("freexl 错误 %1").arg(code);
    }
}

// An encrypted .xlsx is an OLE file holding a stream named "EncryptedPackage".
bool isEncryptedPackage(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > (qint64(64) << 20))
        return false;
    QByteArray marker; // the stream name in UTF-16LE
    for (char c : QByteArrayView("EncryptedPackage"))
        marker.append(c).append('\0');
    return f.readAll().contains(marker);
}

constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
// Largest .xls read: libfreexl keeps every text of the workbook in memory.
constexpr qint64 kMaxXlsBytes = qint64(32) << 20;
// Cells libfreexl may allocate over all sheets (16 bytes each, whatever they hold).
constexpr qint64 kMaxXlsCells = qint64(2) << 20;
// The last day of 9999 as a date serial; libfreexl counts a date's days one by one.
constexpr double kMaxDateSerial = 2958466.0;

quint16 le16(const uchar *p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 le32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

enum class Verdict { Ok, Damaged, TooLarge };

struct Check {
    Verdict verdict = Verdict::Ok;
    QString detail;
};

Check damaged(const char *detail)
{
    return {Verdict::Damaged, QString::fromUtf8(detail)};
}

// The compound file around a workbook, checked the way libfreexl walks it: the header, the
// sector table and its index, the directory entries it reads, and the stream it will parse.
class CompoundFile {
public:
    CompoundFile(const uchar *data, qint64 size) : m_data(data), m_size(size) {}

    Check check();
    // The bytes libfreexl parses as the Workbook stream (valid after a successful check).
    const QByteArray &workbook() const { return m_workbook; }
    // The Workbook lies in the mini stream.
    bool mini() const { return m_mini; }

private:
    const uchar *sector(quint32 s) const { return m_data + (qint64(s) + 1) * m_sectorSize; }
    // The sectors of a chain through `table`; false on a loop, a link outside `count` or
    // outside the table, or a chain longer than `maxLength`.
    static bool chain(const std::vector<quint32> &table, quint32 start, quint32 count,
                      std::vector<quint32> *out);
    QByteArray gather(const std::vector<quint32> &sectors, qint64 size) const;

    const uchar *m_data;
    qint64 m_size;
    quint32 m_sectorSize = 512;
    quint32 m_sectors = 0; // whole sectors after the header
    QByteArray m_workbook;
    bool m_mini = false;
};

bool CompoundFile::chain(const std::vector<quint32> &table, quint32 start, quint32 count,
                         std::vector<quint32> *out)
{
    std::vector<bool> seen(count);
    for (quint32 s = start; s != kEndOfChain; s = table[s]) {
        if (s >= count || s >= table.size() || seen[s])
            return false;
        seen[s] = true;
        out->push_back(s);
    }
    return true;
}

QByteArray CompoundFile::gather(const std::vector<quint32> &sectors, qint64 size) const
{
    QByteArray out;
    out.reserve(qsizetype(std::min<qint64>(size, qint64(sectors.size()) * m_sectorSize)));
    for (quint32 s : sectors) {
        if (out.size() >= size)
            break;
        out.append(reinterpret_cast<const char *>(sector(s)),
                   qsizetype(std::min<qint64>(m_sectorSize, size - out.size())));
    }
    return out;
}

Check CompoundFile::check()
{
    static const uchar signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (m_size < 512 || std::memcmp(m_data, signature, 8) != 0 || le16(m_data + 0x1C) != 0xFFFE)
        return damaged("文件头无效");
    const quint16 shift = le16(m_data + 0x1E);
    if ((shift != 9 && shift != 12) || le16(m_data + 0x20) != 6 || le32(m_data + 0x38) != 4096)
        return damaged("文件头无效");
    m_sectorSize = 1u << shift;
    if (m_size < 2 * qint64(m_sectorSize))
        return damaged("文件不完整");
    m_sectors = quint32(m_size / m_sectorSize - 1);
    const quint32 perSector = m_sectorSize / 4;
    const quint32 firstDir = le32(m_data + 0x30);
    const quint32 firstMiniFat = le32(m_data + 0x3C);
    const quint32 miniFatCount = le32(m_data + 0x40);
    const quint32 firstDifat = le32(m_data + 0x44);
    const quint32 difatCount = le32(m_data + 0x48);

    // The sector table's own sectors, in the order libfreexl reads them: every used slot of
    // the header, then the index sectors. No more than the file's sectors need.
    const quint32 maxTableSectors = m_sectors / perSector + 2;
    std::vector<quint32> tableSectors;
    auto addTableSector = [&](quint32 s) {
        if (s >= m_sectors || tableSectors.size() >= maxTableSectors)
            return false;
        tableSectors.push_back(s);
        return true;
    };
    for (int i = 0; i < 109; ++i) {
        const quint32 s = le32(m_data + 0x4C + 4 * i);
        if (s != kFreeSector && !addTableSector(s))
            return damaged("扇区表无效");
    }
    if (difatCount > 0) {
        if (difatCount > m_sectors)
            return damaged("扇区表无效");
        quint32 next = firstDifat, blocks = 0;
        bool end = false;
        while (!end && blocks < difatCount) {
            if (next >= m_sectors)
                return damaged("扇区表无效");
            const uchar *p = sector(next);
            ++blocks;
            for (quint32 i = 0; i + 1 < perSector; ++i) {
                const quint32 s = le32(p + 4 * i);
                if (s == kEndOfChain) {
                    end = true;
                    break;
                }
                if (s != kFreeSector && !addTableSector(s))
                    return damaged("扇区表无效");
            }
            next = le32(p + 4 * (perSector - 1));
        }
        if (blocks != difatCount)
            return damaged("扇区表无效");
    }
    if (tableSectors.empty())
        return damaged("扇区表无效");
    std::vector<quint32> table;
    table.reserve(tableSectors.size() * perSector);
    for (quint32 s : tableSectors)
        for (quint32 i = 0; i < perSector; ++i)
            table.push_back(le32(sector(s) + 4 * i));

    // The directory; every entry's name fits its 64 bytes.
    std::vector<quint32> dirSectors;
    if (!chain(table, firstDir, m_sectors, &dirSectors) || dirSectors.empty())
        return damaged("目录无效");
    const quint32 perDirSector = m_sectorSize / 128;
    for (quint32 d : dirSectors) {
        for (quint32 i = 0; i < perDirSector; ++i) {
            const uchar *e = sector(d) + 128 * i;
            const quint16 nameBytes = le16(e + 0x40);
            const uchar type = e[0x42];
            if (nameBytes > 64 || nameBytes % 2 != 0 || (type != 0 && type != 1 && type != 2 && type != 5))
                return damaged("目录项无效");
        }
    }
    // libfreexl looks for the Workbook in the first directory sector only, taking the mini
    // stream from a "Root Entry" met before it.
    auto nameOf = [](const uchar *e) {
        QString name;
        for (int i = 0; i + 1 < le16(e + 0x40); i += 2) {
            const char16_t c = le16(e + i);
            if (c == 0)
                break;
            name += QChar(c);
        }
        return name;
    };
    quint32 rootStart = kEndOfChain, rootSize = 0, bookStart = 0, bookSize = 0;
    bool found = false;
    for (quint32 i = 0; i < perDirSector && !found; ++i) {
        const uchar *e = sector(dirSectors[0]) + 128 * i;
        const QString name = nameOf(e);
        if (name == u"Root Entry") {
            rootStart = le32(e + 0x74);
            rootSize = le32(e + 0x78);
        } else if (name == u"Workbook" || name == u"Book") {
            bookStart = le32(e + 0x74);
            bookSize = le32(e + 0x78);
            found = true;
        }
    }
    if (!found)
        return damaged("文件中没有工作簿");
    if (bookSize < 8 || bookSize > m_size)
        return damaged("工作簿大小无效");

    if (miniFatCount > 0 && bookSize <= 4096) {
        // A small Workbook lives in the mini stream, which libfreexl reads whole from the
        // root entry's chain and parses from its start.
        std::vector<quint32> rootSectors;
        if (rootSize > m_size || bookSize > rootSize || !chain(table, rootStart, m_sectors, &rootSectors)
            || qint64(rootSectors.size()) * m_sectorSize < rootSize)
            return damaged("迷你流无效");
        const quint32 miniSectors = (rootSize + 63) / 64;
        std::vector<quint32> miniFatSectors;
        if (miniFatCount > miniSectors / perSector + 1 || !chain(table, firstMiniFat, m_sectors, &miniFatSectors)
            || miniFatSectors.size() < miniFatCount)
            return damaged("迷你扇区表无效");
        std::vector<quint32> miniTable;
        for (quint32 s : miniFatSectors)
            for (quint32 i = 0; i < perSector; ++i)
                miniTable.push_back(le32(sector(s) + 4 * i));
        std::vector<quint32> bookMini;
        if (!chain(miniTable, bookStart, miniSectors, &bookMini) || qint64(bookMini.size()) * 64 < bookSize)
            return damaged("工作簿无效");
        m_workbook = gather(rootSectors, rootSize).left(qsizetype(bookSize));
        m_mini = true;
    } else {
        std::vector<quint32> bookSectors;
        if (!chain(table, bookStart, m_sectors, &bookSectors) || qint64(bookSectors.size()) * m_sectorSize < bookSize)
            return damaged("工作簿无效");
        // libfreexl follows the chain to its end, so every sector of it is scanned.
        m_workbook = gather(bookSectors, qint64(bookSectors.size()) * m_sectorSize);
    }
    return {};
}

double rkValue(quint32 rk)
{
    double v;
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

// libfreexl copies a string's characters from the record that holds it without checking
// that they are all there. These follow its reading of the records with strings (formats,
// labels and the shared-string table with its continuations) and say when it would read
// past the record.
class StringRecords {
public:
    // False when libfreexl would read outside the record.
    bool format(const uchar *r, quint32 size, int version)
    {
        if (version != 8)
            return true; // a one-byte length inside the record buffer
        return size >= 4 && unicodeFits(r, size, 4, le16(r + 2));
    }
    bool label(const uchar *r, quint32 size, int version)
    {
        if (size < 8)
            return false;
        if (version != 8)
            return 8 + quint32(le16(r + 6)) <= size;
        return unicodeFits(r, size, 8, le16(r + 6));
    }
    // The table's first record, and its continuations.
    bool sst(const uchar *r, quint32 size)
    {
        if (m_started)
            return true; // libfreexl reads one table only
        m_started = true;
        if (size < 8)
            return false;
        m_count = le32(r + 4);
        if (m_count > 1024 * 1024) {
            m_count = 0;
            return true; // refused by libfreexl itself
        }
        return strings(r, size, 8);
    }
    bool continued(const uchar *r, quint32 size)
    {
        if (!m_started || m_index >= m_count)
            return true;
        quint32 p = 0;
        if (m_pendingLength > 0) {
            if (size < 1)
                return false;
            const bool wide = r[0] & 1;
            p = 1;
            const quint32 rest = m_pendingLength - m_pendingDone;
            if (wide && p + 2 * quint64(rest) > size)
                return false;
            p += wide ? 2 * rest : rest; // narrow text is checked byte by byte by libfreexl
            if (!wide && p > size)
                return true; // libfreexl stops there (a damaged file)
            p += m_skip;
            m_skip = p >= size ? p - size : 0;
            m_nextSkip = 0;
            m_pendingLength = m_pendingDone = 0;
            ++m_index;
        }
        return strings(r, size, p);
    }

private:
    // A Unicode string of `chars` characters whose flags byte is at `at`.
    static bool unicodeFits(const uchar *r, quint32 size, quint32 at, quint32 chars)
    {
        if (at + 1 > size)
            return false;
        const uchar flags = r[at];
        const quint64 start = at + 1 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
        return start + quint64(chars) * ((flags & 1) ? 2 : 1) <= size;
    }
    bool strings(const uchar *r, quint32 size, quint64 p)
    {
        for (; m_index < m_count; ++m_index) {
            if (p >= size)
                return true;
            p += m_nextSkip;
            if (p + 3 > size)
                return false; // the length and flags lie outside the record
            const quint32 chars = le16(r + p);
            p += 2;
            const uchar flags = r[p];
            quint64 extra = 0;
            quint64 q = p + 1;
            if (flags & 0x08) {
                if (q + 2 > size)
                    return false;
                extra += quint64(le16(r + q)) * 4;
                q += 2;
            }
            if (flags & 0x04) {
                if (q + 4 > size)
                    return false;
                extra += le32(r + q);
                q += 4;
            }
            p = q;
            m_skip = extra;
            m_nextSkip = 0;
            const quint64 required = quint64(chars) * ((flags & 1) ? 2 : 1);
            if (p > size)
                return false;
            if (required > size - p) {
                // Continued in the next record.
                m_pendingLength = chars;
                m_pendingDone = quint32((flags & 1) ? (size - p) / 2 : size - p);
                return true;
            }
            if (chars == 0)
                return true; // refused by libfreexl itself
            p += required + m_skip;
            m_nextSkip = p >= size ? p - size : 0;
            if (m_nextSkip > 8224)
                return false; // past any record: libfreexl would read far outside
        }
        return true;
    }

    bool m_started = false;
    quint32 m_count = 0;
    quint32 m_index = 0;
    quint64 m_skip = 0;
    quint64 m_nextSkip = 0;
    quint32 m_pendingLength = 0;
    quint32 m_pendingDone = 0;
};

// Scans the Workbook's records for what libfreexl would make of them: the cells it allocates
// for each sheet (its claimed dimensions, or the furthest cell when it claims none), and date
// cells it would count out day by day.
Check scanWorkbook(QByteArrayView stream, bool mini)
{
    // Cells per substream: each DIMENSION record allocates anew; without one, the furthest
    // cell decides. Each sheet whose substream has no DIMENSION makes libfreexl allocate once
    // more for the sheet active at the end, whatever its size.
    qint64 cells = 0, largest = 0, current = 0;
    int version = 0;
    bool inSubstream = false, hasDimension = false;
    qint64 maxRow = -1, maxCol = -1;
    std::vector<qsizetype> withDimension; // where the substreams that have one begin
    std::vector<quint32> sheetOffsets;
    qsizetype substreamStart = 0;
    auto endSheet = [&] {
        if (!inSubstream)
            return;
        if (!hasDimension && maxRow >= 0)
            current += (maxRow + 1) * (maxCol + 1);
        if (hasDimension)
            withDimension.push_back(substreamStart);
        cells += current;
        largest = std::max(largest, current);
        inSubstream = hasDimension = false;
        current = 0;
        maxRow = maxCol = -1;
    };
    std::vector<quint16> xfFormats;
    std::vector<bool> customFormats(65536);
    auto isDateXf = [&](quint16 xf) {
        if (xf >= xfFormats.size())
            return false;
        const quint16 f = xfFormats[xf];
        return (f >= 14 && f <= 22) || (f >= 45 && f <= 47) || customFormats[f];
    };
    auto dateOk = [](double v) { return !(v >= kMaxDateSerial && v < 2147483648.0); };

    StringRecords strings;
    quint16 previousType = 0; // the last record that was not a continuation
    const auto *data = reinterpret_cast<const uchar *>(stream.data());
    qsizetype pos = 0;
    while (pos + 4 <= stream.size()) {
        const quint16 type = le16(data + pos);
        const quint16 size = le16(data + pos + 2);
        // The main stream ends at an empty record; the mini stream is read to its size.
        if ((!mini && type == 0 && size == 0) || size > 8224 || pos + 4 + size > stream.size())
            break;
        const uchar *r = data + pos + 4;
        const qsizetype start = pos;
        pos += 4 + size;
        bool stringsOk = true;
        if (type == 0x003C) // CONTINUE
            stringsOk = previousType != 0x00FC || strings.continued(r, size);
        else
            previousType = type;
        if (type == 0x00FC) // SST
            stringsOk = strings.sst(r, size);
        else if (type == 0x041E)
            stringsOk = strings.format(r, size, version);
        else if (type == 0x0204)
            stringsOk = strings.label(r, size, version);
        if (!stringsOk)
            return damaged("文字记录无效");
        switch (type) {
        case 0x0809: // BOF
            if (version == 0 && size >= 2)
                version = le16(r) == 0x0600 ? 8 : 5;
            endSheet();
            inSubstream = true;
            substreamStart = start;
            break;
        case 0x0085: // SHEET
            if (size >= 4)
                sheetOffsets.push_back(le32(r));
            if (sheetOffsets.size() > 4096)
                return {Verdict::TooLarge, {}};
            break;
        case 0x000A: // EOF
            endSheet();
            break;
        case 0x0200: // DIMENSION
            if (size < (version == 8 ? 12 : 8))
                return damaged("工作表尺寸无效");
            current += version == 8 ? qint64(le32(r + 4)) * le16(r + 10) : qint64(le16(r + 2)) * le16(r + 6);
            hasDimension = true;
            break;
        case 0x041E: // FORMAT
            if (size >= 2)
                customFormats[le16(r)] = true;
            break;
        case 0x00E0: // XF
            if (size >= 4)
                xfFormats.push_back(le16(r + 2));
            break;
        case 0x0203: // NUMBER
        case 0x027E: // RK
        case 0x00BD: // MULRK
        case 0x0205: // BOOLERR
        case 0x0204: // LABEL
        case 0x00FD: // LABELSST
        case 0x0201: // BLANK
        case 0x00BE: // MULBLANK
        case 0x0006: // FORMULA
        {
            if (size < 4)
                break;
            const qint64 row = le16(r);
            qint64 col = le16(r + 2);
            if (type == 0x0203 && size >= 14 && isDateXf(le16(r + 4))) {
                double v;
                std::memcpy(&v, r + 6, sizeof v);
                if (!dateOk(v))
                    return damaged("日期超出范围");
            } else if (type == 0x027E && size >= 10 && isDateXf(le16(r + 4)) && !dateOk(rkValue(le32(r + 6)))) {
                return damaged("日期超出范围");
            } else if (type == 0x00BD) {
                for (quint32 off = 4; off + 6 < size; off += 6, ++col)
                    if (isDateXf(le16(r + off)) && !dateOk(rkValue(le32(r + off + 2))))
                        return damaged("日期超出范围");
            } else if (type == 0x00BE && size >= 6) {
                col += (size - 6) / 2;
            }
            maxRow = std::max(maxRow, row);
            maxCol = std::max(maxCol, col);
            break;
        }
        default:
            break;
        }
        if (cells + current > kMaxXlsCells)
            return {Verdict::TooLarge, {}};
    }
    endSheet();
    for (quint32 offset : sheetOffsets)
        if (!std::binary_search(withDimension.begin(), withDimension.end(), qsizetype(offset)))
            cells += largest;
    if (cells > kMaxXlsCells)
        return {Verdict::TooLarge, {}};
    return {};
}

// Checks a file before libfreexl opens it.
Check checkXlsFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return damaged("无法打开");
    if (f.size() > kMaxXlsBytes)
        return {Verdict::TooLarge, {}};
    const QByteArray bytes = f.readAll();
    CompoundFile cf(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
    Check c = cf.check();
    if (c.verdict != Verdict::Ok)
        return c;
    return scanWorkbook(cf.workbook(), cf.mini());
}

class XlsFile final : public SheetFile {
public:
    XlsFile(const QString &path, const void *handle, QStringList names)
        : m_path(path), m_handle(handle), m_names(std::move(names))
    {
    }
    ~XlsFile() override { freexl_close(m_handle); }

    Kind kind() const override { return Kind::Xls; }
    QStringList sheetNames() const override { return m_names; }
    std::optional<SheetData> readSheet(int index, const SheetReadOptions &options, QString *error) override
    {
        QString err;
        auto data = read(index, options, &err);
        if (!data && error)
            *error = err;
        return data;
    }

private:
    std::optional<SheetData> read(int index, const SheetReadOptions &options, QString *error)
    {
        if (index < 0 || index >= m_names.size()) {
            *error = noSuchSheetMessage(index);
            return std::nullopt;
        }
        unsigned int rowsTotal = 0;
        unsigned short colsTotal = 0;
        int rc = freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index));
        if (rc == FREEXL_OK)
            rc = freexl_worksheet_dimensions(m_handle, &rowsTotal, &colsTotal);
        if (rc != FREEXL_OK) {
            *error = damagedFileMessage(m_path, freexlError(rc));
            return std::nullopt;
        }
        RowCollector rows(options);
        const unsigned int lastRow = std::min<unsigned int>(rowsTotal, unsigned(rows.maxRows()));
        const unsigned short lastCol = std::min<unsigned short>(colsTotal, static_cast<unsigned short>(
                                                                               std::min(rows.maxColumns(), 65535)));
        for (unsigned int r = 0; r < lastRow; ++r) {
            if (!rows.progress(int(r) + 1)) {
                *error = cancelledMessage();
                return std::nullopt;
            }
            for (unsigned short c = 0; c < lastCol; ++c)
                rows.set(int(r) + 1, c + 1, cellText(r, c));
        }
        bool truncated = false;
        for (unsigned int r = lastRow; r < rowsTotal && !truncated; ++r)
            for (unsigned short c = 0; c < lastCol && !truncated; ++c)
                truncated = !cellText(r, c).isEmpty();
        return rows.finish(m_names[index], truncated);
    }

    QString cellText(unsigned int row, unsigned short col) const
    {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(m_handle, row, col, &v) != FREEXL_OK)
            return {};
        switch (v.type) {
        case FREEXL_CELL_INT:
            return QString::number(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return numberText(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
        default:
            return {};
        }
    }

    QString m_path;
    const void *m_handle;
    QStringList m_names;
};

} // namespace

std::unique_ptr<SheetFile> openXls(const QString &path, QString *error)
{
    const Check check = checkXlsFile(path);
    if (check.verdict != Verdict::Ok) {
        if (isEncryptedPackage(path))
            *error = passwordFileMessage(path);
        else
            *error = check.verdict == Verdict::TooLarge ? tooLargeFileMessage(path)
                                                        : damagedFileMessage(path, check.detail);
        return nullptr;
    }
    const void *handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (rc != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        *error = isEncryptedPackage(path) ? passwordFileMessage(path) : damagedFileMessage(path, freexlError(rc));
        return nullptr;
    }
    unsigned int password = 0, count = 0;
    freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password);
    if (password == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        *error = passwordFileMessage(path);
        return nullptr;
    }
    QStringList names;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK) {
        for (unsigned int i = 0; i < count && i < 65535; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK)
                break;
            names << (name ? QString::fromUtf8(name) : QString());
        }
    }
    if (names.isEmpty()) {
        freexl_close(handle);
        *error = damagedFileMessage(path, QStringLiteral("没有工作表"));
        return nullptr;
    }
    return std::make_unique<XlsFile>(path, handle, names);
}

} // namespace quillet::sheets
