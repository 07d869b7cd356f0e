/*
 * A history dialog for stored waybills: it builds the filter boxes, a shared HistoryGrid and a
 * right-click menu, then lists rows at once. Every listing goes through btQurClick, which trims
 * and reads the filters, paints the filled ones yellow, has m_query build a statement and passes
 * it to runStatement; there m_runner decides whether it runs, and the grid opens it. Refresh, "全部"
 * and the deletes call m_runner.forget() first so the same statement runs again. Row commands find
 * their row through currentRow and read 流水号, 快递单号, 模板种类 and 备注 from the grid's record. Opening
 * hands the running number to the waybill form among the main window's MDI children, starting one
 * through kFormCommand when none is open.
 */
#include "express/waybill/ui/TfmSearchKDD.h"

#include "bills/history/HistoryWindowKind.h"
#include "bills/history/ui/HistoryGrid.h"
#include "core/AppContext.h"
#include "core/Lookups.h"
#include "core/ServiceCheck.h"
#include "core/ui/DbGrid.h"
#include "core/ui/Tfm_Main.h"
#include "core/ui/WindowState.h"
#include "express/waybill/ui/TfmCheckKDD.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Field names read from a grid row's record; kRunningNo is the running number handed to the
// waybill form and to the after-the-fact edits.
const QString kRunningNo = QStringLiteral("流水号");
const QString kNumberColumn = QStringLiteral("快递单号");
const QString kTemplateColumn = QStringLiteral("模板种类");
const QString kRemarkColumn = QStringLiteral("备注");
// kDblOpenKey names the INI setting behind the double-click tick box; kFormCommand is the
// main-window command that opens the waybill form.
const QString kDblOpenKey = QStringLiteral("KDDView_DBLOPEN");
const QString kFormCommand = QStringLiteral("m_new_kdd");

// A filled filter box is yellow, an empty one white.
void paintFilled(QWidget *w, bool filled)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, filled ? QColor(Qt::yellow) : QColor(Qt::white));
    w->setPalette(p);
}

// autoDefault is turned off so that Enter pressed in a filter box does not also press one of these
// buttons as the dialog's default.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Describes DataKDDTable and its number, payee, amount and date columns to the shared history
// code.
HistoryWindowKind makeKind()
{
    HistoryWindowKind k;
    k.windowName = QStringLiteral("TfmSearch_KDD");
    k.caption = QStringLiteral("快递单查询");
    k.query.kind = QStringLiteral("快递单");
    k.query.table = QStringLiteral("DataKDDTable");
    k.query.numberColumn = kNumberColumn;
    k.query.payeeColumn = QStringLiteral("收件单位");
    k.query.amountColumn = QStringLiteral("总费用");
    k.query.dateColumn = QStringLiteral("寄件日期");
    k.itemName = QStringLiteral("快递单");
    k.dblOpenKey = kDblOpenKey;
    k.formCommand = kFormCommand;
    k.exportTitle = QStringLiteral("快递单历史开票");
    return k;
}

} // namespace

const HistoryWindowKind &TfmSearchKDD::windowKind()
{
    // A function-local static: it is built on the first call and shared by every instance
    // afterwards.
    static const HistoryWindowKind kind = makeKind();
    return kind;
}

