// Reading .xlsx, .xls and .csv files into cell texts. The .xlsx files are written here with
// libxlsxwriter; the .xls fixture is described in fixtures/README.md.

#include "core/sheets/SheetFormats.h"
#include "core/sheets/SheetReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

using namespace quillet;

namespace {

std::string s(const QString &q)
{
    return q.toStdString();
}

QString fixture(const char *name)
{
    return QStringLiteral(SHEETS_FIXTURES "/") + QString::fromUtf8(name);
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A workbook with every kind of cell the imports meet.
void writeTypedWorkbook(const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "收件人");
    lxw_worksheet *other = workbook_add_worksheet(wb, "Other");
    auto fmt = [&](const char *code) {
        lxw_format *f = workbook_add_format(wb);
        format_set_num_format(f, code);
        return f;
    };
    lxw_format *date = fmt("yyyy-mm-dd");
    lxw_format *stamp = fmt("yyyy-mm-dd hh:mm:ss");
    lxw_format *time = fmt("hh:mm");
    lxw_format *chinese = fmt("yyyy\"年\"m\"月\"d\"日\"");
    lxw_format *money = fmt("#,##0.00_);[Red](#,##0.00)");
    lxw_format *builtin = workbook_add_format(wb);
    format_set_num_format_index(builtin, 14); // the built-in short date

    const char *titles[] = {"全称", "手机", "账号", "金额", "日期"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    worksheet_write_string(ws, 1, 0, "O'Brien 公司 %_*", nullptr);
    worksheet_write_number(ws, 1, 1, 13800138000.0, nullptr);
    worksheet_write_string(ws, 1, 2, "6222021234567890123", nullptr);
    worksheet_write_number(ws, 1, 3, 1234.5, money);
    lxw_datetime d = {2024, 1, 5, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 4, &d, date);

    lxw_datetime dt = {2024, 2, 29, 10, 30, 15};
    lxw_datetime t = {0, 0, 0, 8, 5, 0};
    worksheet_write_datetime(ws, 2, 0, &dt, stamp);
    worksheet_write_datetime(ws, 2, 1, &t, time);
    worksheet_write_datetime(ws, 2, 2, &d, chinese);
    worksheet_write_datetime(ws, 2, 3, &d, builtin);
    worksheet_write_string(ws, 2, 4, "00123", nullptr);

    worksheet_write_boolean(ws, 3, 0, 1, nullptr);
    worksheet_write_boolean(ws, 3, 1, 0, nullptr);
    worksheet_write_formula_num(ws, 3, 2, "=1+1", nullptr, 2);
    worksheet_write_formula_str(ws, 3, 3, "=\"a\"&\"b\"", nullptr, "ab");
    worksheet_write_number(ws, 3, 4, 0.1 + 0.2, nullptr);
    // Row 5 is left empty; row 6 has a rich text and a gap before its last cell.
    char boldText[] = "粗体", plainText[] = "和普通";
    lxw_rich_string_tuple bold = {workbook_add_format(wb), boldText};
    format_set_bold(bold.format);
    lxw_rich_string_tuple plain = {nullptr, plainText};
    lxw_rich_string_tuple *runs[] = {&bold, &plain, nullptr};
    worksheet_write_rich_string(ws, 5, 0, runs, nullptr);
    worksheet_write_string(ws, 5, 3, "  带空格  ", nullptr);
    worksheet_write_number(ws, 5, 4, -7, nullptr);
    worksheet_write_blank(ws, 7, 9, date); // a formatted empty cell is not content

    worksheet_write_string(other, 0, 0, "第二页", nullptr);
    worksheet_activate(other);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// A sheet of `rows` rows and `cols` columns; cell texts name their place.
void writeLargeWorkbook(const QString &path, int rows, int cols, bool inlineStrings)
{
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? 1 : 0; // libxlsxwriter writes inline strings then
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (c == 1)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), 13800000000.0 + r, nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                       QStringLiteral("行%1列%2").arg(r + 1).arg(c + 1).toUtf8().constData(), nullptr);
        }
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// Replaces one entry of a zip file.
void replaceZipEntry(const QString &path, const char *entry, const QByteArray &content)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), 0, &code);
    ASSERT_NE(z, nullptr);
    static QByteArray keep;
    keep = content;
    zip_source_t *src = zip_source_buffer(z, keep.constData(), zip_uint64_t(keep.size()), 0);
    ASSERT_GE(zip_file_add(z, entry, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8), 0);
    ASSERT_EQ(zip_close(z), 0);
}

} // namespace

