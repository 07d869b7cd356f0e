#pragma once
// The template management window "票据模板管理": the templates of every kind by page (all in
// use, common, default, hidden), kind and key; making default and common, hiding, showing,
// deleting, cloning and renaming; the picture, the offset window and the import.

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;

namespace quillet {

class AppContext;
class DbGrid;
class TemplateManager;

class TfrmCheckTypeMng : public QDialog {
    Q_OBJECT
public:
    // openerTemplateId: the main window's current template; its kind is preselected at the
    // first listing.
    TfrmCheckTypeMng(AppContext &ctx, int openerTemplateId, QWidget *parent = nullptr);
    ~TfrmCheckTypeMng() override;

    // Lists with the current page, kind and key.
    void list();
    void setPage(int page);
    int page() const;
    void setKind(const QString &kind); // "所有模板种类" for all
    void setKey(const QString &key);
    DbGrid *grid() const { return m_grid; }
    // Ids of the selected rows (selection order), and of the current row (0 when none).
    QList<int> selectedIds() const;
    int currentId() const;

    // The commands, as their buttons and menu items run them.
    void makeDefault();
    void makeCommon();
    void removeCommon();
    void hideSelected();
    void showSelected();
    void deleteSelected();
    void cloneCurrent();
    void renameCurrent();
    void designCurrent();
    void showCurrentPicture();
    void openImport();
    void showAll();
    void search();

    QPushButton *button(const QString &name) const;
    QAction *menuAction(const QString &name) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateCommands();
    void kindChosen();

    AppContext &m_ctx;
    TemplateManager *m_manager;
    int m_openerId;
    bool m_listing = false;
    QTabBar *m_tabs;
    QComboBox *m_kind;
    QLineEdit *m_key;
    DbGrid *m_grid;
    QMenu *m_menu;
    QLabel *m_link;
};

} // namespace quillet