TfmSearchKDD::TfmSearchKDD(AppContext &ctx, Tfm_Main *main, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_main(main), m_runner(ctx.db())
{
    setObjectName(windowKind().windowName);
    setWindowTitle(windowKind().caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // buildWindow must come first: buildMenu connects to m_grid's context-menu signal, and m_grid
    // is created in buildWindow.
    buildWindow();
    buildMenu();
    resize(1100, 640);

    // Opening: both dates today, "不限日期" ticked, the template list filled and the list shown.
    {
        // With dateChanged blocked, setting today does not reach the lambda that unticks "不限日期"
        // and enables the date boxes.
        const QSignalBlocker b1(Date1), b2(Date2);
        Date1->setDate(QDate::currentDate());
        Date2->setDate(QDate::currentDate());
    }
    setAnyDate(true);
    // The template list is filled with its signals blocked, so filling it does not query; the sum
    // label stays hidden until runStatement shows it.
    fillTemplateList();
    lbSumMoney->hide();
    btQurClick();
}

TfmSearchKDD::~TfmSearchKDD() = default;

void TfmSearchKDD::buildWindow()
{
    auto *filters = new QGroupBox(QStringLiteral("查询条件"), this);
    filters->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(filters);

    // The box is editable but NoInsert, so typed numbers are not added as items. The filter is
    // installed on both the combo and its line edit because focus usually lands in the line edit;
    // the items are read lazily in eventFilter.
    cb_PJBH = new QComboBox(filters);
    cb_PJBH->setObjectName(QStringLiteral("cb_PJBH"));
    cb_PJBH->setEditable(true);
    cb_PJBH->setInsertPolicy(QComboBox::NoInsert);
    cb_PJBH->setMinimumWidth(160);
    cb_PJBH->installEventFilter(this);
    cb_PJBH->lineEdit()->installEventFilter(this);
    connect(cb_PJBH->lineEdit(), &QLineEdit::returnPressed, this, &TfmSearchKDD::btQurClick);
    grid->addWidget(new QLabel(QStringLiteral("快递单号："), filters), 0, 0);
    grid->addWidget(cb_PJBH, 0, 1);

    filterTemplate = new QComboBox(filters);
    filterTemplate->setObjectName(QStringLiteral("filterTemplate"));
    filterTemplate->setEditable(true);
    filterTemplate->setInsertPolicy(QComboBox::NoInsert);
    filterTemplate->setMinimumWidth(160);
    auto *clearTemplate = button(filters, QStringLiteral("btClearTemplate"), QStringLiteral("清空"));
    clearTemplate->setMaximumWidth(44);
    auto *templateRow = new QHBoxLayout;
    templateRow->addWidget(filterTemplate, 1);
    templateRow->addWidget(clearTemplate);
    grid->addWidget(new QLabel(QStringLiteral("模板种类："), filters), 0, 3, Qt::AlignRight);
    grid->addLayout(templateRow, 0, 4, 1, 2);
    // Every change of the template filter lists at once.
    connect(filterTemplate, &QComboBox::editTextChanged, this, &TfmSearchKDD::btQurClick);
    // Clearing the text emits editTextChanged, so the list is queried again without the template
    // condition.
    connect(clearTemplate, &QPushButton::clicked, this, [this] {
        filterTemplate->setEditText(QString());
        paintFilled(filterTemplate, false);
    });

    const QString hint = QStringLiteral("支持简码输入（%+简码）");
    filterSKR = new QLineEdit(filters);
    filterSKR->setObjectName(QStringLiteral("filterSKR"));
    filterSKR->setPlaceholderText(hint);
    filterSKR->setToolTip(hint);
    auto *pickReceiverButton = button(filters, QStringLiteral("Button2"), QStringLiteral("选"));
    auto *clearReceiver = button(filters, QStringLiteral("btClearSKRen"), QStringLiteral("清空"));
    grid->addWidget(new QLabel(QStringLiteral("收件人或单位："), filters), 1, 0);
    grid->addWidget(filterSKR, 1, 1);

    filterOutComp = new QLineEdit(filters);
    filterOutComp->setObjectName(QStringLiteral("filterOutComp"));
    filterOutComp->setPlaceholderText(hint);
    filterOutComp->setToolTip(hint);
    auto *pickSenderButton = button(filters, QStringLiteral("Button3"), QStringLiteral("选"));
    auto *clearSender = button(filters, QStringLiteral("btClearOutComp"), QStringLiteral("清空"));
    grid->addWidget(new QLabel(QStringLiteral("寄件人或单位："), filters), 2, 0);
    grid->addWidget(filterOutComp, 2, 1);

    auto *receiverButtons = new QHBoxLayout;
    auto *senderButtons = new QHBoxLayout;
    // Both receiver and sender button pairs get the same widths and layout; each tuple only holds
    // pointers.
    for (auto [layout, pick, clear] : {std::tuple{receiverButtons, pickReceiverButton, clearReceiver},
                                       std::tuple{senderButtons, pickSenderButton, clearSender}}) {
        pick->setMaximumWidth(30);
        clear->setMaximumWidth(44);
        layout->addWidget(pick);
        layout->addWidget(clear);
        layout->addStretch();
    }
    grid->addLayout(receiverButtons, 1, 2);
    grid->addLayout(senderButtons, 2, 2);
    // Enter in a party box resolves a mnemonic into a name; it does not query.
    connect(filterSKR, &QLineEdit::returnPressed, this, [this] { nameEntered(filterSKR); });
    connect(filterOutComp, &QLineEdit::returnPressed, this, [this] { nameEntered(filterOutComp); });
    connect(pickReceiverButton, &QPushButton::clicked, this, &TfmSearchKDD::pickReceiver);
    connect(pickSenderButton, &QPushButton::clicked, this, &TfmSearchKDD::pickSender);
    connect(clearReceiver, &QPushButton::clicked, this, [this] {
        filterSKR->clear();
        paintFilled(filterSKR, false);
    });
    connect(clearSender, &QPushButton::clicked, this, [this] {
        filterOutComp->clear();
        paintFilled(filterOutComp, false);
    });

    Date1 = new QDateEdit(filters);
    Date1->setObjectName(QStringLiteral("Date1"));
    Date2 = new QDateEdit(filters);
    Date2->setObjectName(QStringLiteral("Date2"));
    for (QDateEdit *d : {Date1, Date2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Any change of either date unticks "不限日期" and enables both boxes; this is why the
        // constructor blocks the date signals.
        connect(d, &QDateEdit::dateChanged, this, [this] { setAnyDate(false); });
    }
    ckNomatterRQ = new QCheckBox(QStringLiteral("不限日期"), filters);
    ckNomatterRQ->setObjectName(QStringLiteral("ckNomatterRQ"));
    // setAnyDate blocks the tick box's own signal, so this handler does not run again. Unticking
    // moves the focus to the first date.
    connect(ckNomatterRQ, &QCheckBox::toggled, this, [this](bool on) {
        setAnyDate(on);
        if (!on)
            Date1->setFocus();
    });
    auto *dates = new QHBoxLayout;
    dates->addWidget(Date1);
    dates->addWidget(new QLabel(QStringLiteral("到"), filters));
    dates->addWidget(Date2);
    dates->addWidget(ckNomatterRQ);
    dates->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("寄件日期："), filters), 1, 3, Qt::AlignRight);
    grid->addLayout(dates, 1, 4, 1, 2);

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
    // The match group spans rows 0 and 1 of column 6; the query buttons sit below it.
    grid->addWidget(match, 0, 6, 2, 1);

    btQur = button(filters, QStringLiteral("btQur"), QStringLiteral("查 询(&Q)"));
    auto *btAll = button(filters, QStringLiteral("btAll"), QStringLiteral("全 部(&A)"));
    auto *queryButtons = new QHBoxLayout;
    queryButtons->addWidget(btQur);
    queryButtons->addWidget(btAll);
    grid->addLayout(queryButtons, 2, 6);
    connect(btQur, &QPushButton::clicked, this, &TfmSearchKDD::btQurClick);
    connect(btAll, &QPushButton::clicked, this, &TfmSearchKDD::btAllClick);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);

    m_grid = new HistoryGrid(m_ctx, windowKind(), this);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A click on a column title sorts by that column's field name; sortByColumn queries only when
    // m_query accepts the column.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        sortByColumn(m_grid->sqlModel()->record().fieldName(column));
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (ckDBLClick->isChecked())
            openCurrent();
    });
    // Each time the grid lists rows, the row commands are enabled or disabled to match.
    connect(m_grid, &DbGrid::listed, this, &TfmSearchKDD::updateRowCommands);

    auto *commands = new QHBoxLayout;
    auto *btOpenView = button(this, QStringLiteral("btOpenView"), QStringLiteral("打开(&O)"));
    ckDBLClick = new QCheckBox(QStringLiteral("双击打开"), this);
    ckDBLClick->setObjectName(QStringLiteral("ckDBLClick"));
    ckDBLClick->setToolTip(QStringLiteral("开启/关闭鼠标双击列表打开快递单"));
    pri = button(this, QStringLiteral("pri"), QStringLiteral("导出Excel(&P)"));
    del = button(this, QStringLiteral("del"), QStringLiteral("删除选中(&D)"));
    auto *deleteList = button(this, QStringLiteral("btDeleteList"), QStringLiteral("删除列出(&C)"));
    DelAll = button(this, QStringLiteral("DelAll"), QStringLiteral("清空所有(&Y)"));
    // The explicit initializer_list type is needed because the elements are of different widget
    // types.
    for (QWidget *w : std::initializer_list<QWidget *>{btOpenView, ckDBLClick, pri, del, deleteList, DelAll})
        commands->addWidget(w);
    connect(btOpenView, &QPushButton::clicked, this, &TfmSearchKDD::openCurrent);
    connect(pri, &QPushButton::clicked, this, &TfmSearchKDD::exportList);
    connect(del, &QPushButton::clicked, this, &TfmSearchKDD::deleteSelected);
    connect(deleteList, &QPushButton::clicked, this, &TfmSearchKDD::deleteListed);
    connect(DelAll, &QPushButton::clicked, this, &TfmSearchKDD::deleteAll);
    commands->addStretch();
    // The count label starts at zero rows until the first listing.
    Pjcount = new QLabel(historyCountText(0), this);
    Pjcount->setObjectName(QStringLiteral("Pjcount"));
    lbSumMoney = new QLabel(this);
    lbSumMoney->setObjectName(QStringLiteral("lbSumMoney"));
    auto *exit = button(this, QStringLiteral("btExit"), QStringLiteral("关 闭(&X)"));
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    commands->addWidget(Pjcount);
    commands->addSpacing(16);
    commands->addWidget(lbSumMoney);
    commands->addSpacing(16);
    commands->addWidget(exit);

    // The double-click setting: ticked unless the clerk stored something other than "1".
    const QString stored = m_ctx.getINIConfigByname(kDblOpenKey);
    // A never-stored (empty) value counts as ticked; any other value than "1", such as "0",
    // unticks the box.
    ckDBLClick->setChecked(stored.isEmpty() || stored == QLatin1String("1"));
    // Connected after the initial setChecked, so loading the setting does not write it back.
    connect(ckDBLClick, &QCheckBox::toggled, this, [this](bool on) {
        m_ctx.setINIConfigByname(kDblOpenKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(commands);
}

void TfmSearchKDD::buildMenu()
{
    m_menu = new QMenu(this);
    // Each action is kept in m_actions under its object name, for menuAction and
    // updateRowCommands. Actions with a shortcut are also added to the dialog so the key works
    // while the menu is closed.
    auto add = [this](const QString &name, const QString &caption, auto slot, const QKeySequence &keys = {}) {
        QAction *a = m_menu->addAction(caption);
        a->setObjectName(name);
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a); // the shortcut works while the window has the focus
        }
        connect(a, &QAction::triggered, this, slot);
        m_actions.insert(name, a);
        return a;
    };
    add(QStringLiteral("N5"), QStringLiteral("打开查看"), &TfmSearchKDD::openCurrent);
    add(QStringLiteral("nInputDH"), QStringLiteral("补录入单号"), &TfmSearchKDD::inputNumber, QKeySequence(QStringLiteral("Alt+Z")));
    add(QStringLiteral("nInputRemark"), QStringLiteral("补录备注"), &TfmSearchKDD::inputRemark,
        QKeySequence(QStringLiteral("Alt+S")));
    add(QStringLiteral("N1"), QStringLiteral("网上查单"), &TfmSearchKDD::trackOnline, QKeySequence(QStringLiteral("Ctrl+F")));
    m_menu->addSeparator();
    add(QStringLiteral("nRefresh"), QStringLiteral("刷新"), &TfmSearchKDD::refreshList);
    add(QStringLiteral("nRemeberWidth"), QStringLiteral("【记住表格列宽】"), &TfmSearchKDD::rememberWidths);
    add(QStringLiteral("nHideShowColumn"), QStringLiteral("【显示/隐藏数据列】"), &TfmSearchKDD::chooseColumns);
    // The request position is in viewport coordinates, so it is mapped from the viewport to place
    // the menu under the cursor.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_grid->viewport()->mapToGlobal(pos)); });
    // Nothing is listed yet at this point, so the add-number and add-remark actions start
    // disabled.
    updateRowCommands();
}

