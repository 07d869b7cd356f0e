#pragma once
// The online service site: page addresses and the once-per-run check that decides whether the
// service panel shows the service page. Asynchronous; with no host set it makes no request.
// Replies are read up to a fixed size and the transfer is cut there.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace quillet {

// "pname=TVKQLT_CDHP&ptype=H1&ver=" + version.
QString getProductInfoUrlParam(const QString &appVersion);

// The service site as set in the options: "host[:port]" or "https://host[:port]" is reached
// over HTTPS, "http://host[:port]" over plain HTTP. Any other scheme, or no host, gives none.
struct ServiceSite {
    QString scheme;    // "https" or "http"; empty when no site is set
    QString authority; // host[:port], also the host part of the check marker
    bool isSet() const { return !scheme.isEmpty(); }
    static ServiceSite parse(const QString &setting);
};

enum class ServicePage { Service, Help, Update, PaperSizes, Postcode };
// scheme://host/path?query; an empty URL when no site is set.
QUrl servicePageUrl(const QString &host, ServicePage page, const QString &appVersion);

class ServiceCheck : public QObject {
    Q_OBJECT
public:
    ServiceCheck(const QString &host, const QString &appVersion, QObject *parent = nullptr);
    // Fetches the check resource; `finished` follows, at once when no host is set.
    void start();
    bool running() const { return m_reply != nullptr; }
    // Why the last fetch failed; empty when it did not.
    QString errorText() const { return m_error; }
    // True once a reply was cut off at kMaxReplyBytes.
    bool cutOff() const { return m_cutOff; }
    static constexpr int kTimeoutMs = 3000;
    // The most of a reply that is read; a longer one is cut off and counts as failed.
    static constexpr qint64 kMaxReplyBytes = 256 * 1024;

signals:
    // reachable: the check resource carried the marker; pageHtml: the service page's text.
    void finished(bool reachable, const QString &pageHtml);

private:
    void fetch(const QUrl &url, void (ServiceCheck::*done)());
    void onReadyRead();
    // The reply's body, or nothing when it failed or was too long.
    std::optional<QByteArray> takeBody();
    void onCheckDone();
    void onPageDone();

    ServiceSite m_site;
    QString m_version;
    QNetworkAccessManager *m_net = nullptr;
    QNetworkReply *m_reply = nullptr;
    QByteArray m_body;
    bool m_tooLong = false;
    bool m_cutOff = false;
    QString m_error;
};

} // namespace quillet
