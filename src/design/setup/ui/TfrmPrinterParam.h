#pragma once
// "打印机整体偏移参数适配": starting offsets for known printer models, adjusted by the clerk and
// applied (right and down offset, feed direction) to every template at once.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quillet {

class Tfm_Main;

class TfrmPrinterParam : public QDialog {
    Q_OBJECT
public:
    // printer: the installed printer chosen in the lock window (the box is fixed to it).
    TfrmPrinterParam(Tfm_Main &main, const QString &printer, QWidget *parent = nullptr);

    void cb_PrintersWeKnowChange();
    // "3.【应用】到所有单据". True when the templates and the settings were both written.
    bool BitBtn1Click();

private:
    void loadPreset(const QString &model);

    Tfm_Main &m_main;
    QComboBox *cb_PrintersWeKnow;
    QLineEdit *edtOX, *edtOY, *edtOBoardPosition;
    QComboBox *cbODirection;
    QLabel *Image1;
    QComboBox *cb_PrintersClient;
    QLineEdit *edtUPrinter, *edtUBoardPosition;
    QSpinBox *edtUX, *edtUY;
    QComboBox *cbUDirection;
    QPushButton *BitBtn1, *Button1;
};

} // namespace quillet