void TfmSearchKDD::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The place and size kept at the last closing, as the other histories do.
    FormFaceLoad(m_ctx, this);
}

void TfmSearchKDD::done(int result)
{
    // Saving here covers every way of closing, since accept() and reject() both end in done().
    FormFaceSave(m_ctx, this);
    QDialog::done(result);
}

bool TfmSearchKDD::eventFilter(QObject *watched, QEvent *event)
{
    // The distinct numbers are read only on the first focus; btAllClick and an added number reset
    // m_numbersListed so the next focus reads them again.
    if (event->type() == QEvent::FocusIn && (watched == cb_PJBH || watched == cb_PJBH->lineEdit())
        && !m_numbersListed) {
        // The waybill-number list is read the first time the box is entered.
        m_numbersListed = true;
        const QString typed = cb_PJBH->currentText();
        // Blocked so that filling and clearing the index emit nothing; setCurrentIndex(-1) empties
        // the edit text, so the typed text is put back afterwards.
        const QSignalBlocker block(cb_PJBH);
        QStringList numbers = m_ctx.db().column(QStringLiteral("select distinct 快递单号 from DataKDDTable order by 快递单号"));
        // Waybills without a number would otherwise add a blank item.
        numbers.removeAll(QString());
        cb_PJBH->addItems(numbers);
        cb_PJBH->setCurrentIndex(-1);
        cb_PJBH->setEditText(typed);
    }
    return QDialog::eventFilter(watched, event);
}

