/*
 * Runs the upgrade window. The constructor builds the widgets, gives each its object name and
 * connects the five buttons to browse, checkEnvironment, startUpgrade, importOldData and close.
 * The shared flag m_running, set only through setBusy, blocks a second start, closing, Escape and
 * the focus timer while work runs. startUpgrade opens the sample database and runs the Migrator on
 * the GUI thread. importOldData finds the Jet source, asks for confirmation, closes the main
 * window's forms, imports in one transaction, reloads the parameters and then copies the template
 * pictures. installMigrationCommands registers the main-window command that opens the window or
 * brings the open one to the front.
 */
#include "TfrmUp2NewVersion.h"

#include "core/AppContext.h"
#include "core/Database.h"
#include "core/migrate/JetDatabase.h"
#include "core/migrate/Migrator.h"
#include "core/migrate/WindowsImport.h"
#include "core/ui/Tfm_Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quillet {

namespace {

// UTF-8 bytes; the constructor turns them into the read-only feature text with QString::fromUtf8.
const char *const kFeatures =
    "本升级包把旧版本的数据库升级到当前版本：\n"
    "· 补齐模板、控件、字典、地址簿和快递单记录缺少的字段；\n"
    "· 补齐快递单的费用、勾选和自定义项目；\n"
    "· 修正项目编码的大小写和控件类型（图片等类型保持不变）；\n"
    "· 标记常用模板；\n"
    "· 可从Windows版软件的数据库（data\\EPData.ini）导入全部单据、模板（含偏移和模板图片）、地址簿、字典和用户。\n"
    "升级中任一步骤失败时不记录新版本号，处理后可再次升级。";

// The parent takes ownership through Qt's object tree, so no member needs deleting.
QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// Every widget is created in the initializer list as a child of this dialog, in the order the
// members are declared.
TfrmUp2NewVersion::TfrmUp2NewVersion(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_path(new QLineEdit(this)), m_browse(button(QStringLiteral("浏览"), QStringLiteral("btnBrowse"), this)),
      m_check(button(QStringLiteral("  升级环境检测"), QStringLiteral("btnCheck"), this)), m_checkResult(new QLabel(this)),
      m_start(button(QStringLiteral("3、开始升级"), QStringLiteral("btnStart"), this)),
      m_import(button(QStringLiteral("导入Windows版数据"), QStringLiteral("btnImport"), this)),
      m_close(button(QStringLiteral("4、关   闭"), QStringLiteral("btnClose"), this)), m_bar(new QProgressBar(this)),
      m_message(new QLabel(this)), m_features(new QPlainTextEdit(this)), m_focusTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmUp2NewVersion"));
    setWindowTitle(QStringLiteral("Tarnvik软件升级包"));
    m_path->setObjectName(QStringLiteral("edtOldPath"));
    m_path->setReadOnly(true);
    m_checkResult->setObjectName(QStringLiteral("lblCheck"));
    m_checkResult->setWordWrap(true);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setRange(0, Migrator::kProgressMaximum);
    m_bar->setValue(0);
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setWordWrap(true);
    m_features->setObjectName(QStringLiteral("memFeatures"));
    m_features->setReadOnly(true);
    m_features->setPlainText(QString::fromUtf8(kFeatures));

    auto *heading = new QLabel(QStringLiteral("升级到V9.33"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    heading->setFont(big);

    // Row 1 splits into the path (columns 0–1) and the browse button (column 2); only column 1
    // stretches, so the path field takes the extra width.
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("1、第一步，老版本的软件路径："), this), 0, 0, 1, 3);
    grid->addWidget(m_path, 1, 0, 1, 2);
    grid->addWidget(m_browse, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("2、第二步，升级环境检测："), this), 2, 0);
    grid->addWidget(m_check, 2, 2);
    grid->addWidget(m_checkResult, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_import);
    buttons->addStretch(1);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_features, 1);
    layout->addLayout(grid);
    layout->addWidget(m_bar);
    layout->addWidget(m_message);
    layout->addLayout(buttons);
    resize(620, 460);

    // Fills the message line with "进度:0/max" before any work, so it is never blank.
    showProgress(0, Migrator::kProgressMaximum, QString());
    connect(m_browse, &QPushButton::clicked, this, &TfrmUp2NewVersion::browse);
    connect(m_check, &QPushButton::clicked, this, &TfrmUp2NewVersion::checkEnvironment);
    connect(m_start, &QPushButton::clicked, this, &TfrmUp2NewVersion::startUpgrade);
    connect(m_import, &QPushButton::clicked, this, &TfrmUp2NewVersion::importOldData);
    connect(m_close, &QPushButton::clicked, this, &TfrmUp2NewVersion::close);

    // Every 2 s keepFocus brings the window back to the front; closeEvent stops the timer.
    m_focusTimer->setInterval(2000);
    connect(m_focusTimer, &QTimer::timeout, this, &TfrmUp2NewVersion::keepFocus);
    m_focusTimer->start();
}

