#pragma once
// The address book window ("单位及客户资料管理"): a group tree beside a grid of the parties,
// the searches, add, edit, delete, export and the default issuer. In selection mode it is the
// picker: a double click, Enter on a row or "选取" returns the party to the caller.

#include "core/TPerson.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace quillet {

class AppContext;
class DbGrid;
struct PersonQuery;
class Tfm_Main;
class Tfrm_PersonInfo;

class Tfm_PersonManage : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_PersonManage(AppContext &ctx, QWidget *parent = nullptr);

    void setSelectionMode(bool on);
    bool selectionMode() const { return m_selectionMode; }
    // Empties the keyword and lists the parties of one kind ("我方单位", "往来单位", with the
    // tab "【kind】"), or every party for any other value.
    void openFor(const QString &partyType);
    // The party of the last double click (or "选择该单位").
    const std::optional<TPerson> &pickedPerson() const { return m_picked; }
    // A fixed caption for the window and its title line (the list count is then left out).
    void setCaption(const QString &caption);

    DbGrid *grid() const { return m_grid; }
    QTreeWidget *tree() const { return m_tree; }
    // The record dialog add and edit use (the application's one, when the window has an owner).
    Tfrm_PersonInfo *recordDialog();

    void btQurClick();     // "查询(&C)"
    void btSelAllClick();  // "全部(&A)"
    void btAdvQurClick();  // "精确查询"
    void TreeView1Click(QTreeWidgetItem *item);
    void refreshTree();
    void sortBy(int column); // a click on a column title

    // What "Excel导入" opens (installed by the import area); unset: not available.
    static std::function<void(Tfm_PersonManage &)> &importHandler();
    // Lists the parties again after an import (list, count, group tree).
    void reloadAfterImport() { refreshAll(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    enum class Run { Plain, Advanced, Again };
    void runSearch(Run how);
    void openGrid(const PersonQuery &query);
    void showError(const QString &error);
    void afterOpen();
    void applyUnitType(const QString &unitType);
    void selectNode(const QString &caption);
    void setTab(const QString &caption);
    void setAdvancedVisible(bool on);
    void updateSelectionInfo();
    void listChanged();
    void setCountTitle(const QString &head);
    void selectID(int id);
    void showTotal();
    int currentRow() const;
    int chosenRow() const; // the selected row Enter and "选取" pick; -1 when none
    int currentID() const;
    void pickRow(int row);
    void insertParty();
    void editParty();
    void deleteSelected();
    void deleteListed();
    void clearAll();
    void setDefaultIssuerClick();
    void refreshAll();
    void afterDelete();
    void showRecordDialog();
    void showGridMenu(const QPoint &pos);

    AppContext &m_ctx;
    bool m_selectionMode = false;
    std::optional<TPerson> m_picked;
    QString m_group;
    QString m_sortColumn; // blank: 排序 then 全称 when everything is listed, 全称 otherwise
    QString m_sortDirection = QStringLiteral("DESC");
    bool m_advanced = false; // the listing comes from "精确查询"
    QString m_errorShown;    // the error told during the current action
    QString m_pickType;      // the kind the picker was opened for ("我方单位", "往来单位" or empty)
    QString m_countTitle;    // the caption that is followed by the row count; empty: caption fixed

    QLabel *m_title;
    QTabBar *m_tabs;
    QLineEdit *m_keyEdit, *m_key1, *m_unitType;
    QComboBox *m_column;
    QRadioButton *m_equals;
    QWidget *m_advPanel;
    QPushButton *m_showAdv;
    QLabel *m_keyLabel;
    QTreeWidget *m_tree;
    QTreeWidgetItem *m_nodes[6] = {};
    DbGrid *m_grid;
    QMenu *m_gridMenu;
    QPushButton *m_select;
    QLabel *m_status[2];
};

} // namespace quillet
