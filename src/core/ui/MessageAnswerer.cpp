#include "MessageAnswerer.h"

#include <QInputDialog>
#include <QMessageBox>

namespace quillet {

bool MessageAnswerer::alert(const QString &message, const QString &caption, bool ask)
{
    if (caption.isEmpty() && !ask)
        return true;
    QString text = message;
    text.replace(QStringLiteral("\\r"), QStringLiteral("\n"));
    if (ask)
        return QMessageBox::question(m_parent, caption, text, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    QMessageBox::information(m_parent, caption, text);
    return true;
}

QString MessageAnswerer::giveMeAnValue(const QString &prompt, const QString &defaultValue, const QString &)
{
    bool ok = false;
    const QString v = QInputDialog::getText(m_parent, QStringLiteral("用户输入"), prompt, QLineEdit::Normal,
                                            defaultValue, &ok);
    return ok ? v.trimmed() : QString();
}

} // namespace quillet
