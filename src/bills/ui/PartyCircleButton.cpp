#include "PartyCircleButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace quillet {

PartyCircleButton::PartyCircleButton(QWidget *parent, const QString &hint) : QWidget(parent)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    if (!hint.isEmpty())
        setToolTip(hint);
}

void PartyCircleButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::red, 2));
    p.setBrush(m_hot ? QBrush(Qt::red, Qt::DiagCrossPattern) : QBrush(Qt::NoBrush));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void PartyCircleButton::mouseMoveEvent(QMouseEvent *event)
{
    const bool hot = rect().adjusted(5, 5, -5, -5).contains(event->position().toPoint());
    if (hot != m_hot) {
        m_hot = hot;
        update();
    }
}

void PartyCircleButton::leaveEvent(QEvent *)
{
    if (m_hot) {
        m_hot = false;
        update();
    }
}

void PartyCircleButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

} // namespace quillet
