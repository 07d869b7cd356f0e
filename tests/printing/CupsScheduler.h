#pragma once
// A private CUPS scheduler for tests: its own folder, a socket instead of a port, and one
// cups-pdf queue whose jobs land in a folder of its own. Needs root (cupsd runs its backends
// as root and its filters as lp) and the packages cups and printer-driver-cups-pdf. Stopped,
// and everything it wrote removed, when the object goes.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace quillet::test {

class CupsScheduler {
public:
    CupsScheduler();
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler &) = delete;
    CupsScheduler &operator=(const CupsScheduler &) = delete;

    // Starts cupsd and adds the queue `queue`; false with the reason in `error`.
    bool start(const QString &queue, QString *error);
    void stop();

    QString socketPath() const;
    // Waits until the queue has finished every job and one PDF is in its output folder.
    QString waitForOutput(int timeoutMs, QString *error);

private:
    bool runClient(const QString &program, const QStringList &args, QByteArray *out, QString *error);
    QString log() const;

    QTemporaryDir m_dir;
    QString m_queue;
    QString m_instanceConf; // the backend's per-queue settings (cups-pdf reads them from /etc/cups)
    std::unique_ptr<QProcess> m_cupsd;
};

} // namespace quillet::test