void TfrmUp2NewVersion::setProgramPath(const QString &path)
{
    m_path->setText(path);
}

QString TfrmUp2NewVersion::programPath() const
{
    return m_path->text();
}

QString TfrmUp2NewVersion::messageText() const
{
    return m_message->text();
}

int TfrmUp2NewVersion::progressPosition() const
{
    return m_bar->value();
}

void TfrmUp2NewVersion::keepFocus()
{
    // Not while a dialog of its own (the file chooser, a message) is open.
    if (!isVisible() || m_running)
        return;
    // Another modal widget, such as the file chooser or an alert, keeps the focus while it is
    // open.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this)
        return;
    activateWindow();
}

void TfrmUp2NewVersion::browse()
{
    // Opens the chooser in the folder of the current path; with no path the start folder is empty
    // and the dialog picks its own.
    const QString start = m_path->text().isEmpty() ? QString() : QFileInfo(m_path->text()).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("选择老版本的主程序"), start);
    // Cancelling returns an empty string and leaves the path as it was.
    if (!chosen.isEmpty())
        m_path->setText(chosen);
}

void TfrmUp2NewVersion::checkEnvironment()
{
    // The same message goes to the label, where it stays, and to an alert.
    const QString message = upgradeEnvironmentMessage(m_path->text());
    m_checkResult->setText(message);
    m_ctx.alert(message);
}

void TfrmUp2NewVersion::showProgress(int position, int maximum, const QString &text)
{
    // The maximum is set before the value, and the text reads the clamped value: position 120 with
    // maximum 100 shows a full bar and "进度:100/100".
    m_bar->setMaximum(maximum);
    m_bar->setValue(std::min(position, maximum));
    QString line = QStringLiteral("进度:%1/%2").arg(m_bar->value()).arg(maximum);
    if (!text.isEmpty())
        line += QStringLiteral(" >> ") + text;
    m_message->setText(line);
}

// Disables all five buttons, Close included. m_running also makes closeEvent, reject and keepFocus
// do nothing.
void TfrmUp2NewVersion::setBusy(bool busy)
{
    m_running = busy;
    for (QPushButton *b : {m_browse, m_check, m_start, m_import, m_close})
        b->setEnabled(!busy);
}