void TfmSearchKDD::fillTemplateList()
{
    // Blocked because editTextChanged is wired to btQurClick; refilling must not query.
    const QSignalBlocker block(filterTemplate);
    const QString typed = filterTemplate->currentText();
    filterTemplate->clear();
    QStringList names = loadHistoryTypeNameList(m_ctx.db(), QStringLiteral("DataKDDTable"));
    names.removeAll(QString());
    filterTemplate->addItems(names);
    filterTemplate->addItem(QString()); // choosing it removes the condition
    // Deselecting empties the edit text, so the text the clerk had typed is restored.
    filterTemplate->setCurrentIndex(-1);
    filterTemplate->setEditText(typed);
}

// ---------------------------------------------------------------------------------------------
// The query

void TfmSearchKDD::setAnyDate(bool any)
{
    {
        // Blocked so that setting the tick does not run the toggled handler, which calls this
        // method again.
        const QSignalBlocker block(ckNomatterRQ);
        ckNomatterRQ->setChecked(any);
    }
    for (QDateEdit *d : {Date1, Date2}) {
        d->setEnabled(!any);
        // Disabled dates are painted white here; they turn yellow only in btQurClick, when the
        // query uses them.
        if (any)
            paintFilled(d, false);
    }
}

void TfmSearchKDD::btQurClick()
{
    WaybillHistoryFilters f;
    f.exact = rbExact->isChecked();
    // Trims a party box, writes the trimmed text back only when it differs, and paints the box by
    // whether anything remains.
    const auto take = [](QLineEdit *box) {
        const QString t = box->text().trimmed();
        if (t != box->text())
            box->setText(t);
        paintFilled(box, !t.isEmpty());
        return t;
    };
    {
        const QSignalBlocker block(cb_PJBH);
        f.number = cb_PJBH->currentText().trimmed();
        if (f.number != cb_PJBH->currentText())
            cb_PJBH->setEditText(f.number);
        paintFilled(cb_PJBH, !f.number.isEmpty());
    }
    f.sender = take(filterOutComp);
    f.receiver = take(filterSKR);
    // Both dates are read even when "不限日期" is ticked; f.anyDate tells the builder whether to use
    // them.
    f.anyDate = ckNomatterRQ->isChecked();
    f.from = Date1->date();
    f.to = Date2->date();
    {
        const QSignalBlocker block(filterTemplate);
        f.templateName = filterTemplate->currentText().trimmed();
        paintFilled(filterTemplate, !f.templateName.isEmpty());
    }

    // The builder also checks the date range; an invalid range shows st.dateError and leaves the
    // grid and labels as they were.
    const HistoryStatement st = m_query.build(f);
    if (!st.datesValid) {
        // The list keeps what it showed.
        m_ctx.alert(st.dateError, kDateErrorTitle);
        return;
    }
    // The date boxes are painted yellow only when they take part in the query.
    if (!f.anyDate)
        for (QDateEdit *d : {Date1, Date2})
            paintFilled(d, true);
    runStatement(st);
}

