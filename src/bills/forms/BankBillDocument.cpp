/*
 * Computes the derived items of a bank bill document (figures, digit boxes, amount capitals, date
 * texts, amount-part totals, stub copies and option-driven hiding) and moves a document to and
 * from a stored table row. attachBankRules registers the derived codes and a deriver closure that
 * calls derive, so every later doc.derive() rebuilds those items from the amount, the issue date
 * and the ticked options. bankColumns and loadBankColumns are the two directions of storage. Both
 * walk the kind's column list, then its tick groups, and loadBankColumns then recomputes the
 * amount from the amount parts. The deriver and print lambdas capture the kind by reference, so
 * the kind must outlive the document. Due dates are parsed by readDueDate, using capitalNumber for
 * capital digits, and are written back by applyDueDate. Remittance dates are formatted by
 * remittanceDateText.
 */
#include "BankBillDocument.h"

#include "BankBillKind.h"
#include "BillAmount.h"

#include "bills/BillDocument.h"
#include "core/Database.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace quillet {

namespace {

// Amount item codes written by derive. kFigures and kStubFigures always receive the same figures
// text.
const QString kCapitals = QStringLiteral("zdJEDX");
const QString kFigures = QStringLiteral("zdJEXX");
const QString kStubFigures = QStringLiteral("cgJEXX");
// The date picker's item, which derive fills with the ISO date text.
const QString kDatePicker = QStringLiteral("SelDate");

// Every date item derive may write. The stub items are included even for kinds without a stub,
// because derive writes them unconditionally.
const QStringList &dateCodes()
{
    static const QStringList codes{QStringLiteral("zdNian"), QStringLiteral("zdYue"),  QStringLiteral("zdRi"),
                                   QStringLiteral("cgNian"), QStringLiteral("cgYue"),  QStringLiteral("cgRi"),
                                   QStringLiteral("zdNianYueRi"), kDatePicker};
    return codes;
}

// The digit texts of one amount box row: figures, capital digits.
QStringList capitalDigits(Cents cents)
{
    QStringList out;
    // A zero amount yields eleven empty texts, so each capital digit box is cleared rather than
    // showing zeros.
    if (cents == 0) {
        for (int i = 0; i < 11; ++i)
            out << QString();
        return out;
    }
    // The digit string is spread one character per box. Positions past its length stay empty, so
    // the result always has exactly eleven entries, one per capital digit box code.
    const QString digits = amountToBoxDigits(cents, 9, u"0.00");
    for (int i = 0; i < 11; ++i)
        out << (i < digits.size() ? QString(digits.at(i)) : QString());
    return out;
}

// Rebuilds the text of each summed amount and of the total from the plain values kept behind the
// "#" codes. A kind without amount parts only gets its total items, and only if those are named.
void deriveParts(const BankBillKind &kind, BillDocument &doc)
{
    const QString code = doc.moneyCode();
    for (const QString &part : kind.amountParts) {
        const Cents cents = amountPart(doc, part);
        // A zero part shows as an empty box instead of a zero figure. The figures text always
        // carries the currency code here.
        doc.setDerivedValue(part, cents == 0 ? QString() : amountFigures(cents, code, true));
    }
    // The total comes from doc.amount(), which setAmountPart and loadBankColumns keep equal to the
    // sum of the parts.
    const Cents total = doc.amount();
    if (!kind.totalFigures.isEmpty())
        doc.setDerivedValue(kind.totalFigures, total == 0 ? QString() : amountFigures(total, code, true));
    if (!kind.totalCapitals.isEmpty())
        doc.setDerivedValue(kind.totalCapitals,
                            total == 0 ? QString()
                                       : amountCapitals(total, doc.moneyName(), true,
                                                        doc.option(QStringLiteral("cfgJEDXRMBChecked"))));
}

// Runs on every doc.derive(). Amount items come first, then date texts, then capital digit boxes,
// the stub date, the remittance date and the amount parts. Stub copies follow, and option hiding
// is last. Copies must follow the derived items so a copy of a derived code picks up its new
// value.
void derive(const BankBillKind &kind, BillDocument &doc)
{
    const Cents cents = doc.amount();
    const QStringList &boxes = digitBoxCodes();
    // With no amount, every amount output is emptied, including the stub digit boxes of kinds that
    // have them, so no zero figures are printed.
    if (cents == 0) {
        for (const QString &code : {kCapitals, kFigures, kStubFigures})
            doc.setDerivedValue(code, {});
        for (const QString &code : boxes)
            doc.setDerivedValue(code, {});
        if (kind.stubDigitBoxes)
            for (const QString &code : stubDigitBoxCodes())
                doc.setDerivedValue(code, {});
    } else {
        const QString code = doc.moneyCode();
        const QString figures = amountFigures(cents, code, doc.option(QStringLiteral("cfgJEXXWithMoneyCode"), true));
        doc.setDerivedValue(kFigures, figures);
        doc.setDerivedValue(kStubFigures, figures);
        // A ticked cfgNoPrtSheep passes an empty currency code to the digit box layout instead of
        // the document's code.
        const QStringList digits =
            amountDigitBoxes(cents, doc.option(QStringLiteral("cfgNoPrtSheep")) ? QString() : code);
        // The digit list is indexed by box position, so amountDigitBoxes must return at least one
        // text per main digit box.
        for (int i = 0; i < boxes.size(); ++i)
            doc.setDerivedValue(boxes[i], digits[i]);
        if (kind.stubDigitBoxes)
            for (int i = 0; i < boxes.size(); ++i)
                doc.setDerivedValue(stubDigitBoxCodes()[i], digits[i]);
        doc.setDerivedValue(kCapitals,
                            amountCapitals(cents, doc.moneyName(), doc.option(QStringLiteral("cfgJEDXWithMoneyName"), true),
                                           doc.option(QStringLiteral("cfgJEDXRMBChecked"))));
    }

    // Date texts are derived whatever the amount, so a cleared amount still leaves the date items
    // filled.
    const BillDateTexts t = billDateTexts(doc.issueDate(), doc.option(QStringLiteral("cfgDateChinese")),
                                          doc.option(QStringLiteral("cfgMiniYear")));
    doc.setDerivedValue(QStringLiteral("zdNian"), t.year);
    doc.setDerivedValue(QStringLiteral("zdYue"), t.month);
    doc.setDerivedValue(QStringLiteral("zdRi"), t.day);
    doc.setDerivedValue(QStringLiteral("cgNian"), t.stubYear);
    doc.setDerivedValue(QStringLiteral("cgYue"), t.stubMonth);
    doc.setDerivedValue(QStringLiteral("cgRi"), t.stubDay);
    doc.setDerivedValue(QStringLiteral("zdNianYueRi"), t.iso);
    // The picker and zdNianYueRi both start from the ISO text. For formattedDateOnly kinds,
    // zdNianYueRi is overwritten below.
    doc.setDerivedValue(kDatePicker, t.iso);
    if (kind.capitalDigitBoxes) {
        // capitalDigits(0) gives empty texts, so a zero amount also clears these boxes.
        const QStringList capitals = capitalDigits(cents);
        for (int i = 0; i < capitals.size(); ++i)
            doc.setDerivedValue(capitalDigitBoxCodes()[i], capitals[i]);
    }
    if (!kind.stubDateText.isEmpty())
        doc.setDerivedValue(kind.stubDateText, t.stubYear + u'年' + t.stubMonth + u'月' + t.stubDay + u'日');
    if (kind.formattedDateOnly) {
        // An unset or unreadable "hh:mm" time falls back to midnight. A missing format falls back
        // to kDefaultRemittanceDateFormat.
        const QTime time = QTime::fromString(doc.value(kIssueTimeCode), QStringLiteral("hh:mm"));
        const QDateTime when(doc.issueDate(), time.isValid() ? time : QTime(0, 0));
        QString format = doc.value(kDateFormatCode);
        if (format.isEmpty())
            format = kDefaultRemittanceDateFormat;
        // This must come after the ISO write above, which it replaces.
        doc.setDerivedValue(QStringLiteral("zdNianYueRi"), remittanceDateText(when, format));
    }
    deriveParts(kind, doc);

    for (const StubCopyDef &copy : kind.stubCopies)
        doc.setDerivedValue(copy.to, doc.value(copy.from));

    // What the ticked options hide; a code stays hidden while any of its options is ticked.
    QSet<QString> hidden;
    // Two passes: the first collects, upper-cased, every code hidden by a ticked Hide option. The
    // second sets the state of every code any option lists. A code hidden by one ticked option is
    // therefore not shown again by a later unticked one, and codes that no ticked option hides are
    // shown again.
    for (const BillOptionDef &option : kind.options)
        if (option.effect == OptionEffect::Hide && doc.option(option.name))
            for (const QString &code : option.hides)
                hidden.insert(code.toUpper());
    for (const BillOptionDef &option : kind.options)
        for (const QString &code : option.hides)
            doc.setHiddenByOption(code, hidden.contains(code.toUpper()));
}

} // namespace

