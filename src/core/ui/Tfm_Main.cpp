#include "Tfm_Main.h"

#include "ServicePanel.h"
#include "Tfm_About.h"
#include "TfrmCom.h"
#include "TfrmUserLogin.h"
#include "TfrmUserManage.h"
#include "core/AppContext.h"
#include "core/Maintenance.h"
#include "core/Printers.h"
#include "core/Registry.h"
#include "core/ServiceCheck.h"
#include "core/Users.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace quillet {

// The frame's client area: the background picture, stretched, under the child windows.
class BackgroundArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;
    void setPicture(const QPixmap &p)
    {
        m_picture = p;
        viewport()->update();
    }
    void setPictureShown(bool shown)
    {
        m_shown = shown;
        viewport()->update();
    }
    bool pictureShown() const { return m_shown && !m_picture.isNull(); }
    std::function<void(const QPoint &)> onContextMenu;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!pictureShown()) {
            QMdiArea::paintEvent(event);
            return;
        }
        QPainter p(viewport());
        p.drawPixmap(viewport()->rect(), m_picture);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (onContextMenu)
            onContextMenu(event->globalPos());
    }

private:
    QPixmap m_picture;
    bool m_shown = true;
};

namespace {

const QString kSection = QStringLiteral("FM_MAIN");
const QString kToolBarKey = QStringLiteral("TOOLBARMAIN");

QString firstUseNotes()
{
    return QStringLiteral(
        "欢迎使用 Tarnvik票据打印\n"
        "\n"
        "第一次使用前，请按下面三步做好准备，以后打印就能一次对准：\n"
        "\n"
        "第一步：固定打印机的进纸位置\n"
        "  1. 把票据打印机的左侧进纸挡板推到最左边（或做好记号），以后每次都从同一位置进纸。\n"
        "  2. 针式打印机请把纸厚调节杆调到与票据厚度相符的档位。\n"
        "  3. 在“打印设置 - 打印机设置”里选中票据打印机，并设好纸张方向。\n"
        "\n"
        "第二步：校准整体打印偏移\n"
        "  1. 先用一张白纸试打一张票据，把白纸叠在真实票据上，对着光比较。\n"
        "  2. 量出打印内容整体偏右（偏下）多少毫米，在“打印设置 - 打印整体偏移调整”里填入，单位为0.1毫米。\n"
        "  3. 再试打一次，直到文字都落在票据的格子里。偏移只需校准一次，每种模板各自保存。\n"
        "\n"
        "第三步：锁定票据打印机\n"
        "  在“打印设置 - 锁定/匹配票据打印机”里把票据打印机锁定，\n"
        "  这样换了默认打印机后，票据仍然会送到正确的打印机上。\n"
        "\n"
        "使用技巧：\n"
        "  · 金额可直接输入全角数字，系统会自动转换并生成大写金额和分位数字。\n"
        "  · 付款人、收款人可从“单位及客户资料管理”中选取，填过的单位会自动记住。\n"
        "  · 用途、摘要等常用内容可在“字典管理设置”中维护，填单时从下拉列表选取。\n"
        "  · 每张保存过的票据都可在“历史开票管理”中查询、重打、作废或汇总。\n"
        "  · 快递单可从表格批量导入，也可粘贴地址由系统自动识别姓名、电话和省市。\n"
        "  · 票据位置不准时，只调整整体偏移，不要逐项移动单个项目。\n"
        "  · 新买的票据版式与模板不同，可在“票据模板导入”中导入新模板。\n"
        "  · 打印前可在“系统选项”里打开“打印前弹出打印机配置窗口”，每次打印前确认打印机。\n"
        "  · 定期备份软件文件夹中的 Data 目录，即可保存全部开票记录和设置。\n"
        "\n"
        "再次点击工具栏上的“第一次用”或双击本文字即可关闭本说明。");
}

struct CommandDef {
    const char *menu; // menu object name, or "" for none
    const char *name;
    const char *caption;
    bool shown;
    const char *shortcut;
};

} // namespace

QString Tfm_Main::notAvailableMessage()
{
    return QStringLiteral("此功能尚未提供，敬请期待。");
}

