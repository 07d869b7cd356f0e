// quillet-cli print: values as texts, the amount from one value, the copies, the printer, the
// characters it refuses, and the output file (never written through a link or over a special
// file).

#include "support/PdfWords.h"
#include "support/TestSupport.h"

#include "bills/TemplateCatalogue.h"
#include "bills/forms/BankBillKind.h"
#include "bills/forms/BillAmount.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

using namespace quillet;
using namespace quillet::test;

namespace {

// Runs quillet-cli with the environment given; as the unprivileged user "nobody" when asked
// (a folder without write permission stops nobody but root).
ProcessResult runCliWith(const QStringList &args, const QProcessEnvironment &env, bool asNobody = false)
{
    // The child process modifier runs in the child before the tool starts, so only the tool
    // changes user.
    QProcess p;
    p.setProcessEnvironment(env);
    if (asNobody)
        p.setChildProcessModifier([] {
            // The order matters: supplementary groups and the group id are dropped while still
            // root, because after setuid the process may no longer change them. Exit 97 lets the
            // caller tell a failed switch from a refusal by the tool.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(97);
        });
    p.start(QStringLiteral(QUILLET_CLI_PATH), args);
    p.waitForStarted();
    // Closing standard input gives the tool end-of-file at once if it reads from it.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // A crashed or killed tool reports −1, so it can never pass as exit 0.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

using Word = PdfWord;

// Reads the page count from pdfinfo's "Pages:" line. It returns −1 when pdfinfo fails or prints no
// count, which never equals an expected count.
int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A file that cannot be opened reads as "<unreadable>", so it cannot match expected content such
// as an empty string.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

class CliPrint : public ::testing::Test {
protected:
    // Every control gets one font so that texts compare exactly. ZDJEXX is matched with ucase, so
    // its stored name may be in any case.
    void SetUp() override
    {
        // A font whose PDF text reads back exactly, and the main figures box shown.
        ASSERT_TRUE(home.db().exec(QStringLiteral("update ckControl set CtlFontName=?"),
                                   {QStringLiteral("WenQuanYi Micro Hei")}));
        ASSERT_TRUE(home.db().exec(QStringLiteral("update ckControl set NeedShow=1 where ucase(CtlName)=?"),
                                   {QStringLiteral("ZDJEXX")}));
        // The output goes in its own folder, so strays() sees only what the tool left there.
        dir = home.path() + QStringLiteral("/out");
        ASSERT_TRUE(QDir().mkpath(dir));
        out = dir + QStringLiteral("/bill.pdf");
    }

    ProcessResult print(const QStringList &args)
    {
        return runCli(QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("print"),
                                  QStringLiteral("--kind"), QStringLiteral("支票")}
                      + args);
    }

    // Always writes the same path and truncates it first, so each case reads only its own JSON.
    QString writeJson(const QByteArray &json)
    {
        const QString path = home.path() + QStringLiteral("/values.json");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
        return path;
    }

    // Names in the output folder other than `keep`: nothing half-written may stay behind.
    QStringList strays(const QStringList &keep)
    {
        // Hidden and system entries are listed too, so dot-files, fifos and dangling links left
        // behind are all counted.
        QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &k : keep)
            names.removeAll(k);
        return names;
    }

    TempHome home;
    QString dir, out;
};

} // namespace

// The 19-digit account number is beyond the 2^53 range a double holds exactly, so taking it as a
// number would change its digits. Arrays are refused as well as numbers and booleans.
TEST_F(CliPrint, JsonNumbersAndBooleansForTextAreRefusedByKey)
{
    const struct {
        QByteArray json;
        const char *key;
    } cases[] = {
        {R"({"zdInComp": "华东", "zdPJBH": 1234.56})", "zdPJBH"},
        {R"({"zdOutBankAcct": 6222020200112233445})", "zdOutBankAcct"},
        {R"({"zdYT": true})", "zdYT"},
        {R"({"zdYT": ["a"]})", "zdYT"},
    };
    for (const auto &c : cases) {
        const ProcessResult r = print({"--values", writeJson(c.json), "--pdf", out});
        EXPECT_NE(r.exitCode, 0) << c.json.toStdString();
        EXPECT_TRUE(r.err.contains(c.key)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.json.toStdString();
    }
    // Texts, null and a tick box's true are taken.
    const ProcessResult r = print({"--values", writeJson(R"({"zdYT": "1234.56", "zdRemark": null})"), "--pdf", out});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // "1234.56" given as a string must print as that exact text, unlike the number 1234.56 refused
    // above.
    std::vector<QString> texts;
    for (const Word &w : pdfWords(out))
        texts.push_back(w.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("1234.56")), texts.end());
}