// The same set of items derive writes. The three amount codes, the main digit boxes and all date
// codes are always listed; the rest depend on the kind's flags and lists.
QStringList bankDerivedCodes(const BankBillKind &kind)
{
    QStringList codes{kCapitals, kFigures, kStubFigures};
    codes << digitBoxCodes() << dateCodes();
    if (kind.stubDigitBoxes)
        codes << stubDigitBoxCodes();
    if (kind.capitalDigitBoxes)
        codes << capitalDigitBoxCodes();
    if (!kind.stubDateText.isEmpty())
        codes << kind.stubDateText;
    codes << kind.amountParts;
    if (!kind.totalFigures.isEmpty())
        codes << kind.totalFigures;
    if (!kind.totalCapitals.isEmpty())
        codes << kind.totalCapitals;
    for (const StubCopyDef &copy : kind.stubCopies)
        codes << copy.to;
    return codes;
}

void attachBankRules(const BankBillKind &kind, BillDocument &doc)
{
    // The derived codes are set before the deriver, so the deriver's first run already finds them
    // marked as derived.
    doc.setDerivedCodes(bankDerivedCodes(kind));
    // The lambda keeps a reference to kind, so the kind must live at least as long as doc.
    doc.setDeriver([&kind](BillDocument &d) { derive(kind, d); });
}

