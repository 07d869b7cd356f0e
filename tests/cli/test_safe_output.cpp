// Output files: a new file beside the target renamed into place; links, pipes and devices at
// the target refused; a temporary name swapped in the folder never written through. The same
// for the settings files and the spreadsheet export.

#include "core/IniFile.h"
#include "core/SafeOutput.h"
#include "core/sheets/SheetWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quillet;

namespace {

class SafeOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        victim = path("victim.txt");
        put(victim, "keep me");
    }

    QString path(const char *name) const { return tmp.filePath(QString::fromUtf8(name)); }

    static void put(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static QByteArray get(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    static bool isFifo(const QString &file)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

    void makeFifo(const QString &file) { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0644), 0); }

    QStringList entries() const
    {
        return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name);
    }

    QTemporaryDir tmp;
    QString victim;
};

} // namespace

TEST_F(SafeOutput, TargetsThatMayBeWritten)
{
    ASSERT_TRUE(QFile::link(victim, path("link")));
    ASSERT_TRUE(QFile::link(path("nowhere"), path("dangling")));
    makeFifo(path("fifo"));
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("folder")));
    const struct {
        QString target;
        bool ok;
    } cases[] = {
        {path("new.txt"), true},
        {victim, true},
        {path("link"), false},
        {path("dangling"), false},
        {path("fifo"), false},
        {path("folder"), false},
        {QStringLiteral("/dev/null"), false},
        {path("no-such-folder/new.txt"), false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkOutputTarget(c.target).isEmpty(), c.ok)
            << c.target.toStdString() << ": " << checkOutputTarget(c.target).toStdString();
}

TEST_F(SafeOutput, CommitReplacesTheFileAndKeepsItsPermissions)
{
    const QString target = path("report.txt");
    put(target, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    SafeOutputFile out(target);
    ASSERT_TRUE(out.open()) << out.errorString().toStdString();
    EXPECT_NE(out.temporaryPath(), target);
    EXPECT_EQ(QFileInfo(out.temporaryPath()).absolutePath(), tmp.path());
    ASSERT_TRUE(out.write("new "));
    // A writer that opens by name reaches the same file.
    {
        QFile w(out.writePath());
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Append));
        w.write("content");
    }
    EXPECT_EQ(get(target), "old"); // untouched until the commit
    ASSERT_TRUE(out.commit()) << out.errorString().toStdString();
    EXPECT_EQ(get(target), "new content");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), QStringList({"report.txt", "victim.txt"}));
}

TEST_F(SafeOutput, SwappedTemporaryNameIsNeverWrittenThrough)
{
    const QString target = path("report.txt");
    put(target, "old");
    SafeOutputFile out(target);
    ASSERT_TRUE(out.open());
    // Somebody with write access to the folder moves the temporary file away and plants a
    // link to another file under its name.
    const QString temp = out.temporaryPath();
    ASSERT_TRUE(QFile::rename(temp, path("moved")));
    ASSERT_TRUE(QFile::link(victim, temp));
    {
        QFile w(out.writePath());
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write("evil");
    }
    EXPECT_FALSE(out.commit());
    EXPECT_FALSE(out.errorString().isEmpty());
    EXPECT_EQ(get(victim), "keep me");
    EXPECT_EQ(get(target), "old");
    EXPECT_TRUE(QFileInfo(temp).isSymLink()); // what is not ours is left alone
}

TEST_F(SafeOutput, TargetThatBecameAPipeIsNotReplaced)
{
    const QString target = path("report.txt");
    SafeOutputFile out(target);
    ASSERT_TRUE(out.open());
    ASSERT_TRUE(out.write("data"));
    makeFifo(target);
    EXPECT_FALSE(out.commit());
    EXPECT_TRUE(isFifo(target));
    EXPECT_EQ(entries(), QStringList({"report.txt", "victim.txt"})); // the temporary is gone
}

TEST_F(SafeOutput, UncommittedFileLeavesNothing)
{
    {
        SafeOutputFile out(path("a.txt"));
        ASSERT_TRUE(out.open());
        ASSERT_TRUE(out.write("x"));
    }
    SafeOutputFile out(path("b.txt"));
    ASSERT_TRUE(out.open());
    out.discard();
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(entries(), QStringList({"victim.txt"}));
}

TEST_F(SafeOutput, SettingsFileAtALinkOrPipeIsRefused)
{
    ASSERT_TRUE(QFile::link(victim, path("Config.ini")));
    IniFile ini(path("Config.ini"));
    ini.setValue(QStringLiteral("Main"), QStringLiteral("Width"), QStringLiteral("800"));
    QString error;
    EXPECT_FALSE(ini.flush(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(get(victim), "keep me");
    EXPECT_TRUE(QFileInfo(path("Config.ini")).isSymLink());

    IniFile debug(path("Debug.ini"));
    debug.setValue(QStringLiteral("Log"), QStringLiteral("a"), QStringLiteral("b"));
    makeFifo(path("Debug.ini"));
    EXPECT_FALSE(debug.flush(&error));
    EXPECT_TRUE(isFifo(path("Debug.ini")));

    IniFile plain(path("Plain.ini"));
    plain.setValue(QStringLiteral("Main"), QStringLiteral("Width"), QStringLiteral("800"));
    ASSERT_TRUE(plain.flush(&error)) << error.toStdString();
    EXPECT_EQ(IniFile(path("Plain.ini")).value(QStringLiteral("main"), QStringLiteral("width")), "800");
    EXPECT_EQ(entries(), QStringList({"Config.ini", "Debug.ini", "Plain.ini", "victim.txt"}));
}

TEST_F(SafeOutput, SpreadsheetExportAtALinkOrPipeIsRefused)
{
    ASSERT_TRUE(QFile::link(victim, path("export.xlsx")));
    makeFifo(path("pipe.xlsx"));
    const QStringList header{QStringLiteral("账号")};
    const QList<QStringList> rows{{QStringLiteral("6222000011112222")}};
    QString error;
    EXPECT_FALSE(writeXlsx(path("export.xlsx"), header, rows, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(get(victim), "keep me");
    EXPECT_FALSE(writeXlsx(path("pipe.xlsx"), header, rows, &error));
    EXPECT_TRUE(isFifo(path("pipe.xlsx")));

    ASSERT_TRUE(writeXlsx(path("real.xlsx"), header, rows, &error)) << error.toStdString();
    EXPECT_TRUE(get(path("real.xlsx")).startsWith("PK"));
    EXPECT_EQ(entries(), QStringList({"export.xlsx", "pipe.xlsx", "real.xlsx", "victim.txt"}));
}
