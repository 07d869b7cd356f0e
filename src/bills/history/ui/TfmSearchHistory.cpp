/*
 * A modal search dialog over one kind of bill history. The filter boxes fill a HistoryFilters, the
 * window's own query object turns it into a statement, and a HistoryRunner runs it on the
 * HistoryGrid and reports the row count and the sum. The query button, All, the quick-date tree,
 * the match buttons, header sorting and every refresh after void, renumber, delete, clear or
 * record all end in btQurClick. Because the runner can report Unchanged, refreshList and
 * btAllClick call forget() first. Commands identify rows by their running number. The kind's flags
 * decide at construction which extra filter, buttons and menu entries exist.
 */
#include "bills/history/ui/TfmSearchHistory.h"

#include "bills/TemplateCatalogue.h"
#include "bills/forms/BankBillStore.h"
#include "bills/forms/ui/BankBillForm.h"
#include "bills/history/BillNumbers.h"
#include "bills/history/ui/HistoryGrid.h"
#include "core/AppContext.h"
#include "core/Lookups.h"
#include "core/ui/DbGrid.h"
#include "core/ui/Tfm_Main.h"
#include "core/ui/WindowState.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The key column: open, void, renumber and selection fetches identify a row by this value, and the
// grid is set up with it as its source key.
const QString kRunningNo = QStringLiteral("流水号");
const QString kNumberColumn = QStringLiteral("票据编号");
const QString kTemplateColumn = QStringLiteral("模板种类");
const QString kFailed = QStringLiteral("失败");

