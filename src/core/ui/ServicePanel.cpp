#include "ServicePanel.h"

#include "core/AppContext.h"
#include "core/ServiceCheck.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <vector>

namespace quillet {

namespace {

// The panel's page loads nothing: no pictures, style sheets or files, local or remote.
class TextOnlyDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// Keeps the page's text and its links to web pages: pictures are taken out, relative links
// are made absolute against the page's address, and links to anything but http(s) become
// plain text.
void keepTextAndLinks(QTextDocument *doc, const QUrl &base)
{
    struct Span {
        int pos, length;
        bool image;
        QString href; // the absolute web address to keep; empty: drop the link
    };
    std::vector<Span> spans;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            const QTextCharFormat fmt = f.charFormat();
            if (fmt.isImageFormat()) {
                spans.push_back({f.position(), f.length(), true, {}});
            } else if (fmt.isAnchor() || !fmt.anchorHref().isEmpty()) {
                const QUrl url = base.resolved(QUrl(fmt.anchorHref()));
                const QString scheme = url.scheme().toLower();
                const bool web = url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
                spans.push_back({f.position(), f.length(), false, web ? url.toString() : QString()});
            }
        }
    }
    QTextCursor cursor(doc);
    // From the end, so that removing a picture leaves the earlier positions as they are.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        cursor.setPosition(it->pos);
        cursor.setPosition(it->pos + it->length, QTextCursor::KeepAnchor);
        if (it->image) {
            cursor.removeSelectedText();
            continue;
        }
        QTextCharFormat fmt = cursor.charFormat();
        if (it->href.isEmpty()) {
            fmt.setAnchor(false);
            fmt.clearProperty(QTextFormat::AnchorHref);
            fmt.clearProperty(QTextFormat::AnchorName);
        } else {
            fmt.setAnchorHref(it->href);
        }
        cursor.setCharFormat(fmt);
    }
}

} // namespace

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
    m_browser->setDocument(new TextOnlyDocument(m_browser));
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
        if (m_check->cutOff())
            m_ctx.DebugOutN(QStringLiteral("ServiceCheck"), m_check->errorText());
        if (reachable) {
            m_browser->setHtml(html);
            keepTextAndLinks(m_browser->document(), servicePageUrl(m_ctx.getConfigByname(Option::ServiceHost),
                                                                   ServicePage::Service, m_ctx.AppVersion));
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
