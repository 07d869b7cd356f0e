#include "Tfm_About.h"

#include "core/AppContext.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace quillet {

Tfm_About::Tfm_About(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfm_About"));
    setWindowTitle(QStringLiteral("关于"));
    auto *layout = new QVBoxLayout(this);
    const QString texts[] = {
        QStringLiteral("<b style='font-size:16pt'>Tarnvik票据打印</b>"),
        QStringLiteral("单机版 for win9X/2000/XP/2003/Vista/Win7/Win8"),
        QStringLiteral("本软件受著作权法保护。未经许可，不得复制、修改或分发本软件的任何部分。"
                       "票据打印结果请在正式使用前用空白纸试打核对。"),
        QStringLiteral("当前版本：") + versionString(4) + QStringLiteral("(H1)"),
    };
    for (const QString &t : texts) {
        auto *l = new QLabel(t, this);
        l->setWordWrap(true);
        l->installEventFilter(this);
        layout->addWidget(l);
    }
    setFixedWidth(420);
    QTimer::singleShot(15000, this, &QDialog::accept);
}

bool Tfm_About::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfm_About::mousePressEvent(QMouseEvent *)
{
    accept();
}

} // namespace quillet
