/*
 * Imports acceptance drafts from a spreadsheet in three steps. Choosing a file sets ed_file, and
 * each change reloads the sheet through readSheetFile, refills every match box from the first
 * row's titles and preselects what matchDraftColumns recognises. startImport reads the boxes back
 * into a column map, stores the rows with importDraftRows, and writes the errors and the summary
 * message to ImportLog.txt. Widgets are kept in hashes keyed by upper-cased object name, so box()
 * and button() find them in any case. m_sheet holds the parsed file from openFile to startImport.
 */
#include "TfrmImportMatchCDHP.h"

#include "core/AppContext.h"
#include "core/IniFile.h"
#include "express/batch/DraftBatch.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quillet {

TfrmImportMatchCDHP::TfrmImportMatchCDHP(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmImportMatchCDHP"));
    setWindowTitle(QStringLiteral("Tarnvik软件-承兑汇票数据导入"));
    auto *layout = new QVBoxLayout(this);
    auto *source = new QGroupBox(QStringLiteral("数据来源"), this);
    auto *sourceRow = new QHBoxLayout(source);
    m_file = new QLineEdit(source);
    m_file->setObjectName(QStringLiteral("ed_file"));
    // Each button is registered under its upper-cased name, and auto-default is turned off so
    // Enter in the file field presses none of them.
    const auto addButton = [this](QWidget *parent, const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(name);
        b->setAutoDefault(false);
        m_buttons.insert(name.toUpper(), b);
        return b;
    };
    QPushButton *browse = addButton(source, QStringLiteral("btBrowse"), QStringLiteral("第1步: 选Excel/CSV文件.."));
    sourceRow->addWidget(browse);
    sourceRow->addWidget(m_file, 1);
    layout->addWidget(source);

    auto *matchBox = new QGroupBox(QStringLiteral("第2步: Excel列与系统列匹配"), this);
    auto *form = new QFormLayout(matchBox);
    // One combo box per import target, named after the target's box field.
    for (const DraftImportTarget &t : draftImportTargets()) {
        auto *box = new QComboBox(matchBox);
        box->setObjectName(t.box);
        form->addRow(t.caption, box);
        m_boxes.insert(t.box.toUpper(), box);
    }
    layout->addWidget(matchBox);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    m_progress = new QProgressBar(this);
    m_progress->hide();
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    auto *buttons = new QHBoxLayout;
    QPushButton *start = addButton(this, QStringLiteral("btStart"), QStringLiteral("第3步: 开始导入(&S)   "));
    QPushButton *log = addButton(this, QStringLiteral("btLog"), QStringLiteral("查看导出日志(&V)"));
    QPushButton *help = addButton(this, QStringLiteral("Label25"), QStringLiteral(" CSV、Excel 格式要求?  "));
    QPushButton *close = addButton(this, QStringLiteral("btHidden"), QStringLiteral("关  闭(&X)"));
    for (QPushButton *b : {start, log, help, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Start stays off until a path is entered; the log button stays off until an import has run.
    start->setEnabled(false);
    log->setEnabled(false);

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, {}, {},
                                                          QStringLiteral("Excel/CSV (*.xls *.xlsx *.csv);;Excel (*.xls);;Excel (*.xlsx)"));
        if (!file.isEmpty())
            m_file->setText(file);
    });
    // Every change to the path, typed or set by browse, reopens the file and rematches the boxes.
    connect(m_file, &QLineEdit::textChanged, this, [this] { openFile(); });
    connect(start, &QPushButton::clicked, this, [this] { startImport(); });
    connect(log, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(logPath())); });
    connect(help, &QPushButton::clicked, this, [this] {
        m_ctx.alert(QStringLiteral("Excel、WPS格式要求:\r  1、第一行必须是列标题(如:出票人全称,...)，可先导出一份样本数据查看~"));
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

QComboBox *TfrmImportMatchCDHP::box(const QString &name) const
{
    return m_boxes.value(name.toUpper());
}

QPushButton *TfrmImportMatchCDHP::button(const QString &name) const
{
    return m_buttons.value(name.toUpper());
}

QString TfrmImportMatchCDHP::status() const
{
    return m_status->text();
}

QString TfrmImportMatchCDHP::logPath() const
{
    return m_ctx.paths().runPath + QStringLiteral("ImportLog.txt");
}

void TfrmImportMatchCDHP::openFile()
{
    // The log button stays off until the next import finishes; start follows whether the path is
    // empty.
    button(QStringLiteral("btLog"))->setEnabled(false);
    const QString path = m_file->text().trimmed();
    button(QStringLiteral("btStart"))->setEnabled(!path.isEmpty());
    // The old sheet and box items are dropped first, so a failed or empty path leaves nothing
    // stale to import.
    m_sheet.reset();
    for (QComboBox *b : m_boxes)
        b->clear();
    if (path.isEmpty())
        return;
    QString error;
    m_sheet = readSheetFile(path, -1, {}, &error);
    if (!m_sheet) {
        m_ctx.alert(QStringLiteral("不能打开Excel文件，确认Excel软件已经安装并可用！") + (error.isEmpty() ? QString() : u'\n' + error));
        return;
    }
    // The first row is the title row; an empty sheet gives no titles, so the boxes offer only the
    // blank entry.
    const QStringList titles = m_sheet->rows.isEmpty() ? QStringList() : m_sheet->rows.first();
    // The leading blank entry lets a target be left unmatched.
    QStringList entries{QString()};
    entries << draftColumnEntries(titles);
    for (QComboBox *b : m_boxes)
        b->addItems(entries);
    const QHash<QString, int> matching = matchDraftColumns(titles);
    for (const DraftImportTarget &t : draftImportTargets()) {
        // A value of 0 or a missing value means no title matched the target. Otherwise the item
        // starting with 列N: is chosen, and the colon keeps 列1: from also matching 列10:.
        const int column = matching.value(t.column, 0);
        if (column <= 0)
            continue;
        const QString prefix = QStringLiteral("列") + QString::number(column) + u':';
        QComboBox *b = box(t.box);
        for (int i = 0; i < b->count(); ++i)
            if (b->itemText(i).startsWith(prefix))
                b->setCurrentIndex(i);
    }
    m_status->setText(QStringLiteral("请检查匹配数据列,全称和联系人为必选项！"));
}

QHash<QString, int> TfrmImportMatchCDHP::matchingFromBoxes() const
{
    QHash<QString, int> matching;
    for (const DraftImportTarget &t : draftImportTargets()) {
        const QString entry = box(t.box)->currentText();
        // Reads the number between the leading 列 and the first colon, so 列12:出票人 gives 12. Blank
        // or malformed entries and numbers below 1 leave the target out of the map.
        const qsizetype colon = entry.indexOf(u':');
        if (!entry.startsWith(QStringLiteral("列")) || colon < 0)
            continue;
        bool ok = false;
        const int n = entry.mid(1, colon - 1).toInt(&ok);
        if (ok && n > 0)
            matching.insert(t.column, n);
    }
    return matching;
}

int TfrmImportMatchCDHP::startImport()
{
    // The map is read before the sheet check. If the sheet has to be reopened, openFile clears and
    // refills the boxes, but the import still uses the map read here.
    const QHash<QString, int> matching = matchingFromBoxes();
    if (!m_sheet) {
        openFile();
        if (!m_sheet)
            return -1;
    }
    IniFile log(logPath());
    // Only these three sections are erased before each run, so other sections already in the log
    // file are kept.
    for (const char *section : {"LOG", "ERR", "INFO"})
        log.eraseSection(QString::fromLatin1(section));
    // Fewer than two rows means titles only or nothing. Nothing is stored and 0 is returned, but
    // the cleared log is still written.
    if (m_sheet->rowCount() < 2) {
        m_status->setText(QStringLiteral("导入完成，所选数据文件不存在有效数据！"));
        log.flush();
        return 0;
    }
    m_status->setText(QStringLiteral("数据文件有效！"));
    const DraftImportResult result = importDraftRows(m_ctx.db(), *m_sheet, matching);
    for (const auto &[key, value] : result.errors)
        log.setValue(QStringLiteral("ERR"), key, value);
    log.setValue(QStringLiteral("INFO"), QStringLiteral("MessageInfo"), result.message);
    QString error;
    // A log that cannot be written is only traced; the stored rows and the message still stand.
    if (!log.flush(&error))
        m_ctx.DebugOutN(QStringLiteral("ImportLog"), error);
    m_ctx.alert(result.message, QStringLiteral("导入结束"));
    if (m_openLog)
        QDesktopServices::openUrl(QUrl::fromLocalFile(logPath()));
    m_status->setText(result.message);
    button(QStringLiteral("btLog"))->setEnabled(true);
    // Returns the stored count from the import result.
    return result.stored;
}

} // namespace quillet