Tfm_Main::Tfm_Main(AppContext &ctx, const Options &options, QWidget *parent)
    : QMainWindow(parent), m_ctx(ctx), m_options(options), m_mdi(new BackgroundArea(this)),
      m_panel(new ServicePanel(ctx, this)), m_memo(new QPlainTextEdit(m_mdi->viewport())), m_clock(new QTimer(this))
{
    setObjectName(QStringLiteral("fm_Main"));
    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_mdi, 1);
    layout->addWidget(m_panel);
    setCentralWidget(central);
    m_mdi->setObjectName(QStringLiteral("Image1"));
    // A bill form larger than the work area scrolls instead of being cut off.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->onContextMenu = [this](const QPoint &pos) { showBackgroundMenu(pos); };

    m_memo->setObjectName(QStringLiteral("MemoFirstRead"));
    m_memo->setReadOnly(true);
    m_memo->setPlainText(firstUseNotes());
    m_memo->hide();
    m_memo->viewport()->installEventFilter(this);

    buildCommands();
    buildToolBar();
    buildStatusBar();
    connect(m_panel, &ServicePanel::linkOpened, this, [this](const QUrl &u) { BrowseURL(u.toString()); });
    connect(m_clock, &QTimer::timeout, this, &Tfm_Main::tick);
    createSteps();
}

Tfm_Main::~Tfm_Main()
{
    m_ctx.CurrentCheckTypeId = -1;
}

Tfm_Main *Tfm_Main::of(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *m = qobject_cast<Tfm_Main *>(w))
            return m;
    return nullptr;
}

QMdiArea *Tfm_Main::mdiArea() const
{
    return m_mdi;
}

QAction *Tfm_Main::action(const QString &name) const
{
    return m_actions.value(name);
}

QLabel *Tfm_Main::statusPanel(int index) const
{
    return m_status.value(index);
}

QAction *Tfm_Main::addCommand(QMenu *menu, const QString &name, const QString &caption, bool shown,
                              const QKeySequence &shortcut)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    // Hidden commands stay on the frame so that their shortcuts and callers keep working.
    addAction(a);
    if (menu && shown)
        menu->addAction(a);
    m_actions.insert(name, a);
    return a;
}