void TfmSearchKDD::runStatement(const HistoryStatement &st)
{
    QString error;
    // Unchanged and NotRun leave the grid, count and sum untouched; only Ran opens the statement
    // in the grid.
    WaybillHistoryRunner::Outcome outcome = m_runner.run(st, &error);
    if (outcome == WaybillHistoryRunner::Unchanged || outcome == WaybillHistoryRunner::NotRun)
        return;
    // When the grid cannot open the statement the runner forgets it, otherwise the next identical
    // query would be reported Unchanged and never retried.
    if (outcome == WaybillHistoryRunner::Ran && !m_grid->openQuery(st.sql, st.values, &error)) {
        m_runner.forget(); // the list did not come: the same statement may run again
        outcome = WaybillHistoryRunner::Failed;
    }
    // The error detail goes to the debug log; the clerk sees a general alert, then the SQL text.
    if (outcome == WaybillHistoryRunner::Failed) {
        m_ctx.DebugOutN(QStringLiteral("TfmSearch_KDD"), error);
        m_ctx.alert(QStringLiteral("数据库操作错误！"), QStringLiteral("查询"));
        m_ctx.alert(st.sql, QStringLiteral("错误"));
        return;
    }
    // The count and sum come from the runner, not the grid; with zero rows the delete and export
    // buttons are disabled.
    const bool any = m_runner.rowCount() > 0;
    del->setEnabled(any);
    pri->setEnabled(any);
    Pjcount->setText(historyCountText(m_runner.rowCount()));
    lbSumMoney->setText(m_runner.sumText());
    lbSumMoney->show();
    updateRowCommands();
}

