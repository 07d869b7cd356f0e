#include "ServiceCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <utility>

namespace quillet {

QString getProductInfoUrlParam(const QString &appVersion)
{
    return QStringLiteral("pname=TVKQLT_CDHP&ptype=H1&ver=") + appVersion;
}

ServiceSite ServiceSite::parse(const QString &setting)
{
    QString s = setting.trimmed();
    QString scheme = QStringLiteral("https");
    const qsizetype sep = s.indexOf(QStringLiteral("://"));
    if (sep >= 0) {
        scheme = s.left(sep).toLower();
        if (scheme != u"http" && scheme != u"https")
            return {};
        s = s.mid(sep + 3);
    }
    // Only host and port are taken; anything after them is not part of the site.
    s = s.section(u'/', 0, 0).section(u'?', 0, 0).section(u'#', 0, 0);
    const QUrl url(scheme + QStringLiteral("://") + s);
    if (s.isEmpty() || !url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    return {scheme, s};
}

QUrl servicePageUrl(const QString &host, ServicePage page, const QString &appVersion)
{
    const ServiceSite site = ServiceSite::parse(host);
    if (!site.isSet())
        return {};
    QString path;
    switch (page) {
    case ServicePage::Service:
        path = QStringLiteral("/agent/ServiceTVK.asp?");
        break;
    case ServicePage::Help:
        path = QStringLiteral("/help.asp?rail=kdd&");
        break;
    case ServicePage::Update:
        path = QStringLiteral("/update/up.asp?a=1&");
        break;
    case ServicePage::PaperSizes:
        path = QStringLiteral("/kdd/help/paperset.htm?");
        break;
    case ServicePage::Postcode:
        path = QStringLiteral("/help/postcode.asp?");
        break;
    }
    return QUrl(site.scheme + QStringLiteral("://") + site.authority + path + getProductInfoUrlParam(appVersion));
}

ServiceCheck::ServiceCheck(const QString &host, const QString &appVersion, QObject *parent)
    : QObject(parent), m_site(ServiceSite::parse(host)), m_version(appVersion)
{
}

void ServiceCheck::start()
{
    if (m_reply)
        return;
    if (!m_site.isSet()) {
        QTimer::singleShot(0, this, [this] { emit finished(false, {}); });
        return;
    }
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    fetch(QUrl(m_site.scheme + QStringLiteral("://") + m_site.authority + QStringLiteral("/webapp.css")),
          &ServiceCheck::onCheckDone);
}

void ServiceCheck::fetch(const QUrl &url, void (ServiceCheck::*done)())
{
    QNetworkRequest r(url);
    r.setTransferTimeout(kTimeoutMs);
    r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/html"));
    r.setRawHeader("Accept", "text/html, */*");
    // The site may not send us elsewhere (another host, or from HTTPS down to HTTP).
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    m_body.clear();
    m_tooLong = false;
    m_error.clear();
    m_reply = m_net->get(r);
    // Qt stops reading from the socket once this much waits unread, so memory stays flat
    // whatever the server sends.
    m_reply->setReadBufferSize(64 * 1024);
    connect(m_reply, &QNetworkReply::readyRead, this, &ServiceCheck::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, done);
}

void ServiceCheck::onReadyRead()
{
    if (!m_reply || m_tooLong)
        return;
    m_body += m_reply->read(kMaxReplyBytes - m_body.size());
    if (m_reply->bytesAvailable() > 0) {
        // More than the limit: the transfer is cut here (finished follows).
        m_tooLong = true;
        m_body.clear();
        m_reply->abort();
    }
}

std::optional<QByteArray> ServiceCheck::takeBody()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (!m_tooLong && reply->error() == QNetworkReply::NoError) {
        m_body += reply->read(kMaxReplyBytes - m_body.size());
        if (reply->bytesAvailable() > 0)
            m_tooLong = true;
    }
    if (m_tooLong) {
        m_cutOff = true;
        m_error = QStringLiteral("reply longer than %1 KB, cut off: %2").arg(kMaxReplyBytes / 1024).arg(reply->url().toString());
        m_body.clear();
        return std::nullopt;
    }
    if (reply->error() != QNetworkReply::NoError) {
        m_error = reply->errorString();
        m_body.clear();
        return std::nullopt;
    }
    return std::exchange(m_body, {});
}

void ServiceCheck::onCheckDone()
{
    const auto body = takeBody();
    if (!body || !body->contains((QStringLiteral("site=") + m_site.authority).toUtf8())) {
        emit finished(false, {});
        return;
    }
    fetch(servicePageUrl(m_site.scheme + QStringLiteral("://") + m_site.authority, ServicePage::Service, m_version),
          &ServiceCheck::onPageDone);
}

void ServiceCheck::onPageDone()
{
    // A page that fails to load (or is too long) leaves the panel empty; the check itself
    // succeeded.
    const auto body = takeBody();
    emit finished(true, body ? QString::fromUtf8(*body) : QString());
}

} // namespace quillet
