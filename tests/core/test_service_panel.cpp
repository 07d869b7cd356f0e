#include "core/ServiceCheck.h"
#include "core/ui/ServicePanel.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>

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
              "http://svc.example/help.asp?rail=kdd&pname=TVKQLT_CDHP&ptype=H1&ver=9.28");
    EXPECT_EQ(servicePageUrl("svc.example", ServicePage::Update, "9.28").path(), "/update/up.asp");
    EXPECT_TRUE(servicePageUrl("", ServicePage::Service, "9.28").isEmpty());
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
        home.ctx().setConfigByname(Option::ServiceHost, http.host());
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
        home.ctx().setConfigByname(Option::ServiceHost, http.host());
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
    home.ctx().setConfigByname(Option::ServiceHost, http.host());
    ServicePanel panel(home.ctx());
    EXPECT_FALSE(runCheck(panel, 1280, 10000));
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
