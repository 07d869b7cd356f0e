// Spreadsheet files made to hurt the readers: damaged .xls structures, numbers at the edge of
// their types, and small files that unpack or run into far more than the row limit needs.
// Each gives a clear message or the first rows, with the process's peak memory bounded.

#include "core/sheets/SheetFormats.h"
#include "core/sheets/SheetReader.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <functional>
#include <string>

using namespace quillet;

namespace {

std::string s(const QString &q)
{
    return q.toStdString();
}

QByteArray fixtureBytes(const char *name)
{
    QFile f(QStringLiteral(SHEETS_FIXTURES "/") + QString::fromUtf8(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void put16(QByteArray &b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void put32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Peak resident memory since the last reset, in MB; the reset makes the peak the current size.
struct PeakMemory {
    PeakMemory()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        m_start = peakKb();
    }
    static qint64 peakKb()
    {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return 0;
    }
    qint64 growthMb() const { return (peakKb() - m_start) / 1024; }
    qint64 m_start = 0;
};

// An .xlsx of one sheet from its XML (and, when given, the shared strings).
void writeXlsx(const QString &path, const QByteArray &sheet, const QByteArray &sharedStrings = {})
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    QList<QByteArray> keep; // libzip reads the buffers when the archive is closed
    auto add = [&](const char *name, const QByteArray &bytes) {
        keep << bytes;
        zip_source_t *src = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_GE(zip_file_add(z, name, src, ZIP_FL_OVERWRITE), 0);
    };
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    add("_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel
                           + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    add("xl/workbook.xml", "<workbook xmlns:r=\"" + rel.chopped(1) + "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    add("xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel
                                          + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\""
                                          + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    add("xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheet + "</sheetData></worksheet>");
    if (!sharedStrings.isEmpty())
        add("xl/sharedStrings.xml", "<sst>" + sharedStrings + "</sst>");
    ASSERT_EQ(zip_close(z), 0);
}

QByteArray dataRows(int from, int to)
{
    QByteArray xml;
    for (int r = from; r <= to; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r)
               + "\" t=\"inlineStr\"><is><t>行" + QByteArray::number(r) + "</t></is></c></row>";
    return xml;
}

} // namespace

TEST(SheetHostile, DamagedXlsStructureIsRefusedBeforeItIsParsed)
{
    const QByteArray good = fixtureBytes("receivers.xls");
    ASSERT_EQ(good.size(), 6144);
    // receivers.xls: 512-byte sectors; the directory in sector 9 (offset 5120: Root Entry,
    // then Workbook at 5248), the sector table in sector 10 (offset 5632); the Workbook
    // (3325 bytes) lies in the mini stream (3840 bytes) of the root entry.
    const struct {
        const char *name;
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"name-length.xls", [](QByteArray &b) { b[5313] = char(0x79); }}, // the name is 0x7912 bytes long
        {"odd-name.xls", [](QByteArray &b) { put16(b, 5248 + 0x40, 17); }},
        {"dir-outside.xls", [](QByteArray &b) { put32(b, 0x30, 0x7F); }},
        {"table-outside.xls", [](QByteArray &b) { put32(b, 0x4C, 0x10000); }},
        {"loop.xls", [](QByteArray &b) { put32(b, 5632, 0); }}, // the root chain's first sector links to itself
        {"huge-book.xls", [](QByteArray &b) { put32(b, 5248 + 0x78, 0x7FFFFFF0); }},
        {"book-past-mini.xls", [](QByteArray &b) { put32(b, 5248 + 0x78, 4000); }}, // more than the mini stream holds
        {"sector-size.xls", [](QByteArray &b) { put16(b, 0x1E, 16); }},
        {"no-workbook.xls", [](QByteArray &b) { b[5248] = 'X'; }},
        // Records of the Workbook stream (mini stream from offset 512): a number format's
        // text claiming 65,535 two-byte characters in a 22-byte record, and a date cell (RK
        // record, format yyyy-mm-dd) holding day 500,000,000, which libfreexl would count out
        // day by day.
        {"format-length.xls",
         [](QByteArray &b) {
             put16(b, 911, 0xFFFF);
             b[913] = 1;
         }},
        {"far-date.xls", [](QByteArray &b) { put32(b, 3177, (500000000u << 2) | 2); }},
        // A dimensions record too short for its fields (libfreexl would take them from the
        // record before).
        {"short-dimension.xls", [](QByteArray &b) { put16(b, 3725, 0x0200); }},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        QByteArray bytes = good;
        c.damage(bytes);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        writeBytes(path, bytes);
        QString error;
        EXPECT_FALSE(SheetFile::open(path, &error)) << c.name;
        EXPECT_TRUE(error.startsWith(QStringLiteral("文件已损坏或不完整"))) << c.name << ": " << s(error);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.name))) << s(error);
    }
}

TEST(SheetHostile, XlsDimensionsBoundWhatIsAllocatedAndScanned)
{
    // Sheet 1's DIMENSION record: its last row (u32) at 2897, last column (u16) at 2903.
    QByteArray bytes = fixtureBytes("receivers.xls");
    ASSERT_EQ(bytes.mid(2889, 4), QByteArray("\x00\x02\x0e\x00", 4));
    QTemporaryDir dir;

    // 65,536 rows of 8 columns: allowed; the rows past the limit are empty, so the sheet is whole.
    put32(bytes, 2897, 65536);
    const QString tall = dir.filePath("tall.xls");
    writeBytes(tall, bytes);
    QString error;
    auto sheet = readSheetFile(tall, 0, {}, &error);
    ASSERT_TRUE(sheet) << s(error);
    EXPECT_EQ(sheet->rowCount(), 3);
    EXPECT_FALSE(sheet->truncated);
    EXPECT_EQ(sheet->cell(2, 2), "张三");

    // 65,536 rows of 256 columns would make libfreexl allocate 256 MB.
    put16(bytes, 2903, 256);
    const QString wide = dir.filePath("wide.xls");
    writeBytes(wide, bytes);
    const PeakMemory peak;
    EXPECT_FALSE(SheetFile::open(wide, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("文件太大"))) << s(error);
    EXPECT_LT(peak.growthMb(), 50);
}

TEST(SheetHostile, XlsxNumbersAtTheEdgeOfTheirTypes)
{
    const struct {
        const char *name;
        QByteArray sheet;
        QList<QStringList> rows;
        bool truncated;
    } cases[] = {
        {"int-max-row", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>"
                        "<row r=\"2147483647\"><c><v>1</v></c></row>",
         {{"a"}}, true},
        {"after-int-max", "<row r=\"1\"><c><v>1</v></c></row><row r=\"2147483647\"/><row><c><v>2</v></c></row>",
         {{"1"}}, true},
        {"huge-rows", "<row r=\"99999999999999999999\"><c><v>1</v></c></row>", {}, true},
        {"bad-rows", "<row r=\"-5\"><c><v>1</v></c></row><row r=\"abc\"><c><v>2</v></c></row>"
                     "<row r=\"2\"><c r=\"A2\"><v>3</v></c></row>",
         {{}, {"3"}}, false},
        {"huge-columns", "<row r=\"1\"><c r=\"ZZZZZZZZZZZZZZ1\"><v>1</v></c><c r=\"B1\"><v>2</v></c>"
                         "<c><v>3</v></c></row>",
         {{"", "2", "3"}}, false},
        {"huge-shared-index", "<row r=\"1\"><c t=\"s\"><v>9223372036854775807</v></c><c t=\"s\"><v>0</v></c>"
                              "<c t=\"s\"><v>99999999999999999999</v></c><c t=\"s\"><v>-1</v></c></row>",
         {{"", "零"}}, false},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name) + ".xlsx");
        writeXlsx(path, c.sheet, "<si><t>零</t></si>");
        QString error;
        auto sheet = readSheetFile(path, 0, {}, &error);
        ASSERT_TRUE(sheet) << c.name << ": " << s(error);
        EXPECT_EQ(sheet->rows, c.rows) << c.name;
        EXPECT_EQ(sheet->truncated, c.truncated) << c.name;
    }
}

