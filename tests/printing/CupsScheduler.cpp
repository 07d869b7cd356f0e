/*
 * Runs a private CUPS scheduler as a child process for print tests, with one PDF queue whose jobs
 * land in a temporary folder. start() checks the tools, root and the lp account, builds lp-owned
 * folders and two config files, writes a cups-pdf instance config under /etc/cups, launches cupsd,
 * points CUPS_SERVER at its socket, waits until lpstat reports it running, then adds the queue
 * with lpadmin. waitForOutput() must follow start(), since it polls the queue named there and the
 * out folder for the single finished PDF. stop(), also run by the destructor, ends the process and
 * removes the instance config and the folder, while log() collects log tails for error messages.
 */
#include "CupsScheduler.h"

#include "support/PdfWords.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::test {

namespace {

const QString kCupsd = QStringLiteral("/usr/sbin/cupsd");
const QString kLpadmin = QStringLiteral("/usr/sbin/lpadmin");
const QString kLpstat = QStringLiteral("/usr/bin/lpstat");
const QString kBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

// Writes the text as UTF-8, replacing any earlier content. On an open or write failure it sets
// *error, which must not be null, and returns false.
bool writeText(const QString &path, const QString &text, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0) {
        *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    return true;
}

} // namespace

CupsScheduler::CupsScheduler() = default;

// Stopping here keeps the scheduler process, the instance config and the folder from outliving the
// object.
CupsScheduler::~CupsScheduler()
{
    stop();
}

// cupsd listens on a Unix socket inside the temporary folder.
QString CupsScheduler::socketPath() const
{
    return m_dir.filePath(QStringLiteral("cups.sock"));
}

// Collects the last 3000 bytes of the scheduler's error log, the queue's cups-pdf log and cupsd's
// merged output, skipping files that do not exist yet. readAll consumes the process buffer, so a
// later call shows only newer output.
QString CupsScheduler::log() const
{
    QString out;
    for (const QString &name : {QStringLiteral("log/error_log"), QStringLiteral("cplog/cups-pdf-") + m_queue + "_log"}) {
        QFile f(m_dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out += QStringLiteral("\n--- ") + name + QStringLiteral(":\n") + QString::fromUtf8(f.readAll().right(3000));
    }
    if (m_cupsd)
        out += QStringLiteral("\n--- cupsd:\n") + QString::fromUtf8(m_cupsd->readAll().right(3000));
    return out;
}

bool CupsScheduler::runClient(const QString &program, const QStringList &args, QByteArray *out, QString *error)
{
    // The clients reach this scheduler through CUPS_SERVER, set for the whole test process.
    return runTool(program, args, out, error, 30000);
}

bool CupsScheduler::start(const QString &queue, QString *error)
{
    // The queue is stored first, so log() names its cups-pdf log even when start fails later.
    m_queue = queue;
    // Missing pieces fail the test with the package to install: this test never skips.
    for (const auto &[path, package] : {std::pair{kCupsd, "cups"}, std::pair{kLpadmin, "cups-client"},
                                        std::pair{kLpstat, "cups-client"},
                                        std::pair{kBackend, "printer-driver-cups-pdf"},
                                        std::pair{kPpd, "printer-driver-cups-pdf"}}) {
        if (!QFileInfo::exists(path)) {
            *error = path + QStringLiteral(" is missing: install the Debian package ") + QString::fromLatin1(package)
                     + QStringLiteral(" (scripts/setup.sh does)");
            return false;
        }
    }
    if (geteuid() != 0) {
        *error = QStringLiteral("a private CUPS scheduler needs root (cupsd runs its backends as root)");
        return false;
    }
    const passwd *lp = getpwnam("lp");
    const group *lpGroup = getgrnam("lp");
    if (!lp || !lpGroup) {
        *error = QStringLiteral("the user and group lp are missing (the cups package makes them)");
        return false;
    }
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString d = m_dir.path();
    // lp must reach the folder; the scheduler's own folders are lp's.
    chmod(QFile::encodeName(d).constData(), 0755);
    // Every subfolder is created, and all except ppd and out are handed to lp, which cupsd runs
    // as.
    for (const char *sub : {"spool", "cache", "state", "log", "tmp", "ppd", "out"}) {
        const QString path = m_dir.filePath(QString::fromLatin1(sub));
        if (!QDir().mkpath(path)) {
            *error = QStringLiteral("cannot create ") + path;
            return false;
        }
        if (qstrcmp(sub, "ppd") != 0 && qstrcmp(sub, "out") != 0
            && chown(QFile::encodeName(path).constData(), lp->pw_uid, lpGroup->gr_gid) != 0) {
            *error = QStringLiteral("cannot give ") + path + QStringLiteral(" to lp");
            return false;
        }
    }
    // The scheduler listens only on the socket. Allow all on /admin lets the lpadmin call below
    // add the queue.
    const QString conf = QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n")
                             .arg(socketPath());
    // Keeps the spool, cache, state, temp files and logs under the temporary folder, and runs the
    // scheduler as lp.
    const QString files = QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                                         "TempDir %1/tmp\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                                         "PageLog %1/log/page_log\nServerBin /usr/lib/cups\n"
                                         "DataDir /usr/share/cups\nUser lp\nGroup lp\nSystemGroup root\n")
                              .arg(d);
    if (!writeText(d + QStringLiteral("/cupsd.conf"), conf, error)
        || !writeText(d + QStringLiteral("/cups-files.conf"), files, error))
        return false;

    // cups-pdf reads /etc/cups/cups-pdf-NAME.conf for a device cups-pdf:/NAME: this queue's jobs
    // land in the test's folder, not in a home folder.
    const QString instance = QStringLiteral("quillettest%1").arg(QCoreApplication::applicationPid());
    m_instanceConf = QStringLiteral("/etc/cups/cups-pdf-") + instance + QStringLiteral(".conf");
    if (!writeText(m_instanceConf,
                   QStringLiteral("Out %1/out\nAnonDirName %1/out\nSpool %1/cpspool\nLog %1/cplog\nGrp lp\n").arg(d),
                   error))
        return false;

    // With the channels merged, log() reads stdout and stderr as one stream.
    m_cupsd = std::make_unique<QProcess>();
    m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
    // A test that dies (a crash, a timeout) takes its scheduler with it.
    m_cupsd->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -f keeps cupsd in the foreground, so this QProcess owns it and stop() can terminate it.
    m_cupsd->start(kCupsd, {QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                            d + QStringLiteral("/cups-files.conf"), QStringLiteral("-f")});
    if (!m_cupsd->waitForStarted(10000)) {
        *error = QStringLiteral("cupsd did not start: ") + m_cupsd->errorString();
        return false;
    }
    // Set before the wait loop, because every runClient call reaches the scheduler through it.
    qputenv("CUPS_SERVER", QFile::encodeName(socketPath()));
    QElapsedTimer timer;
    timer.start();
    QString why;
    QByteArray status;
    // lpstat -r says whether the scheduler runs, with status 0 either way.
    while (!runClient(kLpstat, {QStringLiteral("-r")}, &status, &why) || !status.startsWith("scheduler is running")) {
        if (m_cupsd->state() != QProcess::Running || timer.elapsed() > 15000) {
            *error = QStringLiteral("cupsd is not answering: ") + why + log();
            return false;
        }
        QThread::msleep(100);
    }
    // -E enables the new queue so it accepts jobs.
    if (!runClient(kLpadmin,
                   {QStringLiteral("-p"), queue, QStringLiteral("-v"), QStringLiteral("cups-pdf:/") + instance,
                    QStringLiteral("-P"), kPpd, QStringLiteral("-o"), QStringLiteral("Resolution=1200dpi"),
                    QStringLiteral("-E")},
                   nullptr, &why)) {
        *error = QStringLiteral("lpadmin could not add the queue: ") + why + log();
        return false;
    }
    return true;
}