BillValues bankPrintValues(const BankBillKind &kind, const BillDocument &doc)
{
    BillValues values;
    // Both lambdas capture by reference, so the returned values must not outlive doc or kind.
    values.valueOf = [&doc](const QString &code) { return doc.printValue(code); };
    // A code is skipped when a print skip names it (case-insensitive) and that skip's option is
    // not ticked. For example, a cheque whose cfgPrintOutBank is off skips zdOutBank. true is
    // passed as the option's second argument.
    values.skip = [&kind, &doc](const QString &code) {
        for (const PrintSkipDef &skip : kind.printSkips)
            if (skip.code.compare(code, Qt::CaseInsensitive) == 0 && !doc.option(skip.option, true))
                return true;
        return false;
    };
    values.moneyCode = doc.moneyCode();
    return values;
}

BillColumnValues bankColumns(const BankBillKind &kind, const BillDocument &doc)
{
    BillColumnValues values;
    // One entry per column in the kind's order. The only exception is a Control column marked
    // onlyWhenShown whose box is hidden, which adds nothing.
    for (const BillColumnDef &c : kind.columns) {
        switch (c.source) {
        case ColumnSource::TemplateName:
            values.append({c.column, doc.templateName()});
            break;
        case ColumnSource::Amount:
            values.append({c.column, formatAmount(doc.amount(), false)});
            break;
        case ColumnSource::Currency:
            values.append({c.column, doc.moneyName()});
            break;
        case ColumnSource::IssueDate:
            // Kinds with a formatted date store the date and the time typed under kIssueTimeCode
            // (midnight when unreadable). All other kinds store the date alone.
            if (kind.formattedDateOnly) {
                const QTime time = QTime::fromString(doc.value(kIssueTimeCode), QStringLiteral("hh:mm"));
                values.append({c.column, toDbDateTime(QDateTime(doc.issueDate(), time.isValid() ? time : QTime(0, 0)))});
            } else {
                values.append({c.column, toDbDate(doc.issueDate())});
            }
            break;
        case ColumnSource::AmountPart: {
            const Cents cents = amountPart(doc, c.code);
            // A zero or unreadable part is stored as an empty text, matching the empty box derive
            // shows.
            values.append({c.column, cents == 0 ? QString() : formatAmount(cents, false)});
            break;
        }
        case ColumnSource::DueDate: {
            // Prefers the plain date kept behind the box. Otherwise it reads the box's text
            // against the issue date; for example "+30" with issue 2010-01-01 stores 2010-01-31.
            // Unreadable text stores a null value.
            QDate due = QDate::fromString(doc.value(plainValueCode(c.code)), QStringLiteral("yyyy-MM-dd"));
            if (!due.isValid())
                due = readDueDate(doc.value(c.code), doc.issueDate()).value_or(QDate());
            values.append({c.column, due.isValid() ? QVariant(toDbDate(due)) : QVariant()});
            break;
        }
        case ColumnSource::FreeTicks:
            values.append({c.column, doc.freeTicksText()});
            break;
        case ColumnSource::Control:
            if (c.onlyWhenShown && !doc.isShown(c.code))
                break; // a hidden box leaves the stored column as it was
            values.append({c.column, doc.value(c.code)});
            break;
        }
    }
    for (const TickGroupDef &group : kind.tickGroups) {
        // The first ticked box of the group; nothing ticked stores an empty text.
        const TickChoiceDef *chosen = nullptr;
        for (const TickChoiceDef &choice : group.choices)
            if (!chosen && !doc.value(choice.code).isEmpty())
                chosen = &choice;
        values.append({group.column, chosen ? chosen->caption : QString()});
        if (!group.valueColumn.isEmpty())
            values.append({group.valueColumn, chosen && !chosen->valueCode.isEmpty() ? doc.value(chosen->valueCode) : QString()});
    }
    if (kind.writesStatus)
        values.append({QStringLiteral("票据状态"), kStatusUsed});
    return values;
}

