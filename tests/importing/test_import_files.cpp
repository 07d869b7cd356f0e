// Real spreadsheet files of each kind give the same stored rows: an .xlsx with shared strings
// and date cells (written here with libxlsxwriter), the .xls fixture of the sheet readers
// (BIFF8, see tests/sheets/fixtures/README.md), a GB18030 .csv and a UTF-8 .csv with BOM.

#include "express/importing/Importer.h"

#include "core/Gbk.h"
#include "core/sheets/SheetReader.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QSqlRecord>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// A CRLF CSV: one quoted field with doubled quotes, an empty phone and an account with a leading
// zero.
const char *kCsv = "全称,联系人,电话,手机,开户行账号,金额,日期,地址\r\n"
                   "北京某某科技有限公司,张三,010-12345678,13800138000,6222021234567890123,1234.5,2024-01-05,"
                   "北京市海淀区中关村大街1号\r\n"
                   "\"O'Brien \"\"Trading\"\" & Co\",李四,,13912345678,00123,0.1,2023-12-31,广东省深圳市南山区\r\n";

// The same rows as kCsv, written as an .xlsx. Amounts and the second mobile are number cells,
// dates are date cells and the second row's phone is left empty.
void writeXlsx(const QString &path)
{
    lxw_workbook *wb = workbook_new(path.toLocal8Bit().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "收件人");
    lxw_format *date = workbook_add_format(wb);
    // With this format the dates read back as yyyy-mm-dd text, matching the CSV.
    format_set_num_format(date, "yyyy-mm-dd");
    const char *titles[] = {"全称", "联系人", "电话", "手机", "开户行账号", "金额", "日期", "地址"};
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(ws, 0, c, titles[c], nullptr);
    worksheet_write_string(ws, 1, 0, "北京某某科技有限公司", nullptr);
    worksheet_write_string(ws, 1, 1, "张三", nullptr);
    worksheet_write_string(ws, 1, 2, "010-12345678", nullptr);
    worksheet_write_string(ws, 1, 3, "13800138000", nullptr);
    worksheet_write_string(ws, 1, 4, "6222021234567890123", nullptr);
    worksheet_write_number(ws, 1, 5, 1234.5, nullptr);
    lxw_datetime d1{2024, 1, 5, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 6, &d1, date);
    worksheet_write_string(ws, 1, 7, "北京市海淀区中关村大街1号", nullptr);
    worksheet_write_string(ws, 2, 0, "O'Brien \"Trading\" & Co", nullptr);
    worksheet_write_string(ws, 2, 1, "李四", nullptr);
    // The mobile is stored as a number, so reading it must keep all eleven digits.
    worksheet_write_number(ws, 2, 3, 13912345678.0, nullptr);
    worksheet_write_string(ws, 2, 4, "00123", nullptr);
    worksheet_write_number(ws, 2, 5, 0.1, nullptr);
    lxw_datetime d2{2023, 12, 31, 0, 0, 0};
    worksheet_write_datetime(ws, 2, 6, &d2, date);
    worksheet_write_string(ws, 2, 7, "广东省深圳市南山区", nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The stored rows of one file, every column but the key.
QList<QStringList> importFile(const QString &path)
{
    // A fresh home per file keeps each file's rows apart.
    TempHome home;
    QString error;
    auto sheet = readSheetFile(path, -1, {}, &error);
    EXPECT_TRUE(sheet) << error.toStdString();
    if (!sheet)
        return {};
    ImportOptions o;
    o.scene = ImportScene::AddressBook;
    // Titles are matched through the default sources of each item; an item with no default falls
    // back to its own name.
    o.columns = autoNewMatchProperty(readSheetTitles(*sheet), o.scene, [](const QString &item) {
        for (const MatchColumnDefault &d : matchColumnDefaults())
            if (d.item == item)
                return d.sources;
        return item;
    });
    // Columns are counted from 1: 开户行账号 is the fifth title. Setting 助记码 to 6 and 备注 to 7 also
    // stores the amount and the date.
    EXPECT_EQ(o.columns.value("银行账号"), 5);
    o.columns["助记码"] = 6; // set by hand, as the clerk can
    o.columns["备注"] = 7;
    ImportLog log(home.path() + "/ImportLog.txt");
    const auto out = runImport(home.db(), *sheet, o, log, path);
    EXPECT_EQ(out.stored, 2) << path.toStdString();
    QList<QStringList> rows;
    for (const QSqlRecord &r : home.db().records("select * from CKPersonalInfoTable order by ID")) {
        QStringList row;
        // Column 0, the ID key, is skipped; every other value is compared as text, in ID order.
        for (int i = 1; i < r.count(); ++i)
            row << r.value(i).toString();
        rows << row;
    }
    return rows;
}

} // namespace

TEST(ImportFiles, EveryKindImportsTheSameRows)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("book.xlsx");
    writeXlsx(xlsx);
    const QString gbCsv = dir.filePath("gb.csv");
    writeBytes(gbCsv, toGbk(QString::fromUtf8(kCsv)));
    const QString bomCsv = dir.filePath("bom.csv");
    // The BOM is followed by the raw UTF-8 bytes of kCsv.
    writeBytes(bomCsv, QByteArray("\xEF\xBB\xBF") + QByteArray(kCsv));

    // The .xlsx result is the reference that every other file kind must match.
    const auto expected = importFile(xlsx);
    ASSERT_EQ(expected.size(), 2);
    const QStringList &first = expected[0];
    EXPECT_TRUE(first.contains("北京某某科技有限公司"));
    EXPECT_TRUE(first.contains("6222021234567890123"));
    EXPECT_TRUE(first.contains("2024-01-05")); // the date cell, as the clerk sees it
    EXPECT_TRUE(first.contains("1234.5"));
    EXPECT_TRUE(expected[1].contains("13912345678")); // a number cell keeps every digit
    EXPECT_TRUE(expected[1].contains("O'Brien \"Trading\" & Co"));

    EXPECT_EQ(importFile(QStringLiteral(SHEETS_FIXTURES) + "/receivers.xls"), expected);
    EXPECT_EQ(importFile(gbCsv), expected);
    EXPECT_EQ(importFile(bomCsv), expected);
}

TEST(ImportFiles, Gb18030CsvKeepsCharactersBeyondGbk)
{
    // 䶮 (U+4DAE) and 𠀀 (U+20000) have GB18030 four-byte codes only.
    const QString text = QStringLiteral("全称,联系人,电话\r\n刘䶮商行,王𠀀,020-1\r\n");
    // A GB18030 encoder is needed because GBK has no codes for these characters.
    QStringEncoder enc("GB18030");
    ASSERT_TRUE(enc.isValid());
    const QByteArray bytes = enc.encode(text);
    ASSERT_FALSE(enc.hasError());
    QTemporaryDir dir;
    const QString path = dir.filePath("gb18030.csv");
    writeBytes(path, bytes);
    TempHome home;
    auto sheet = readSheetFile(path);
    ASSERT_TRUE(sheet);
    ImportOptions o;
    // Columns set by hand, counted from 1.
    o.columns = {{"单位全称", 1}, {"联系人", 2}, {"电话", 3}};
    ImportLog log(home.path() + "/ImportLog.txt");
    EXPECT_EQ(runImport(home.db(), *sheet, o, log, path).stored, 1);
    EXPECT_EQ(home.db().scalar("select 联系人 from CKPersonalInfoTable where 全称=?", {QStringLiteral("刘䶮商行")})->toString(),
              QStringLiteral("王𠀀"));
}