QString CupsScheduler::waitForOutput(int timeoutMs, QString *error)
{
    const QDir out(m_dir.filePath(QStringLiteral("out")));
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QByteArray pending;
        QString why;
        // The job is done when lpstat lists nothing pending for the queue and exactly one
        // non-empty, owner-readable PDF exists.
        const bool asked = runClient(kLpstat, {QStringLiteral("-o"), m_queue}, &pending, &why);
        const QFileInfoList pdfs = out.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
        // cups-pdf keeps a file it is writing unreadable (mode 000) until it is done.
        if (asked && pending.trimmed().isEmpty() && pdfs.size() == 1 && pdfs.first().size() > 0
            && (pdfs.first().permissions() & QFile::ReadOwner)) {
            return pdfs.first().filePath();
        }
        // Two PDFs mean more than one job reached the queue; the wait expects one job per start.
        if (pdfs.size() > 1) {
            *error = QStringLiteral("the queue wrote more than one PDF");
            return {};
        }
        if (timer.elapsed() > timeoutMs) {
            *error = QStringLiteral("no PDF from the queue after %1 s (jobs: %2%3)")
                         .arg(timeoutMs / 1000)
                         .arg(QString::fromUtf8(pending).trimmed(), why)
                     + log();
            return {};
        }
        QThread::msleep(200);
    }
}

// Sends terminate and waits up to 10 s, then kills and waits up to 5 s more. Each step checks and
// clears its own state, so a second call skips the process and the instance config.
void CupsScheduler::stop()
{
    if (m_cupsd) {
        if (m_cupsd->state() != QProcess::NotRunning) {
            m_cupsd->terminate();
            if (!m_cupsd->waitForFinished(10000)) {
                m_cupsd->kill();
                m_cupsd->waitForFinished(5000);
            }
        }
        m_cupsd.reset();
    }
    if (!m_instanceConf.isEmpty()) {
        QFile::remove(m_instanceConf);
        m_instanceConf.clear();
    }
    // Deletes the temporary folder, with any PDFs the queue wrote.
    m_dir.remove();
}

} // namespace quillet::test
