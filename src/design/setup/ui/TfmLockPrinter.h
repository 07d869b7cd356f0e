#pragma once
// "固定票据打印机": the clerk picks the installed printer bills go to; it is kept in the
// DefaultPrinter setting and made the printer of every later print job. Also opens the
// printer presets for that printer.

#include <QDialog>

class QComboBox;
class QPushButton;

namespace quillet {

class Tfm_Main;

class TfmLockPrinter : public QDialog {
    Q_OBJECT
public:
    explicit TfmLockPrinter(Tfm_Main &main, QWidget *parent = nullptr);

    QComboBox *printerBox() const { return cbPrinters; }
    void btLockClick();
    void btShiPeiClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Tfm_Main &m_main;
    QComboBox *cbPrinters;
    QPushButton *btLock;
    QPushButton *btShiPei;
};

} // namespace quillet
