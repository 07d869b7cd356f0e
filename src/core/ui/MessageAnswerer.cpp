#include "MessageAnswerer.h"

#include "TfrmInputValue.h"

#include <QMessageBox>

namespace quillet {

bool MessageAnswerer::alert(const QString &message, const QString &caption, bool ask)
{
    if (caption.isEmpty() && !ask)
        return true;
    const QString &text = message;
    if (ask)
        return QMessageBox::question(m_parent, caption, text, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    QMessageBox::information(m_parent, caption, text);
    return true;
}

QString MessageAnswerer::giveMeAnValue(const QString &prompt, const QString &defaultValue, const QString &kind)
{
    return TfrmInputValue::ask(m_parent, prompt, defaultValue, kind);
}

std::optional<TPerson> MessageAnswerer::fetchOnePerson(const QString &partyType, const QString &title)
{
    if (!m_picker)
        return std::nullopt;
    return m_picker(m_parent, partyType, title);
}

} // namespace quillet
