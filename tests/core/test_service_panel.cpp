#include "core/ServiceCheck.h"
#include "core/ui/ServicePanel.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace quillet;
using quillet::test::TempHome;

namespace {

// A tiny HTTP server on 127.0.0.1 that answers every GET with a fixed body per path.
class TinyHttp : public QObject {
public:
    QHash<QString, QByteArray> pages;
    QStringList requested;
    bool silent = false; // accept connections but never answer

    TinyHttp()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray req = s->readAll();
                    const QString path = QString::fromLatin1(req.split(' ').value(1));
                    requested << path;
                    if (silent)
                        return;
                    const QString key = path.section('?', 0, 0);
                    const bool found = pages.contains(key);
                    const QByteArray body = pages.value(key);
                    s->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                             + QByteArray("Content-Length: ") + QByteArray::number(body.size())
                             + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }

private:
    QTcpServer server;
};

bool runCheck(ServicePanel &panel, int width, int timeoutMs = 8000)
{
    QSignalSpy spy(&panel, &ServicePanel::checkFinished);
    panel.runCheck(width);
    EXPECT_TRUE(spy.wait(timeoutMs));
    return spy.value(0).value(0).toBool();
}

} // namespace

TEST(ServiceSite, AddressesCarryTheProductQuery)
{
    EXPECT_EQ(getProductInfoUrlParam("9.28"), "pname=TVKQLT_CDHP&ptype=H1&ver=9.28");
    EXPECT_EQ(servicePageUrl("svc.example", ServicePage::Help, "9.28").toString(),
              "https://svc.example/help.asp?rail=kdd&pname=TVKQLT_CDHP&ptype=H1&ver=9.28");
    EXPECT_EQ(servicePageUrl("http://svc.example:8080", ServicePage::Help, "9.28").toString(),
              "http://svc.example:8080/help.asp?rail=kdd&pname=TVKQLT_CDHP&ptype=H1&ver=9.28");
    EXPECT_EQ(servicePageUrl("svc.example", ServicePage::Update, "9.28").path(), "/update/up.asp");
    EXPECT_TRUE(servicePageUrl("", ServicePage::Service, "9.28").isEmpty());
}