// The Loading object lives for the whole function around every value it sets. Columns are read
// first, tick groups next, and the amount-part total and the row status last.
void loadBankColumns(const BankBillKind &kind, BillDocument &doc, const QSqlRecord &row)
{
    BillDocument::Loading loading(doc);
    for (const BillColumnDef &c : kind.columns) {
        const QVariant value = row.value(c.column);
        switch (c.source) {
        case ColumnSource::TemplateName:
        case ColumnSource::Currency: // the caller sets the currency with its code
            break;
        case ColumnSource::Amount: {
            // Stored by this program as a plain amount; older rows may carry separators.
            auto cents = parseBillAmountText(value.toString());
            // An unreadable amount becomes zero.
            if (!cents)
                cents = parseTypedAmount(value.toString());
            doc.setAmount(cents.value_or(0));
            break;
        }
        case ColumnSource::IssueDate: {
            // An invalid stored date leaves the document's issue date as it was. Formatted-date
            // kinds also restore the "hh:mm" time.
            const QDateTime when = fromDbDateTime(value);
            if (when.isValid()) {
                doc.setIssueDate(when.date());
                if (kind.formattedDateOnly)
                    doc.setValue(kIssueTimeCode, when.time().toString(QStringLiteral("hh:mm")));
            }
            break;
        }
        case ColumnSource::AmountPart: {
            auto cents = parseBillAmountText(value.toString());
            if (!cents)
                cents = parseTypedAmount(value.toString());
            // A zero or unreadable part leaves the plain value empty, matching how bankColumns
            // stores it.
            doc.setValue(plainValueCode(c.code), cents && *cents ? formatAmount(*cents, false) : QString());
            break;
        }
        case ColumnSource::DueDate: {
            const QDateTime when = fromDbDateTime(value);
            const QString text = value.toString();
            // A stored date fills the box with its capitals and keeps the plain date behind it.
            // Any other text is put back as typed, with the plain value cleared, so bankColumns
            // will read it again through readDueDate.
            if (when.isValid()) {
                doc.setValue(c.code, dueDateCapitals(when.date()));
                doc.setValue(plainValueCode(c.code), when.date().toString(QStringLiteral("yyyy-MM-dd")));
            } else {
                doc.setValue(c.code, text);
                doc.setValue(plainValueCode(c.code), {});
            }
            break;
        }
        case ColumnSource::FreeTicks:
            doc.setFreeTicksText(value.toString());
            break;
        case ColumnSource::Control:
            // Derived codes are skipped because the deriver rewrites them from the amount, date
            // and options.
            if (!doc.isDerived(c.code))
                doc.setValue(c.code, value.toString());
            break;
        }
    }
    for (const TickGroupDef &group : kind.tickGroups) {
        const QString caption = row.value(group.column).toString();
        for (const TickChoiceDef &choice : group.choices) {
            // A choice is ticked only when its caption equals the stored text exactly, so an empty
            // or unknown caption clears every box in the group.
            const bool chosen = !caption.isEmpty() && choice.caption == caption;
            doc.setValue(choice.code, chosen ? QStringLiteral("√") : QString());
            if (chosen && !choice.valueCode.isEmpty() && !group.valueColumn.isEmpty())
                doc.setValue(choice.valueCode, row.value(group.valueColumn).toString());
        }
    }
    // The parts were loaded in the column loop above. Their nonzero sum replaces the stored
    // amount; a zero sum keeps the stored amount.
    if (!kind.amountParts.isEmpty()) {
        Cents total = 0;
        for (const QString &part : kind.amountParts)
            total += amountPart(doc, part);
        if (total != 0)
            doc.setAmount(total);
    }
    const QString status = row.value(QStringLiteral("票据状态")).toString();
    // An empty status or kStatusUnused means the bill is not history. Only kStatusVoided marks it
    // voided, and saved simply mirrors history.
    doc.setHistory(!status.isEmpty() && status != kStatusUnused);
    doc.setVoided(status == kStatusVoided);
    doc.setSaved(doc.isHistory());
}

