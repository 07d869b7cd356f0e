#pragma once
// The template exchange window "导入、导出票据格式": choosing a package and importing chosen
// templates from it; exporting chosen templates of the database into a new package.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QWidget;

namespace quillet {

class AppContext;

class TfrmBillImportExport : public QDialog {
    Q_OBJECT
public:
    TfrmBillImportExport(AppContext &ctx, bool importOnly, QWidget *parent = nullptr);

    // Import page.
    // Takes the package file (the browse button's dialog result; empty: cancelled).
    void chooseImportFile(const QString &path);
    void moveSelected();  // "->"
    void moveAll();       // "->>"
    void clearChosen();   // "X"
    void runImport();     // "3.开始导入(&D)"
    QStringList packageNames() const;
    QStringList chosenNames() const;
    QString progressText() const;
    // Kinds whose templates were imported while the window was open.
    const QStringList &importedKinds() const { return m_importedKinds; }

    // Export page.
    // A click on the "正在建设中.." text; more than 20 while maximised reveals the export panel.
    void constructionClicked();
    bool exportPanelShown() const;
    void loadExportList();
    void chooseExportFile(const QString &path);
    void exportSelectOne();
    void exportSelectAll();
    void exportClear();
    void runExport();
    QStringList exportCandidates() const;
    QStringList exportChosen() const;

    QPushButton *button(const QString &name) const;

signals:
    void templatesChanged(const QStringList &kinds);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildImportPage();
    QWidget *buildExportPage();
    void showPackagePicture(const QString &name);
    void showDatabasePicture(const QString &name);
    void setImportButtons(bool on);

    AppContext &m_ctx;
    QTabWidget *m_tabs;
    QString m_packagePath;
    QLineEdit *m_importFile;
    QListWidget *m_from, *m_chosen;
    QCheckBox *m_update;
    QLabel *m_progressIn;
    QWidget *m_construction;
    QWidget *m_exportPanel;
    int m_clicks = 0;
    QListWidget *m_exists, *m_expChosen;
    QLineEdit *m_exportFile;
    QLabel *m_progressOut;
    QStringList m_importedKinds;
};

} // namespace quillet