TEST(ServiceSite, HttpsUnlessTheSettingSaysHttp)
{
    const struct {
        const char *setting, *scheme, *authority;
    } cases[] = {
        {"svc.example", "https", "svc.example"},
        {" svc.example:8443 ", "https", "svc.example:8443"},
        {"HTTPS://svc.example/some/path", "https", "svc.example"},
        {"http://svc.example", "http", "svc.example"},
        {"Http://127.0.0.1:8080/", "http", "127.0.0.1:8080"},
        {"ftp://svc.example", "", ""},
        {"file:///etc/passwd", "", ""},
        {"http://user:secret@svc.example", "", ""},
        {"https://", "", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        const ServiceSite site = ServiceSite::parse(QString::fromUtf8(c.setting));
        EXPECT_EQ(site.scheme, QString::fromUtf8(c.scheme)) << c.setting;
        EXPECT_EQ(site.authority, QString::fromUtf8(c.authority)) << c.setting;
    }
}

TEST(ServiceSite, NoHostMeansNoRequest)
{
    TempHome home;
    ServicePanel panel(home.ctx());
    panel.show();
    EXPECT_FALSE(runCheck(panel, 1280));
    EXPECT_FALSE(panel.browser()->isVisible());
    EXPECT_TRUE(panel.isVisible());
}

TEST(ServiceSite, MarkerShowsThePageOtherwiseTheBrowserStaysHidden)
{
    TinyHttp http;
    http.pages["/webapp.css"] = "body{} /* site=" + http.host().toLatin1() + " */";
    http.pages["/agent/ServiceTVK.asp"] = "<p>客服热线 <a href='https://example.org/'>在线帮助</a></p>";
    {
        TempHome home;
        home.ctx().setConfigByname(Option::ServiceHost, QStringLiteral("http://") + http.host());
        ServicePanel panel(home.ctx());
        panel.show();
        EXPECT_TRUE(runCheck(panel, 1280));
        EXPECT_TRUE(panel.browser()->isVisible());
        EXPECT_TRUE(panel.browser()->toPlainText().contains("客服热线"));
        EXPECT_EQ(http.requested.last(), "/agent/ServiceTVK.asp?pname=TVKQLT_CDHP&ptype=H1&ver=9.28");
    }
    http.pages["/webapp.css"] = "body{} /* site=elsewhere */";
    {
        TempHome home;
        home.ctx().setConfigByname(Option::ServiceHost, QStringLiteral("http://") + http.host());
        ServicePanel panel(home.ctx());
        panel.show();
        EXPECT_FALSE(runCheck(panel, 999));
        EXPECT_FALSE(panel.browser()->isVisible());
        EXPECT_FALSE(panel.isVisible()); // a narrow screen hides the whole panel
    }
}

TEST(ServiceSite, SilentServerTimesOut)
{
    TinyHttp http;
    http.silent = true;
    TempHome home;
    home.ctx().setConfigByname(Option::ServiceHost, QStringLiteral("http://") + http.host());
    ServicePanel panel(home.ctx());
    EXPECT_FALSE(runCheck(panel, 1280, 10000));
}

TEST(ServiceSite, WithoutHttpInTheSettingThereIsNoPlainHttp)
{
    TinyHttp http;
    http.pages["/webapp.css"] = "body{} /* site=" + http.host().toLatin1() + " */";
    TempHome home;
    home.ctx().setConfigByname(Option::ServiceHost, http.host());
    ServicePanel panel(home.ctx());
    EXPECT_FALSE(runCheck(panel, 1280)); // spoken to over TLS, which the plain server cannot answer
    EXPECT_FALSE(http.requested.contains("/webapp.css"));
}

TEST(ServiceSite, PageShowsOnlyTextAndWebLinks)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath("secret.png");
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    const QByteArray fileUrl = QUrl::fromLocalFile(picture).toString().toUtf8();
    TinyHttp http;
    http.pages["/webapp.css"] = "body{} /* site=" + http.host().toLatin1() + " */";
    http.pages["/agent/ServiceTVK.asp"] =
        "<html><head><link rel='stylesheet' href='" + fileUrl + "'><style>p{background-image:url(" + fileUrl
        + ")}</style></head><body background='" + fileUrl + "'><p>客服<img src='" + fileUrl
        + "' width=50 height=50>热线</p><p><a href='https://example.org/help'>在线帮助</a> "
          "<a href='/agent/news.asp'>新闻</a> <a href='" + fileUrl + "'>本机文件</a> "
          "<a href='javascript:alert(1)'>脚本</a></p></body></html>";
    TempHome home;
    home.ctx().setConfigByname(Option::ServiceHost, QStringLiteral("http://") + http.host());
    ServicePanel panel(home.ctx());
    panel.show();
    ASSERT_TRUE(runCheck(panel, 1280));
    const QTextDocument *doc = panel.browser()->document();
    EXPECT_TRUE(doc->toPlainText().contains("客服热线"));
    EXPECT_TRUE(doc->toPlainText().contains("本机文件"));
    QStringList links;
    bool image = false;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            image = image || f.isImageFormat();
            if (f.isAnchor() && !f.anchorHref().isEmpty())
                links << f.anchorHref();
        }
    EXPECT_FALSE(image);
    EXPECT_EQ(links, QStringList({"https://example.org/help", "http://" + http.host() + "/agent/news.asp"}));
    // Nothing local was read, whatever asks for it.
    EXPECT_FALSE(doc->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture)).isValid());
    EXPECT_FALSE(doc->resource(QTextDocument::StyleSheetResource, QUrl::fromLocalFile(picture)).isValid());
    panel.browser()->grab(); // painting loads nothing either
    EXPECT_FALSE(doc->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture)).isValid());
}

TEST(ServiceSite, HiddenForTheRestOfTheDay)
{
    TempHome home;
    ServicePanel panel(home.ctx());
    panel.show();
    panel.hideForToday();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(home.ctx().getConfigByname(Option::HideADPanelDate), QDate::currentDate().toString("yyyyMMdd"));
    EXPECT_NE(ServicePanel::dayStamp(QDate(2024, 3, 5)), ServicePanel::dayStamp(QDate(2024, 5, 3)));
}
