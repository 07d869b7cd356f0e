#pragma once
// Province and city codes ("省市代码设置"): the '省市' rows of DMTable2, listed by province,
// with add, modify and delete. The result of each change is told from the rows it changed.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace quillet {

class AppContext;

class TfrmSsSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSsSet(AppContext &ctx, QWidget *parent = nullptr);

    // The showing steps: province list read again, the first province chosen.
    void InitFirstDM();
    void getAllItems(const QString &province);
    void chooseProvince(const QString &province);
    void chooseCity(const QString &shownEntry); // as listed (with its leading blank)
    void btAddClick();    // "添 加"
    void btModifyClick(); // "修 改"
    void btCancelClick(); // "取 消"
    void btOkClick();     // "确 定"
    void btDeleteClick(); // "删 除"

    QComboBox *provinceBox() const { return cbProvince; }
    QListWidget *cityList() const { return lbCities; }
    QLineEdit *provinceInput() const { return edProvince; }
    QLineEdit *cityInput() const { return edCity; }
    QWidget *inputPanel() const { return m_panel; }

private:
    void setEditing(bool on, bool modify);
    QString chosenCity() const;

    AppContext &m_ctx;
    bool m_modify = false;
    QString m_oldCity;
    QComboBox *cbProvince;
    QListWidget *lbCities;
    QLabel *lbChosen;
    QWidget *m_panel;
    QLineEdit *edProvince, *edCity;
    QPushButton *btAdd, *btModify, *btDelete, *btExit;
};

} // namespace quillet
