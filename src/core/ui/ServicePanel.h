#pragma once
// The online service panel on the right of the main window. It shows the service page's text
// and web links only (no scripts, pictures or files); links open in the user's browser.

#include <QWidget>

class QLabel;
class QTextBrowser;

namespace quillet {

class AppContext;
class ServiceCheck;

class ServicePanel : public QWidget {
    Q_OBJECT
public:
    explicit ServicePanel(AppContext &ctx, QWidget *parent = nullptr);

    // Runs the check once; the browser shows the page or stays hidden. A screen narrower
    // than 1000 pixels hides the whole panel once the check is over.
    void runCheck(int screenWidth);
    bool checkRunning() const;
    QTextBrowser *browser() const { return m_browser; }
    // "[隐藏]": hidden for the rest of the day (stamp yyyyMMdd in HideADPanelDate).
    void hideForToday();
    // Today's stamp.
    static QString dayStamp(const QDate &date);

signals:
    void checkFinished(bool reachable);
    void linkOpened(const QUrl &url);

private:
    AppContext &m_ctx;
    QLabel *m_title;
    QTextBrowser *m_browser;
    QLabel *m_contact;
    ServiceCheck *m_check = nullptr;
};

} // namespace quillet
