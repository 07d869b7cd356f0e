// Starting the program: a "$" in the folder path, a registry that cannot be written, windows
// saved on a larger screen, a second program on the same folder; and a service site that
// never stops sending.

#include "core/ServiceCheck.h"
#include "core/ui/ServicePanel.h"
#include "core/ui/Tfm_Main.h"
#include "core/ui/WindowState.h"
#include "core/Registry.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <climits>

using namespace quillet;
using quillet::test::TempHome;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Tfm_Main::Options screen1280()
{
    Tfm_Main::Options o;
    o.screen = QSize(1280, 800);
    o.printers = QStringList{};
    return o;
}

// Peak resident memory of this process, in kB.
qint64 peakMemoryKb()
{
    for (const QByteArray &line : readFile(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

TEST(StartUp, DollarInTheFolderPathIsAnOrdinaryFolder)
{
    QTemporaryDir dir;
    QStringList args{QStringLiteral("quillet"), QStringLiteral("--home"), dir.filePath(QStringLiteral("Rar$EX01/票据$"))};
    QString optionError;
    const QString home = takeHomeOption(args, &optionError);
    ASSERT_TRUE(optionError.isEmpty());
    ScriptedAnswerer answers;
    AppContext ctx(AppPaths::resolve(home, dir.filePath(QStringLiteral("bin"))), &answers);
    ctx.setRegistryFile(dir.filePath(QStringLiteral("registry.ini")));
    ASSERT_TRUE(ctx.open());
    Tfm_Main main(ctx, screen1280());
    EXPECT_TRUE(main.startUp());
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
    EXPECT_TRUE(ctx.getRunPath().endsWith(QStringLiteral("Rar$EX01/票据$/")));
    EXPECT_EQ(ctx.registry().read(QStringLiteral("RunPath")), ctx.getRunPath());
    EXPECT_EQ(main.statusPanel(4)->text(), QDir::toNativeSeparators(ctx.getRunPath()));
    EXPECT_GT(*ctx.db().countRows(QStringLiteral("CKTypeTable")), 0);
}

TEST(StartUp, UnwritableRegistryIsToldWithoutStoppingTheStart)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScriptedAnswerer answers;
    AppContext ctx(AppPaths::at(dir.filePath(QStringLiteral("home"))), &answers);
    // Its folder is a file: nothing can be written there.
    ctx.setRegistryFile(dir.filePath(QStringLiteral("blocker/Quillet.conf")));
    ASSERT_TRUE(ctx.open());

    Tfm_Main main(ctx, screen1280());
    EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString(); // no box to close
    const auto *note = main.findChild<QLabel *>(QStringLiteral("StartNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("注册表读写错误！"));
    EXPECT_TRUE(QString::fromUtf8(readFile(ctx.paths().debugIni())).contains(QStringLiteral("注册表读写错误！")));
    EXPECT_TRUE(main.startUp());
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Tarnvik票据打印V9.28"));
}

TEST(StartUp, WritableRegistryLeavesNoNote)
{
    TempHome home;
    Tfm_Main main(home.ctx(), screen1280());
    EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("StartNote")), nullptr);
}

TEST(WindowPlace, SavedPlaceIsKeptOnTheScreen)
{
    const QRect screen(0, 0, 1280, 800);
    const struct {
        QPoint wanted;
        QSize size;
        QRect available;
        QPoint expected;
    } cases[] = {
        {{100, 50}, {800, 600}, screen, {100, 50}},           // already on screen
        {{2500, 1400}, {800, 600}, screen, {480, 200}},       // saved on a larger screen
        {{-900, -300}, {800, 600}, screen, {0, 0}},           // left of and above the screen
        {{1000, 100}, {800, 600}, screen, {480, 100}},        // half off the right edge
        {{300, 300}, {1600, 1000}, screen, {0, 0}},           // larger than the screen: top-left shown
        {{INT_MAX, INT_MIN}, {800, 600}, screen, {480, 0}},   // nonsense from the file
        {{0, 0}, {400, 300}, QRect(1280, 0, 1024, 768), {1280, 0}},     // a second screen to the right
        {{5000, 5000}, {400, 300}, QRect(1280, 0, 1024, 768), {1904, 468}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keepOnScreen(c.wanted, c.size, c.available), c.expected)
            << c.wanted.x() << "," << c.wanted.y() << " in " << c.available.width();
}

TEST(WindowPlace, ChildAndTopLevelWindowsAreBroughtBack)
{
    QWidget frame;
    frame.resize(1000, 700);
    auto *form = new QWidget(&frame);
    form->resize(600, 400);
    form->move(3000, 2000);
    keepOnScreen(form);
    EXPECT_EQ(form->pos(), QPoint(400, 300));

    TempHome home;
    QWidget window;
    window.setObjectName(QStringLiteral("TfmSomeWindow"));
    window.resize(300, 200);
    window.show();
    window.move(20000, 20000);
    FormFaceLoad(home.ctx(), &window);
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry())) << window.x() << "," << window.y();
}

TEST(SecondInstance, SecondProgramOnTheSameFolderIsRefused)
{
    QTemporaryDir dir;
    const AppPaths paths = AppPaths::at(dir.filePath(QStringLiteral("home")));
    {
        ProgramFolderLock first(paths);
        ASSERT_EQ(first.state(), ProgramFolderLock::State::Locked);
        const ProgramFolderLock second(paths);
        EXPECT_EQ(second.state(), ProgramFolderLock::State::HeldByOther);
        EXPECT_TRUE(second.heldMessage().contains(QStringLiteral("已经打开")));
        EXPECT_TRUE(second.heldMessage().contains(QDir::toNativeSeparators(paths.runPath)));
    }
    // Closed normally: the next program starts.
    EXPECT_EQ(ProgramFolderLock(paths).state(), ProgramFolderLock::State::Locked);
}

TEST(SecondInstance, LockOfAnEndedProgramIsTakenOver)
{
    QTemporaryDir dir;
    const AppPaths paths = AppPaths::at(dir.path());
    // A real lock file, then the number of a process that has ended written into it.
    QByteArray content;
    {
        QLockFile model(paths.lockFile());
        ASSERT_TRUE(model.tryLock(0));
        content = readFile(paths.lockFile());
        model.unlock();
    }
    QProcess ended;
    ended.start(QStringLiteral("sleep"), {QStringLiteral("0.05")});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 pid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QList<QByteArray> lines = content.split('\n');
    lines[0] = QByteArray::number(pid);
    QFile stale(paths.lockFile());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(lines.join('\n'));
    stale.close();

    EXPECT_EQ(ProgramFolderLock(paths).state(), ProgramFolderLock::State::Locked);
}

#ifdef QUILLET_APP_PATH
TEST(SecondInstance, RunningProgramHoldsItsFolderUntilItEnds)
{
    QTemporaryDir dir;
    const AppPaths paths = AppPaths::at(dir.filePath(QStringLiteral("home")));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUILLET_APP_PATH), {QStringLiteral("--home"), paths.runPath});
    ASSERT_TRUE(program.waitForStarted());
    // Up once its database is there.
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(paths.databaseFile()) && t.elapsed() < 60000 && program.state() == QProcess::Running)
        QTest::qWait(50);
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    EXPECT_EQ(ProgramFolderLock(paths).state(), ProgramFolderLock::State::HeldByOther);

    // A crash leaves the lock file behind; it does not block the next start.
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(QFileInfo::exists(paths.lockFile()));
    EXPECT_EQ(ProgramFolderLock(paths).state(), ProgramFolderLock::State::Locked);
}
#endif

