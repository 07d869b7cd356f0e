/*
 * Holds one bill's item values, visibility, amount, currency, issue date, options and save state,
 * keyed by upper-cased code so that lookups ignore case. The value, amount, date, currency and
 * option setters return early on unchanged input and then call derive. derive runs the kind's
 * deriver once, with re-entry blocked, and the deriver writes back through setDerivedValue, which
 * never touches the saved flag or re-derives. A Loading guard counts nested loads. While any guard
 * is alive, touch and derive do nothing, and the last guard to close runs one derive. An item is
 * shown only when neither of two hidden sets holds it, so template hiding and option hiding never
 * undo each other.
 */
#include "BillDocument.h"

namespace quillet {

BillDocument::BillDocument(const QString &kind, QObject *parent) : QObject(parent), m_kind(kind) {}

void BillDocument::setTemplate(int id, const QString &name)
{
    m_templateId = id;
    m_templateName = name;
}

QString BillDocument::value(const QString &code) const
{
    return m_values.value(key(code));
}

bool BillDocument::hasValue(const QString &code) const
{
    return m_values.contains(key(code));
}

void BillDocument::storeValue(const QString &code, const QString &value)
{
    // Values and spellings share the upper-cased key, so "acct" and "ACCT" are the same item.
    const QString k = key(code);
    const auto it = m_values.constFind(k);
    // Storing an equal value emits nothing, so listeners only hear about real changes.
    if (it != m_values.constEnd() && *it == value)
        return;
    m_values.insert(k, value);
    // The first spelling is kept, so storing "Acct" and then "ACCT" emits valueChanged("Acct")
    // both times.
    if (!m_spelling.contains(k))
        m_spelling.insert(k, code);
    emit valueChanged(m_spelling.value(k));
}

void BillDocument::setValue(const QString &code, const QString &value)
{
    if (isDerived(code))
        return; // derived items follow the amount, the date and the options only
    // Both are read before storing. had catches a first store of an empty string, which value()
    // alone cannot tell apart from an absent item.
    const QString before = this->value(code);
    const bool had = hasValue(code);
    storeValue(code, value);
    if (!had || before != value) {
        touch();
        derive(); // items copied from this one follow
    }
}

void BillDocument::setDerivedCodes(const QStringList &codes)
{
    // Replaces the whole set rather than adding to it, and upper-cases each code the same way
    // value keys are.
    m_derived.clear();
    for (const QString &c : codes)
        m_derived.insert(key(c));
}

bool BillDocument::isDerived(const QString &code) const
{
    return m_derived.contains(key(code));
}

void BillDocument::setDerivedValue(const QString &code, const QString &value)
{
    // Goes straight to storeValue with no isDerived check, no touch and no derive, so the deriver
    // can call it freely.
    storeValue(code, value);
}

void BillDocument::setTemplateShown(const QString &code, bool shown)
{
    // Comparing before and after means shownChanged fires only when the combined result flips.
    // Un-hiding by template while an option still hides the item emits nothing.
    const bool before = isShown(code);
    if (shown)
        m_templateHidden.remove(key(code));
    else
        m_templateHidden.insert(key(code));
    if (before != isShown(code))
        emit shownChanged(code);
}

void BillDocument::setHiddenByOption(const QString &code, bool hidden)
{
    const bool before = isShown(code);
    if (hidden)
        m_optionHidden.insert(key(code));
    else
        m_optionHidden.remove(key(code));
    if (before != isShown(code))
        emit shownChanged(code);
}

bool BillDocument::isShown(const QString &code) const
{
    const QString k = key(code);
    return !m_templateHidden.contains(k) && !m_optionHidden.contains(k);
}

QString BillDocument::printValue(const QString &code) const
{
    return isShown(code) ? value(code) : QString();
}

void BillDocument::setAmount(Cents cents)
{
    if (cents == m_amount)
        return;
    m_amount = cents;
    touch();
    derive();
    emit amountChanged();
}

void BillDocument::setMoney(const QString &name, const QString &code)
{
    if (name == m_moneyName && code == m_moneyCode)
        return;
    // Only a name change marks the bill unsaved. A code-only change still re-derives but leaves
    // the saved flag alone.
    const bool nameChanged = name != m_moneyName;
    m_moneyName = name;
    m_moneyCode = code;
    if (nameChanged)
        touch();
    derive();
}

void BillDocument::setIssueDate(const QDate &date)
{
    // An invalid date is ignored, so the previous date stays (today at construction).
    if (!date.isValid() || date == m_issueDate)
        return;
    m_issueDate = date;
    touch();
    derive();
}

bool BillDocument::option(const QString &name, bool whenAbsent) const
{
    // whenAbsent applies only to names never set; an option stored as false returns false.
    return m_options.value(key(name), whenAbsent);
}

bool BillDocument::hasOption(const QString &name) const
{
    return m_options.contains(key(name));
}

void BillDocument::setOption(const QString &name, bool on)
{
    const auto it = m_options.constFind(key(name));
    if (it != m_options.constEnd() && *it == on)
        return;
    m_options.insert(key(name), on);
    // No touch here, so toggling an option alone never marks the bill unsaved.
    derive();
}

void BillDocument::setFreeTickCaptions(const QStringList &captions)
{
    m_freeCaptions = captions;
}

QString BillDocument::freeTicksText() const
{
    QStringList ticked;
    // Box n pairs with caption n. Any non-empty value counts as ticked, not only the tick mark.
    for (int n = 0; n < m_freeCaptions.size(); ++n)
        if (!value(freeTickCode(n)).isEmpty())
            ticked << m_freeCaptions[n];
    return ticked.join(u',');
}

void BillDocument::setFreeTicksText(const QString &captions)
{
    // Empty text means no parts, since splitting it would give one empty part. Matching is exact
    // and case-sensitive, and parts with no caption are ignored.
    const QStringList parts = captions.isEmpty() ? QStringList() : captions.split(u',');
    for (int n = 0; n < m_freeCaptions.size(); ++n)
        setValue(freeTickCode(n), parts.contains(m_freeCaptions[n]) ? QStringLiteral("√") : QString());
}

BillDocument::State BillDocument::state() const
{
    // Voided outranks reopened, which outranks saved. A saved bill taken from history reports
    // Reopened.
    if (m_voided)
        return State::Voided;
    if (m_history)
        return State::Reopened;
    return m_saved ? State::Saved : State::New;
}

void BillDocument::setRunningNo(int number)
{
    if (number == m_runningNo)
        return;
    m_runningNo = number;
    emit stateChanged();
}

void BillDocument::setSaved(bool saved)
{
    if (saved == m_saved)
        return;
    m_saved = saved;
    emit stateChanged();
}

void BillDocument::setHistory(bool history)
{
    if (history == m_history)
        return;
    m_history = history;
    emit stateChanged();
}

void BillDocument::setVoided(bool voided)
{
    if (voided == m_voided)
        return;
    m_voided = voided;
    emit stateChanged();
}

void BillDocument::touch()
{
    if (!isLoading())
        setSaved(false);
}

BillDocument::Loading::Loading(BillDocument &doc) : m_doc(doc)
{
    // A counter rather than a flag, so nested loads derive only when the outermost one ends.
    ++m_doc.m_loading;
}

BillDocument::Loading::~Loading()
{
    if (--m_doc.m_loading == 0)
        m_doc.derive();
}

void BillDocument::setDeriver(Deriver deriver)
{
    m_deriver = std::move(deriver);
    // Runs at once so derived items match the current inputs as soon as a rule is set, unless a
    // load is open.
    derive();
}

void BillDocument::derive()
{
    // m_deriving stops a deriver that calls setValue or setAmount from recursing; changes made
    // inside that call are not re-derived.
    if (!m_deriver || m_deriving || isLoading())
        return;
    m_deriving = true;
    m_deriver(*this);
    m_deriving = false;
}

QStringList BillDocument::codes() const
{
    QStringList out;
    // Order follows the hash and is unspecified. The stored key itself is the fallback when no
    // spelling was kept.
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        out << m_spelling.value(it.key(), it.key());
    return out;
}

} // namespace quillet
