#pragma once
// The About box: closes on any click, or by itself after 15 seconds.

#include <QDialog>

namespace quillet {

class Tfm_About : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_About(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace quillet
