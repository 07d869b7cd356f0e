/*
 * Implements two answerers. ScriptedAnswerer serves queued answers first in, first out: booleans
 * and strings share one queue, used by Yes/No questions and value prompts, while parties come from
 * a separate queue used by the picker. Each call is recorded in m_asked before it is answered. A
 * call that finds its queue empty is counted as unanswered and reported to the optional callback.
 * StderrAnswerer prints the message and answers No.
 */
#include "Answerer.h"

#include <cstdio>

namespace quillet {

QString valueKind(const QString &kind)
{
    // Example: " real " becomes "REAL" and maps to "DOUBLE"; an empty string maps to "STRING".
    const QString k = kind.trimmed().toUpper();
    if (k == u"INT" || k == u"INTEGER")
        return QStringLiteral("INTEGER");
    if (k == u"FLOAT" || k == u"REAL" || k == u"DOUBLE")
        return QStringLiteral("DOUBLE");
    return QStringLiteral("STRING");
}

ScriptedAnswerer &ScriptedAnswerer::answer(bool yes)
{
    m_script.push_back(QVariant(yes));
    return *this;
}

ScriptedAnswerer &ScriptedAnswerer::answer(const QString &value)
{
    m_script.push_back(QVariant(value));
    return *this;
}

bool ScriptedAnswerer::alert(const QString &message, const QString &caption, bool ask)
{
    // A plain message with an empty caption is not recorded at all, but a question with an empty
    // caption is still recorded and answered.
    if (caption.isEmpty() && !ask)
        return true; // an empty caption shows nothing
    m_asked.push_back({ask ? Asked::Question : Asked::Message, message, caption, {}});
    if (!ask)
        return true;
    if (m_script.empty()) {
        ++m_unanswered;
        if (m_onUnanswered)
            m_onUnanswered(m_asked.back());
        return false;
    }
    const QVariant v = m_script.front();
    m_script.pop_front();
    // Answers come in strict order, so a string queued where a question comes is converted by
    // QVariant: an empty string, "0" or "false" gives No, and any other text gives Yes.
    return v.toBool();
}

QString ScriptedAnswerer::giveMeAnValue(const QString &prompt, const QString &defaultValue,
                                        const QString &kind)
{
    // The caption field holds the normalised kind, so tests see "INTEGER" whatever spelling the
    // caller used.
    m_asked.push_back({Asked::Value, prompt, valueKind(kind), defaultValue});
    if (m_script.empty()) {
        ++m_unanswered;
        if (m_onUnanswered)
            m_onUnanswered(m_asked.back());
        // An empty string, the same result a cancelled prompt gives.
        return {};
    }
    const QVariant v = m_script.front();
    m_script.pop_front();
    return v.toString();
}

ScriptedAnswerer &ScriptedAnswerer::pick(const std::optional<TPerson> &person)
{
    m_people.push_back(person);
    return *this;
}

std::optional<TPerson> ScriptedAnswerer::fetchOnePerson(const QString &partyType, const QString &title)
{
    m_asked.push_back({Asked::PickPerson, title, partyType, {}});
    // Picks come from their own queue, so queued answers and picks do not consume each other.
    if (m_people.empty()) {
        ++m_unanswered;
        if (m_onUnanswered)
            m_onUnanswered(m_asked.back());
        return std::nullopt;
    }
    // A queued nullopt counts as an answer (no party chosen), not as unanswered.
    const auto p = m_people.front();
    m_people.pop_front();
    return p;
}

QStringList ScriptedAnswerer::messages() const
{
    QStringList out;
    // Takes the text of every record, so value prompts and picker titles are included as well.
    for (const auto &a : m_asked)
        out << a.text;
    return out;
}

QString ScriptedAnswerer::lastMessage() const
{
    return m_asked.empty() ? QString() : m_asked.back().text;
}

bool ScriptedAnswerer::sawMessage(const QString &text) const
{
    for (const auto &a : m_asked)
        if (a.text == text)
            return true;
    return false;
}

void ScriptedAnswerer::clear()
{
    m_script.clear();
    m_people.clear();
    m_asked.clear();
    // The unanswered callback is kept, so a test can reuse the answerer with the same failure
    // hook.
    m_unanswered = 0;
}

bool StderrAnswerer::alert(const QString &message, const QString &caption, bool ask)
{
    if (caption.isEmpty() && !ask)
        return true;
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    // A question gets No without input; a plain message gives true.
    return !ask;
}

} // namespace quillet
