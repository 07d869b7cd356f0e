#pragma once
// The red circle a bill form lays over a party's box: a click opens the address-book picker
// for that party. While the pointer is more than 5 pixels inside its edge, the circle is
// filled with a red cross-hatch.

#include <QString>
#include <QWidget>

namespace quillet {

class PartyCircleButton : public QWidget {
    Q_OBJECT
public:
    explicit PartyCircleButton(QWidget *parent = nullptr, const QString &hint = {});
    bool isHot() const { return m_hot; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_hot = false;
};

} // namespace quillet