// A filled filter box is yellow, an empty one white, a refused amount red.
void paint(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    // Only the Base role changes, which is the background of edit fields and date edits; every
    // other colour keeps the widget's palette.
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}
void paintFilled(QWidget *w, bool filled)
{
    paint(w, filled ? QColor(Qt::yellow) : QColor(Qt::white));
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // With auto-default off, Enter in a filter box does not click a button. The returnPressed
    // handlers below decide what Enter does instead.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfmSearchHistory::TfmSearchHistory(AppContext &ctx, const HistoryWindowKind &kind, Tfm_Main *main, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_kind(kind), m_main(main), m_query(kind.query), m_runner(ctx.db())
{
    setObjectName(kind.windowName);
    setWindowTitle(kind.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // buildWindow must come first, because it creates panelImport and m_grid, which
    // buildRecordPanel and buildMenu use.
    buildWindow();
    buildRecordPanel();
    buildMenu();
    resize(1100, 640);

    // Opening: both dates today, "不限日期" ticked, and the list shown.
    {
        const QSignalBlocker b1(Date1), b2(Date2);
        Date1->setDate(QDate::currentDate());
        Date2->setDate(QDate::currentDate());
    }
    setAnyDate(true);
    lbSumMoney->hide();
    // The list is shown as soon as the window is made, unfiltered by date.
    btQurClick();
}

TfmSearchHistory::~TfmSearchHistory() = default;

void TfmSearchHistory::buildWindow()
{
    auto *filters = new QGroupBox(QStringLiteral("查询条件"), this);
    filters->setObjectName(QStringLiteral("GroupBox1"));
    // Clicks on empty parts of the filter box are caught in eventFilter to move focus to the query
    // button.
    filters->installEventFilter(this);
    auto *grid = new QGridLayout(filters);

    cb_PJBH = new QComboBox(filters);
    cb_PJBH->setObjectName(QStringLiteral("cb_PJBH"));
    cb_PJBH->setEditable(true);
    cb_PJBH->setInsertPolicy(QComboBox::NoInsert);
    cb_PJBH->setMinimumWidth(160);
    cb_PJBH->installEventFilter(this);
    // Focus can land on the combo or on its line edit, so both are watched for the first FocusIn.
    cb_PJBH->lineEdit()->installEventFilter(this);
    grid->addWidget(new QLabel(QStringLiteral("票据编号："), filters), 0, 0);
    grid->addWidget(cb_PJBH, 0, 1);

    filterOutBankAcct = new QLineEdit(filters);
    filterOutBankAcct->setObjectName(QStringLiteral("filterOutBankAcct"));
    auto *pickSecondButton = button(filters, QStringLiteral("Button4"), QStringLiteral("选"));
    auto *clearSecond = button(filters, QStringLiteral("btClearOutComp"), QStringLiteral("清空"));
    for (QPushButton *b : {pickSecondButton, clearSecond})
        b->setMaximumWidth(44);
    // The second filter is only laid out when the kind names it. Otherwise its widgets are still
    // created but hidden, so later code can read and clear them without checks.
    if (!m_kind.secondLabel.isEmpty()) {
        grid->addWidget(new QLabel(m_kind.secondLabel, filters), 0, 2);
        grid->addWidget(filterOutBankAcct, 0, 3);
        grid->addWidget(pickSecondButton, 0, 4);
        grid->addWidget(clearSecond, 0, 5);
    } else {
        // An explicit initializer_list is needed because the list mixes QLineEdit and QPushButton
        // pointers, which brace deduction would reject.
        for (QWidget *w : std::initializer_list<QWidget *>{filterOutBankAcct, pickSecondButton, clearSecond})
            w->hide();
    }
    // Enter only moves focus to the query button; the query runs when that button is pressed.
    connect(filterOutBankAcct, &QLineEdit::returnPressed, this, [this] { btQur->setFocus(); });
    connect(pickSecondButton, &QPushButton::clicked, this, &TfmSearchHistory::pickSecond);
    connect(clearSecond, &QPushButton::clicked, this, [this] {
        filterOutBankAcct->clear();
        paintFilled(filterOutBankAcct, false);
    });

    filterSKR = new QLineEdit(filters);
    filterSKR->setObjectName(QStringLiteral("filterSKR"));
    filterSKR->setPlaceholderText(QStringLiteral("支持简码输入（%+简码）"));
    filterSKR->setToolTip(filterSKR->placeholderText());
    auto *pickPayeeButton = button(filters, QStringLiteral("Button3"), QStringLiteral("选"));
    auto *clearPayee = button(filters, QStringLiteral("btClearSKRen"), QStringLiteral("清空"));
    for (QPushButton *b : {pickPayeeButton, clearPayee})
        b->setMaximumWidth(44);
    grid->addWidget(new QLabel(QStringLiteral("收款单位："), filters), 1, 0);
    grid->addWidget(filterSKR, 1, 1);
    grid->addWidget(pickPayeeButton, 1, 4);
    grid->addWidget(clearPayee, 1, 5);
    connect(filterSKR, &QLineEdit::returnPressed, this, [this] {
        // Enter looks the text up as a mnemonic; a hit puts the party's name in its place.
        const QString code = filterSKR->text().trimmed();
        if (code.isEmpty())
            return;
        // If no party matches the code, the typed text is left as it is.
        if (const auto person = findPersonByInputCode(m_ctx.db(), code))
            filterSKR->setText(person->Name);
    });
    connect(pickPayeeButton, &QPushButton::clicked, this, &TfmSearchHistory::pickPayee);
    connect(clearPayee, &QPushButton::clicked, this, [this] {
        filterSKR->clear();
        paintFilled(filterSKR, false);
    });

    Date1 = new QDateEdit(filters);
    Date1->setObjectName(QStringLiteral("Date1"));
    Date2 = new QDateEdit(filters);
    Date2->setObjectName(QStringLiteral("Date2"));
    for (QDateEdit *d : {Date1, Date2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Editing either date unticks "any date" and enables both edits, so the typed date takes
        // part in the next query.
        connect(d, &QDateEdit::dateChanged, this, [this] { setAnyDate(false); });
    }
    ckNomatterRQ = new QCheckBox(QStringLiteral("不限日期"), filters);
    ckNomatterRQ->setObjectName(QStringLiteral("ckNomatterRQ"));
    connect(ckNomatterRQ, &QCheckBox::toggled, this, [this](bool on) {
        // setAnyDate blocks the check box's signals, so this handler is not re-entered.
        setAnyDate(on);
        if (!on)
            Date1->setFocus();
    });
    auto *dates = new QHBoxLayout;
    dates->addWidget(Date1);
    dates->addWidget(new QLabel(QStringLiteral("至"), filters));
    dates->addWidget(Date2);
    dates->addWidget(ckNomatterRQ);
    dates->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("出票日期："), filters), 2, 0);
    grid->addLayout(dates, 2, 1, 1, 3);

    edtJEFrom = new QLineEdit(filters);
    edtJEFrom->setObjectName(QStringLiteral("edtJEFrom"));
    edtJETo = new QLineEdit(filters);
    edtJETo->setObjectName(QStringLiteral("edtJETo"));
    auto *clearAmounts = button(filters, QStringLiteral("btClearJe"), QStringLiteral("清空"));
    clearAmounts->setMaximumWidth(44);
    connect(clearAmounts, &QPushButton::clicked, this, [this] {
        for (QLineEdit *e : {edtJEFrom, edtJETo}) {
            e->clear();
            paintFilled(e, false);
        }
    });
    auto *amounts = new QHBoxLayout;
    amounts->addWidget(edtJEFrom);
    amounts->addWidget(new QLabel(QStringLiteral("至"), filters));
    amounts->addWidget(edtJETo);
    amounts->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("金额："), filters), 3, 0);
    grid->addLayout(amounts, 3, 1, 1, 3);
    grid->addWidget(clearAmounts, 3, 5);

    auto *match = new QGroupBox(QStringLiteral("匹配方式"), filters);
    match->setObjectName(QStringLiteral("RadioMatch"));
    rbExact = new QRadioButton(QStringLiteral("精确查询"), match);
    rbExact->setObjectName(QStringLiteral("rbExact"));
    rbContains = new QRadioButton(QStringLiteral("模糊查询"), match);
    rbContains->setObjectName(QStringLiteral("rbContains"));
    rbContains->setChecked(true);
    auto *matchLayout = new QHBoxLayout(match);
    matchLayout->addWidget(rbExact);
    matchLayout->addWidget(rbContains);
    for (QRadioButton *r : {rbExact, rbContains})
        connect(r, &QRadioButton::clicked, this, &TfmSearchHistory::btQurClick);
    grid->addWidget(match, 0, 6, 2, 1);

    btQur = button(filters, QStringLiteral("btQur"), QStringLiteral("查 询(&Q)"));
    auto *btAll = button(filters, QStringLiteral("btAll"), QStringLiteral("全 部(&A)"));
    grid->addWidget(btQur, 2, 6);
    grid->addWidget(btAll, 3, 6);
    connect(btQur, &QPushButton::clicked, this, &TfmSearchHistory::btQurClick);
    connect(btAll, &QPushButton::clicked, this, &TfmSearchHistory::btAllClick);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    ATreeView1 = new QTreeWidget(this);
    ATreeView1->setObjectName(QStringLiteral("ATreeView1"));
    ATreeView1->setHeaderLabel(QStringLiteral("快速日期"));
    ATreeView1->setRootIsDecorated(false);
    ATreeView1->setMaximumWidth(130);
    for (const QString &name : historyDateNodeNames())
        new QTreeWidgetItem(ATreeView1, {name});
    connect(ATreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // The item's position is used as the node value, so historyDateNodeNames must list the
        // names in the same order as HistoryDateNode.
        dateNodeClicked(HistoryDateNode(ATreeView1->indexOfTopLevelItem(item)));
    });

    m_grid = new HistoryGrid(m_ctx, m_kind, this);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Sorting is done by the query on the field name, not by the view. The list is re-queried
        // only when setSortColumn accepts the column.
        sortByColumn(m_grid->sqlModel()->record().fieldName(column));
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        // The visibility check matters because setOpenCommandsShown can hide the check box, and a
        // hidden box must not enable double-click opening.
        if (ckDBLClick->isChecked() && ckDBLClick->isVisible())
            openCurrent();
    });

    auto *middle = new QHBoxLayout;
    middle->addWidget(ATreeView1);
    middle->addWidget(m_grid, 1);

    m_commands = new QHBoxLayout;
    btOpenView = button(this, QStringLiteral("btOpenView"), QStringLiteral("打开(&O)"));
    ckDBLClick = new QCheckBox(QStringLiteral("双击打开"), this);
    ckDBLClick->setObjectName(QStringLiteral("ckDBLClick"));
    pri = button(this, QStringLiteral("pri"), QStringLiteral("导出Excel(&P)"));
    del = button(this, QStringLiteral("del"), QStringLiteral("删除选中(&D)"));
    auto *deleteList = button(this, QStringLiteral("btDeleteList"), QStringLiteral("删除列出(&C)"));
    DelAll = button(this, QStringLiteral("DelAll"), QStringLiteral("清空所有(&Y)"));
    m_commands->addWidget(btOpenView);
    m_commands->addWidget(ckDBLClick);
    m_commands->addWidget(pri);
    m_commands->addWidget(del);
    m_commands->addWidget(deleteList);
    m_commands->addWidget(DelAll);
    connect(btOpenView, &QPushButton::clicked, this, &TfmSearchHistory::openCurrent);
    connect(pri, &QPushButton::clicked, this, &TfmSearchHistory::exportList);
    connect(del, &QPushButton::clicked, this, &TfmSearchHistory::deleteSelected);
    connect(deleteList, &QPushButton::clicked, this, &TfmSearchHistory::deleteListed);
    connect(DelAll, &QPushButton::clicked, this, &TfmSearchHistory::deleteAll);
    if (m_kind.voids) {
        auto *b = button(this, QStringLiteral("btFailedSelects"), m_kind.voidCaption);
        m_commands->addWidget(b);
        connect(b, &QPushButton::clicked, this, &TfmSearchHistory::voidSelected);
    }
    if (m_kind.recordsNumbers) {
        auto *b = button(this, QStringLiteral("btRecordNOs"), QStringLiteral("登记联号票据"));
        m_commands->addWidget(b);
        connect(b, &QPushButton::clicked, this, &TfmSearchHistory::showRecordPanel);
    }
    m_commands->addStretch();
    Pjcount = new QLabel(historyCountText(0), this);
    Pjcount->setObjectName(QStringLiteral("Pjcount"));
    lbSumMoney = new QLabel(this);
    lbSumMoney->setObjectName(QStringLiteral("lbSumMoney"));
    auto *exit = button(this, QStringLiteral("btExit"), QStringLiteral("关 闭(&X)"));
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    m_commands->addWidget(Pjcount);
    m_commands->addWidget(lbSumMoney);
    m_commands->addWidget(exit);

    // The double-click setting: ticked unless the clerk stored something other than "1".
    const QString stored = m_ctx.getINIConfigByname(m_kind.dblOpenKey);
    // An empty or "1" setting ticks the box; any other value, for example "0", leaves it clear.
    ckDBLClick->setChecked(stored.isEmpty() || stored == QLatin1String("1"));
    connect(ckDBLClick, &QCheckBox::toggled, this, [this](bool on) {
        // Each toggle is written to the settings at once.
        m_ctx.setINIConfigByname(m_kind.dblOpenKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    });

    panelImport = new QGroupBox(QStringLiteral("登记联号票据"), this);
    panelImport->setObjectName(QStringLiteral("panelImport"));
    panelImport->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(panelImport);
    layout->addLayout(middle, 1);
    layout->addLayout(m_commands);
}