TEST(SheetReader, XlsxCellsReadAsTheImportsStoreThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("typed.xlsx");
    writeTypedWorkbook(path);

    QString error;
    auto file = SheetFile::open(path, &error);
    ASSERT_TRUE(file) << s(error);
    EXPECT_EQ(file->kind(), SheetFile::Kind::Xlsx);
    EXPECT_EQ(file->sheetNames(), QStringList({"收件人", "Other"}));
    EXPECT_EQ(file->activeSheet(), 1);

    auto sheet = file->readSheet(0, {}, &error);
    ASSERT_TRUE(sheet) << s(error);
    struct Case {
        int row, col;
        const char *text;
    };
    const Case cases[] = {
        {1, 1, "全称"},
        {2, 1, "O'Brien 公司 %_*"},
        {2, 2, "13800138000"},         // a number, without exponent
        {2, 3, "6222021234567890123"}, // a long digit text, every digit
        {2, 4, "1234.5"},              // a money format shows no date
        {2, 5, "2024-01-05"},
        {3, 1, "2024-02-29 10:30:15"},
        {3, 2, "08:05:00"},
        {3, 3, "2024-01-05"}, // 2024年1月5日
        {3, 4, "2024-01-05"}, // built-in format 14
        {3, 5, "00123"},
        {4, 1, "TRUE"},
        {4, 2, "FALSE"},
        {4, 3, "2"},  // a formula's cached number
        {4, 4, "ab"}, // a formula's cached text
        {4, 5, "0.3"},
        {5, 1, ""}, // an empty row
        {6, 1, "粗体和普通"},
        {6, 2, ""},
        {6, 4, "  带空格  "},
        {6, 5, "-7"},
        {99, 99, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s(sheet->cell(c.row, c.col)), c.text) << "row " << c.row << " col " << c.col;
    EXPECT_EQ(sheet->rowCount(), 6);
    EXPECT_EQ(sheet->columnCount, 5);
    EXPECT_FALSE(sheet->truncated);
    EXPECT_EQ(sheet->name, "收件人");

    // Without a sheet index the active one is read.
    auto active = readSheetFile(path, -1, {}, &error);
    ASSERT_TRUE(active) << s(error);
    EXPECT_EQ(active->cell(1, 1), "第二页");
}

TEST(SheetReader, XlsxInlineStringsAndAUsedRangeAwayFromA1)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("inline.xlsx");
    lxw_workbook_options options{};
    options.constant_memory = 1;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "数据");
    worksheet_write_string(ws, 2, 2, "联系人", nullptr);
    worksheet_write_string(ws, 2, 3, "电话", nullptr);
    worksheet_write_string(ws, 4, 3, "010-1234\r\n5678", nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    ASSERT_TRUE(readBytes(path).size() > 0);

    QString error;
    auto sheet = readSheetFile(path, 0, {}, &error);
    ASSERT_TRUE(sheet) << s(error);
    EXPECT_EQ(sheet->rowCount(), 5);
    EXPECT_EQ(sheet->columnCount, 4);
    EXPECT_EQ(sheet->cell(3, 3), "联系人");
    EXPECT_EQ(sheet->cell(5, 4), "010-1234\r\n5678");
    EXPECT_EQ(sheet->cell(1, 1), "");
}

