#pragma once
// The acceptance-draft import ("Tarnvik软件-承兑汇票数据导入"): a spreadsheet's titles matched to
// the draft batch list's columns in 18 boxes, then its rows stored with the status "0" and a
// log (ImportLog.txt in the program folder).

#include "core/sheets/SheetReader.h"

#include <QDialog>
#include <QHash>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quillet {

class AppContext;

class TfrmImportMatchCDHP : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportMatchCDHP(AppContext &ctx, QWidget *parent = nullptr);

    QLineEdit *fileEdit() const { return m_file; }
    QComboBox *box(const QString &name) const;
    QPushButton *button(const QString &name) const;
    QString status() const;
    // Opens the file named in ed_file and matches its titles.
    void openFile();
    // "第3步: 开始导入(&S)   ": the rows stored, or -1 when nothing could be read.
    int startImport();
    // The matching the boxes hold: target column -> spreadsheet column (from 1).
    QHash<QString, int> matchingFromBoxes() const;
    QString logPath() const;
    // The log opens in its program after an import unless turned off (tests).
    void setOpenLog(bool open) { m_openLog = open; }

private:
    AppContext &m_ctx;
    QLineEdit *m_file = nullptr;
    QHash<QString, QComboBox *> m_boxes; // by upper-case name
    QHash<QString, QPushButton *> m_buttons;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    std::optional<SheetData> m_sheet;
    bool m_openLog = true;
};

} // namespace quillet