void TfmSearchHistory::buildRecordPanel()
{
    auto *grid = new QGridLayout(panelImport);
    edtBH1 = new QLineEdit(panelImport);
    edtBH1->setObjectName(QStringLiteral("edtBH1"));
    edtBH2 = new QLineEdit(panelImport);
    edtBH2->setObjectName(QStringLiteral("edtBH2"));
    CtlLen = new QSpinBox(panelImport);
    CtlLen->setObjectName(QStringLiteral("CtlLen"));
    // The fixed number length can be 4 to 20 digits, with 8 as the default.
    CtlLen->setRange(4, 20);
    CtlLen->setValue(8);
    edtQianZhui = new QLineEdit(panelImport);
    edtQianZhui->setObjectName(QStringLiteral("edtQianZhui"));
    // The prefix is limited to three characters.
    edtQianZhui->setMaxLength(3);
    edtQianZhui->setMaximumWidth(50);
    connect(edtQianZhui, &QLineEdit::editingFinished, this,
            [this] { edtQianZhui->setText(edtQianZhui->text().trimmed()); });
    auto combo = [this](const char *name) {
        auto *c = new QComboBox(panelImport);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setMinimumWidth(150);
        return c;
    };
    cbCompany = combo("cbCompany");
    cbCompany->lineEdit()->setPlaceholderText(QStringLiteral("请点击选取.."));
    cbKHH = combo("cbKHH");
    cbZH = combo("cbZH");
    cbTemplateName = combo("cbTemplateName");
    // An empty first entry leaves the template unchosen unless the clerk picks one.
    cbTemplateName->addItem(QString());
    cbTemplateName->addItems(TemplateCatalogue(m_ctx).loadCheckTypeLastNameList(m_kind.query.kind));
    auto *pick = button(panelImport, QStringLiteral("Button5"), QStringLiteral("选取.."));
    auto *start = button(panelImport, QStringLiteral("btStartImport"), QStringLiteral("开始登记"));
    auto *end = button(panelImport, QStringLiteral("btEndImport"), QStringLiteral("结束登记"));
    lbImportStatus = new QLabel(panelImport);
    lbImportStatus->setObjectName(QStringLiteral("lbImportStatus"));
    connect(pick, &QPushButton::clicked, this, &TfmSearchHistory::pickRecordDrawer);
    connect(start, &QPushButton::clicked, this, &TfmSearchHistory::startRecording);
    // Ending only hides the panel; it keeps no recording state of its own.
    connect(end, &QPushButton::clicked, panelImport, &QWidget::hide);

    auto *row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("编号从"), panelImport));
    row1->addWidget(edtBH1);
    row1->addWidget(new QLabel(QStringLiteral("到"), panelImport));
    row1->addWidget(edtBH2);
    row1->addWidget(new QLabel(QStringLiteral("编号固定为"), panelImport));
    row1->addWidget(CtlLen);
    row1->addWidget(new QLabel(QStringLiteral("位，缺少前面补零! 前缀:"), panelImport));
    row1->addWidget(edtQianZhui);
    row1->addWidget(new QLabel(QStringLiteral("(每批不能超过100张)"), panelImport));
    row1->addStretch();
    auto *row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("出票单位："), panelImport));
    row2->addWidget(cbCompany);
    row2->addWidget(pick);
    row2->addWidget(new QLabel(QStringLiteral("开户行："), panelImport));
    row2->addWidget(cbKHH);
    row2->addWidget(new QLabel(QStringLiteral("账号："), panelImport));
    row2->addWidget(cbZH);
    row2->addStretch();
    auto *row3 = new QHBoxLayout;
    row3->addWidget(new QLabel(QStringLiteral("模板类别："), panelImport));
    row3->addWidget(cbTemplateName);
    row3->addWidget(new QLabel(QStringLiteral("(非必选项)"), panelImport));
    row3->addWidget(lbImportStatus, 1);
    row3->addWidget(start);
    row3->addWidget(end);
    grid->addLayout(row1, 0, 0);
    grid->addLayout(row2, 1, 0);
    grid->addLayout(row3, 2, 0);
}

