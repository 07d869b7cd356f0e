// Writing a grid to .xlsx and reading it back.

#include "core/sheets/SheetReader.h"
#include "core/sheets/SheetWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

using namespace quillet;

namespace {

QByteArray zipEntry(const QString &path, const char *name)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z)
        return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        out.resize(qsizetype(st.size));
        zip_file_t *f = zip_fopen(z, name, 0);
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
    }
    zip_discard(z);
    return out;
}

} // namespace

TEST(SheetWriter, HeaderAndValuesComeBackInTheSameColumns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("单位信息导出.xlsx");
    const QStringList header{"ID", "全称", "开户行账号", "手机", "备注"};
    const QList<QStringList> rows{
        {"1", "O'Brien 公司", "6222021234567890123", "13800138000", "=1+1"},
        {"2", "", "00123"},
        {"3", "行\n内换行", "", "", "  空格  "},
    };
    QString error;
    ASSERT_TRUE(writeXlsx(path, header, rows, &error, "单位/信息:导出")) << error.toStdString();

    auto file = SheetFile::open(path, &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_EQ(file->sheetNames(), QStringList{"单位_信息_导出"});
    auto sheet = file->readSheet(0, {}, &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    ASSERT_EQ(sheet->rowCount(), 4);
    EXPECT_EQ(sheet->rows[0], header);
    EXPECT_EQ(sheet->rows[1], rows[0]); // a text that looks like a formula stays a text
    EXPECT_EQ(sheet->rows[2], rows[1]);
    EXPECT_EQ(sheet->rows[3], rows[2]);

    // Every cell is a text in the text format (built-in format 49), the header bold, size 9.
    const QByteArray styles = zipEntry(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("numFmtId=\"49\"")) << styles.toStdString();
    EXPECT_TRUE(styles.contains("<b/>"));
    EXPECT_TRUE(styles.contains("<sz val=\"9\"/>"));
    EXPECT_FALSE(zipEntry(path, "xl/worksheets/sheet1.xml").contains("<f>"));
}

TEST(SheetWriter, AFailedWriteKeepsTheFileThatWasThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("export.xlsx");
    QString error;
    ASSERT_TRUE(writeXlsx(path, {"A"}, {{"first"}}, &error));
    ASSERT_TRUE(writeXlsx(path, {"A"}, {{"second"}}, &error)); // replaces
    EXPECT_EQ(readSheetFile(path)->cell(2, 1), "second");

    // A cell longer than a spreadsheet cell can hold.
    EXPECT_FALSE(writeXlsx(path, {"A"}, {{QString(40000, u'x')}}, &error));
    EXPECT_TRUE(error.startsWith("写入Excel文件失败")) << error.toStdString();
    EXPECT_EQ(readSheetFile(path)->cell(2, 1), "second");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"export.xlsx"});

    EXPECT_FALSE(writeXlsx(dir.filePath("no/such/folder/x.xlsx"), {"A"}, {}, &error));
    EXPECT_TRUE(error.startsWith("写入Excel文件失败")) << error.toStdString();
}
