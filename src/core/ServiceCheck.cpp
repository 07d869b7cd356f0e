#include "ServiceCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace quillet {

QString getProductInfoUrlParam(const QString &appVersion)
{
    return QStringLiteral("pname=TVKQLT_CDHP&ptype=H1&ver=") + appVersion;
}

QUrl servicePageUrl(const QString &host, ServicePage page, const QString &appVersion)
{
    const QString h = host.trimmed();
    if (h.isEmpty())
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
    return QUrl(QStringLiteral("http://") + h + path + getProductInfoUrlParam(appVersion));
}

ServiceCheck::ServiceCheck(const QString &host, const QString &appVersion, QObject *parent)
    : QObject(parent), m_host(host.trimmed()), m_version(appVersion)
{
}

namespace {
QNetworkRequest request(const QUrl &url)
{
    QNetworkRequest r(url);
    r.setTransferTimeout(ServiceCheck::kTimeoutMs);
    r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/html"));
    r.setRawHeader("Accept", "text/html, */*");
    return r;
}
} // namespace

void ServiceCheck::start()
{
    if (m_reply)
        return;
    if (m_host.isEmpty()) {
        QTimer::singleShot(0, this, [this] { emit finished(false, {}); });
        return;
    }
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    m_reply = m_net->get(request(QUrl(QStringLiteral("http://") + m_host + QStringLiteral("/webapp.css"))));
    connect(m_reply, &QNetworkReply::finished, this, &ServiceCheck::onCheckDone);
}

void ServiceCheck::onCheckDone()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const bool ok = reply->error() == QNetworkReply::NoError
                    && reply->readAll().contains((QStringLiteral("site=") + m_host).toUtf8());
    if (!ok) {
        emit finished(false, {});
        return;
    }
    m_reply = m_net->get(request(servicePageUrl(m_host, ServicePage::Service, m_version)));
    connect(m_reply, &QNetworkReply::finished, this, &ServiceCheck::onPageDone);
}

void ServiceCheck::onPageDone()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    // A page that fails to load leaves the panel empty; the check itself succeeded.
    const QString html = reply->error() == QNetworkReply::NoError ? QString::fromUtf8(reply->readAll()) : QString();
    emit finished(true, html);
}

} // namespace quillet