void Tfm_Main::buildCommands()
{
    QMenuBar *bar = menuBar();
    auto menu = [&](const QString &name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(name);
        return m;
    };

    QMenu *bills = menu(QStringLiteral("mBills"), QStringLiteral("新票据填开(&F)"));
    m_newBillMenu = new QMenu(QStringLiteral("填开新票据"), this);
    m_newBillMenu->setObjectName(QStringLiteral("nBankCheck"));
    bills->addMenu(m_newBillMenu);
    const struct {
        const char *name;
        QString caption;
        bool shown;
        const char *shortcut;
    } newBills[] = {
        {"m_new_zp", QStringLiteral("支票"), false, "Ctrl+B"},
        {"m_new_jzd", QStringLiteral("进账单"), false, "Ctrl+A"},
        {"m_new_dhd", QStringLiteral("电汇单"), false, "Ctrl+D"},
        {"m_new_JKD", QStringLiteral("现金缴款单"), false, ""},
        {"m_new_cdhp", QStringLiteral("承兑汇票"), true, ""},
        {"m_new_JWH", QStringLiteral("境外汇款申请"), false, ""},
        {"m_new_Def", QStringLiteral("定制单"), false, ""},
        {"m_new_kdd", QStringLiteral("填写快递单"), true, ""},
    };
    for (const auto &b : newBills) {
        const QString name = QString::fromLatin1(b.name);
        QAction *a = addCommand(m_newBillMenu, name, b.caption, b.shown, QKeySequence(QString::fromLatin1(b.shortcut)));
        // Every new-bill command is guarded: one bill form at a time keeps the current template unambiguous.
        connect(a, &QAction::triggered, this, [this, name] { openBillForm(name, true); });
    }
    m_newBillMenu->addSeparator();
    connect(addCommand(bills, QStringLiteral("m_CloseALL"), QStringLiteral("关闭所有填开单据"), true),
            &QAction::triggered, this, [this] { closeAllForms(); });

    QMenu *history = menu(QStringLiteral("mHistory"), QStringLiteral("历史开票管理(&S)"));
    const struct {
        const char *name;
        QString caption;
        bool shown;
    } histories[] = {
        {"mZPSearch", QStringLiteral("支票管理(&Z)"), false},
        {"mJZDSearch", QStringLiteral("进帐单管理(&J) "), false},
        {"mDHDSearch", QStringLiteral("电汇单管理(&D)"), false},
        {"mCDHPSearch", QStringLiteral("承兑汇票管理"), true},
        {"mJWHSearch", QStringLiteral("境外汇款申请书管理"), false},
        {"mJKDSearch", QStringLiteral("现金缴款单管理"), false},
        {"mKDDSearch", QStringLiteral("快递单管理"), true},
    };
    for (const auto &h : histories) {
        const QString name = QString::fromLatin1(h.name);
        connect(addCommand(history, name, h.caption, h.shown), &QAction::triggered, this,
                [this, name] { runCommand(name); });
    }

    QMenu *manage = menu(QStringLiteral("mManage"), QStringLiteral("系统管理(&M)"));
    const struct {
        const char *name;
        QString caption;
    } management[] = {
        {"PersonalInfoManage", QStringLiteral("单位及客户资料管理(&K) ")},
        {"nDesign", QStringLiteral("设计模式（票据模板界面及打印效果调整）")},
        {"nImpExp", QStringLiteral("票据模板导入")},
        {"nTempManage", QStringLiteral("票据模板管理（默认、显示、隐藏）")},
        {"BaseSet", QStringLiteral("字典管理设置(&N) 用途、始发站等")},
        {"N21", QStringLiteral("币种设置")},
        {"MenuSsSet", QStringLiteral("省市代码设置(&O)")},
        {"N23", QStringLiteral("更改系统登录密码")},
    };
    for (const auto &m : management) {
        const QString name = QString::fromLatin1(m.name);
        connect(addCommand(manage, name, m.caption, true), &QAction::triggered, this,
                [this, name] { runCommand(name); });
    }
    m_handlers.insert(QStringLiteral("N21"), [this] { showCurrencies(); });
    m_handlers.insert(QStringLiteral("mResetTemps"), [this] {
        const CacheCleanup r = cleanCache(m_ctx.db(), m_ctx.paths().imageDir());
        if (r.refused || !r.databaseOk) {
            m_ctx.alert(QStringLiteral("清除软件缓存失败！") + r.error);
        } else if (openChildCount() == 0) {
            m_ctx.alert(QStringLiteral("缓存清除成功！"));
        } else {
            m_ctx.alert(QStringLiteral("缓存清除需要关闭开单界面重新打开！"));
            closeAllForms();
        }
    });
    m_handlers.insert(QStringLiteral("N23"), [this] {
        TfrmUserManage window(m_ctx, this); // a fresh window each time
        window.exec();
    });
    QMenu *options = manage->addMenu(QStringLiteral("系统选项(&Y)"));
    options->setObjectName(QStringLiteral("mItem_config"));
    const struct {
        const char *name;
        QString caption;
        const QString *option;
    } optionItems[] = {
        {"mPopPrint", QStringLiteral("打印前弹出打印机配置窗口"), &Option::PopPrinterSetup},
        {"mNeedLogin", QStringLiteral("进入系统需要密码验证"), &Option::NeedLogin},
        {"mSystemBackImage", QStringLiteral("启用系统背景图"), &Option::SystemBackImage},
        {"mUseDefaultCPR", QStringLiteral("启用默认出票人"), &Option::UseDefaultIssuer},
    };
    for (const auto &o : optionItems) {
        QAction *a = addCommand(options, QString::fromLatin1(o.name), o.caption, true);
        a->setCheckable(true);
        const QString option = *o.option;
        if (option == Option::SystemBackImage)
            connect(a, &QAction::triggered, this, [this, a] { setSystemBackImage(a->isChecked()); });
        else
            connect(a, &QAction::triggered, this, [this, a, option] { toggleOption(a, option); });
    }

    QMenu *print = menu(QStringLiteral("mPrint"), QStringLiteral("打印设置(&P)"));
    for (const auto &[name, caption] : {std::pair{"mTemplateProperty", QStringLiteral("打印整体偏移调整(&M)")},
                                        std::pair{"mLockPrinter", QStringLiteral("锁定/匹配票据打印机")},
                                        std::pair{"nPrintPreview", QStringLiteral("打印预览")},
                                        std::pair{"nCalibrationSheet", QStringLiteral("打印校准纸（对准偏移）")}}) {
        const QString n = QString::fromLatin1(name);
        connect(addCommand(print, n, caption, true), &QAction::triggered, this, [this, n] { runCommand(n); });
    }
    connect(addCommand(print, QStringLiteral("PrinterConfig"), QStringLiteral("打印机设置 (&C)"), true),
            &QAction::triggered, this, &Tfm_Main::PrinterConfig);
    connect(addCommand(print, QStringLiteral("N8"), QStringLiteral("添加打印机纸张规格"), true), &QAction::triggered,
            this, [this] { openServicePage(int(ServicePage::PaperSizes)); });

    QMenu *tools = menu(QStringLiteral("mTools"), QStringLiteral("工具(&T)"));
    connect(addCommand(tools, QStringLiteral("updates"), QStringLiteral("  在线升级"), true), &QAction::triggered, this,
            [this] {
                m_panel->show();
                openServicePage(int(ServicePage::Update));
            });
    connect(addCommand(tools, QStringLiteral("mResetTemps"), QStringLiteral("  清除软件缓存文件"), true),
            &QAction::triggered, this, [this] { runCommand(QStringLiteral("mResetTemps")); });
    connect(addCommand(tools, QStringLiteral("N1"), QStringLiteral("  修复压缩数据库"), true), &QAction::triggered, this,
            [this] { m_ctx.alert(QStringLiteral("正在建设!")); });
    connect(addCommand(tools, QStringLiteral("mLockDeskTop"), QStringLiteral("  锁定电脑屏幕"), true),
            &QAction::triggered, this, &Tfm_Main::lockScreen);
    connect(addCommand(tools, QStringLiteral("N10"), QStringLiteral("  显示\\隐藏在线中心"), true), &QAction::triggered,
            this, &Tfm_Main::toggleServicePanel);
    connect(addCommand(tools, QStringLiteral("N7"), QStringLiteral("  邮政编码查询"), true), &QAction::triggered, this,
            [this] { openServicePage(int(ServicePage::Postcode)); });
    connect(addCommand(tools, QStringLiteral("CallCounter"), QStringLiteral("  计算器 (&U)"), true),
            &QAction::triggered, this, &Tfm_Main::startCalculator);

    QAction *toggleBar = addCommand(nullptr, QStringLiteral("nHiddenOrShowBar"), QStringLiteral("显示/隐藏工具栏(&L)"), true);
    bar->addAction(toggleBar);
    connect(toggleBar, &QAction::triggered, this, &Tfm_Main::toggleToolBar);

    QMenu *help = menu(QStringLiteral("mHelp"), QStringLiteral("帮 助(&H)"));
    connect(addCommand(help, QStringLiteral("N9281"), QStringLiteral("  升级到9.28"), false), &QAction::triggered, this,
            [this] { runCommand(QStringLiteral("N9281")); });
    connect(addCommand(help, QStringLiteral("AboutSystem"), QStringLiteral("  关于 (&A)"), true), &QAction::triggered,
            this, &Tfm_Main::showAbout);
    connect(addCommand(help, QStringLiteral("SystemHelp"), QStringLiteral("  帮助 (&H)"), true, QKeySequence(Qt::Key_F1)),
            &QAction::triggered, this, [this] {
                m_panel->show();
                openServicePage(int(ServicePage::Help));
            });
    connect(addCommand(help, QStringLiteral("nEnterFolder"), QStringLiteral("  进入软件文件夹"), true),
            &QAction::triggered, this, [this] { BrowseURL(m_ctx.getRunPath()); });
    connect(addCommand(help, QStringLiteral("mRestartMe"), QStringLiteral("  重启软件"), true), &QAction::triggered,
            this, &Tfm_Main::restart);
    connect(addCommand(help, QStringLiteral("ExitSystem"), QStringLiteral("  退出 (&Q)"), true), &QAction::triggered,
            this, &Tfm_Main::ExitSystem);

    // The background's pop-up menu.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    const struct {
        const char *command;
        QString caption;
        bool shown;
    } popupBills[] = {
        {"m_new_zp", QStringLiteral("支票"), false},       {"m_new_jzd", QStringLiteral("进账单"), false},
        {"m_new_dhd", QStringLiteral("电汇单-业务委托书"), false}, {"m_new_cdhp", QStringLiteral("承兑汇票"), true},
        {"m_new_JKD", QStringLiteral("缴款单"), false},    {"m_new_JWH", QStringLiteral("境外汇款申请书"), false},
        {nullptr, {}, true},
        {"m_new_Def", QStringLiteral("定制单"), false},    {"m_new_kdd", QStringLiteral("快递单"), true},
        {nullptr, {}, true},
    };
    for (const auto &p : popupBills) {
        if (!p.command) {
            m_popup->addSeparator();
            continue;
        }
        QAction *a = m_popup->addAction(p.caption);
        a->setVisible(p.shown);
        QAction *target = m_actions.value(QString::fromLatin1(p.command));
        connect(a, &QAction::triggered, target, &QAction::trigger);
    }
    connect(m_popup->addAction(QStringLiteral("刷新")), &QAction::triggered, this, [this] {
        m_panel->show();
        loadBackground();
    });
    connect(m_popup->addAction(QStringLiteral("帮助")), &QAction::triggered, m_actions.value("SystemHelp"),
            &QAction::trigger);
}