QString plainValueCode(const QString &code)
{
    // For example, "XIANHJE" gives "XIANHJE#".
    return code + u'#';
}

Cents amountPart(const BillDocument &doc, const QString &code)
{
    // An empty or unreadable plain value counts as zero.
    return parseBillAmountText(doc.value(plainValueCode(code))).value_or(0);
}

bool setAmountPart(const BankBillKind &kind, BillDocument &doc, const QString &code, Cents cents)
{
    // The total uses the new value in place of the part's current one, so the limit is checked
    // before anything is written. For example, parts at 100.00 and 50.00, with GOUHJE set to 20000
    // cents, give a total of 30000 cents.
    Cents total = 0;
    for (const QString &part : kind.amountParts)
        total += part.compare(code, Qt::CaseInsensitive) == 0 ? cents : amountPart(doc, part);
    // A negative value or a total at the limit is refused with the document untouched.
    if (cents < 0 || total >= kBillAmountLimitCents)
        return false;
    doc.setValue(plainValueCode(code), cents == 0 ? QString() : formatAmount(cents, false));
    doc.setAmount(total);
    // Re-derives so the part texts, the total figures and the total capitals follow at once.
    doc.derive();
    return true;
}

namespace {

// Figures, or capitals as dates write them: 贰零壹零 digit by digit, 壹拾贰 / 零壹拾 / 叁拾壹.
std::optional<int> capitalNumber(const QString &text)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Plain figures are tried first, so "14" gives 14 without any capital parsing.
    const int plain = t.toInt(&ok);
    if (ok)
        return plain;
    const qsizetype ten = t.indexOf(u'拾');
    // Reads each character as its position in the capital digit string. For example, "贰零壹零" gives
    // 2010. Any other character fails the whole run.
    const auto digitRun = [&](QStringView run) -> std::optional<int> {
        int n = 0;
        for (QChar c : run) {
            const qsizetype d = digits.indexOf(c);
            if (d < 0)
                return std::nullopt;
            n = n * 10 + int(d);
        }
        return n;
    };
    if (ten < 0)
        return digitRun(t);
    // A leading 拾 counts as one ten, and nothing after 拾 counts as zero units. So "零壹拾" gives tens
    // 1 and units 0, which is 10, and "叁拾壹" gives 31.
    const auto tens = ten == 0 ? std::optional<int>(1) : digitRun(QStringView(t).left(ten));
    const auto units = ten + 1 >= t.size() ? std::optional<int>(0) : digitRun(QStringView(t).mid(ten + 1));
    // Units must be a single digit, so "壹拾壹贰" is refused.
    if (!tens || !units || *units > 9)
        return std::nullopt;
    // A tens run of zero is treated as one, so "零拾伍" gives 15.
    return (*tens == 0 ? 1 : *tens) * 10 + *units;
}

} // namespace