void TfmSearchKDD::updateRowCommands()
{
    const bool any = m_grid->rowCount() > 0;
    // The names must match those given in buildMenu; a missing name is skipped.
    for (const char *name : {"nInputDH", "nInputRemark"})
        if (QAction *a = m_actions.value(QLatin1String(name)))
            a->setEnabled(any);
}

void TfmSearchKDD::btAllClick()
{
    {
        // Both boxes are blocked so that clearing the template does not query; one query runs at
        // the end.
        const QSignalBlocker b1(cb_PJBH), b2(filterTemplate);
        cb_PJBH->clear();
        cb_PJBH->setEditText(QString());
        m_numbersListed = false; // read again at the next entry
        filterTemplate->setEditText(QString());
    }
    setAnyDate(true);
    filterSKR->clear();
    filterOutComp->clear();
    for (QWidget *w : std::initializer_list<QWidget *>{cb_PJBH, filterSKR, filterOutComp, filterTemplate})
        paintFilled(w, false);
    // Forgotten so that "全部" lists even when the cleared filters give the same statement as
    // before.
    m_runner.forget();
    btQurClick();
}

void TfmSearchKDD::refreshList()
{
    m_runner.forget();
    btQurClick();
}

void TfmSearchKDD::sortByColumn(const QString &column)
{
    if (m_query.setSortColumn(column))
        btQurClick();
}

void TfmSearchKDD::nameEntered(QLineEdit *box)
{
    // Enter looks the text up as a mnemonic; a hit puts the party's name in its place.
    const QString code = box->text().trimmed();
    // The trimmed text is written back even when the lookup then finds nothing.
    box->setText(code);
    if (code.isEmpty())
        return;
    // On a miss the box keeps the trimmed code as typed.
    if (const auto person = findPersonByInputCode(m_ctx.db(), code))
        box->setText(person->Name);
}

void TfmSearchKDD::pickReceiver()
{
    // The receivers are the counterparties.
    if (const auto p = m_ctx.fetchOnePerson(QStringLiteral("往来单位"), QStringLiteral("选择收件单位")))
        filterSKR->setText(p->Name.isEmpty() ? p->Contactor : p->Name);
}

void TfmSearchKDD::pickSender()
{
    if (const auto p = m_ctx.fetchOnePerson(QStringLiteral("我方单位"), QStringLiteral("选择寄件单位")))
        filterOutComp->setText(p->Name.isEmpty() ? p->Contactor : p->Name);
}

