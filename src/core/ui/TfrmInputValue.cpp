#include "TfrmInputValue.h"

#include "core/Answerer.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quillet {

TfrmInputValue::TfrmInputValue(const QString &prompt, const QString &defaultValue, const QString &kind,
                               QWidget *parent)
    : QDialog(parent), m_kind(valueKind(kind)), m_label(new QLabel(this)), m_edit(new QComboBox(this)),
      m_message(new QLabel(this)), m_ok(new QPushButton(QStringLiteral("确 定(&Y)"), this)),
      m_cancel(new QPushButton(QStringLiteral("取 消(&C)"), this))
{
    setObjectName(QStringLiteral("TfrmInputValue"));
    setWindowTitle(QStringLiteral("用户输入"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(360, 200);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setText(prompt.isEmpty() ? QStringLiteral("请输入:") : prompt);
    m_label->setWordWrap(true);
    m_edit->setObjectName(QStringLiteral("edtValue"));
    m_edit->setEditable(true);
    m_edit->setMaxVisibleItems(20);
    m_edit->setInsertPolicy(QComboBox::NoInsert);
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_message->setStyleSheet(QStringLiteral("color: #c00000"));
    m_ok->setObjectName(QStringLiteral("btOK"));
    m_cancel->setObjectName(QStringLiteral("btCancel"));
    m_ok->setDefault(true);

    if (m_kind == u"INTEGER") {
        m_edit->addItems({"2", "5", "10", "20", "25", "30", "50", "100", "200", "500", "1000"});
        m_edit->lineEdit()->setMaxLength(7);
        // Pasted text is checked as well as typed keys.
        m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,7}")), m_edit));
    } else if (m_kind == u"DOUBLE") {
        m_edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), m_edit));
    }
    m_edit->setEditText(defaultValue);
    m_edit->lineEdit()->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_message);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &TfrmInputValue::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &TfrmInputValue::reject);
}

bool TfrmInputValue::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit->lineEdit()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_edit->lineEdit()->selectAll();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const int k = key->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                confirm();
                return true;
            }
            if (m_kind == u"STRING")
                return QDialog::eventFilter(watched, event);
            const bool control = k == Qt::Key_Backspace || k == Qt::Key_Escape || k == Qt::Key_Return
                                 || k == Qt::Key_Enter || k == Qt::Key_Left || k == Qt::Key_Right
                                 || k == Qt::Key_Delete || k == Qt::Key_Home || k == Qt::Key_End
                                 || k == Qt::Key_Tab || (key->modifiers() & Qt::ControlModifier);
            const QString t = key->text();
            const bool digit = t.size() == 1 && t[0] >= u'0' && t[0] <= u'9';
            const bool point = m_kind == u"DOUBLE" && t == u".";
            if (!control && !digit && !point && !t.isEmpty()) {
                m_message->setText(m_kind == u"INTEGER" ? QStringLiteral("提示：只能输入数字,谢谢！")
                                                        : QStringLiteral("提示:只能输入数字及点(如: 12.5 )！"));
                return true;
            }
            if (digit || point)
                m_message->clear();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmInputValue::confirm()
{
    const QString v = m_edit->currentText().trimmed();
    m_edit->setEditText(v);
    if (v.isEmpty()) {
        m_message->setText(QStringLiteral("请输入正确的值，不能为空"));
        return;
    }
    accept();
}

void TfrmInputValue::reject()
{
    m_edit->setEditText(QString());
    QDialog::reject();
}

QString TfrmInputValue::value() const
{
    return result() == QDialog::Accepted ? m_edit->currentText() : QString();
}

QString TfrmInputValue::ask(QWidget *parent, const QString &prompt, const QString &defaultValue, const QString &kind)
{
    TfrmInputValue dlg(prompt, defaultValue, kind, parent);
    dlg.exec();
    return dlg.value();
}

} // namespace quillet
