#include "TfrmGridConfig.h"

#include "WindowState.h"
#include "core/AppContext.h"

#include <QAbstractItemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quillet {

TfrmGridConfig::TfrmGridConfig(AppContext &ctx, QTableView *grid, const QString &name, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_grid(grid), m_name(name)
{
    setObjectName(QStringLiteral("TfrmGridConfig"));
    setWindowTitle(QStringLiteral("表格栏目配置"));
    resize(460, 420);
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("需要的数据列："), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("不需要的数据列："), this), 0, 2);
    lbShown = new QListWidget(this);
    lbShown->setObjectName(QStringLiteral("lbShown"));
    lbHidden = new QListWidget(this);
    lbHidden->setObjectName(QStringLiteral("lbHidden"));
    for (QListWidget *l : {lbShown, lbHidden})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(lbShown, 1, 0);
    layout->addWidget(lbHidden, 1, 2);
    auto *middle = new QVBoxLayout;
    auto *btHide = new QPushButton(QStringLiteral("隐藏 >>"), this);
    btHide->setObjectName(QStringLiteral("btHide"));
    auto *btShow = new QPushButton(QStringLiteral("<< 显示"), this);
    btShow->setObjectName(QStringLiteral("btShow"));
    middle->addStretch();
    middle->addWidget(btHide);
    middle->addWidget(btShow);
    middle->addStretch();
    layout->addLayout(middle, 1, 1);
    auto *bottom = new QHBoxLayout;
    auto *btApply = new QPushButton(QStringLiteral("应用修改"), this);
    btApply->setObjectName(QStringLiteral("btApply"));
    auto *btClose = new QPushButton(QStringLiteral("关闭"), this);
    bottom->addStretch();
    bottom->addWidget(btApply);
    bottom->addWidget(btClose);
    layout->addLayout(bottom, 2, 0, 1, 3);

    // Columns in the order the grid shows them; each entry keeps its column number.
    if (QAbstractItemModel *model = grid ? grid->model() : nullptr) {
        const QHeaderView *h = grid->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            auto *item = new QListWidgetItem(model->headerData(c, Qt::Horizontal).toString());
            item->setData(Qt::UserRole, c);
            (grid->isColumnHidden(c) ? lbHidden : lbShown)->addItem(item);
        }
    }
    connect(btHide, &QPushButton::clicked, this, &TfrmGridConfig::btHideClick);
    connect(btShow, &QPushButton::clicked, this, &TfrmGridConfig::btShowClick);
    connect(btApply, &QPushButton::clicked, this, &TfrmGridConfig::btApplyClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lbShown, &QListWidget::itemDoubleClicked, this, &TfrmGridConfig::btHideClick);
    connect(lbHidden, &QListWidget::itemDoubleClicked, this, &TfrmGridConfig::btShowClick);
    FormFaceLoad(ctx, this);
}

void TfrmGridConfig::move(QListWidget *from, QListWidget *to)
{
    for (QListWidgetItem *item : from->selectedItems()) {
        from->takeItem(from->row(item));
        to->addItem(item);
        item->setSelected(false);
    }
}

void TfrmGridConfig::btHideClick()
{
    move(lbShown, lbHidden);
}

void TfrmGridConfig::btShowClick()
{
    move(lbHidden, lbShown);
}

bool TfrmGridConfig::btApplyClick()
{
    if (!m_grid || !m_grid->model()) {
        m_ctx.alert(QStringLiteral("设置出现意外错误~") + QStringLiteral("没有可设置的表格"));
        return false;
    }
    const int columns = m_grid->model()->columnCount();
    for (int i = 0; i < lbShown->count(); ++i) {
        const int c = lbShown->item(i)->data(Qt::UserRole).toInt();
        if (c < 0 || c >= columns)
            continue;
        m_grid->setColumnHidden(c, false);
        if (m_grid->columnWidth(c) < 1)
            m_grid->setColumnWidth(c, 50);
    }
    for (int i = 0; i < lbHidden->count(); ++i) {
        const int c = lbHidden->item(i)->data(Qt::UserRole).toInt();
        if (c >= 0 && c < columns)
            m_grid->setColumnHidden(c, true);
    }
    // The columns are shown as chosen; success is said only when the choice is kept too.
    if (!GridColsWidthSave(m_ctx, m_grid, m_name)) {
        m_ctx.alert(QStringLiteral("设置出现意外错误~") + QStringLiteral("栏目设置没有保存"));
        return false;
    }
    m_ctx.alert(QStringLiteral("栏目显示设置成功~"));
    return true;
}

void TfrmGridConfig::done(int result)
{
    FormFaceSave(m_ctx, this);
    QDialog::done(result);
}

} // namespace quillet