void Tfm_Main::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("ToolBarMain"));
    m_toolBar->setObjectName(QStringLiteral("ToolBarMain"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(24, 24));
    QStyle *s = style();
    auto button = [&](const QString &name, const QString &caption, QStyle::StandardPixmap icon, const QString &hint,
                      const std::function<void()> &run) {
        auto *a = new QAction(s->standardIcon(icon), caption, this);
        a->setObjectName(name);
        a->setToolTip(hint.isEmpty() ? caption : hint);
        m_toolBar->addAction(a);
        if (auto *b = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a)))
            b->setMinimumSize(79, 43);
        connect(a, &QAction::triggered, this, run);
        m_actions.insert(name, a);
        return a;
    };
    QAction *newBill = button(QStringLiteral("tbNewBill"), QStringLiteral("填开新票据"), QStyle::SP_FileIcon, {}, [] {});
    newBill->setMenu(m_newBillMenu);
    if (auto *b = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(newBill)))
        b->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addSeparator();
    button(QStringLiteral("tbOurUnits"), QStringLiteral("我方单位"), QStyle::SP_DirHomeIcon,
           QStringLiteral("我方单位信息与帐户管理"), [this] { runCommand(QStringLiteral("tbOurUnits")); });
    button(QStringLiteral("tbPartners"), QStringLiteral("往来单位(&K)"), QStyle::SP_DirIcon,
           QStringLiteral("客户地址账户资料管理"), [this] { runCommand(QStringLiteral("tbPartners")); });
    button(QStringLiteral("tbDict"), QStringLiteral("字典管理"), QStyle::SP_FileDialogDetailedView, {},
           [this] { runCommand(QStringLiteral("BaseSet")); })
        ->setVisible(false);
    button(QStringLiteral("tbTemplates"), QStringLiteral("模板管理"), QStyle::SP_FileDialogListView, {},
           [this] { runCommand(QStringLiteral("nTempManage")); })
        ->setVisible(false);
    m_toolBar->addSeparator();
    button(QStringLiteral("tbPrinter"), QStringLiteral("打印机(&C)"), QStyle::SP_ComputerIcon,
           QStringLiteral("打印机、打印方向及纸张设定（并不会启动打印）"), [this] { PrinterConfig(); });
    m_toolBar->addSeparator();
    button(QStringLiteral("tbImport"), QStringLiteral("新模板导入"), QStyle::SP_ArrowDown, QStringLiteral("导入新票据模板"),
           [this] { runCommand(QStringLiteral("nImpExp")); });
    m_toolBar->addSeparator();
    button(QStringLiteral("tbFirstUse"), QStringLiteral("第一次用"), QStyle::SP_MessageBoxInformation,
           QStringLiteral("第一次使用软件前简读"), [this] { toggleFirstUse(); });
    m_toolBar->addSeparator();
    button(QStringLiteral("tbExit"), QStringLiteral("  退出 (&Q)"), QStyle::SP_DialogCloseButton,
           QStringLiteral("退出打印系统"), [this] {
               if (m_handlers.contains(QStringLiteral("closeBatchPrint")))
                   m_handlers.value(QStringLiteral("closeBatchPrint"))();
               ExitSystem();
           });
}

