#pragma once
// The online service site: page addresses and the once-per-run check that decides whether the
// service panel shows the service page. Asynchronous; with no host set it makes no request.

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace quillet {

// "pname=TVKQLT_CDHP&ptype=H1&ver=" + version.
QString getProductInfoUrlParam(const QString &appVersion);

enum class ServicePage { Service, Help, Update, PaperSizes, Postcode };
// http://host/path?query; an empty URL when no host is set.
QUrl servicePageUrl(const QString &host, ServicePage page, const QString &appVersion);

class ServiceCheck : public QObject {
    Q_OBJECT
public:
    ServiceCheck(const QString &host, const QString &appVersion, QObject *parent = nullptr);
    // Fetches the check resource; `finished` follows, at once when no host is set.
    void start();
    bool running() const { return m_reply != nullptr; }
    static constexpr int kTimeoutMs = 3000;

signals:
    // reachable: the check resource carried the marker; pageHtml: the service page's text.
    void finished(bool reachable, const QString &pageHtml);

private:
    void onCheckDone();
    void onPageDone();

    QString m_host;
    QString m_version;
    QNetworkAccessManager *m_net = nullptr;
    QNetworkReply *m_reply = nullptr;
};

} // namespace quillet
