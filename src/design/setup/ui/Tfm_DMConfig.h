#pragma once
// "下拉列表字典管理": the values of the drop-down dictionaries, per template or common to all.
// A value typed into the grid is written when the clerk moves to another row or presses
// "保存并刷新"; closing the window drops an edit not yet written.

#include "design/setup/Dictionaries.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace quillet {

class AppContext;

class Tfm_DMConfig : public QDialog {
    Q_OBJECT
public:
    // templateId > 0: that template is chosen when the window opens.
    Tfm_DMConfig(AppContext &ctx, int templateId = 0, QWidget *parent = nullptr);
    ~Tfm_DMConfig() override;

    int currentTemplateId() const { return m_id; }
    QString currentName() const { return m_name; }
    QListWidget *namesList() const { return listBoxNames; }
    QTableWidget *grid() const { return DBGrid1; }

    void chooseTemplate(const QString &typeName);
    void loadNames();
    void loadValues();
    void btAddClick();
    void btNewContentClick();
    void Button3Click(); // delete
    void Button2Click(); // edit
    bool Button4Click(); // post and re-read

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool postPending();
    void fillGrid(const QList<DictionaryValue> &values);

    AppContext &m_ctx;
    DictionaryStore m_store;
    int m_id = 0;
    QString m_name;
    int m_pendingRow = -1; // the grid row edited and not yet written
    bool m_filling = false;

    QComboBox *Co_CheckType;
    QComboBox *edtNewName;
    QPushButton *btAdd;
    QListWidget *listBoxNames;
    QToolButton *btLoadValues;
    QCheckBox *ckCommon;
    QLabel *lbValueHave;
    QTableWidget *DBGrid1;
    QPushButton *btNewContent, *Button3, *Button2, *Button4, *btClose;
};

} // namespace quillet