void Tfm_Main::buildStatusBar()
{
    const int widths[] = {100, 150, 200, 140, 65};
    const QString texts[] = {QStringLiteral("系统已就绪"), QStringLiteral("建议分辨率:1024x768以上"),
                             QStringLiteral("当前时间:"), QStringLiteral("票据打印前请先试打"),
                             QCoreApplication::applicationFilePath()};
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(texts[i], this);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setMinimumWidth(widths[i]);
        if (i < 4)
            l->setFixedWidth(widths[i] + (i == 2 ? 60 : 0));
        statusBar()->addWidget(l, i == 4 ? 1 : 0);
        m_status << l;
    }
}

void Tfm_Main::createSteps()
{
    m_ctx.AppVersion = versionString(2);
    const QDate today = QDate::currentDate();
    m_ctx.TodayYear = today.year();
    m_ctx.TodayMonth = today.month();
    m_ctx.TodayDay = today.day();
    m_ctx.LoadSysParam();
    for (const auto &[name, on] : {std::pair{"mNeedLogin", m_ctx.NeedLogin}, std::pair{"mPopPrint", m_ctx.PopPrinterSetup},
                                   std::pair{"mUseDefaultCPR", m_ctx.UseDefaultIssuer},
                                   std::pair{"mSystemBackImage", m_ctx.SystemBackImage}})
        m_actions.value(QString::fromLatin1(name))->setChecked(on);

    m_ctx.HideServiceDate = m_ctx.getConfigByname(Option::HideADPanelDate);
    if (m_ctx.HideServiceDate == ServicePanel::dayStamp(today))
        m_panel->hide();
    IniFile &ini = m_ctx.OpenUserIniFile();
    m_ctx.CurrentCheckTypeId = 0;
    m_toolBar->setVisible(ini.value(kSection, kToolBarKey, QStringLiteral("1")) == u"1");

    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = m_options.screen.isValid() ? m_options.screen : (screen ? screen->size() : QSize());
    if (screenSize.height() > 0 && screenSize.height() < 750)
        m_status[0]->setText(QStringLiteral("显示器分辨率太低"));
    loadBackground();
    m_ctx.TickCount = 0;
#ifdef Q_OS_WIN
    // An archiver opens a program inside its temporary folder (Temp/Rar$EX01/) and deletes it
    // afterwards. Elsewhere a "$" in a folder name is ordinary.
    if (m_ctx.getRunPath().contains(u'$') && m_ctx.getRunPath().startsWith(QDir::tempPath(), Qt::CaseInsensitive)) {
        m_ctx.alert(archiveMessage(), QStringLiteral("提示"));
        m_mustEnd = true;
        return;
    }
#endif
    // The program folder (where Data/ lives), not the executable's system folder.
    m_status[4]->setText(QDir::toNativeSeparators(m_ctx.getRunPath()));
    // Problems that do not stop the program are told in the status bar, without a box to close
    // on every start.
    QStringList notes;
    if (m_ctx.readOnlyFolder()) {
        m_ctx.alert(m_ctx.readOnlyMessage(), QStringLiteral("提示"));
        notes << QStringLiteral("软件文件夹只读，无法保存");
    }
    if (!m_ctx.recordInstallation(m_ctx.registry(), QCoreApplication::applicationFilePath()))
        notes << QStringLiteral("注册表读写错误！");
    if (!notes.isEmpty()) {
        auto *note = new QLabel(notes.join(QStringLiteral("；")), this);
        note->setObjectName(QStringLiteral("StartNote"));
        note->setStyleSheet(QStringLiteral("color: #b00000;"));
        note->setToolTip(m_ctx.readOnlyFolder() ? m_ctx.readOnlyMessage() : m_ctx.registry().location());
        statusBar()->addPermanentWidget(note);
    }
    setWindowTitle(QStringLiteral("Tarnvik票据打印V") + m_ctx.AppVersion);

    m_printers = m_options.printers ? *m_options.printers : QPrinterInfo::availablePrinterNames();
    setDefaultPrinter(m_ctx.getConfigByname(Option::DefaultPrinter));
    // The default issuer is loaded by the program right after the frame is made (the
    // address book lives in a library above this one).
    m_clock->start(1000);
}