void TfmSearchHistory::buildMenu()
{
    m_menu = new QMenu(this);
    auto add = [this](const QString &name, const QString &caption, auto slot) {
        QAction *a = m_menu->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        // Actions are stored by object name so code such as setOpenCommandsShown can find them
        // later.
        m_actions.insert(name, a);
        return a;
    };
    add(QStringLiteral("N5"), QStringLiteral("【打开查看】"), &TfmSearchHistory::openCurrent);
    if (m_kind.voids)
        add(QStringLiteral("nFailed"), QStringLiteral("【作废】选中"), &TfmSearchHistory::voidSelected);
    if (m_kind.modifiesNumber)
        add(m_kind.modifyMenuName, QStringLiteral("【修改编号】"), &TfmSearchHistory::modifyNumber);
    if (m_kind.writesNumbers)
        add(QStringLiteral("nWriteNO"), QStringLiteral("登记票据编号"), &TfmSearchHistory::writeNumbers);
    m_menu->addSeparator();
    add(QStringLiteral("nRefresh"), QStringLiteral("【刷新】"), &TfmSearchHistory::refreshList);
    add(QStringLiteral("nRemeberWidth"), QStringLiteral("【记住表格列宽】"), &TfmSearchHistory::rememberWidths);
    add(QStringLiteral("nHideShowColumn"), QStringLiteral("【显示隐藏数据列】"), &TfmSearchHistory::chooseColumns);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_grid->viewport()->mapToGlobal(pos)); });
}