std::optional<QDate> readDueDate(const QString &typed, const QDate &issue)
{
    QString text = typed.trimmed();
    // "30天后" becomes "30+", so it is read the same way as "+30".
    text.replace(QStringLiteral("天后"), QStringLiteral("+"));
    if (text.contains(u'+')) {
        text.remove(u'+');
        bool ok = false;
        const int days = text.trimmed().toInt(&ok);
        // Day offsets need a valid issue date and must lie within 0 to 36500. For example, "+180"
        // from 2010-01-01 gives 2010-06-30.
        if (!ok || !issue.isValid() || days < 0 || days > 36500)
            return std::nullopt;
        return issue.addDays(days);
    }
    // A date written with 年, 月 and 日, in figures or in capitals, reads like the others.
    if (text.contains(u'年')) {
        // After removing 日, splitting on 年 and 月 gives year, month and day. For example,
        // "贰零壹零年零壹月壹拾肆日" becomes "2010-1-14". Text that ends at 月 leaves an empty part, which
        // capitalNumber refuses.
        text.remove(u'日');
        QStringList parts = text.split(QRegularExpression(QStringLiteral("[年月]")));
        for (QString &part : parts) {
            const auto n = capitalNumber(part);
            if (!n)
                return std::nullopt;
            part = QString::number(*n);
        }
        text = parts.join(u'-');
    }
    for (QChar sep : {u'.', u'/'})
        text.replace(sep, u'-');
    const QStringList parts = text.split(u'-');
    QList<int> numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        // An empty part, as in "2009--12", refuses the whole text.
        if (!ok || part.trimmed().isEmpty())
            return std::nullopt;
        numbers << n;
    }
    QDate date;
    if (numbers.size() == 3)
        date = QDate(numbers[0] < 100 ? 2000 + numbers[0] : numbers[0], numbers[1], numbers[2]);
    else if (numbers.size() == 2 && issue.isValid())
        date = QDate(issue.year(), numbers[0], numbers[1]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString dueDateCapitals(const QDate &date)
{
    // Each part is passed zero-padded: month 1 goes in as "01" and day 5 as "05".
    return datePartToChinese(date.toString(QStringLiteral("yyyy"))) + u'年'
           + datePartToChinese(date.toString(QStringLiteral("MM"))) + u'月'
           + datePartToChinese(date.toString(QStringLiteral("dd"))) + u'日';
}

bool applyDueDate(const BankBillKind &kind, BillDocument &doc)
{
    // Kinds without a due-date box always succeed.
    if (kind.dueDateCode.isEmpty())
        return true;
    const QString text = doc.value(kind.dueDateCode).trimmed();
    // Text holding 年 is taken as already written in capitals and is left alone, plain value
    // included.
    if (text.isEmpty() || text.contains(u'年'))
        return true;
    const auto due = readDueDate(text, doc.issueDate());
    if (!due)
        return false;
    // Both the box and its plain value are rewritten, so bankColumns later stores the plain date
    // directly.
    doc.setValue(kind.dueDateCode, dueDateCapitals(*due));
    doc.setValue(plainValueCode(kind.dueDateCode), due->toString(QStringLiteral("yyyy-MM-dd")));
    return true;
}

const QStringList &remittanceDateFormats()
{
    // The only format texts remittanceDateText accepts. "nn" stands for minutes, because "MM" is
    // taken by the month.
    static const QStringList formats{QStringLiteral("YYYY-MM-DD"), QStringLiteral("YYYY/MM/DD"),
                                     QStringLiteral("YYYY年MM月DD日"), QStringLiteral("YYYYMMDD hh:nn"),
                                     QStringLiteral("YYYY/MM/DD hh:nn")};
    return formats;
}

QString remittanceDateText(const QDateTime &when, const QString &format)
{
    // Each token is replaced in place. For example, "YYYY年MM月DD日" on 2010-01-14 gives
    // "2010年01月14日", and "YYYYMMDD hh:nn" at 09:05 gives "20100114 09:05".
    const QString f = remittanceDateFormats().contains(format) ? format : QStringLiteral("YYYY-MM-DD");
    QString out = f;
    out.replace(QStringLiteral("YYYY"), when.date().toString(QStringLiteral("yyyy")));
    out.replace(QStringLiteral("MM"), when.date().toString(QStringLiteral("MM")));
    out.replace(QStringLiteral("DD"), when.date().toString(QStringLiteral("dd")));
    out.replace(QStringLiteral("hh"), when.time().toString(QStringLiteral("hh")));
    out.replace(QStringLiteral("nn"), when.time().toString(QStringLiteral("mm")));
    return out;
}

} // namespace quillet