QString Tfm_Main::archiveMessage() const
{
    return QStringLiteral("请不要从压缩包中直接运行软件，这样会使你的软件设置失效，建议：\n"
                          "  1、鼠标右击压缩包解压到非系统盘（例如： D:\\Tarnvik软件QuilletV")
           + m_ctx.AppVersion
           + QStringLiteral("\\，再运行）;\n"
                            "  2、使用软件前，请查看一下软件目录的：使用说明.txt; \n"
                            "  3、不明之处，请及时咨询Tarnvik或访问正版软件官方网站寻求帮助！\n\n"
                            "解压后请从解压出的文件夹中启动本软件，数据和设置才会保存下来。");
}

bool Tfm_Main::startUp()
{
    if (m_mustEnd)
        return false;
    // Fails closed: a database error while deciding on the login ends the start.
    if (!TfrmUserLogin::passAtStart(m_ctx, this))
        return false;
    if (m_factories.contains(QStringLiteral("m_new_cdhp")))
        openBillForm(QStringLiteral("m_new_cdhp"), false);
    return true;
}

void Tfm_Main::setBillForm(const QString &command, FormFactory factory)
{
    m_factories.insert(command, std::move(factory));
}

void Tfm_Main::setCommandHandler(const QString &command, std::function<void()> handler)
{
    m_handlers.insert(command, std::move(handler));
}

void Tfm_Main::runCommand(const QString &name)
{
    if (name.startsWith(u"m_new_")) {
        openBillForm(name, true);
        return;
    }
    const auto handler = m_handlers.value(name);
    if (handler)
        handler();
    else
        notAvailable();
}

void Tfm_Main::notAvailable()
{
    m_ctx.alert(notAvailableMessage());
}

int Tfm_Main::openChildCount() const
{
    return int(m_mdi->subWindowList().size());
}

QMdiSubWindow *Tfm_Main::openChild(QWidget *form)
{
    QMdiSubWindow *sub = m_mdi->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    sub->adjustSize(); // a bill form has a fixed size: the child window fits it exactly
    sub->show();
    // The work area comes first: on a small screen the service panel gives its room up.
    if (m_panel->isVisible() && sub->frameGeometry().right() >= m_mdi->viewport()->width())
        m_panel->hide();
    return sub;
}