int TfmSearchKDD::currentRow() const
{
    // -1 when nothing is listed; with rows but no current index the first row is used, so a list
    // of five unselected rows opens row 0.
    if (m_grid->rowCount() == 0)
        return -1;
    const QModelIndex cur = m_grid->currentIndex();
    return cur.isValid() ? cur.row() : 0;
}

// ---------------------------------------------------------------------------------------------
// Opening a waybill

TfmCheckKDD *TfmSearchKDD::openForm() const
{
    if (!m_main)
        return nullptr;
    // The first TfmCheckKDD found among the MDI children; null without a main window.
    for (QMdiSubWindow *sub : m_main->mdiArea()->subWindowList())
        if (auto *form = qobject_cast<TfmCheckKDD *>(sub->widget()))
            return form;
    return nullptr;
}

void TfmSearchKDD::openCurrent()
{
    const int row = currentRow();
    if (row < 0 || !m_main)
        return;
    const QSqlRecord rec = m_grid->record(row);
    bool ok = false;
    // Rows without a positive running number are ignored.
    const int number = rec.value(kRunningNo).toInt(&ok);
    if (!ok || number <= 0)
        return;
    const QString templateName = rec.value(kTemplateColumn).toString();

    TfmCheckKDD *form = openForm();
    if (!form && m_main->openChildCount() > 0) {
        // Another bill window is open: it is closed first, when the clerk agrees.
        if (!m_ctx.alert(kOpenCloseQuestion, QStringLiteral("查看历史单据"), true)) {
            // Declining shows kOpenCloseFirst and leaves everything open.
            m_ctx.alert(kOpenCloseFirst);
            return;
        }
        // When closing the open windows does not succeed, the waybill is not opened.
        if (!m_main->closeAllForms())
            return;
    }
    if (!form) {
        // The form is started through the main window's command and then looked up again; if it
        // still is not found, nothing happens and this dialog stays open.
        m_main->runCommand(kFormCommand);
        form = openForm();
    }
    if (!form)
        return;
    // The form shows the old waybill by its template and running number; accept() then closes this
    // dialog, saving its place through done().
    form->BrowseOldCheck(templateName, number);
    accept();
}

// ---------------------------------------------------------------------------------------------
// Delete, export

void TfmSearchKDD::deleteSelected()
{
    // The list is refreshed only when at least one row was deleted.
    if (GridSelectedDelete(m_grid, windowKind().itemName) > 0)
        refreshList();
}

void TfmSearchKDD::deleteListed()
{
    m_grid->fetchAllRows(); // every listed row, not only those read so far
    GridDeleteCurrentList(m_grid);
    // Refreshed whatever the delete reported, so the list shows what remains.
    refreshList();
}

void TfmSearchKDD::deleteAll()
{
    if (!m_ctx.alert(kClearQuestion, QStringLiteral("提示"), true))
        return;
    QString error;
    // A negative count means the clearing failed; error then holds the reason.
    const int deleted = clearHistoryTable(m_ctx.db(), windowKind().query, &error);
    if (deleted < 0) {
        m_ctx.alert(QStringLiteral("清空失败！") + error, QStringLiteral("确认"));
        return;
    }
    DelAll->setEnabled(false); // until the window is opened again
    m_ctx.alert(QStringLiteral("清空成功！共删除") + QString::number(deleted) + QStringLiteral("条记录"));
    btQur->setFocus();
    // The template names come from the table, so after clearing the list is refilled before
    // refreshing.
    fillTemplateList();
    refreshList();
}

QString TfmSearchKDD::exportList()
{
    m_grid->fetchAllRows();
    // The title is the export title followed by today's date as yyyy-MM-dd.
    const QString title = windowKind().exportTitle + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // m_openExports decides whether the written file is opened; the path written, or empty, is
    // returned.
    return ExportGrid2Excel(m_grid, title, m_openExports);
}

void TfmSearchKDD::rememberWidths()
{
    // Column widths are stored under the window name, as are the column choices below.
    GridColsWidthSave(m_ctx, m_grid, windowKind().windowName);
}

void TfmSearchKDD::chooseColumns()
{
    GridColsConfigration(m_grid, windowKind().windowName);
}

