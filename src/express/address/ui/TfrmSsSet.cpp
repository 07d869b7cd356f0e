/*
 * Edits the DMTable2 rows of type kType. A combo box lists their distinct first codes, and a list
 * shows the second codes under the chosen one. InitFirstDM refills the combo and hands its current
 * text to getAllItems, which rebuilds the list and resets the chosen label. Add and Modify fill a
 * hidden input panel and open it through setEditing, which also locks the browsing widgets and
 * sets m_modify; Modify also records m_oldCity. OK reads those two to pick an update or an insert,
 * writes, refreshes the lists and closes the panel. Cancel only closes it.
 */
#include "TfrmSsSet.h"

#include "core/AppContext.h"
#include "core/Database.h"
#include "core/ui/WindowState.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quillet {

namespace {
// The type value that every query, insert, update and delete in this dialog filters on or writes.
const QString kType = QStringLiteral("省市");
// Caption of every alert the dialog raises.
const QString kCaption = QStringLiteral("提示");
} // namespace

TfrmSsSet::TfrmSsSet(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TfrmSsSet"));
    setWindowTitle(QStringLiteral("省市代码设置"));
    resize(460, 480);
    auto *top = new QVBoxLayout(this);
    auto *provRow = new QHBoxLayout;
    provRow->addWidget(new QLabel(QStringLiteral("省（直辖市）："), this));
    cbProvince = new QComboBox(this);
    cbProvince->setObjectName(QStringLiteral("cbProvince"));
    provRow->addWidget(cbProvince, 1);
    top->addLayout(provRow);
    lbCities = new QListWidget(this);
    lbCities->setObjectName(QStringLiteral("lbCities"));
    // Top-to-bottom flow with wrapping fills the list column by column in 200×22 cells, and Adjust
    // lays the cells out again whenever the list is resized.
    lbCities->setViewMode(QListView::ListMode);
    lbCities->setFlow(QListView::TopToBottom);
    lbCities->setWrapping(true);
    lbCities->setResizeMode(QListView::Adjust);
    lbCities->setGridSize(QSize(200, 22));
    top->addWidget(lbCities, 1);
    lbChosen = new QLabel(QStringLiteral("当前选中："), this);
    lbChosen->setObjectName(QStringLiteral("lbChosen"));
    top->addWidget(lbChosen);

    // The input panel stays hidden until setEditing(true, …) shows it; it serves both adding and
    // modifying, and m_modify tells OK which one is meant.
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pnlInput"));
    auto *form = new QFormLayout(m_panel);
    edProvince = new QLineEdit(m_panel);
    edProvince->setObjectName(QStringLiteral("edProvince"));
    edCity = new QLineEdit(m_panel);
    edCity->setObjectName(QStringLiteral("edCity"));
    form->addRow(QStringLiteral("输入省（直辖市）："), edProvince);
    form->addRow(QStringLiteral("输入新的市（县）："), edCity);
    auto *panelButtons = new QHBoxLayout;
    auto *btOk = new QPushButton(QStringLiteral("确 定"), m_panel);
    btOk->setObjectName(QStringLiteral("btOk"));
    auto *btCancel = new QPushButton(QStringLiteral("取 消"), m_panel);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    panelButtons->addStretch();
    panelButtons->addWidget(btOk);
    panelButtons->addWidget(btCancel);
    form->addRow(panelButtons);
    m_panel->setVisible(false);
    top->addWidget(m_panel);

    auto *buttons = new QHBoxLayout;
    btAdd = new QPushButton(QStringLiteral("添 加"), this);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btModify = new QPushButton(QStringLiteral("修 改"), this);
    btModify->setObjectName(QStringLiteral("btModify"));
    btDelete = new QPushButton(QStringLiteral("删 除"), this);
    btDelete->setObjectName(QStringLiteral("btDelete"));
    btExit = new QPushButton(QStringLiteral("退 出(&X)"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    buttons->addWidget(btAdd);
    buttons->addWidget(btModify);
    buttons->addWidget(btDelete);
    buttons->addStretch();
    buttons->addWidget(btExit);
    top->addLayout(buttons);

    // textActivated is emitted only for a choice made by the user, so InitFirstDM's
    // setCurrentIndex does not come back through here; it loads the list itself instead.
    connect(cbProvince, &QComboBox::textActivated, this, [this](const QString &p) { chooseProvince(p); });
    connect(lbCities, &QListWidget::currentTextChanged, this, [this](const QString &c) { chooseCity(c); });
    connect(btAdd, &QPushButton::clicked, this, &TfrmSsSet::btAddClick);
    connect(btModify, &QPushButton::clicked, this, &TfrmSsSet::btModifyClick);
    connect(btDelete, &QPushButton::clicked, this, &TfrmSsSet::btDeleteClick);
    connect(btOk, &QPushButton::clicked, this, &TfrmSsSet::btOkClick);
    connect(btCancel, &QPushButton::clicked, this, &TfrmSsSet::btCancelClick);
    // Exit saves the window state before closing, whether or not the input panel is open.
    connect(btExit, &QPushButton::clicked, this, [this] {
        FormFaceSave(m_ctx, this);
        accept();
    });

    FormFaceLoad(ctx, this);
    // Centres horizontally on the primary screen and sits 100 pixels below its top; on a 1920-wide
    // area starting at x=0, the 460-wide dialog goes to x=(1920-460)/2=730.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().x() + (screen->availableGeometry().width() - width()) / 2,
             screen->availableGeometry().y() + 100);
    // Runs last, once every widget exists and the signals are connected.
    InitFirstDM();
}

// When the query returns no province, index -1 leaves currentText empty, so getAllItems just
// clears the list and label.
void TfrmSsSet::InitFirstDM()
{
    const QStringList provinces = m_ctx.db().column(
        QStringLiteral("Select distinct 一级代码 From DMTable2 where rtrim(ltrim(类型))=?"), {kType});
    cbProvince->clear();
    cbProvince->addItems(provinces);
    cbProvince->setCurrentIndex(provinces.isEmpty() ? -1 : 0);
    getAllItems(cbProvince->currentText());
}

void TfrmSsSet::getAllItems(const QString &province)
{
    // The list and label are cleared before the empty check, so a blank province leaves an empty
    // list rather than the previous one.
    lbCities->clear();
    lbChosen->setText(QStringLiteral("当前选中："));
    if (province.trimmed().isEmpty())
        return;
    // Only the province/city rows: substitution rows with the same first code are no cities.
    const QStringList cities = m_ctx.db().column(
        QStringLiteral("Select distinct 二级代码 From DMTable2 where rtrim(ltrim(类型))=? and rtrim(ltrim(一级代码))=? "
                       "order by 二级代码"),
        {kType, province.trimmed()});
    // Each city is shown with one leading blank; chooseCity and chosenCity trim it off again, so
    // the blank never reaches the database.
    for (const QString &c : cities)
        lbCities->addItem(u' ' + c);
}

void TfrmSsSet::chooseProvince(const QString &province)
{
    // The list is loaded for the given text even when the combo has no such entry and keeps its
    // current index.
    const int i = cbProvince->findText(province);
    if (i >= 0)
        cbProvince->setCurrentIndex(i);
    getAllItems(province);
}

void TfrmSsSet::chooseCity(const QString &shownEntry)
{
    // Selects the row whose shown text matches. The signal blocker stops setCurrentRow from
    // emitting currentTextChanged again and re-entering this method.
    for (int i = 0; i < lbCities->count(); ++i)
        if (lbCities->item(i)->text() == shownEntry && lbCities->currentRow() != i) {
            const QSignalBlocker block(lbCities);
            lbCities->setCurrentRow(i);
        }
    lbChosen->setText(QStringLiteral("当前选中：") + shownEntry.trimmed());
}

// Returns the current row without its leading blank, or an empty string when no row is current;
// Modify and Delete treat empty as nothing chosen.
QString TfrmSsSet::chosenCity() const
{
    const QListWidgetItem *item = lbCities->currentItem();
    return item ? item->text().trimmed() : QString();
}

// While the panel is open, the list, combo, Add, Modify and Delete are disabled, so the chosen
// province and m_oldCity cannot change under an edit; Exit stays enabled.
void TfrmSsSet::setEditing(bool on, bool modify)
{
    m_modify = modify;
    m_panel->setVisible(on);
    for (QWidget *w : {static_cast<QWidget *>(lbCities), static_cast<QWidget *>(cbProvince),
                       static_cast<QWidget *>(btAdd), static_cast<QWidget *>(btModify), static_cast<QWidget *>(btDelete)})
        w->setEnabled(!on);
    if (on)
        edCity->setFocus();
}

void TfrmSsSet::btAddClick()
{
    // The province is only prefilled and stays editable, so an add can create a province that the
    // combo does not list yet.
    edProvince->setText(cbProvince->currentText());
    edCity->clear();
    setEditing(true, false);
}

void TfrmSsSet::btModifyClick()
{
    const QString city = chosenCity();
    if (city.isEmpty()) {
        m_ctx.alert(QStringLiteral("请先选中要修改的市(县)！"), kCaption);
        return;
    }
    // Keeps the row's present value as the update key, because the clerk may change edCity before
    // pressing OK.
    m_oldCity = city;
    edProvince->setText(cbProvince->currentText());
    edCity->setText(city);
    setEditing(true, true);
}

void TfrmSsSet::btCancelClick()
{
    setEditing(false, false);
}

void TfrmSsSet::btOkClick()
{
    // Both inputs are trimmed before use, so "  " counts as empty and is refused.
    const QString p = edProvince->text().trimmed();
    const QString c = edCity->text().trimmed();
    if (p.isEmpty() || c.isEmpty()) {
        m_ctx.alert(QStringLiteral("省和市输入不能为空！"), kCaption);
        return;
    }
    // InitFirstDM after an insert resets the combo to the first province; this text is used at the
    // end to reselect the province shown before.
    const QString shownBefore = cbProvince->currentText();
    Database &db = m_ctx.db();
    const QString existsSql = QStringLiteral("Select 二级代码 From DMTable2 where 类型=? and rtrim(ltrim(一级代码))=? "
                                             "and rtrim(ltrim(二级代码))=? limit 1");
    QString error;
    // True when the query returns a value for this province and city pair.
    const bool exists = db.scalar(existsSql, {kType, p, c}, &error).has_value();
    if (m_modify) {
        // The update runs only when the new name is not listed yet or equals the old one. Renaming
        // "A" to "B" while "B" exists skips the update, leaves rows at 0 and alerts failure. The
        // update matches on p, so an edited province that does not hold m_oldCity also changes 0
        // rows.
        int rows = 0;
        // A change onto a city that is already listed would leave two equal rows.
        const bool ok = (!exists || c == m_oldCity) &&
                        db.exec(QStringLiteral("update DMTable2 set 二级代码=? where 类型=? and rtrim(ltrim(一级代码))=? "
                                               "and rtrim(ltrim(二级代码))=?"),
                                {c, kType, p, m_oldCity}, &error, &rows);
        if (ok && rows > 0) {
            m_ctx.alert(QStringLiteral("修改成功！"), kCaption);
            getAllItems(p);
        } else {
            m_ctx.alert(QStringLiteral("修改失败！"), kCaption);
        }
    } else {
        // A duplicate add keeps the panel open, with focus on the city, because it returns before
        // setEditing.
        if (exists) {
            m_ctx.alert(u'"' + p + QStringLiteral("--") + c + QStringLiteral("\" 已经存在，不需要添加！"), kCaption);
            edCity->setFocus();
            return;
        }
        int rows = 0;
        if (db.exec(QStringLiteral("insert into DMTable2 (类型,一级代码,二级代码) values(?,?,?)"), {kType, p, c}, &error,
                    &rows) &&
            rows > 0) {
            m_ctx.alert(u'"' + p + QStringLiteral("--") + c + QStringLiteral("\"代码添加成功！"), kCaption);
            // The whole combo is reread because the insert may have added a province.
            InitFirstDM();
        } else {
            m_ctx.alert(QStringLiteral("意外错误！插入数据失败！"), kCaption);
        }
    }
    // The panel closes after every modify outcome and after any insert that was attempted.
    setEditing(false, false);
    const int i = cbProvince->findText(shownBefore);
    if (i >= 0 && cbProvince->currentIndex() != i) {
        cbProvince->setCurrentIndex(i);
        getAllItems(shownBefore);
    }
}

// Deletes without asking for confirmation, and does nothing silently when no province or city is
// chosen. Every row matching the type, trimmed province and trimmed city is removed; zero rows
// counts as failure.
void TfrmSsSet::btDeleteClick()
{
    const QString p = cbProvince->currentText().trimmed();
    const QString city = chosenCity();
    if (p.isEmpty() || city.isEmpty())
        return;
    QString error;
    int rows = 0;
    const bool ok = m_ctx.db().exec(QStringLiteral("delete from DMTable2 where 类型=? and rtrim(ltrim(一级代码))=? "
                                                   "and rtrim(ltrim(二级代码))=?"),
                                    {kType, p, city}, &error, &rows);
    if (!ok || rows == 0) {
        m_ctx.alert(QStringLiteral("删除失败！"), kCaption);
        return;
    }
    m_ctx.alert(QStringLiteral("删除成功！"), kCaption);
    getAllItems(p);
}

} // namespace quillet