void Tfm_Main::openBillForm(const QString &command, bool guarded)
{
    if (guarded && openChildCount() > 0) {
        m_ctx.alert(QStringLiteral("请先关闭打开的单据！"), QStringLiteral("提示"));
        return;
    }
    const FormFactory factory = m_factories.value(command);
    if (!factory) {
        notAvailable();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPointer<QWidget> &form = m_forms[command];
    // A form closed a moment ago is still there until its deferred deletion: it is gone.
    if (form) {
        auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget());
        if (!sub || !m_mdi->subWindowList().contains(sub))
            form = nullptr;
    }
    if (!form) {
        form = factory(*this);
        if (form)
            openChild(form);
    } else if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget())) {
        sub->show();
        m_mdi->setActiveSubWindow(sub);
    }
    QApplication::restoreOverrideCursor();
}

bool Tfm_Main::closeAllForms()
{
    m_mdi->closeAllSubWindows();
    return m_mdi->subWindowList().isEmpty();
}

void Tfm_Main::toggleOption(QAction *item, const QString &option)
{
    // The check mark follows what is stored.
    m_ctx.setOption(option, item->isChecked());
    m_ctx.LoadSysParam();
    m_actions.value("mNeedLogin")->setChecked(m_ctx.NeedLogin);
    m_actions.value("mPopPrint")->setChecked(m_ctx.PopPrinterSetup);
    m_actions.value("mUseDefaultCPR")->setChecked(m_ctx.UseDefaultIssuer);
}

void Tfm_Main::setSystemBackImage(bool on)
{
    m_ctx.setOption(Option::SystemBackImage, on);
    m_ctx.SystemBackImage = on;
    m_actions.value("mSystemBackImage")->setChecked(on);
    if (on)
        loadBackground();
    else
        m_ctx.alert(QStringLiteral("需要重启软件才生效哦！"));
}

void Tfm_Main::loadBackground()
{
    if (m_ctx.SystemBackImage) {
        m_mdi->setPicture(QPixmap(m_ctx.paths().imageDir() + QStringLiteral("sys_bg.jpg")));
        m_mdi->setPictureShown(true);
    } else {
        m_mdi->setPicture(QPixmap());
    }
}

void Tfm_Main::toggleFirstUse()
{
    m_memo->setGeometry(m_mdi->viewport()->rect());
    const bool show = !m_memo->isVisible();
    m_memo->setVisible(show);
    if (show) {
        m_memo->raise();
        m_mdi->setPictureShown(false);
    } else {
        m_mdi->setPictureShown(true);
        m_panel->show();
    }
}

void Tfm_Main::toggleToolBar()
{
    m_toolBar->setVisible(!m_toolBar->isVisible());
    IniFile &ini = m_ctx.OpenUserIniFile();
    ini.setValue(kSection, kToolBarKey, m_toolBar->isVisible() ? QStringLiteral("1") : QStringLiteral("0"));
    ini.flush();
}

void Tfm_Main::toggleServicePanel()
{
    const bool show = !m_panel->isVisible();
    m_panel->setVisible(show);
    // Shown: a stamp that never matches a day; hidden: today's stamp.
    m_ctx.setConfigByname(Option::HideADPanelDate,
                          show ? QStringLiteral("0") : ServicePanel::dayStamp(QDate::currentDate()));
}

void Tfm_Main::tick()
{
    m_status[2]->setText(QStringLiteral(" 当前时间：")
                         + QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    ++m_ctx.TickCount;
    if (m_ctx.TickCount > 1 && !m_ctx.ServiceCheckDone) {
        m_ctx.ServiceCheckDone = true;
        const QScreen *screen = QGuiApplication::primaryScreen();
        const int width = m_options.screen.isValid() ? m_options.screen.width() : (screen ? screen->size().width() : 0);
        m_panel->runCheck(width);
    }
}

bool Tfm_Main::setDefaultPrinter(const QString &name)
{
    const auto match = matchPrinter(name, m_ctx.getConfigByname(Option::DefaultPrinter), m_printers);
    if (!match)
        return false;
    m_ctx.CurrentPrinterName = *match;
    m_ctx.DefaultPrinterName = name.trimmed().isEmpty() ? *match : name;
    return true;
}

void Tfm_Main::PrinterConfig()
{
    if (m_printers.isEmpty()) {
        m_ctx.alert(QStringLiteral("没有检测到任何打印机驱动，无法设置,如果是新添加的打印机，请重新打开软件！"),
                    QStringLiteral("错误"));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!m_ctx.CurrentPrinterName.isEmpty())
        printer.setPrinterName(m_ctx.CurrentPrinterName);
    if (!printer.isValid()) {
        m_ctx.alert(QStringLiteral("打开打印机设置对话框出错，请确认打印机是否可用！"), QStringLiteral("提示"));
        return;
    }
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() == QDialog::Accepted)
        m_ctx.CurrentPrinterName = printer.printerName();
}