QPushButton *TfmSearchHistory::addCommandButton(const QString &name, const QString &caption,
                                                std::function<void()> action)
{
    auto *b = button(this, name, caption);
    // Before the stretch that separates the commands from the counts.
    m_commands->insertWidget(m_commands->indexOf(Pjcount) - 1, b);
    // The function object is moved into the lambda, which keeps it for as long as the connection
    // lives.
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return b;
}

void TfmSearchHistory::setOpenCommandsShown(bool shown)
{
    btOpenView->setVisible(shown);
    ckDBLClick->setVisible(shown);
    // N5 is always added by buildMenu; the lookup still guards against a missing entry.
    if (QAction *a = m_actions.value(QStringLiteral("N5")))
        a->setVisible(shown);
}

void TfmSearchHistory::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The load runs on every show. The save in done() runs on accept and reject alike, since both
    // pass through done().
    FormFaceLoad(m_ctx, this);
}

void TfmSearchHistory::done(int result)
{
    FormFaceSave(m_ctx, this);
    QDialog::done(result);
}

bool TfmSearchHistory::eventFilter(QObject *watched, QEvent *event)
{
    // cb_PJBH is tested because the filter box is watched before the combo is created.
    // m_numbersListed makes the list load only once per window.
    if (event->type() == QEvent::FocusIn && cb_PJBH && (watched == cb_PJBH || watched == cb_PJBH->lineEdit())
        && !m_numbersListed) {
        // The bill-number list is read the first time the box is entered.
        m_numbersListed = true;
        const QString typed = cb_PJBH->currentText();
        // Signals are blocked while items are added. The current index is then reset to -1 so no
        // number is selected, and the text the clerk had typed is put back.
        const QSignalBlocker block(cb_PJBH);
        cb_PJBH->addItems(TemplateCatalogue(m_ctx).loadCheckNOList(m_kind.query.table, QString(), kNumberColumn));
        cb_PJBH->setCurrentIndex(-1);
        cb_PJBH->setEditText(typed);
    } else if (event->type() == QEvent::MouseButtonPress && watched->objectName() == u"GroupBox1") {
        btQur->setFocus();
    }
    // Events are always passed on; the filter never consumes one.
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The query

void TfmSearchHistory::setAnyDate(bool any)
{
    {
        // Blocking stops the toggled handler from running again and re-entering this method.
        const QSignalBlocker block(ckNomatterRQ);
        ckNomatterRQ->setChecked(any);
    }
    for (QDateEdit *d : {Date1, Date2}) {
        d->setEnabled(!any);
        if (any)
            paintFilled(d, false);
    }
}

void TfmSearchHistory::btQurClick()
{
    HistoryFilters f;
    f.exact = rbExact->isChecked();
    const QString number = cb_PJBH->currentText().trimmed();
    // The trimmed text is written back, so the box shows exactly what was searched.
    cb_PJBH->setEditText(number);
    f.number = number;
    paintFilled(cb_PJBH, !number.isEmpty());
    if (!m_kind.secondLabel.isEmpty()) {
        f.second = filterOutBankAcct->text().trimmed();
        filterOutBankAcct->setText(f.second);
        paintFilled(filterOutBankAcct, !f.second.isEmpty());
    }
    f.payee = filterSKR->text().trimmed();
    filterSKR->setText(f.payee);
    paintFilled(filterSKR, !f.payee.isEmpty());
    f.anyDate = ckNomatterRQ->isChecked();
    f.from = Date1->date();
    f.to = Date2->date();
    f.amountFrom = edtJEFrom->text();
    f.amountTo = edtJETo->text();

    // build returns the SQL together with the validation flags and the date error checked below.
    const HistoryStatement st = m_query.build(f);
    auto amountBox = [](QLineEdit *box, bool invalid) {
        // An invalid amount is replaced by the marker text and painted red, but it does not stop
        // the query. Only an invalid date range returns before running.
        if (invalid) {
            box->setText(kInvalidNumber);
            paint(box, QColor(Qt::red));
        } else {
            paintFilled(box, !box->text().trimmed().isEmpty());
        }
    };
    amountBox(edtJEFrom, st.amountFromInvalid);
    amountBox(edtJETo, st.amountToInvalid);
    if (!st.datesValid) {
        m_ctx.alert(st.dateError, kDateErrorTitle);
        return;
    }
    // The dates turn yellow only when they actually filter the list.
    if (!f.anyDate)
        for (QDateEdit *d : {Date1, Date2})
            paintFilled(d, true);
    runStatement(st);
}

void TfmSearchHistory::runStatement(const HistoryStatement &st)
{
    QString error;
    const HistoryRunner::Outcome outcome =
        m_runner.run(st, &error, [this](const HistoryStatement &s, QString *err) {
            return m_grid->openQuery(s.sql, s.values, err);
        });
    // When nothing ran, the count, sum and button states keep their previous values.
    if (outcome == HistoryRunner::Unchanged || outcome == HistoryRunner::NotRun)
        return;
    if (outcome == HistoryRunner::Failed) {
        // The kind decides the error style. The other style shows a generic message and then the
        // SQL text.
        if (m_kind.chequeQueryError) {
            m_ctx.alert(QStringLiteral("数据库错误,Error=") + error, kFailed);
        } else {
            m_ctx.alert(QStringLiteral("数据库操作错误！"), QStringLiteral("查询"));
            m_ctx.alert(st.sql, QStringLiteral("错误"));
        }
        return;
    }
    const bool any = m_runner.rowCount() > 0;
    // Delete and export are disabled when the list is empty.
    del->setEnabled(any);
    pri->setEnabled(any);
    Pjcount->setText(historyCountText(m_runner.rowCount()));
    lbSumMoney->setText(historySumText(m_runner.sum()));
    lbSumMoney->show();
}

void TfmSearchHistory::clearFilters()
{
    cb_PJBH->setEditText(QString());
    for (QLineEdit *e : {filterOutBankAcct, filterSKR, edtJEFrom, edtJETo})
        e->clear();
    // Clearing filters leaves the match mode and the sort column as they were.
    for (QWidget *w : std::initializer_list<QWidget *>{cb_PJBH, filterOutBankAcct, filterSKR, edtJEFrom, edtJETo})
        paintFilled(w, false);
    setAnyDate(true);
}

void TfmSearchHistory::btAllClick()
{
    clearFilters();
    // Without forget, pressing All when the filters were already empty could be reported as
    // Unchanged and not re-read.
    m_runner.forget();
    btQurClick();
}

void TfmSearchHistory::refreshList()
{
    m_runner.forget();
    btQurClick();
}

void TfmSearchHistory::dateNodeClicked(HistoryDateNode node)
{
    clearFilters();
    const HistoryDateRange r = historyDateRange(node, QDate::currentDate());
    // A node without a query range shows a hint, fills the dates and leaves focus in Date1 for the
    // clerk to edit, without running a query.
    if (!r.query)
        m_ctx.alert(kOtherDateHint);
    {
        const QSignalBlocker b1(Date1), b2(Date2);
        Date1->setDate(r.from);
        Date2->setDate(r.to);
    }
    setAnyDate(false);
    if (!r.query) {
        Date1->setFocus();
        return;
    }
    btQurClick();
}

void TfmSearchHistory::sortByColumn(const QString &column)
{
    if (m_query.setSortColumn(column))
        btQurClick();
}

int TfmSearchHistory::currentRow() const
{
    const QModelIndex cur = m_grid->currentIndex();
    // With no current index, the first row is used if the list has rows; otherwise the result is
    // -1.
    return cur.isValid() ? cur.row() : (m_grid->rowCount() > 0 ? 0 : -1);
}

QVariantList TfmSearchHistory::selectedRunningNumbers()
{
    QVariantList keys;
    // Fills keys with the running numbers of the selected rows.
    GridSelectedFetch(m_grid, kRunningNo, keys);
    return keys;
}

// ---------------------------------------------------------------------------------------------
// Opening a bill

BankBillForm *TfmSearchHistory::openForm() const
{
    if (!m_main)
        return nullptr;
    for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList())
        if (auto *form = qobject_cast<BankBillForm *>(sub->widget()); form && form->kindDef().kind == m_kind.formKind)
            return form;
    return nullptr;
}

