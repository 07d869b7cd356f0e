/*
 * Edits the MatchColumn rows of match type kMatchScene. Each row links an item name to its
 * comma-separated source column names, where * marks containment. The grid lists Id, ItemName and
 * SourceName and keeps ShowOrd as hidden data of the Id cell. Selecting a row copies it into the
 * three edit fields. Each write runs its SQL and then reload, so the grid is always re-read from
 * the database. Typing the unlockValue() text into 序号 shows the add and delete buttons and makes
 * the item name editable.
 */
#include "TfrmImportColumnCfg.h"

#include "core/AppContext.h"
#include "core/Database.h"
#include "express/importing/ImportMatching.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quillet {

// A function-local static, built once and shared by ordChanged and btSubmitClick.
const QString &TfrmImportColumnCfg::unlockValue()
{
    static const QString value = QStringLiteral("7531902");
    return value;
}

// The grid is read-only with single-row selection, so all edits go through the fields below it.
// After ensureMatchColumns (a failure is only alerted), reload fills the grid.
TfrmImportColumnCfg::TfrmImportColumnCfg(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TfrmImportColumnCfg"));
    setWindowTitle(QStringLiteral("导入列匹配-设置"));
    resize(720, 520);
    auto *top = new QVBoxLayout(this);
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("gridMatch"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("项目名"), QStringLiteral("Excel/CSV源列名")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setColumnWidth(0, 50);
    m_grid->setColumnWidth(1, 110);
    top->addWidget(m_grid, 1);

    auto *form = new QFormLayout;
    edItem = new QLineEdit(this);
    edItem->setObjectName(QStringLiteral("edItem"));
    edItem->setReadOnly(true);
    edOrd = new QLineEdit(this);
    edOrd->setObjectName(QStringLiteral("edOrd"));
    edSources = new QLineEdit(this);
    edSources->setObjectName(QStringLiteral("edSources"));
    form->addRow(QStringLiteral("项目名："), edItem);
    form->addRow(QStringLiteral("序号："), edOrd);
    form->addRow(QStringLiteral("Excel/CSV源列名："), edSources);
    top->addLayout(form);
    top->addWidget(new QLabel(QStringLiteral("多个列名用英文逗号分隔；含*的列名表示包含，例如 *电话* 可匹配“收件人电话”。"), this));

    auto *buttons = new QHBoxLayout;
    btSubmit = new QPushButton(QStringLiteral("提交修改"), this);
    btSubmit->setObjectName(QStringLiteral("btSubmit"));
    btReset = new QPushButton(QStringLiteral("恢复原始设置"), this);
    btReset->setObjectName(QStringLiteral("btReset"));
    btAdd = new QPushButton(QStringLiteral("添加"), this);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btDelete = new QPushButton(QStringLiteral("删除"), this);
    btDelete->setObjectName(QStringLiteral("btDelete"));
    // Hidden until ordChanged sees the unlock text.
    btAdd->setVisible(false);
    btDelete->setVisible(false);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(btSubmit);
    buttons->addWidget(btReset);
    buttons->addWidget(btAdd);
    buttons->addWidget(btDelete);
    buttons->addStretch();
    buttons->addWidget(close);
    top->addLayout(buttons);

    // currentCellChanged passes the new row first, and the lambda takes only that argument.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) { selectRow(row); });
    connect(edOrd, &QLineEdit::textEdited, this, &TfrmImportColumnCfg::ordChanged);
    connect(btSubmit, &QPushButton::clicked, this, &TfrmImportColumnCfg::btSubmitClick);
    connect(btReset, &QPushButton::clicked, this, &TfrmImportColumnCfg::btResetClick);
    connect(btAdd, &QPushButton::clicked, this, &TfrmImportColumnCfg::btAddClick);
    connect(btDelete, &QPushButton::clicked, this, &TfrmImportColumnCfg::btDeleteClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    QString error;
    if (!ensureMatchColumns(ctx.db(), &error))
        ctx.alert(error);
    reload();
}

// Fills the grid with every kMatchScene row in Id order, with signals blocked so the fill fires no
// selectRow per cell. The row whose Id equals keepId is reselected; when none matches, the first
// row is. With no rows, -1 clears the fields. A query error is alerted, but the grid is still
// filled with whatever rows came back.
void TfrmImportColumnCfg::reload(int keepId)
{
    QString error;
    const auto rows = m_ctx.db().records(
        QStringLiteral("select Id,ItemName,SourceName,ShowOrd from MatchColumn where MatchType=? order by Id"),
        {kMatchScene}, &error);
    if (!error.isEmpty())
        m_ctx.alert(error);
    const QSignalBlocker block(m_grid);
    m_grid->setRowCount(int(rows.size()));
    int keepRow = 0;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 3; ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(rows[r].value(c).toString()));
        // ShowOrd has no column of its own. It is stored on the Id cell under UserRole + 1, and
        // selectRow shows it in 序号.
        m_grid->item(r, 0)->setData(Qt::UserRole + 1, rows[r].value(3));
        if (rows[r].value(0).toInt() == keepId)
            keepRow = r;
    }
    // Set explicitly because the signal blocker also suppresses the selectRow call that
    // currentCellChanged would make.
    m_grid->setCurrentCell(rows.isEmpty() ? -1 : keepRow, 0);
    selectRow(rows.isEmpty() ? -1 : keepRow);
}