TEST(SheetHostile, XlsxStopsAtTheLimitWhateverTheCellsHold)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empty-tail.xlsx");
    QByteArray xml = dataRows(1, kSheetMaxRows);
    for (int r = kSheetMaxRows + 1; r <= 200000; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\" s=\"1\"/></row>";
    writeXlsx(path, xml);
    int reported = 0;
    SheetReadOptions options;
    options.progress = [&](int row) {
        reported = row;
        return true;
    };
    QString error;
    auto sheet = readSheetFile(path, 0, options, &error);
    ASSERT_TRUE(sheet) << s(error);
    EXPECT_EQ(sheet->rowCount(), kSheetMaxRows);
    EXPECT_TRUE(sheet->truncated);
    EXPECT_EQ(sheet->cell(kSheetMaxRows, 1), QStringLiteral("行%1").arg(kSheetMaxRows));
    EXPECT_LE(reported, kSheetMaxRows); // the rows past the limit were not worked through

    // Rows without cells past the limit (heights, formats) do not make the sheet longer.
    const QString formatted = dir.filePath("formatted-tail.xlsx");
    writeXlsx(formatted, dataRows(1, 10) + "<row r=\"7000\" ht=\"20\"/><row r=\"7001\" s=\"1\"></row>");
    sheet = readSheetFile(formatted, 0, {}, &error);
    ASSERT_TRUE(sheet) << s(error);
    EXPECT_EQ(sheet->rowCount(), 10);
    EXPECT_FALSE(sheet->truncated);
}

