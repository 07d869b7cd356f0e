#include "Tfm_Boot.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace quillet {

Tfm_Boot::Tfm_Boot(const QString &picturePath, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Tfm_Boot"));
    setFixedSize(370, 249);
    auto *picture = new QLabel(this);
    picture->setGeometry(rect());
    picture->setScaledContents(true);
    const QPixmap pix(picturePath); // a missing picture leaves the splash blank
    if (!pix.isNull())
        picture->setPixmap(pix);
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void Tfm_Boot::showFor(int ms)
{
    show();
    repaint();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    hide();
}

} // namespace quillet