TEST(SheetReader, XlsxSharedStringsAreReadAsFarAsTheSheetNeeds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.xlsx");
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *first = workbook_add_worksheet(wb, nullptr);
    lxw_worksheet *second = workbook_add_worksheet(wb, nullptr);
    for (int r = 0; r < 300; ++r)
        worksheet_write_string(first, lxw_row_t(r), 0, QStringLiteral("第%1行").arg(r + 1).toUtf8().constData(), nullptr);
    worksheet_write_string(second, 0, 0, "末页", nullptr); // the last shared string
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    auto file = SheetFile::open(path);
    ASSERT_TRUE(file);
    SheetReadOptions cut;
    cut.maxRows = 100;
    auto head = file->readSheet(0, cut);
    ASSERT_TRUE(head);
    EXPECT_TRUE(head->truncated);
    EXPECT_EQ(head->cell(100, 1), "第100行");
    auto last = file->readSheet(1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->cell(1, 1), "末页");
    auto whole = file->readSheet(0);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->rowCount(), 300);
    EXPECT_EQ(whole->cell(300, 1), "第300行");
}

TEST(SheetReader, XlsFixtureKeepsDigitsTextsAndDates)
{
    QString error;
    auto file = SheetFile::open(fixture("receivers.xls"), &error);
    ASSERT_TRUE(file) << s(error);
    EXPECT_EQ(file->kind(), SheetFile::Kind::Xls);
    EXPECT_EQ(file->sheetNames(), QStringList({"收件人", "第二页"}));
    auto sheet = file->readSheet(0, {}, &error);
    ASSERT_TRUE(sheet) << s(error);
    EXPECT_EQ(sheet->rows[0], QStringList({"全称", "联系人", "电话", "手机", "开户行账号", "金额", "日期", "地址"}));
    EXPECT_EQ(sheet->rows[1], QStringList({"北京某某科技有限公司", "张三", "010-12345678", "13800138000",
                                           "6222021234567890123", "1234.5", "2024-01-05",
                                           "北京市海淀区中关村大街1号"}));
    EXPECT_EQ(sheet->rows[2], QStringList({"O'Brien \"Trading\" & Co", "李四", "", "13912345678", "00123", "0.1",
                                           "2023-12-31", "广东省深圳市南山区"}));
    EXPECT_EQ(sheet->rowCount(), 3);
    auto second = file->readSheet(1, {}, &error);
    ASSERT_TRUE(second) << s(error);
    EXPECT_EQ(second->cell(2, 1), "第二页内容");
    EXPECT_FALSE(file->readSheet(2, {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SheetReader, CsvInEveryEncodingGivesTheSameRows)
{
    const QString text = QStringLiteral(
        "全称,联系人,账号,备注\r\n"
        "\"北京某某公司,总部\",张三,6222021234567890123,\"他说\"\"你好\"\"\n第二行\"\r\n"
        "O'Brien %_*,李四,=\"00123\",\r\n"
        "\r\n"
        "末行,,,\"\"\r\n");
    const QList<QStringList> expected = {
        {"全称", "联系人", "账号", "备注"},
        {"北京某某公司,总部", "张三", "6222021234567890123", "他说\"你好\"\n第二行"},
        {"O'Brien %_*", "李四", "00123"},
        {},
        {"末行"},
    };
    QStringEncoder gb("GB18030");
    ASSERT_TRUE(gb.isValid());
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QString tabbed = text;
    tabbed.replace(u',', u'\t').replace(QStringLiteral("北京某某公司\t总部"), QStringLiteral("北京某某公司,总部"));
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"gb18030.csv", gb.encode(text)},
        {"utf8-bom.csv", "\xEF\xBB\xBF" + text.toUtf8()},
        {"utf8.csv", text.toUtf8()},
        {"utf16.csv", utf16.encode(text)},
        {"tabs.txt", tabbed.toUtf8()},
    };
    QTemporaryDir dir;
    for (const auto &f : files) {
        const QString path = dir.filePath(QString::fromUtf8(f.name));
        writeBytes(path, f.bytes);
        QString error;
        auto file = SheetFile::open(path, &error);
        ASSERT_TRUE(file) << f.name << " " << s(error);
        EXPECT_EQ(file->kind(), SheetFile::Kind::Csv);
        EXPECT_EQ(file->sheetNames(), QStringList{QFileInfo(path).completeBaseName()});
        auto sheet = file->readSheet(0, {}, &error);
        ASSERT_TRUE(sheet) << f.name << " " << s(error);
        EXPECT_EQ(sheet->rows, expected) << f.name;
        EXPECT_EQ(sheet->columnCount, 4) << f.name;
    }
}

TEST(SheetReader, HugeSheetsStopAtTheRowLimit)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("huge.xlsx");
    writeLargeWorkbook(xlsx, 100000, 3, true);
    const QString csv = dir.filePath("huge.csv");
    {
        QByteArray bytes = "全称,手机\n";
        for (int r = 2; r <= 100000; ++r)
            bytes += "单位" + QByteArray::number(r) + "," + QByteArray::number(13800000000LL + r - 1) + "\n";
        writeBytes(csv, bytes);
    }
    for (const QString &path : {xlsx, csv}) {
        QString error;
        int reported = 0;
        SheetReadOptions options;
        options.progress = [&](int row) {
            reported = row;
            return true;
        };
        auto sheet = readSheetFile(path, 0, options, &error);
        ASSERT_TRUE(sheet) << s(error);
        EXPECT_TRUE(sheet->truncated) << s(path);
        EXPECT_EQ(sheet->rowCount(), kSheetMaxRows) << s(path);
        EXPECT_GT(reported, 5000);
        EXPECT_LE(reported, kSheetMaxRows + 1);
        EXPECT_EQ(sheet->cell(kSheetMaxRows, 2), QString::number(13800000000LL + kSheetMaxRows - 1)) << s(path);

        // A caller may stop a long read.
        options.maxRows = 1048576;
        options.progress = [](int row) { return row < 20000; };
        EXPECT_FALSE(readSheetFile(path, 0, options, &error));
        EXPECT_EQ(error, "读取已取消");
    }
    EXPECT_EQ(rowLimitMessage(), "导入中止，一次最大行数为6000");

    // A sheet of exactly the limit is whole; the limit counts rows, not cells.
    SheetReadOptions small;
    small.maxRows = 5;
    auto five = readSheetFile(csv, 0, small);
    ASSERT_TRUE(five);
    EXPECT_EQ(five->rowCount(), 5);
    EXPECT_TRUE(five->truncated);
    small.maxRows = 100000;
    auto whole = readSheetFile(csv, 0, small);
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->truncated);
    EXPECT_EQ(whole->rowCount(), 100000);
}