int TfrmImportColumnCfg::currentId() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && m_grid->item(row, 0) ? m_grid->item(row, 0)->text().toInt() : -1;
}

// A row out of range clears all three fields. ordChanged is called directly because setText does
// not emit textEdited, so moving to another row locks the add, delete and item-name editing again.
void TfrmImportColumnCfg::selectRow(int row)
{
    const bool ok = row >= 0 && row < m_grid->rowCount();
    edItem->setText(ok ? m_grid->item(row, 1)->text() : QString());
    edSources->setText(ok ? m_grid->item(row, 2)->text() : QString());
    edOrd->setText(ok ? m_grid->item(row, 0)->data(Qt::UserRole + 1).toString() : QString());
    ordChanged(edOrd->text());
}

void TfrmImportColumnCfg::ordChanged(const QString &text)
{
    const bool unlocked = text.trimmed() == unlockValue();
    btAdd->setVisible(unlocked);
    btDelete->setVisible(unlocked);
    edItem->setReadOnly(!unlocked);
}

// Saves the current row. cleanSourceNames normalises the source names, and the result is written
// back to the field before the emptiness check. A non-numeric 序号, or the unlock text itself, keeps
// the row's stored ShowOrd. ItemName is written only while the field is unlocked and not blank.
// The same row is reselected afterwards, even after a failed save.
void TfrmImportColumnCfg::btSubmitClick()
{
    const int id = currentId();
    if (id < 0)
        return;
    const QString sources = cleanSourceNames(edSources->text());
    edSources->setText(sources);
    if (sources.isEmpty()) {
        m_ctx.alert(QStringLiteral("请输入有效的Excel/csv列名"));
        return;
    }
    bool ordOk = false;
    int ord = edOrd->text().trimmed().toInt(&ordOk);
    if (!ordOk || edOrd->text().trimmed() == unlockValue())
        ord = m_grid->item(m_grid->currentRow(), 0)->data(Qt::UserRole + 1).toInt();
    QString error;
    bool ok;
    if (!edItem->isReadOnly() && !edItem->text().trimmed().isEmpty())
        ok = m_ctx.db().exec(QStringLiteral("update MatchColumn set SourceName=?,ShowOrd=?,ItemName=? where Id=?"),
                             {sources, ord, edItem->text().trimmed(), id}, &error);
    else
        ok = m_ctx.db().exec(QStringLiteral("update MatchColumn set SourceName=?,ShowOrd=? where Id=?"),
                             {sources, ord, id}, &error);
    if (!ok)
        m_ctx.alert(QStringLiteral("保存失败：") + error);
    reload(id);
}

// On success it confirms and reloads from the first row. On failure it only alerts, and the grid
// is left as it was.
void TfrmImportColumnCfg::btResetClick()
{
    QString error;
    if (!resetMatchColumns(m_ctx.db(), &error)) {
        m_ctx.alert(error);
        return;
    }
    m_ctx.alert(QStringLiteral("重置成功！"));
    reload();
}

// Inserts a row with ShowOrd 0 whose item and source names both take the trimmed item field, or
// "新项目" when that is blank. The new row is then found as the largest Id and selected.
void TfrmImportColumnCfg::btAddClick()
{
    QString error;
    const QString item = edItem->text().trimmed().isEmpty() ? QStringLiteral("新项目") : edItem->text().trimmed();
    if (!m_ctx.db().exec(QStringLiteral("insert into MatchColumn (MatchType,ItemName,SourceName,ShowOrd) values(?,?,?,0)"),
                         {kMatchScene, item, item}, &error)) {
        m_ctx.alert(QStringLiteral("添加失败：") + error);
        return;
    }
    const auto id = m_ctx.db().scalar(QStringLiteral("select max(Id) from MatchColumn"));
    reload(id ? id->toInt() : -1);
}

// Deletes the current row by Id without asking, then reloads from the first row. Nothing happens
// when no row is current.
void TfrmImportColumnCfg::btDeleteClick()
{
    const int id = currentId();
    if (id < 0)
        return;
    QString error;
    if (!m_ctx.db().exec(QStringLiteral("delete from MatchColumn where Id=?"), {id}, &error))
        m_ctx.alert(QStringLiteral("删除失败：") + error);
    reload();
}

} // namespace quillet
