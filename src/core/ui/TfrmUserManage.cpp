#include "TfrmUserManage.h"

#include "TfrmModifyPassword.h"
#include "core/AppContext.h"
#include "core/Users.h"

#include <QComboBox>
#include <QDataWidgetMapper>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace quillet {

namespace {

const char *const kColumns[][2] = {
    {"UserName", "用户名"}, {"RoleName", "操作角色"}, {"lastlogin", "最后登录时间"}, {"Remark", "备注"}};

} // namespace

TfrmUserManage::TfrmUserManage(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_model(new QSqlTableModel(this, ctx.db().connection())),
      m_grid(new QTableView(this)), m_mapper(new QDataWidgetMapper(this)), m_userName(new QLineEdit(this)),
      m_password(new QLineEdit(this)), m_role(new QComboBox(this)), m_remark(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TfrmUserManage"));
    const QString title = QStringLiteral("用户及权限管理");
    setWindowTitle(title);
    auto *titleLabel = new QLabel(title, this);

    m_model->setTable(QStringLiteral("UserTable"));
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    m_model->setSort(m_model->fieldIndex(QStringLiteral("UserName")), Qt::AscendingOrder);
    for (const auto &c : kColumns)
        m_model->setHeaderData(m_model->fieldIndex(QString::fromLatin1(c[0])), Qt::Horizontal,
                               QString::fromUtf8(c[1]));
    // A new operator starts with an empty password, never a null one.
    connect(m_model, &QSqlTableModel::primeInsert, this,
            [](int, QSqlRecord &r) { r.setValue(QStringLiteral("Passwd"), QStringLiteral("")); });

    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setColumnHidden(m_model->fieldIndex(QStringLiteral("ID")), true);
    m_grid->setColumnHidden(m_model->fieldIndex(QStringLiteral("Passwd")), true);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_userName->setObjectName(QStringLiteral("edtUserName"));
    m_userName->setMaxLength(30);
    m_password->setObjectName(QStringLiteral("edtPasswd"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setReadOnly(true);
    m_password->setEnabled(false);
    m_role->setObjectName(QStringLiteral("cbRole"));
    m_role->addItems({QStringLiteral("管理员"), QStringLiteral("订单处理员"), QStringLiteral("录单员")});
    m_role->setEditable(true); // a stored role outside the three is kept as it is
    m_remark->setObjectName(QStringLiteral("edtRemark"));

    m_mapper->setModel(m_model);
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    m_mapper->addMapping(m_userName, m_model->fieldIndex(QStringLiteral("UserName")));
    m_mapper->addMapping(m_password, m_model->fieldIndex(QStringLiteral("Passwd")));
    m_mapper->addMapping(m_role, m_model->fieldIndex(QStringLiteral("RoleName")), "currentText");
    m_mapper->addMapping(m_remark, m_model->fieldIndex(QStringLiteral("Remark")));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), m_userName);
    form->addRow(QStringLiteral("密码："), m_password);
    form->addRow(QStringLiteral("操作角色："), m_role);
    form->addRow(QStringLiteral("备注："), m_remark);
    form->addRow(QString(), new QLabel(QStringLiteral("(*初始密码为空)"), this));

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const char *name, const QString &text, void (TfrmUserManage::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
    };
    button("btAdd", QStringLiteral("添加"), &TfrmUserManage::add);
    button("btEdit", QStringLiteral("修改"), &TfrmUserManage::edit);
    button("btPost", QStringLiteral("提交刷新"), &TfrmUserManage::post);
    button("btDelete", QStringLiteral("删除选中"), &TfrmUserManage::removeSelected);
    button("btReset", QStringLiteral("重置密码"), &TfrmUserManage::resetSelected);
    button("btChangePassword", QStringLiteral("修改密码"), &TfrmUserManage::changePassword);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btClose"));
    close->setAutoDefault(false);
    buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(640, 480);

    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    m_mapper->setCurrentIndex(current.row());
            });
    reload();
}

void TfrmUserManage::reload()
{
    if (!m_model->select())
        m_ctx.alert(QStringLiteral("数据库访问出错，请确认系统的完整性未被破坏~") + u'\n'
                    + m_model->lastError().text());
    m_mapper->toFirst();
    setEditing(false);
}

void TfrmUserManage::setEditing(bool on)
{
    m_userName->setReadOnly(!on);
    m_role->setEnabled(on);
    m_remark->setReadOnly(!on);
}

void TfrmUserManage::add()
{
    const int row = m_model->rowCount();
    if (!m_model->insertRow(row))
        return;
    m_mapper->setCurrentIndex(row);
    m_grid->selectRow(row);
    setEditing(true);
    m_userName->setFocus();
}

void TfrmUserManage::edit()
{
    if (m_mapper->currentIndex() < 0)
        return;
    setEditing(true);
    m_userName->setFocus();
}

void TfrmUserManage::post()
{
    m_mapper->submit();
    if (!m_model->submitAll()) {
        const QString err = m_model->lastError().text();
        m_model->revertAll();
        m_ctx.alert(QStringLiteral("数据保存失败，错误=") + err);
    }
    reload();
}

QVariantList TfrmUserManage::selectedIds() const
{
    QVariantList ids;
    const int idColumn = m_model->fieldIndex(QStringLiteral("ID"));
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows(idColumn)) {
        const QVariant id = m_model->data(i);
        if (!id.isNull())
            ids.push_back(id);
    }
    return ids;
}

void TfrmUserManage::removeSelected()
{
    const QVariantList ids = selectedIds();
    if (ids.isEmpty()) {
        m_ctx.alert(QStringLiteral("没有选中任何要删除的用户"), QStringLiteral("提示"));
    } else if (m_ctx.alert(QStringLiteral("用户删除将无法找回，用户处理的订单等数据并不会删除，确认删除这些用户吗？"),
                           QStringLiteral("删除确认"), true)) {
        int n = 0;
        QString err;
        m_model->revertAll();
        if (deleteUsers(m_ctx.db(), ids, &n, &err))
            m_ctx.alert(QString::number(n) + QStringLiteral("个用户删除成功！"));
        else
            m_ctx.alert(QStringLiteral("用户删除失败，错误=") + err);
        reload();
    }
    m_grid->clearSelection();
}

void TfrmUserManage::resetSelected()
{
    const QVariantList ids = selectedIds();
    if (ids.isEmpty()) {
        m_ctx.alert(QStringLiteral("没有选中任何重置的用户"), QStringLiteral("提示"));
    } else if (m_ctx.alert(QStringLiteral("确定要重置选中用户的密码为空吗？"), QStringLiteral("确认"), true)) {
        int n = 0;
        QString err;
        m_model->revertAll();
        if (resetPasswords(m_ctx.db(), ids, &n, &err))
            m_ctx.alert(QString::number(n) + QStringLiteral("个用户密码重置成功！"));
        else
            m_ctx.alert(QStringLiteral("密码重置失败，错误=") + err);
        reload();
    }
    m_grid->clearSelection();
}

void TfrmUserManage::changePassword()
{
    const int row = m_mapper->currentIndex();
    const QString name =
        row >= 0 ? m_model->data(m_model->index(row, m_model->fieldIndex(QStringLiteral("UserName")))).toString()
                 : QString();
    TfrmModifyPassword window(m_ctx, name, this);
    window.exec();
    reload();
}

} // namespace quillet
