#include "TfrmCom.h"

#include "GbkValidator.h"
#include "core/AppContext.h"
#include "core/Currencies.h"
#include "core/Lookups.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

TfrmCom::TfrmCom(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_names(new QComboBox(this)), m_codes(new QComboBox(this)),
      m_name(new QLineEdit(this)), m_code(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TfrmCom"));
    setWindowTitle(QStringLiteral("币种设置"));
    m_names->setObjectName(QStringLiteral("cb_biz"));
    m_names->setMaxVisibleItems(20);
    m_codes->setObjectName(QStringLiteral("cb_bzCode"));
    m_codes->hide();
    m_name->setObjectName(QStringLiteral("ed_bz"));
    m_name->setPlaceholderText(QStringLiteral("如: 人民币"));
    m_name->setValidator(new GbkLengthValidator(8, m_name));
    m_code->setObjectName(QStringLiteral("ed_jm"));
    m_code->setPlaceholderText(QStringLiteral("如: ￥"));
    m_code->setValidator(new GbkLengthValidator(3, m_code));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("币种："), m_names);
    form->addRow(QStringLiteral("输入新币种："), m_name);
    form->addRow(QStringLiteral("输入新简码："), m_code);
    auto *buttons = new QHBoxLayout;
    const struct {
        const char *name;
        QString caption;
        void (TfrmCom::*slot)();
    } defs[] = {{"btAdd", QStringLiteral("增加"), &TfrmCom::add},
                {"btDelete", QStringLiteral("删除"), &TfrmCom::remove},
                {"btChange", QStringLiteral("修改"), &TfrmCom::change},
                {"btClose", QStringLiteral("关闭"), nullptr}};
    for (const auto &d : defs) {
        auto *b = new QPushButton(d.caption, this);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        if (d.slot)
            connect(b, &QPushButton::clicked, this, d.slot);
        else
            connect(b, &QPushButton::clicked, this, &QDialog::close);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_codes);
    connect(m_names, &QComboBox::activated, this, &TfrmCom::pickName);
    reload();
    m_names->setCurrentIndex(-1);
}

void TfrmCom::reload()
{
    m_names->clear();
    m_codes->clear();
    for (const Currency &c : CurrencyBook(m_ctx).load()) {
        m_names->addItem(c.name);
        m_codes->addItem(c.code);
    }
}

void TfrmCom::pickName(int index)
{
    if (index < 0)
        return;
    m_name->setText(m_names->itemText(index));
    m_code->setText(getMoneyCodeByName(m_ctx.db(), m_names->itemText(index)));
}

void TfrmCom::add()
{
    CurrencyBook::Field focus = CurrencyBook::Field::None;
    if (CurrencyBook(m_ctx).add(m_name->text(), m_code->text(), &focus)) {
        reload();
        return;
    }
    if (focus == CurrencyBook::Field::Name)
        m_name->setFocus();
    else if (focus == CurrencyBook::Field::Code)
        m_code->setFocus();
}

void TfrmCom::remove()
{
    const QString selected = m_names->currentIndex() >= 0 ? m_names->currentText() : QString();
    if (CurrencyBook(m_ctx).remove(selected)) {
        m_name->clear();
        m_code->clear();
        reload();
        m_names->setCurrentIndex(-1);
    }
}

void TfrmCom::change()
{
    const QString selected = m_names->currentIndex() >= 0 ? m_names->currentText() : QString();
    if (!selected.isEmpty() && m_name->text().trimmed() != selected) {
        CurrencyBook(m_ctx).change(selected, m_name->text(), m_code->text());
        m_name->setText(selected);
        return;
    }
    if (CurrencyBook(m_ctx).change(selected, m_name->text(), m_code->text())) {
        // Reloaded so that the code list never goes stale.
        const int index = m_names->currentIndex();
        reload();
        m_names->setCurrentIndex(index);
    }
}

} // namespace quillet