void TfmSearchHistory::openCurrent()
{
    const int row = currentRow();
    if (row < 0 || !m_main)
        return;
    const QSqlRecord rec = m_grid->record(row);
    bool ok = false;
    const int number = rec.value(kRunningNo).toInt(&ok);
    if (!ok)
        return;
    const QString templateName = rec.value(kTemplateColumn).toString();

    // Another bill window open: it is closed first, when the clerk agrees.
    bool other = false;
    for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList()) {
        auto *form = qobject_cast<BankBillForm *>(sub->widget());
        if (!form || form->kindDef().kind != m_kind.formKind)
            other = true;
    }
    if (other) {
        // With the third argument true, alert asks a question and returns the answer. A refusal
        // shows a hint and opens nothing.
        if (!m_ctx.alert(kOpenCloseQuestion, QStringLiteral("查看历史单据"), true)) {
            m_ctx.alert(kOpenCloseFirst);
            return;
        }
        // closeAllForms can refuse, for example when a form will not close. Nothing is opened
        // then. If it succeeds, openForm finds no form and a new one is made below.
        if (!m_main->closeAllForms())
            return;
    }
    BankBillForm *form = openForm();
    if (!form) {
        // Runs the kind's form command to create the form, then looks for it again.
        m_main->runCommand(m_kind.formCommand);
        form = openForm();
    }
    if (!form)
        return;
    form->BrowseOldCheck(templateName, number);
    // The history window closes once the bill has been handed to the form.
    accept();
}