namespace {

// A server on 127.0.0.1 that answers the check resource with the marker and `endlessPath`
// with a body that never ends, sending as fast as the client takes it.
class EndlessHttp : public QObject {
public:
    QString endlessPath;
    qint64 sent = 0;
    bool clientGone = false;

    EndlessHttp()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QString path = QString::fromLatin1(s->readAll().split(' ').value(1)).section(u'?', 0, 0);
                    if (path != endlessPath) {
                        const QByteArray body = "/* site=" + host().toLatin1() + " */";
                        s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                                 + "\r\nConnection: close\r\n\r\n" + body);
                        s->disconnectFromHost();
                        return;
                    }
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
                    pump(s);
                    connect(s, &QTcpSocket::bytesWritten, s, [this, s] { pump(s); });
                    connect(s, &QTcpSocket::disconnected, this, [this] { clientGone = true; });
                });
            }
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }

private:
    void pump(QTcpSocket *s)
    {
        static const QByteArray chunk(64 * 1024, 'A');
        while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 256 * 1024) {
            s->write(chunk);
            sent += chunk.size();
        }
    }
    QTcpServer server;
};

} // namespace

TEST(ServiceSite, EndlessReplyIsCutAtTheLimitWithMemoryFlat)
{
    for (const char *endless : {"/webapp.css", "/agent/ServiceTVK.asp"}) {
        EndlessHttp http;
        http.endlessPath = QString::fromLatin1(endless);
        TempHome home;
        home.ctx().setConfigByname(Option::ServiceHost, QStringLiteral("http://") + http.host());
        ServicePanel panel(home.ctx());
        panel.show();
        const qint64 peakBefore = peakMemoryKb();

        QSignalSpy spy(&panel, &ServicePanel::checkFinished);
        panel.runCheck(1280);
        ASSERT_TRUE(spy.wait(15000)) << endless << ": the check never ended";
        for (int i = 0; i < 100 && !http.clientGone; ++i)
            QTest::qWait(20);
        EXPECT_TRUE(http.clientGone) << endless << ": the transfer was not cut";
        const qint64 sentAtCut = http.sent;
        QTest::qWait(200);
        EXPECT_EQ(http.sent, sentAtCut) << endless; // nothing more is sent once cut
        // What loopback socket buffers hold besides the limit; the old reader took everything.
        EXPECT_LT(http.sent, 48LL * 1024 * 1024) << endless;
        EXPECT_LT(peakMemoryKb() - peakBefore, 48 * 1024) << endless;

        const bool checkCut = http.endlessPath == u"/webapp.css";
        EXPECT_EQ(spy.value(0).value(0).toBool(), !checkCut) << endless;
        EXPECT_TRUE(panel.browser()->toPlainText().isEmpty()) << endless;
        EXPECT_TRUE(QString::fromUtf8(readFile(home.ctx().paths().debugIni())).contains(QStringLiteral("256 KB")))
            << endless;
    }
}
