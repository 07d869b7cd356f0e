#pragma once
// The import window ("Tarnvik软件-收、发件人资料导入"): a spreadsheet file and sheet, the
// column matching (automatic, corrected by hand), the duplicate options, progress and cancel.
// Rows go to the address book or the batch list; the opener reloads its list afterwards.

#include "express/importing/Importer.h"

#include "core/sheets/SheetReader.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace quillet {

class AppContext;

class TfrmImport : public QDialog {
    Q_OBJECT
public:
    TfrmImport(AppContext &ctx, ImportScene scene, bool lockScene, QWidget *parent = nullptr);
    ~TfrmImport() override;

    // Called after an import that stored rows (the address book or the batch list reloads).
    std::function<void()> afterImport;

    // Opens a spreadsheet file (what "【浏览Excel】" does after the file dialog). False after
    // a message when it cannot be read.
    bool openFile(const QString &path);
    // Chooses a sheet of the open file and reads its titles again.
    void chooseSheet(int index);
    void autoMatch();       // "自动匹配"
    void btReadyMatch();    // "完成匹配"
    void btStartClick();    // "4、【开始导入】(&M)"
    void requestStop();     // "中止导入"

    ImportScene scene() const;
    // The column each item takes after "完成匹配" (-1 or absent: none).
    const QHash<QString, int> &matchedColumns() const { return m_columns; }
    // The matching box of an item ("批打分组" is the box of the current scene).
    QComboBox *box(const QString &item) const;
    bool running() const { return m_running; }
    const std::optional<ImportOutcome> &lastOutcome() const { return m_outcome; }
    QString logPath() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void build(bool lockScene);
    void browse();
    void readTitles();
    void clearMatching();
    void sceneChanged();
    void fillUnitTypeBox();
    void setBusy(bool busy);
    void openColumnRules();
    QComboBox *addBox(QWidget *parent, QGridLayout *grid, int index, const QString &item, const QString &label,
                      const QString &objectName);

    AppContext &m_ctx;
    std::unique_ptr<SheetFile> m_file;
    std::optional<SheetData> m_sheet;
    QList<SheetTitle> m_titles;
    QHash<QString, int> m_columns;      // after "完成匹配"
    QHash<QString, int> m_autoColumns;  // the last automatic matching (order number, member ID)
    QHash<QString, QComboBox *> m_boxes;        // common boxes
    QHash<QString, QComboBox *> m_bookBoxes;    // address-book scene
    QHash<QString, QComboBox *> m_batchBoxes;   // batch scene
    std::optional<ImportOutcome> m_outcome;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_closeRequested = false;

    QLineEdit *ed_file;
    QComboBox *cboWorkSheets;
    QRadioButton *rdSJR, *rdMutiPrint;
    QGroupBox *m_bookGroup, *m_batchGroup, *m_options;
    QCheckBox *ckUnitFixed, *ckDuplicate, *ckDupName, *ckDupContact, *ckDupPhone, *ckAskDup;
    QCheckBox *ckOrderIDOn, *ckMemeberIDOn, *ckOpenLog, *ckWpsFirst;
    QComboBox *cbListName;
    QPushButton *btBrowse, *btAuto, *btReady, *btRules, *btStart, *btStop, *btLog, *btHelp;
    QProgressBar *m_progress;
    QLabel *m_status;
};

// Opens the import window modally for a scene with the scene choice locked; the batch scene
// starts with "判断重复" unticked. `afterImport` reloads the opener's list.
void openImportWindow(AppContext &ctx, QWidget *parent, ImportScene scene, std::function<void()> afterImport);

} // namespace quillet