// ---------------------------------------------------------------------------------------------
// Void, renumber, delete, export

void TfmSearchHistory::voidSelected()
{
    const QVariantList keys = selectedRunningNumbers();
    if (keys.isEmpty()) {
        m_ctx.alert(kVoidNothingSelected);
        return;
    }
    QString error;
    // Returns the number of rows voided, or a negative value with the error text filled.
    const int changed = voidHistoryBills(m_ctx.db(), m_kind.query, keys, &error);
    if (changed < 0) {
        m_ctx.alert(QStringLiteral("错误,Error=") + error, kFailed);
        return;
    }
    // The list is refreshed before the success message, so the voided state is already shown.
    refreshList();
    m_ctx.alert(QStringLiteral("成功作废") + QString::number(changed) + QStringLiteral("条记录！"));
}

void TfmSearchHistory::modifyNumber()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QSqlRecord rec = m_grid->record(row);
    const QVariant key = rec.value(kRunningNo);
    // A row without a running number cannot be addressed and is skipped.
    if (key.isNull() || key.toString().trimmed().isEmpty())
        return;
    // The prompt is pre-filled with the row's current number. An empty answer cancels.
    const QString answer =
        m_ctx.giveMeAnValue(QStringLiteral("输入新的票据编号"), rec.value(kNumberColumn).toString(), QStringLiteral("string"));
    if (answer.isEmpty())
        return;
    QString error;
    const int changed = setHistoryBillNumber(m_ctx.db(), m_kind.query, {key}, answer, &error);
    if (changed < 0) {
        m_ctx.alert(QStringLiteral("错误,Error=") + error, kFailed);
        return;
    }
    // When nothing changed there is no message, but the list is still refreshed.
    if (changed > 0)
        m_ctx.alert(QStringLiteral("成功修改票据编号."));
    refreshList();
}

void TfmSearchHistory::writeNumbers()
{
    QVariantList keys = selectedRunningNumbers();
    const int row = currentRow();
    // With nothing selected, the current row is used instead.
    if (keys.isEmpty() && row >= 0)
        keys << m_grid->record(row).value(kRunningNo);
    if (keys.isEmpty())
        return;
    // The prompt is pre-filled from the current row even when several rows are selected.
    const QString current = row >= 0 ? m_grid->record(row).value(kNumberColumn).toString() : QString();
    QString error;
    bool failed = false;
    if (keys.size() == 1) {
        const QString answer = m_ctx.giveMeAnValue(QStringLiteral("补录,输入实际打印票据的票据编号:"), current);
        if (answer.isEmpty())
            return;
        failed = setHistoryBillNumber(m_ctx.db(), m_kind.query, keys, answer, &error) < 0;
    } else {
        const QString answer =
            m_ctx.giveMeAnValue(QStringLiteral("输入第1个条目的的票据编号[起始号](可含首尾字母哦):"), current);
        if (answer.isEmpty())
            return;
        // Builds keys.size() numbers starting from the answer. A non-empty error stops before
        // anything is written.
        const BillNumberList numbers = writeBillNumbers(answer, int(keys.size()));
        if (!numbers.error.isEmpty()) {
            m_ctx.alert(numbers.error);
            return;
        }
        // All rows or none.
        failed = !m_ctx.db().transaction(
            [&](QString *err) {
                for (qsizetype i = 0; i < keys.size(); ++i)
                    if (setHistoryBillNumber(m_ctx.db(), m_kind.query, {keys[i]}, numbers.numbers[i], err) < 0)
                        return false;
                return true;
            },
            &error);
    }
    if (failed)
        m_ctx.alert(QStringLiteral("错误,Error=") + error, kFailed);
    // The list is refreshed after a failure too, but not after a cancelled prompt.
    refreshList();
}

void TfmSearchHistory::deleteSelected()
{
    // The list is re-read only when something was deleted.
    if (GridSelectedDelete(m_grid, m_kind.itemName) > 0)
        refreshList();
}

void TfmSearchHistory::deleteListed()
{
    m_grid->fetchAllRows(); // every listed row, not only those read so far
    GridDeleteCurrentList(m_grid);
    refreshList();
}

void TfmSearchHistory::deleteAll()
{
    if (!m_ctx.alert(kClearQuestion, QStringLiteral("提示"), true))
        return;
    QString error;
    const int deleted = clearHistoryTable(m_ctx.db(), m_kind.query, &error);
    // Disabled even when the clear failed.
    DelAll->setEnabled(false); // until the window is opened again
    if (deleted < 0) {
        m_ctx.alert(QStringLiteral("清空失败！"), QStringLiteral("确认"));
        return;
    }
    m_ctx.alert(QStringLiteral("清空成功！共删除") + QString::number(deleted) + QStringLiteral("条记录"));
    btQur->setFocus();
    refreshList();
}

