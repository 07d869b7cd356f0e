#pragma once
// Every message box and every one-value question of the program goes through this interface.
// The main window answers with real dialogs; tests use ScriptedAnswerer; the command-line
// tool writes messages to standard error.

#include "TPerson.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>

namespace quillet {

class Answerer {
public:
    virtual ~Answerer() = default;
    // ask: Yes/No question, true for Yes. Otherwise an OK box; the result is true.
    // An empty caption shows nothing.
    virtual bool alert(const QString &message, const QString &caption, bool ask) = 0;
    // One typed value; kind "INTEGER", "DOUBLE" or "STRING" (any spelling, see valueKind()).
    // Empty when cancelled.
    virtual QString giveMeAnValue(const QString &prompt, const QString &defaultValue,
                                  const QString &kind) = 0;
    // The address-book picker; nothing when the clerk picked no party.
    virtual std::optional<TPerson> fetchOnePerson(const QString &partyType, const QString &title)
    {
        Q_UNUSED(partyType);
        Q_UNUSED(title);
        return std::nullopt;
    }
};

// "INT"/"INTEGER" → "INTEGER"; "FLOAT"/"REAL"/"DOUBLE" → "DOUBLE"; anything else "STRING".
QString valueKind(const QString &kind);

// Answers from a script and records everything it was asked.
class ScriptedAnswerer : public Answerer {
public:
    struct Asked {
        enum Kind { Message, Question, Value, PickPerson } kind;
        QString text;    // message or prompt
        QString caption; // caption, or the value kind
        QString defaultValue;
    };

    // Queue the answers in the order the questions will come: bool for Yes/No questions,
    // QString for values.
    ScriptedAnswerer &answer(bool yes);
    ScriptedAnswerer &answer(const QString &value);
    ScriptedAnswerer &answer(const char *value) { return answer(QString::fromUtf8(value)); }
    // The party the next picker call returns (nullopt: the picker was closed without a choice).
    ScriptedAnswerer &pick(const std::optional<TPerson> &person);

    bool alert(const QString &message, const QString &caption, bool ask) override;
    QString giveMeAnValue(const QString &prompt, const QString &defaultValue,
                          const QString &kind) override;
    std::optional<TPerson> fetchOnePerson(const QString &partyType, const QString &title) override;

    const std::vector<Asked> &asked() const { return m_asked; }
    QStringList messages() const; // texts of every message and question, in order
    QString lastMessage() const;
    bool sawMessage(const QString &text) const;
    // Questions asked after the script ran out (answered No / empty).
    int unanswered() const { return m_unanswered; }
    // Called for each such question (tests make it a failure).
    void setOnUnanswered(std::function<void(const Asked &)> f) { m_onUnanswered = std::move(f); }
    int pending() const { return int(m_script.size()); }
    void clear();

private:
    std::deque<QVariant> m_script;
    std::deque<std::optional<TPerson>> m_people;
    std::vector<Asked> m_asked;
    int m_unanswered = 0;
    std::function<void(const Asked &)> m_onUnanswered;
};

// Writes messages to standard error and answers No / empty; for the command-line tool.
class StderrAnswerer : public Answerer {
public:
    bool alert(const QString &message, const QString &caption, bool ask) override;
    QString giveMeAnValue(const QString &, const QString &, const QString &) override { return {}; }
};

} // namespace quillet