void TfrmUp2NewVersion::startUpgrade()
{
    // Guards re-entry, because the progress callback runs the event loop during the migration.
    if (m_running)
        return;
    setBusy(true);
    m_start->setEnabled(false);

    Database sample(QStringLiteral("upgrade-sample"));
    const QString samplePath = m_ctx.paths().sampleDatabaseFile();
    QString err;
    // A missing file and a failed open both stop before the Migrator is built, and they clear the
    // busy state first.
    if (!QFileInfo::exists(samplePath) || !sample.open(samplePath, &err)) {
        setBusy(false);
        m_ctx.alert(MigrationText::UnexpectedPrefix + QStringLiteral("模板样本数据库无法打开 ") + samplePath
                    + (err.isEmpty() ? QString() : QStringLiteral(": ") + err));
        return;
    }
    Migrator migrator(m_ctx.db(), &sample, m_ctx.AppVersion);
    migrator.setProgress([this](int position, int maximum, const QString &text) {
        showProgress(position, maximum, text);
        // Closing is refused while running, so letting the bar repaint is safe.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    const Migrator::Result result = migrator.run();
    // The sample database is closed right after run, whatever the outcome.
    sample.close();
    for (const QString &f : result.failures)
        m_ctx.DebugOutN(QStringLiteral("Up2NewVersion"), f);
    for (const QString &n : result.notes)
        m_ctx.DebugOutN(QStringLiteral("Up2NewVersion"), n);
    setBusy(false);

    // The "升级完成" text is added only if the last progress text lacks it. Then the window closes,
    // and it is deleted when opened through the command.
    if (result.outcome == Migrator::Outcome::Upgraded) {
        m_message->setText(m_message->text().contains(QStringLiteral("升级完成"))
                               ? m_message->text()
                               : m_message->text() + QStringLiteral("    升级完成！"));
        m_ctx.alert(result.message);
        close();
        return;
    }
    // Any outcome other than Upgraded and AlreadyCurrent adds the note that the version number was
    // not updated. The window stays open for another try.
    if (result.outcome != Migrator::Outcome::AlreadyCurrent)
        m_message->setText(m_message->text() + QStringLiteral("    升级未完成，版本号未更新"));
    m_ctx.alert(result.message);
}

void TfrmUp2NewVersion::importOldData()
{
    if (m_running)
        return;
    const QString chosen = m_path->text();
    const QString source = importSourceFor(chosen);
    // With no importable database, the environment check's message says why.
    if (source.isEmpty()) {
        m_ctx.alert(upgradeEnvironmentMessage(chosen));
        return;
    }
    // The alert is used as a yes/no question here; a decline returns before anything changes.
    if (!m_ctx.alert(QStringLiteral("导入将用旧版数据替换当前的单据记录、模板、地址簿、字典和用户，是否继续？\n")
                         + source,
                     QStringLiteral("提示"), true))
        return;
    // Open forms must close before their tables are replaced. If the main window refuses, the
    // import does not start; with no main window as parent, this step is skipped.
    Tfm_Main *main = Tfm_Main::of(parentWidget());
    if (main && !main->closeAllForms()) {
        m_ctx.alert(QStringLiteral("请先关闭开单界面，再导入旧版数据。"));
        return;
    }

    setBusy(true);
    QString err;
    // If open fails, jet is null, ok stays false and err carries the reason from open.
    auto jet = JetDatabase::open(source, &err);
    ImportReport report;
    bool ok = false;
    if (jet) {
        ok = importWindowsDatabase(m_ctx.db(), *jet, m_ctx.AppVersion, &report, &err,
                                   [this](qint64 done, qint64 total, const QString &text) {
                                       // Scales rows done to the bar: 50 of 200 rows gives max/4.
                                       // An unknown total keeps the bar at 0.
                                       const int max = Migrator::kProgressMaximum;
                                       showProgress(total > 0 ? int(done * max / total) : 0, max,
                                                    QStringLiteral("导入 ") + text);
                                       QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                   });
    }
    setBusy(false);
    if (!ok) {
        m_ctx.DebugOutN(QStringLiteral("ImportOldData"), err);
        // The import is one transaction, so on failure the bar returns to 0 and the data is as it
        // was.
        showProgress(0, Migrator::kProgressMaximum, QString());
        m_ctx.alert(QStringLiteral("导入失败，当前数据未改动：") + err);
        return;
    }
    // System parameters are read again, since their tables were just replaced.
    m_ctx.LoadSysParam();
    // Pictures are copied only after a successful import, from the template names now in the
    // database.
    const PictureCopy pictures = copyTemplatePictures(m_ctx.db(), source, m_ctx.paths().imageDir());
    QString summary = report.summary();
    if (!pictures.copied.isEmpty())
        summary += QStringLiteral("\n复制模板图片 %1 个").arg(pictures.copied.size());
    if (!pictures.missing.isEmpty())
        summary += QStringLiteral("\n旧版中找不到的模板图片: ") + pictures.missing.join(QStringLiteral(", "));
    // A picture failure does not undo the imported rows. It is logged, the bar shows full, and the
    // failures come before the summary.
    if (!pictures.failed.isEmpty()) {
        m_ctx.DebugOutN(QStringLiteral("ImportOldData"), pictures.failed.join(QStringLiteral("; ")));
        showProgress(Migrator::kProgressMaximum, Migrator::kProgressMaximum, QStringLiteral("数据已导入，模板图片复制失败"));
        m_ctx.alert(QStringLiteral("数据已导入（共 %1 行），但模板图片复制失败：\n").arg(report.totalRows())
                    + pictures.failed.join(u'\n') + u'\n' + summary);
        return;
    }
    showProgress(Migrator::kProgressMaximum, Migrator::kProgressMaximum, QStringLiteral("导入完成！"));
    m_ctx.alert(QStringLiteral("导入完成，共 %1 行：\n").arg(report.totalRows()) + summary);
}

void TfrmUp2NewVersion::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the dialog and its running callbacks alive until the work ends.
    if (m_running) {
        event->ignore();
        return;
    }
    m_focusTimer->stop();
    QDialog::closeEvent(event);
}

void TfrmUp2NewVersion::reject()
{
    // Escape goes through reject, so it is refused while work runs as well.
    if (!m_running)
        QDialog::reject();
}

void installMigrationCommands(Tfm_Main &main)
{
    main.setCommandHandler(QStringLiteral("N9281"), [&main] {
        // Only a direct child of the main window counts. An open one is shown and raised instead
        // of making a second window.
        for (auto *w : main.findChildren<TfrmUp2NewVersion *>(QString(), Qt::FindDirectChildrenOnly)) {
            w->show();
            w->raise();
            w->activateWindow();
            return;
        }
        auto *window = new TfrmUp2NewVersion(main.ctx(), &main);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Presets step 1 to this program's own executable path.
        window->setProgramPath(QCoreApplication::applicationFilePath());
        window->show();
        window->raise();
        window->activateWindow();
    });
}

} // namespace quillet