QString TfmSearchHistory::exportList()
{
    // Reading every row first makes the export cover the whole list, not only the rows read so
    // far.
    m_grid->fetchAllRows();
    // Secret columns stay out of the file: hidden while the export reads the shown columns.
    const QList<int> masked = m_grid->maskedColumns();
    QList<int> hidden;
    {
        // Header signals are blocked, so the temporary hiding and showing is not seen by header
        // listeners.
        const QSignalBlocker block(m_grid->horizontalHeader());
        for (int c : masked)
            if (!m_grid->isColumnHidden(c)) {
                // Only columns that were visible are hidden and later shown again; columns the
                // clerk had already hidden stay hidden.
                m_grid->setColumnHidden(c, true);
                hidden << c;
            }
    }
    // The file title is the kind's export title followed by today's date.
    const QString title = m_kind.exportTitle + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString path = ExportGrid2Excel(m_grid, title, m_openExports);
    {
        const QSignalBlocker block(m_grid->horizontalHeader());
        for (int c : hidden)
            m_grid->setColumnHidden(c, false);
    }
    return path;
}

void TfmSearchHistory::rememberWidths()
{
    GridColsWidthSave(m_ctx, m_grid, m_kind.windowName);
}

void TfmSearchHistory::chooseColumns()
{
    GridColsConfigration(m_grid, m_kind.windowName);
}

// ---------------------------------------------------------------------------------------------
// Pickers

void TfmSearchHistory::pickPayee()
{
    if (const auto person = m_ctx.fetchOnePerson(QStringLiteral("往来单位"), QStringLiteral("选择收款单位")))
        filterSKR->setText(person->Name);
}

void TfmSearchHistory::pickSecond()
{
    if (m_kind.secondLabel.isEmpty())
        return;
    if (const auto person = m_ctx.fetchOnePerson(QStringLiteral("我方单位"), m_kind.secondPickerTitle))
        filterOutBankAcct->setText(m_kind.secondPickField == HistoryPickField::Account ? person->BankAcct
                                                                                         : person->Name);
}

void TfmSearchHistory::pickRecordDrawer()
{
    if (const auto person = m_ctx.fetchOnePerson(QStringLiteral("我方单位"), m_kind.recordPickerTitle)) {
        // The picked party fills the drawer's name, bank and account together.
        cbCompany->setEditText(person->Name);
        cbKHH->setEditText(person->Bank);
        cbZH->setEditText(person->BankAcct);
    }
}

// ---------------------------------------------------------------------------------------------
// Recording numbers in advance

void TfmSearchHistory::showRecordPanel()
{
    if (m_kind.recordsNumbers)
        panelImport->show();
}

void TfmSearchHistory::startRecording()
{
    if (!m_kind.recordsNumbers)
        return;
    // Trimmed again because editingFinished may not have fired before Start was pressed.
    edtQianZhui->setText(edtQianZhui->text().trimmed());
    // Numbers from the first to the last, padded to the fixed length and prefixed. A non-empty
    // error stops before anything is written.
    const BillNumberList numbers =
        recordedBillNumbers(edtBH1->text(), edtBH2->text(), CtlLen->value(), edtQianZhui->text());
    if (!numbers.error.isEmpty()) {
        m_ctx.alert(numbers.error);
        return;
    }
    RecordedDrawer drawer;
    drawer.name = cbCompany->currentText().trimmed();
    // Text equal to the picker hint is treated as no drawer.
    if (drawer.name == cbCompany->lineEdit()->placeholderText())
        drawer.name.clear();
    drawer.bank = cbKHH->currentText().trimmed();
    drawer.account = cbZH->currentText().trimmed();
    drawer.templateName = cbTemplateName->currentText().trimmed();
    int written = 0;
    const QStringList failures =
        recordHistoryNumbers(m_ctx.db(), m_kind, numbers.numbers, drawer, &written, [this](const QString &n) {
            lbImportStatus->setText(QStringLiteral("登记编号为：") + n + QStringLiteral("的票据!"));
        });
    // Each failure is reported on its own. The panel is still hidden and the list refreshed
    // afterwards.
    for (const QString &f : failures)
        m_ctx.alert(f);
    lbImportStatus->clear();
    refreshList();
    panelImport->hide();
    m_ctx.alert(kRecordDone);
}

// ---------------------------------------------------------------------------------------------

void installBillHistoryCommands(Tfm_Main &main)
{
    // One command is installed per history kind whose bill kind has a history command; the others
    // are skipped.
    for (const HistoryWindowKind &kind : historyWindowKinds()) {
        const BankBillKind *bill = findBankBillKind(kind.formKind);
        if (!bill || bill->historyCommand.isEmpty())
            continue;
        Tfm_Main *frame = &main;
        main.setCommandHandler(bill->historyCommand, [frame, k = &kind] {
            // Made on first use, shown modally, released when closed.
            TfmSearchHistory window(frame->ctx(), *k, frame, frame);
            window.exec();
        });
    }
}

} // namespace quillet