TEST_F(CliPrint, AmountFillsFiguresCapitalsAndDigitBoxesFromOneValue)
{
    // Full-width digits, a comma and a full stop mixed with an ASCII 6 must read as 1234.56.
    const ProcessResult r = print({"--amount", "１,２３４．５6", "--pdf", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const std::vector<Word> words = pdfWords(out);
    const auto count = [&](const QString &t) {
        return std::count_if(words.begin(), words.end(), [&](const Word &w) { return w.text == t; });
    };
    EXPECT_EQ(count(QStringLiteral("壹仟贰佰叁拾肆元伍角陆分")), 1);
    EXPECT_EQ(count(QStringLiteral("￥1,234.56")), 2); // the main part and the stub

    // The digit boxes: one character in each box, from the currency mark down to 分.
    std::map<QString, double> boxX; // item code (upper case) -> print position in mm
    // Box positions come from the default template's controls. CtlX is in tenths of a millimetre,
    // hence the division by 10.
    const int id = TemplateCatalogue(home.ctx()).loadDefaultCheckTypeId(QStringLiteral("支票"));
    for (const QSqlRecord &rec :
         home.db().records(QStringLiteral("select ucase(CtlName),CtlX from ckControl where CheckTypeID=?"), {id}))
        boxX[rec.value(0).toString()] = rec.value(1).toDouble() / 10;
    // Every digit box needs a position, or the row filter below would pick up words from the whole
    // page.
    for (const QString &code : digitBoxCodes())
        ASSERT_GT(boxX[code.toUpper()], 0) << code.toStdString();
    // 123456 is 1234.56 × 100. The list has one entry per box code, and the boxes left blank get
    // empty entries.
    const QStringList expected = amountDigitBoxes(123456, QStringLiteral("￥"));
    const QStringList &codes = digitBoxCodes();
    std::vector<Word> row;
    // Single-character words to the right of the first box form the row. Sorted by left edge, they
    // spell the amount.
    for (const Word &w : words)
        if (w.text.size() == 1 && w.box.left() > boxX[codes.first().toUpper()])
            row.push_back(w);
    std::sort(row.begin(), row.end(), [](const Word &a, const Word &b) { return a.box.left() < b.box.left(); });
    QString digits;
    for (const Word &w : row)
        digits += w.text;
    EXPECT_EQ(digits, QStringLiteral("￥123456"));
    // Each lands in its own box: the same shift from every box's position.
    std::vector<double> shifts;
    size_t next = 0;
    // Walks codes and expected entries together and moves along the row only on non-empty entries,
    // so the nth printed character is paired with its own box.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (expected[i].isEmpty())
            continue;
        ASSERT_LT(next, row.size());
        EXPECT_EQ(row[next].text, expected[i]) << codes[i].toStdString();
        if (expected[i] != u"￥") // the mark is moved onto the paper's own mark position
            shifts.push_back(row[next].box.left() - boxX[codes[i].toUpper()]);
        ++next;
    }
    ASSERT_FALSE(shifts.empty());
    // If every shift is within 0.3 mm of the first, each digit sits at the same offset from its
    // box.
    for (double s : shifts)
        EXPECT_NEAR(s, shifts.front(), 0.3);
}

TEST_F(CliPrint, AmountIsReadByTheFormsRule)
{
    // Refused in turn: three decimals, misplaced grouping commas, a minus sign, the letter O for
    // zero, a unit after the number, and a well-formed value over the range.
    const struct {
        const char *amount;
        QString message;
    } refused[] = {
        {"12.345", kAmountNotANumber}, {"1,2,3.4", kAmountNotANumber}, {"-5", kAmountNotANumber},
        {"1O0", kAmountNotANumber},    {"5元", kAmountNotANumber},      {"1000000000", kAmountOutOfRange},
    };
    for (const auto &c : refused) {
        const ProcessResult r = print({"--amount", c.amount, "--pdf", out});
        EXPECT_NE(r.exitCode, 0) << c.amount;
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(c.message)) << c.amount << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.amount;
    }
    // The amount is given once: no figures or boxes beside it.
    const ProcessResult r = print({"--amount", "5", "--set", "zdJEXX=6", "--pdf", out});
    // Giving the figures item beside --amount is refused, and the message names that item.
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("zdJEXX")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(CliPrint, CopiesArePagesOfThePdfAndBounded)
{
    // Each copy becomes one page of a single PDF.
    ProcessResult r = print({"--set", "zdInComp=华东", "--copies", "3", "--pdf", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(pdfPages(out), 3);
    // Removing the good output makes the absence checks in the loop meaningful.
    QFile::remove(out);
    // With 50 accepted below, these refusals bound --copies to 1 through 50: zero, 51, negative,
    // non-numeric and overflowing values all fail.
    for (const char *n : {"0", "51", "-1", "x", "9999999"}) {
        r = print({"--set", "zdInComp=华东", "--copies", n, "--pdf", out});
        EXPECT_NE(r.exitCode, 0) << n;
        EXPECT_TRUE(r.err.contains("--copies")) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << n;
    }
    r = print({"--set", "zdInComp=华东", "--copies", "50", "--pdf", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(pdfPages(out), 50);
}

TEST_F(CliPrint, MissingPrinterIsRefusedNotReplacedByTheDefault)
{
    // Without --pdf the job goes to the named printer. It does not exist, so the tool must fail
    // and name it.
    const ProcessResult r = print({"--set", "zdInComp=华东", "--printer", "没有这台打印机"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("no such printer: 没有这台打印机"))) << r.err.toStdString();
}

TEST_F(CliPrint, CharactersThatWouldNotPrintAsGivenAreRefusedByName)
{
    // Each JSON escape is a character the tool refuses: a bidirectional override, an isolate, a
    // mark, NUL, ESC, a lone surrogate, and a private-use character written as a surrogate pair.
    // The expected error reads "item: U+XXXX".
    const struct {
        QByteArray json;
        const char *item;
        const char *named;
    } cases[] = {
        {R"({"zdInComp": "华东\u202e贸易"})", "zdInComp", "U+202E"},
        {R"({"zdInComp": "\u2066华东\u2069"})", "zdInComp", "U+2066"},
        {R"({"zdYT": "货款\u200f"})", "zdYT", "U+200F"},
        {R"({"zdYT": "a\u0000b"})", "zdYT", "U+0000"},
        {R"({"zdYT": "a\u001bb"})", "zdYT", "U+001B"},
        {R"({"zdYT": "a\ud800b"})", "zdYT", "U+D800"},
        {R"({"zdYT": "a\udbff\udffdb"})", "zdYT", "U+10FFFD"}, // private use: no font has it
    };
    for (const auto &c : cases) {
        const ProcessResult r = print({"--values", writeJson(c.json), "--pdf", out});
        EXPECT_NE(r.exitCode, 0) << c.named;
        EXPECT_TRUE(r.err.contains(QByteArray(c.item) + ": " + c.named)) << c.named << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.named;
    }
    // Line breaks and tabs are not refused.
    const ProcessResult r = print({"--values", writeJson(R"({"zdYT": "货款\n第二行\t完"})"), "--pdf", out});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(CliPrint, TargetThatIsNotARegularFileIsRefusedAndLeftAsItWas)
{
    // The victim lies outside the output folder, so a write through link.pdf would show only in
    // its content.
    const QString victim = home.path() + QStringLiteral("/victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QString fifo = dir + QStringLiteral("/fifo.pdf");
    // A fifo target: opening it for writing could block, and it must stay a fifo.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString link = dir + QStringLiteral("/link.pdf");
    ASSERT_TRUE(QFile::link(victim, link));
    const QString dangling = dir + QStringLiteral("/dangling.pdf");
    // The dangling link points at a name that does not exist, so writing through it would create
    // that file.
    ASSERT_TRUE(QFile::link(home.path() + QStringLiteral("/nothing-here"), dangling));
    const QString folder = dir + QStringLiteral("/folder.pdf");
    ASSERT_TRUE(QDir().mkpath(folder));

    // (No real device here: a regression would replace the machine's own /dev/null.)
    for (const QString &target : {fifo, link, dangling, folder}) {
        // All four targets get the same refusal message, 不是普通文件.
        const ProcessResult r = print({"--set", "zdInComp=华东", "--pdf", target});
        EXPECT_NE(r.exitCode, 0) << target.toStdString();
        EXPECT_TRUE(r.err.contains("不是普通文件")) << r.err.toStdString();
    }
    EXPECT_EQ(QFileInfo(fifo).isFile(), false);
    struct stat st {};
    // lstat does not follow links, so it reports the fifo entry itself.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), victim);
    EXPECT_EQ(QFileInfo(dangling).symLinkTarget(), home.path() + QStringLiteral("/nothing-here"));
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/nothing-here")));
    EXPECT_EQ(contentOf(victim), "keep me");
    // No temporary or partial file may remain beside the four targets.
    EXPECT_EQ(strays({"fifo.pdf", "link.pdf", "dangling.pdf", "folder.pdf"}), QStringList());
}

TEST_F(CliPrint, PlantedTemporaryNamesAreNeverWrittenThrough)
{
    // Links planted under the names a temporary file could be given, the process ids to come
    // included, all pointing at a file of somebody else's.
    const QString victim = home.path() + QStringLiteral("/victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // ns_last_pid holds the last pid handed out in this pid namespace. If it cannot be read, this
    // process's own pid is the starting point.
    qint64 lastPid = QCoreApplication::applicationPid();
    QFile last(QStringLiteral("/proc/sys/kernel/ns_last_pid"));
    if (last.open(QIODevice::ReadOnly))
        lastPid = last.readAll().trimmed().toLongLong();
    // Plants links named bill.pdf.part followed by each of the next 300 pids. A temporary name
    // built that way for the tool's process would meet one of them.
    for (qint64 pid = lastPid + 1; pid <= lastPid + 300; ++pid)
        ASSERT_TRUE(QFile::link(victim, out + QStringLiteral(".part") + QString::number(pid)));

    const ProcessResult r = print({"--set", "zdInComp=华东", "--pdf", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(contentOf(victim), "keep me");
    const QFileInfo written(out);
    // The bill must be a real regular file holding a PDF, not a link left in its place.
    EXPECT_TRUE(written.isFile() && !written.isSymLink());
    EXPECT_TRUE(contentOf(out).startsWith("%PDF"));
    // Only the planted links besides the bill.
    for (const QString &name : strays({"bill.pdf"}))
        EXPECT_TRUE(name.startsWith(QStringLiteral("bill.pdf.part"))) << name.toStdString();
}

TEST_F(CliPrint, ReplacesAnExistingFileOnlyWhenComplete)
{
    {
        // A previous bill already sits at the target.
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old bill");
    }
    // A failing job leaves the old file.
    ProcessResult r = print({"--set", "zdNope=1", "--pdf", out});
    // An unknown item code fails the job, and the earlier content must survive it.
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(contentOf(out), "old bill");
    r = print({"--set", "zdInComp=华东", "--pdf", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(contentOf(out).startsWith("%PDF"));
    // A successful replacement leaves nothing beside the bill.
    EXPECT_EQ(strays({"bill.pdf"}), QStringList());
}

TEST_F(CliPrint, ReadOnlyFolderIsReportedAsSuch)
{
    // Root writes anywhere: the tool then runs as "nobody" over a program folder of its own.
    const bool root = ::geteuid() == 0;
    // A folder of its own, outside the shared home, so its ownership and modes can be changed
    // freely.
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    const QString readOnly = own.path() + QStringLiteral("/readonly");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_TRUE(QDir().mkpath(own.path() + QStringLiteral("/home")));
    // As root, the tool runs as uid and gid 65534, the ids runCliWith switches to, so that user is
    // given the temporary tree and its home.
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(own.path()).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chown(QFile::encodeName(own.path() + QStringLiteral("/home")).constData(), 65534, 65534), 0);
    }
    // 0555 lets the folder be listed and entered but not written.
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    // HOME points into the temporary tree, so the tool's own per-user files stay inside it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), own.path());
    const ProcessResult r = runCliWith({"--home", own.path() + QStringLiteral("/home"), "print", "--kind", "支票", "--set",
                                        "zdInComp=华东", "--pdf", readOnly + QStringLiteral("/bill.pdf")},
                                       env, root);
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);
    // 97 is runCliWith's marker for a failed switch of user, not a result from the tool.
    ASSERT_NE(r.exitCode, 97) << "could not become nobody";
    EXPECT_NE(r.exitCode, 0);
    const QString err = QString::fromUtf8(r.err);
    EXPECT_TRUE(err.contains(QStringLiteral("文件夹只读"))) << r.err.toStdString();
    // The specific read-only message must be given instead of the general print error.
    EXPECT_FALSE(err.contains(QStringLiteral("打印出错")));
    // The refused write leaves nothing in the folder, temporary files included.
    EXPECT_TRUE(QDir(readOnly).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(CliPrint, NoRuntimeFolderNoise)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With XDG_RUNTIME_DIR removed, the run must still succeed, and nothing about the variable may
    // reach standard error.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const ProcessResult r = runCliWith({"--home", home.path(), "print", "--kind", "支票", "--set", "zdInComp=华东",
                                        "--pdf", out},
                                       env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("XDG_RUNTIME_DIR")) << r.err.toStdString();
}
