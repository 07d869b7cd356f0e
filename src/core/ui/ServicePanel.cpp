#include "ServicePanel.h"

#include "core/AppContext.h"
#include "core/ServiceCheck.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quillet {

ServicePanel::ServicePanel(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_title(new QLabel(QStringLiteral("在线服务中心"), this)),
      m_browser(new QTextBrowser(this)), m_contact(new QLabel(this))
{
    setObjectName(QStringLiteral("panalAd"));
    setFixedWidth(130);
    setAutoFillBackground(true);
    auto *hide = new QLabel(QStringLiteral("<a href='hide'>[隐藏]</a>"), this);
    hide->setObjectName(QStringLiteral("lbHide"));
    connect(hide, &QLabel::linkActivated, this, &ServicePanel::hideForToday);
    auto *titleBar = new QHBoxLayout;
    titleBar->addWidget(m_title);
    titleBar->addStretch();
    titleBar->addWidget(hide);

    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    m_browser->setOpenLinks(false);
    m_browser->hide();
    connect(m_browser, &QTextBrowser::anchorClicked, this, &ServicePanel::linkOpened);

    m_contact->setObjectName(QStringLiteral("lbContact"));
    m_contact->setWordWrap(true);
    m_contact->setText(QStringLiteral("使用中遇到问题，请查看“帮助”菜单，或联系软件供应商的客服。"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(titleBar);
    layout->addWidget(m_browser, 1);
    layout->addStretch();
    layout->addWidget(m_contact);
}

QString ServicePanel::dayStamp(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

void ServicePanel::hideForToday()
{
    hide();
    m_ctx.setConfigByname(Option::HideADPanelDate, dayStamp(QDate::currentDate()));
}

bool ServicePanel::checkRunning() const
{
    return m_check && m_check->running();
}

void ServicePanel::runCheck(int screenWidth)
{
    if (m_check)
        return;
    m_check = new ServiceCheck(m_ctx.getConfigByname(Option::ServiceHost), m_ctx.AppVersion, this);
    connect(m_check, &ServiceCheck::finished, this, [this, screenWidth](bool reachable, const QString &html) {
        if (reachable) {
            m_browser->setHtml(html);
            m_browser->show();
        } else {
            m_browser->hide();
        }
        if (screenWidth > 0 && screenWidth < 1000)
            hide();
        emit checkFinished(reachable);
    });
    m_check->start();
}

} // namespace quillet