bool Tfm_Main::urlAllowed(const QUrl &url, const QString &runPath)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return !url.host().isEmpty();
    if (scheme != u"file" && !scheme.isEmpty())
        return false;
    const QString path = QDir::cleanPath(QFileInfo(url.isLocalFile() ? url.toLocalFile() : url.path()).absoluteFilePath());
    const QString root = QDir::cleanPath(QFileInfo(runPath).absoluteFilePath());
    if (path != root && !path.startsWith(root + u'/'))
        return false;
    // Folders and documents only: never a program or a desktop launcher.
    const QFileInfo fi(path);
    if (fi.isDir())
        return true;
    const QString suffix = fi.suffix().toLower();
    return fi.exists() && !fi.isExecutable() && suffix != u"desktop" && suffix != u"sh";
}

void Tfm_Main::BrowseURL(const QString &target)
{
    QUrl url(target);
    if (url.scheme().isEmpty() || url.scheme().size() == 1) // a plain path (or a drive letter)
        url = QUrl::fromLocalFile(target);
    if (!urlAllowed(url, m_ctx.getRunPath())) {
        m_ctx.DebugOutN(QStringLiteral("BrowseURL refused"), target);
        return;
    }
    QDesktopServices::openUrl(url);
}

void Tfm_Main::openServicePage(int page)
{
    const QUrl url = servicePageUrl(m_ctx.getConfigByname(Option::ServiceHost), ServicePage(page), m_ctx.AppVersion);
    if (url.isEmpty()) {
        m_ctx.alert(QStringLiteral("尚未设置在线服务网址，无法打开该页面。"));
        return;
    }
    BrowseURL(url.toString());
}

void Tfm_Main::startCalculator()
{
    for (const char *name : {"gnome-calculator", "kcalc", "mate-calc", "galculator", "xcalc"}) {
        const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!exe.isEmpty() && QProcess::startDetached(exe, {}))
            return;
    }
    m_ctx.alert(QStringLiteral("系统计算器调用失败！"), QStringLiteral("错误"));
}

void Tfm_Main::lockScreen()
{
    for (const auto &[program, args] : {std::pair{QStringLiteral("loginctl"), QStringList{"lock-session"}},
                                        std::pair{QStringLiteral("xdg-screensaver"), QStringList{"lock"}}}) {
        const QString exe = QStandardPaths::findExecutable(program);
        if (!exe.isEmpty() && QProcess::startDetached(exe, args))
            return;
    }
}

void Tfm_Main::showCurrencies()
{
    if (!m_currencies)
        m_currencies = new TfrmCom(m_ctx, this);
    static_cast<TfrmCom *>(m_currencies.data())->reload();
    static_cast<QDialog *>(m_currencies.data())->exec();
}

void Tfm_Main::showAbout()
{
    Tfm_About about(this);
    about.exec();
}

void Tfm_Main::showBackgroundMenu(const QPoint &globalPos)
{
    m_popup->popup(globalPos);
}

void Tfm_Main::ExitSystem()
{
    const QString word = m_ctx.userIni().value(QStringLiteral("Info"), QStringLiteral("nm"), QStringLiteral("Tarnvik"));
    if (!m_ctx.alert(QStringLiteral("真的要退出【") + word + QStringLiteral("票据打印】系统吗？"), QStringLiteral("确认"),
                     true))
        return;
    close();
}

void Tfm_Main::restart()
{
    if (!m_ctx.alert(QStringLiteral("确定要重开软件吗?"), QStringLiteral("重启软件"), true))
        return;
    // Only when every bill form has closed; an unsaved bill that refuses keeps the program running.
    if (!closeAllForms())
        return;
    if (restartHook) {
        restartHook();
        return;
    }
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    close();
}

void Tfm_Main::closeEvent(QCloseEvent *event)
{
    if (!closeAllForms()) {
        event->ignore();
        return;
    }
    m_clock->stop();
    if (m_currencies)
        m_currencies->close();
    m_ctx.userIni().flush();
    event->accept();
}

void Tfm_Main::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_memo && m_memo->isVisible())
        toggleFirstUse();
}

bool Tfm_Main::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_memo->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        toggleFirstUse();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tfm_Main::wheelEvent(QWheelEvent *event)
{
    if (QApplication::focusWidget() == this) {
        QKeyEvent key(QEvent::KeyPress, event->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &key);
        return;
    }
    QMainWindow::wheelEvent(event);
}

} // namespace quillet
