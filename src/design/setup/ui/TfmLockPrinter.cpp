/*
 * Builds the fixed bill printer window: a combo box filled with the main window's installed
 * printers, preselected from the stored DefaultPrinter setting, plus two buttons. Locking checks
 * the chosen or typed name against the installed printers again. It then writes both the setting
 * and the main window's default printer, and reports success only when both calls succeed. The
 * presets button opens the printer parameter window for that name modally and then closes this
 * window. Every close brings the main window back to the front.
 */
#include "TfmLockPrinter.h"

#include "TfrmPrinterParam.h"
#include "core/AppContext.h"
#include "core/ui/Tfm_Main.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

TfmLockPrinter::TfmLockPrinter(Tfm_Main &main, QWidget *parent) : QDialog(parent), m_main(main)
{
    setObjectName(QStringLiteral("fmLockPrinter"));
    setWindowTitle(QStringLiteral("固定票据打印机"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择要固定的票据打印机："), this));
    cbPrinters = new QComboBox(this);
    cbPrinters->setObjectName(QStringLiteral("cbPrinters"));
    cbPrinters->setEditable(true);
    cbPrinters->setMinimumWidth(360);
    layout->addWidget(cbPrinters);
    btLock = new QPushButton(QStringLiteral("锁定该打印机为票据打印机"), this);
    btLock->setObjectName(QStringLiteral("btLock"));
    btShiPei = new QPushButton(QStringLiteral("适配打印机整体偏移参数"), this);
    btShiPei->setObjectName(QStringLiteral("btShiPei"));
    layout->addWidget(btLock);
    layout->addWidget(btShiPei);
    auto *note = new QLabel(QStringLiteral("说明：固定某个票据打印机后，所有的票据打印都会自动选用你所选定的打印机来执行打印任务，"
                                           "除非你打印前手动选择。"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    // With no printers the presets button is disabled, but the box stays editable; a typed name
    // still enables locking, and btLockClick then rejects it because it matches nothing installed.
    const QStringList printers = m_main.installedPrinters();
    cbPrinters->addItems(printers);
    if (printers.isEmpty()) {
        btShiPei->setEnabled(false);
        m_main.ctx().alert(QStringLiteral("没有检测到打印机！请安装打印机并重启动本软件！"));
    }
    const QString stored = m_main.ctx().getConfigByname(Option::DefaultPrinter).trimmed();
    // The last case-insensitive match wins. An empty stored name skips the loop and leaves index
    // -1, which also clears the edit text so the lock button starts disabled.
    int index = -1;
    for (int i = 0; i < printers.size() && !stored.isEmpty(); ++i)
        if (printers[i].compare(stored, Qt::CaseInsensitive) == 0)
            index = i;
    cbPrinters->setCurrentIndex(index);
    if (index < 0)
        cbPrinters->setEditText(QString());
    // Follows every text change, typed or picked, and is run once here so the starting state
    // agrees with the box.
    const auto enableLock = [this] { btLock->setEnabled(!cbPrinters->currentText().isEmpty()); };
    connect(cbPrinters, &QComboBox::currentTextChanged, this, enableLock);
    enableLock();
    connect(btLock, &QPushButton::clicked, this, &TfmLockPrinter::btLockClick);
    connect(btShiPei, &QPushButton::clicked, this, &TfmLockPrinter::btShiPeiClick);
}

void TfmLockPrinter::btLockClick()
{
    AppContext &ctx = m_main.ctx();
    const QString name = cbPrinters->currentText().trimmed();
    if (name.isEmpty()) {
        ctx.alert(QStringLiteral("请选择票据打印机！"));
        return;
    }
    // Only a name that leads to an installed printer is kept: success is never reported for
    // a printer that print jobs cannot use.
    bool installed = false;
    for (const QString &p : m_main.installedPrinters())
        installed = installed || p.compare(name, Qt::CaseInsensitive) == 0;
    if (!installed) {
        ctx.alert(QStringLiteral("没有找到打印机【") + name + QStringLiteral("】，请从列表中选择已安装的打印机！"));
        return;
    }
    // The main window is asked only after the setting was stored; a failure of either call gives
    // the same alert and no success message.
    if (!ctx.setConfigByname(Option::DefaultPrinter, name) || !m_main.setDefaultPrinter(name)) {
        ctx.alert(QStringLiteral("默认票据打印机设置失败！"));
        return;
    }
    ctx.alert(QStringLiteral("默认票据打印机设置成功！"));
}

void TfmLockPrinter::btShiPeiClick()
{
    const QString name = cbPrinters->currentText().trimmed();
    if (name.isEmpty()) {
        m_main.ctx().alert(QStringLiteral("请选择要固定的票据打印机！"));
        return;
    }
    {
        // Scoped so the presets window is destroyed before this window closes.
        TfrmPrinterParam presets(m_main, name, this);
        presets.exec();
    }
    close();
}

void TfmLockPrinter::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // Runs on every close, including the one after the presets window, so focus returns to the
    // main window.
    m_main.raise();
    m_main.activateWindow();
}

} // namespace quillet