TEST(SheetHostile, XlsxBombsKeepMemoryBounded)
{
    QTemporaryDir dir;
    // A shared-string index far past a table of five million strings.
    const QString farIndex = dir.filePath("far-index.xlsx");
    {
        QByteArray table;
        table.reserve(5000000 * 17);
        for (int i = 0; i < 5000000; ++i)
            table += "<si><t>x</t></si>";
        writeXlsx(farIndex, "<row r=\"1\"><c t=\"s\"><v>999999999</v></c><c t=\"s\"><v>1</v></c></row>", table);
    }
    // One cell of 64 million characters, a few kilobytes packed.
    const QString bigCell = dir.filePath("big-cell.xlsx");
    writeXlsx(bigCell, "<row r=\"1\"><c t=\"inlineStr\"><is><t>" + QByteArray(64 << 20, 'a') + "</t></is></c></row>");

    const PeakMemory peak;
    QString error;
    auto sheet = readSheetFile(farIndex, 0, {}, &error);
    ASSERT_TRUE(sheet) << s(error);
    EXPECT_EQ(sheet->rows, QList<QStringList>({{"", "x"}}));
    EXPECT_FALSE(readSheetFile(bigCell, 0, {}, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("文件太大"))) << s(error);
    EXPECT_LT(peak.growthMb(), 40);
}

TEST(SheetHostile, CsvIsStreamedAndStopsAtTheLimit)
{
    QTemporaryDir dir;
    const QString longFile = dir.filePath("long.csv");
    const QString openQuote = dir.filePath("open-quote.csv");
    {
        std::ofstream out(QFile::encodeName(longFile).constData(), std::ios::binary);
        out << "全称,手机\n";
        const std::string row = "某某贸易有限公司,13800138000,广东省深圳市南山区科技园一号大楼\n";
        for (qint64 written = 0; written < (qint64(100) << 20); written += qint64(row.size()))
            out << row;
        std::ofstream quote(QFile::encodeName(openQuote).constData(), std::ios::binary);
        quote << "全称,备注\n张三,\"";
        const std::string filler(1 << 20, 'q');
        for (int i = 0; i < 60; ++i)
            quote << filler;
    }
    const PeakMemory peak;
    QString error;
    auto sheet = readSheetFile(longFile, 0, {}, &error);
    ASSERT_TRUE(sheet) << s(error);
    EXPECT_EQ(sheet->rowCount(), kSheetMaxRows);
    EXPECT_TRUE(sheet->truncated);
    EXPECT_EQ(sheet->cell(kSheetMaxRows, 2), "13800138000");

    sheet = readSheetFile(openQuote, 0, {}, &error);
    ASSERT_TRUE(sheet) << s(error);
    EXPECT_EQ(sheet->rowCount(), 2);
    EXPECT_EQ(sheet->cell(2, 2).size(), sheets::kMaxCellChars); // cut, like the spreadsheet programs
    EXPECT_LT(peak.growthMb(), 40);
}

TEST(SheetHostile, CsvEncodingIsDecidedOnTheFirstTextThatIsNotAscii)
{
    // Far more ASCII than one block before the first Chinese text, in both encodings.
    QByteArray ascii = "name,phone\n";
    while (ascii.size() < 300000)
        ascii += "Zhang San,13800138000\n";
    const QString tail = QStringLiteral("张三,北京市海淀区\n");
    QStringEncoder gb("GB18030");
    ASSERT_TRUE(gb.isValid());
    QTemporaryDir dir;
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"late-gb.csv", ascii + QByteArray(gb.encode(tail))},
        {"late-utf8.csv", ascii + tail.toUtf8()},
    };
    for (const auto &f : files) {
        const QString path = dir.filePath(QString::fromUtf8(f.name));
        writeBytes(path, f.bytes);
        SheetReadOptions all;
        all.maxRows = 100000;
        QString error;
        auto sheet = readSheetFile(path, 0, all, &error);
        ASSERT_TRUE(sheet) << f.name << ": " << s(error);
        EXPECT_EQ(sheet->cell(sheet->rowCount(), 1), "张三") << f.name;
        EXPECT_EQ(sheet->cell(sheet->rowCount(), 2), "北京市海淀区") << f.name;
        EXPECT_EQ(sheet->cell(2, 2), "13800138000") << f.name;
    }
}
