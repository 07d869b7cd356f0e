#pragma once
// The record dialog of the address book ("单位详细资料"): adds or edits one party.

#include "core/TPerson.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quillet {

class AppContext;
class LazyCombo;

class Tfrm_PersonInfo : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_PersonInfo(AppContext &ctx, QWidget *parent = nullptr);

    // The party as the boxes hold it (the ID from edtID, 0 when it is empty).
    TPerson person() const;
    // Fills every box from the record; an ID of 0 or below leaves edtID empty.
    void setPerson(const TPerson &person);
    // Fills the boxes from the stored row; false (boxes untouched) when there is no such row.
    bool loadByID(int id);
    int id() const;

    bool save();         // "保  存(&S)"
    void saveAndClose(); // "保存并关闭(&M)"
    void refill();       // "重 填 (&N)"
    void copyParty();    // "多头单位(&C)"

signals:
    // After every successful save, with the record as stored.
    void saved(const TPerson &person);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void listFailed(const QString &error);
    void loadCountries();
    void loadProvinces();
    void loadCities();
    void loadGroups();
    void leaveTown();

    AppContext &m_ctx;
    QLineEdit *m_name, *m_inputCode, *m_identity, *m_bank, *m_bankAcct, *m_bankAddr, *m_bankNo;
    QLineEdit *m_contactor, *m_phone, *m_handset, *m_zipcode, *m_remark, *m_def1, *m_def2, *m_def3;
    QComboBox *m_type;
    LazyCombo *m_group, *m_country, *m_province, *m_city, *m_town;
    QPlainTextEdit *m_address;
    QLabel *m_id, *m_defTip, *m_inputCodeLabel;
    QCheckBox *m_next;
    QPushButton *m_save, *m_copy;
    QList<QWidget *> m_enterChain;
    bool m_provincesLoaded = false;
    bool m_listErrorShown = false; // a list failed to load during this showing
};

} // namespace quillet
