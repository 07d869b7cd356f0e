#pragma once
// One bill as the program holds it: the kind and template, the value of every item by code,
// which items are shown, the amount as one value in cents with its currency, the issue date,
// the option ticks and the bill's state. Figures, capitals, digit boxes and date texts are
// derived from it by the kind's rule, never typed separately. Windows show and edit a
// document; printing and saving read it, never widgets.

#include "core/Conversions.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace quillet {

class BillDocument : public QObject {
    Q_OBJECT
public:
    enum class State { New, Saved, Reopened, Voided };

    explicit BillDocument(const QString &kind, QObject *parent = nullptr);

    const QString &kind() const { return m_kind; }

    // The template the bill is laid out and printed with.
    int templateId() const { return m_templateId; }
    const QString &templateName() const { return m_templateName; }
    void setTemplate(int id, const QString &name);

    // Item values by code, case ignored. Setting a value the clerk gives marks the bill
    // unsaved (unless a load is under way); derived items are set by the kind's rule only.
    QString value(const QString &code) const;
    void setValue(const QString &code, const QString &value);
    bool hasValue(const QString &code) const;
    // Codes whose value is derived (read-only to the clerk).
    void setDerivedCodes(const QStringList &codes);
    bool isDerived(const QString &code) const;

    // Shown: laid out by the template and not hidden by an option. A hidden item keeps its
    // value; it only prints as empty.
    void setTemplateShown(const QString &code, bool shown);
    void setHiddenByOption(const QString &code, bool hidden);
    bool isShown(const QString &code) const;
    // What the print engine gets for an item: the value when shown, else nothing.
    QString printValue(const QString &code) const;

    // The amount.
    Cents amount() const { return m_amount; }
    void setAmount(Cents cents);
    const QString &moneyName() const { return m_moneyName; }
    const QString &moneyCode() const { return m_moneyCode; }
    void setMoney(const QString &name, const QString &code);

    QDate issueDate() const { return m_issueDate; }
    void setIssueDate(const QDate &date);

    // Option ticks by name, case ignored.
    bool option(const QString &name, bool whenAbsent = false) const;
    bool hasOption(const QString &name) const;
    void setOption(const QString &name, bool on);

    // The template's free tick boxes DEFCHECK0, DEFCHECK1, ... by caption; a ticked box has
    // the value "√".
    void setFreeTickCaptions(const QStringList &captions);
    const QStringList &freeTickCaptions() const { return m_freeCaptions; }
    static QString freeTickCode(int n) { return QStringLiteral("DEFCHECK") + QString::number(n); }
    // The captions of the ticked boxes joined by ","; setting unticks every box first.
    QString freeTicksText() const;
    void setFreeTicksText(const QString &captions);

    // State.
    State state() const;
    int runningNo() const { return m_runningNo; }
    void setRunningNo(int number);
    bool isSaved() const { return m_saved; }
    void setSaved(bool saved);
    bool isHistory() const { return m_history; }
    void setHistory(bool history);
    void setVoided(bool voided);

    // A load (a stored bill, a template's defaults) changes values without marking the bill
    // unsaved, and derives once at the end.
    class Loading {
    public:
        explicit Loading(BillDocument &doc);
        ~Loading();
        Loading(const Loading &) = delete;
        Loading &operator=(const Loading &) = delete;

    private:
        BillDocument &m_doc;
    };
    bool isLoading() const { return m_loading > 0; }

    // The kind's rule that writes the derived items from amount, date, currency and options.
    using Deriver = std::function<void(BillDocument &)>;
    void setDeriver(Deriver deriver);
    void derive();
    // Sets a derived item (used by the deriver); never marks the bill unsaved.
    void setDerivedValue(const QString &code, const QString &value);

    // Every code that has a value.
    QStringList codes() const;

signals:
    void valueChanged(const QString &code);
    void shownChanged(const QString &code);
    void amountChanged();
    void stateChanged();

private:
    static QString key(const QString &code) { return code.toUpper(); }
    void touch();
    void storeValue(const QString &code, const QString &value);

    QString m_kind;
    int m_templateId = 0;
    QString m_templateName;
    QHash<QString, QString> m_values;   // by upper-case code
    QHash<QString, QString> m_spelling; // upper-case code -> code as first given
    QSet<QString> m_derived;
    QSet<QString> m_templateHidden;
    QSet<QString> m_optionHidden;
    QHash<QString, bool> m_options;
    QStringList m_freeCaptions;
    Cents m_amount = 0;
    QString m_moneyName = QStringLiteral("人民币");
    QString m_moneyCode;
    QDate m_issueDate = QDate::currentDate();
    bool m_voided = false;
    int m_runningNo = -1;
    bool m_saved = false;
    bool m_history = false;
    int m_loading = 0;
    bool m_deriving = false;
    Deriver m_deriver;
};

} // namespace quillet