// ---------------------------------------------------------------------------------------------
// Added afterwards: the waybill number and the remark

void TfmSearchKDD::inputNumber()
{
    editAfterwards(true);
}

void TfmSearchKDD::inputRemark()
{
    editAfterwards(false);
}

void TfmSearchKDD::editAfterwards(bool number)
{
    // Shared by both menu commands: number selects between the waybill number and the remark, for
    // the prompt, the current value and the store call.
    const int row = currentRow();
    if (row < 0)
        return;
    const QSqlRecord rec = m_grid->record(row);
    bool ok = false;
    const int runningNo = rec.value(kRunningNo).toInt(&ok);
    if (!ok || runningNo <= 0)
        return;
    // The prompt is pre-filled with the row's current value.
    const QString answer = m_ctx.giveMeAnValue(number ? kWaybillNumberPrompt : kWaybillRemarkPrompt,
                                               rec.value(number ? kNumberColumn : kRemarkColumn).toString(),
                                               QStringLiteral("string"));
    // An empty answer changes nothing, so this command cannot clear a stored value.
    if (answer.isEmpty())
        return;
    QString error;
    const WaybillEdit result = number ? setWaybillNumberAfterwards(m_ctx.db(), runningNo, answer, &error)
                                      : setWaybillRemarkAfterwards(m_ctx.db(), runningNo, answer, &error);
    // Only Failed stops here; any other result goes on to reread the list.
    if (result == WaybillEdit::Failed) {
        // Not stored: the clerk must not think it was.
        m_ctx.alert(QStringLiteral("补录失败,Error=") + error, QStringLiteral("失败"));
        return;
    }
    // The listed rows are read again (the same statement, so the count and sum stay).
    const QModelIndex cur = m_grid->currentIndex();
    if (!m_grid->refresh(&error)) {
        m_ctx.alert(QStringLiteral("数据库操作错误！"), QStringLiteral("查询"));
        return;
    }
    if (number) {
        // The number list is read again at the next entry; the typed filter stays.
        const QSignalBlocker block(cb_PJBH);
        const QString typed = cb_PJBH->currentText();
        cb_PJBH->clear();
        cb_PJBH->setEditText(typed);
        m_numbersListed = false;
    }
    // The row is restored only if it still exists after rereading; the column is kept, or 0 when
    // there was none.
    if (row < m_grid->model()->rowCount())
        m_grid->setCurrentIndex(m_grid->model()->index(row, cur.isValid() ? cur.column() : 0));
}

// ---------------------------------------------------------------------------------------------
// The tracking page

QUrl TfmSearchKDD::trackingUrl()
{
    const int row = currentRow();
    if (row < 0)
        return {};
    // Without a service host set the URL is empty and trackOnline does nothing.
    const ServiceSite site = ServiceSite::parse(m_ctx.getConfigByname(Option::ServiceHost));
    if (!site.isSet())
        return {};
    const QSqlRecord rec = m_grid->record(row);
    const auto enc = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    // Every value is encoded: a number such as "SF 1&2" stays one value.
    const QString query = QStringLiteral("typekey=") + enc(rec.value(kTemplateColumn).toString())
                          + QStringLiteral("&kddno=") + enc(rec.value(kNumberColumn).toString()) + u'&'
                          + getProductInfoUrlParam(QString::fromLatin1(QUrl::toPercentEncoding(m_ctx.AppVersion, ".")));
    QUrl url;
    url.setScheme(site.scheme);
    url.setAuthority(site.authority);
    url.setPath(QStringLiteral("/help/kddsearch"));
    // The query is already encoded, so StrictMode takes it as it is; an invalid URL is returned as
    // an empty one.
    url.setQuery(query, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

void TfmSearchKDD::trackOnline()
{
    const QUrl url = trackingUrl();
    if (url.isEmpty())
        return; // no service site set, or nothing listed
    // A test opener comes first, then the main window's browser, then the desktop's default
    // handler.
    if (m_openUrl)
        m_openUrl(url);
    else if (m_main)
        m_main->BrowseURL(url.toString(QUrl::FullyEncoded));
    else
        QDesktopServices::openUrl(url);
}

} // namespace quillet