TEST(SheetReader, FilesThatCannotBeReadGiveAClearMessage)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.xlsx");
    writeLargeWorkbook(good, 50, 4, false);
    const QByteArray goodBytes = readBytes(good);
    const QByteArray xlsBytes = readBytes(fixture("receivers.xls"));
    ASSERT_FALSE(xlsBytes.isEmpty());

    const QString badSheet = dir.filePath("bad-sheet.xlsx");
    QFile::copy(good, badSheet);
    replaceZipEntry(badSheet, "xl/worksheets/sheet1.xml",
                    "<?xml version=\"1.0\"?><worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0");
    const QString otherZip = dir.filePath("other.xlsx");
    QFile::copy(good, otherZip);
    replaceZipEntry(otherZip, "xl/workbook.xml", "<workbook><sheets/></workbook>");

    // What a password-protected .xlsx looks like from outside: an OLE file with an
    // "EncryptedPackage" stream.
    QByteArray encrypted = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(1024, '\0');
    for (char c : QByteArrayView("EncryptedPackage"))
        encrypted.append(c).append('\0');
    encrypted.append(1024, '\0');

    struct Case {
        const char *name;
        QByteArray bytes; // empty: not written (missing), except "empty"
        const char *message;
        bool failsOnOpen = true;
    };
    const Case cases[] = {
        {"missing.xlsx", {}, "找不到文件"},
        {"empty.xlsx", {}, "文件是空的"},
        {"half.xlsx", goodBytes.left(goodBytes.size() / 2), "文件已损坏或不完整"},
        {"tail.xlsx", goodBytes.left(goodBytes.size() - 10), "文件已损坏或不完整"},
        {"garbage.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(3000, '\x7f'), "文件已损坏或不完整"},
        {"half.xls", xlsBytes.left(xlsBytes.size() / 2), "文件已损坏或不完整"},
        {"header.xls", xlsBytes.left(600), "文件已损坏或不完整"},
        {"locked.xlsx", encrypted, "文件设有密码"},
        {"binary.xls", QByteArray("\x01\x02\x00\x04garbage", 11), "不支持的文件格式"},
        {"page.xls", "<html><table><tr><td>1</td></tr></table></html>", "不支持的文件格式"},
        {"bad-sheet.xlsx", {}, "文件已损坏或不完整", false},
        {"other.xlsx", {}, "文件已损坏或不完整"},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        if (!c.bytes.isEmpty())
            writeBytes(path, c.bytes);
        else if (QByteArrayView(c.name) == "empty.xlsx")
            writeBytes(path, {});
        QString error;
        auto file = SheetFile::open(path, &error);
        if (file) {
            EXPECT_FALSE(c.failsOnOpen) << c.name;
            EXPECT_FALSE(file->readSheet(0, {}, &error)) << c.name;
        }
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message))) << c.name << ": " << s(error);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.name))) << c.name << ": " << s(error);
    }
    // A folder is not a spreadsheet.
    QString error;
    EXPECT_FALSE(SheetFile::open(dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SheetFormats, DateFormatsNumbersAndSerials)
{
    using namespace quillet::sheets;
    const struct {
        const char16_t *code;
        DateKind kind;
    } codes[] = {
        {u"General", DateKind::None},
        {u"0.00E+00", DateKind::None},
        {u"#,##0.00_);[Red](#,##0.00)", DateKind::None},
        {u"\"yyyy\"0", DateKind::None},
        {u"@", DateKind::None},
        {u"yyyy-mm-dd", DateKind::Date},
        {u"yyyy\"年\"m\"月\"d\"日\"", DateKind::Date},
        {u"mmm", DateKind::Date},
        {u"h:mm", DateKind::Time},
        {u"[h]:mm", DateKind::Time},
        {u"[Red]m/d/yy h:mm", DateKind::DateTime},
        {u"上午/下午h\"时\"mm\"分\"", DateKind::Time},
    };
    for (const auto &c : codes)
        EXPECT_EQ(formatCodeDateKind(QStringView(c.code)), c.kind) << s(QString::fromUtf16(c.code));
    EXPECT_EQ(builtinDateKind(14), DateKind::Date);
    EXPECT_EQ(builtinDateKind(22), DateKind::DateTime);
    EXPECT_EQ(builtinDateKind(32), DateKind::Time);
    EXPECT_EQ(builtinDateKind(49), DateKind::None);

    const struct {
        const char16_t *stored;
        const char *text;
    } numbers[] = {
        {u"13800138000", "13800138000"},
        {u"6222021234567890123", "6222021234567890123"},
        {u"1.3800138E+10", "13800138000"},
        {u"0.30000000000000004", "0.3"},
        {u"-2.5", "-2.5"},
        {u"1E+20", "1e+20"},
        {u"abc", "abc"},
    };
    for (const auto &n : numbers)
        EXPECT_EQ(s(numberText(QStringView(n.stored))), n.text);

    EXPECT_EQ(serialDateText(45296, DateKind::Date, false), "2024-01-05");
    EXPECT_EQ(serialDateText(45296.75, DateKind::DateTime, false), "2024-01-05 18:00:00");
    EXPECT_EQ(serialDateText(45296.9999999, DateKind::DateTime, false), "2024-01-06 00:00:00");
    EXPECT_EQ(serialDateText(0.5, DateKind::Time, false), "12:00:00");
    EXPECT_EQ(serialDateText(1, DateKind::Date, false), "1900-01-01");
    EXPECT_EQ(serialDateText(59, DateKind::Date, false), "1900-02-28");
    EXPECT_EQ(serialDateText(61, DateKind::Date, false), "1900-03-01");
    EXPECT_EQ(serialDateText(43834, DateKind::Date, true), "2024-01-05");
    EXPECT_EQ(serialDateText(-1, DateKind::Date, false), "-1");
}
