// print: fills a template of a bill kind with the given values and prints it to a PDF file or
// a printer through the print engine.

#include "Cli.h"

#include "bills/FontMap.h"
#include "bills/BillDocument.h"
#include "bills/BillPrintJob.h"
#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"
#include "bills/TemplateCatalogue.h"
#include "bills/forms/BankBillDocument.h"
#include "bills/forms/BankBillKind.h"
#include "bills/forms/BillAmount.h"

#include "core/AppContext.h"
#include "core/Database.h"
#include "core/IniFile.h"
#include "core/Lookups.h"
#include "core/SafeOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSqlRecord>

#include <cstdio>

namespace quillet::cli {
namespace {

// The usage text is appended to every parse error of print and registered as its help line.
const char *const kUsage =
    "--kind KIND [--template NAME] [--set CODE=VALUE]... [--values FILE.json|-] [--amount AMOUNT] "
    "[--money-code CODE] [--copies N] (--pdf OUT.pdf | --printer NAME)";

// Copies of one bill in one job, as the waybill form allows.

struct Given {
    // The code keeps its spelling as given, so messages can quote it; lookups use its upper-case
    // form.
    QString code;
    // A null text means an empty value, whether it came from JSON null or from nothing after "=".
    QString value;
    bool fromBoolean = false; // a JSON true/false: only a tick box takes it
};

// haveTemplate and haveAmount record whether the option was given, separately from its text.
// copies stays 1 unless --copies is given.
struct Options {
    QString kind, templateName, valuesFile, pdf, printer, amount, moneyCode;
    bool haveTemplate = false;
    bool haveAmount = false;
    int copies = 1;
    QList<Given> sets;
};

// Parses the arguments; an empty text on success, else the reason.
QString parse(const QStringList &args, Options &o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the following argument into `into` and moves i past it. It returns false at the
        // end of the list, leaving `into` unchanged.
        const auto next = [&](QString &into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        QString v;
        if (a == u"--kind") {
            if (!next(o.kind))
                return QStringLiteral("--kind needs a value");
        } else if (a == u"--template") {
            if (!next(o.templateName))
                return QStringLiteral("--template needs a value");
            o.haveTemplate = true;
        } else if (a == u"--set") {
            // Splits at the first "=": "BZ=a=b" gives the code "BZ" and the value "a=b". The code
            // is trimmed, and the value keeps its spaces.
            if (!next(v) || !v.contains(u'='))
                return QStringLiteral("--set needs CODE=VALUE");
            o.sets.append({v.section(u'=', 0, 0).trimmed(), v.section(u'=', 1)});
        } else if (a == u"--values") {
            if (!next(o.valuesFile))
                return QStringLiteral("--values needs a file");
        } else if (a == u"--amount") {
            if (!next(o.amount))
                return QStringLiteral("--amount needs an amount");
            o.haveAmount = true;
        } else if (a == u"--money-code") {
            if (!next(o.moneyCode))
                return QStringLiteral("--money-code needs a value");
        } else if (a == u"--copies") {
            bool ok = false;
            // The comma expression stores the number and then tests whether it parsed. "abc", "0"
            // and anything above kMaxCopies are all refused with the same message.
            if (!next(v) || (o.copies = v.toInt(&ok), !ok) || o.copies < 1 || o.copies > kMaxCopies)
                return QStringLiteral("--copies needs a whole number from 1 to %1").arg(kMaxCopies);
        } else if (a == u"--pdf") {
            if (!next(o.pdf))
                return QStringLiteral("--pdf needs a file");
        } else if (a == u"--printer") {
            if (!next(o.printer))
                return QStringLiteral("--printer needs a name");
        } else {
            return QStringLiteral("unknown option: ") + a;
        }
    }
    if (o.kind.isEmpty())
        return QStringLiteral("--kind is required");
    // The check fails both when neither option is given and when both are given.
    if (o.pdf.isEmpty() == o.printer.isEmpty())
        return QStringLiteral("give exactly one of --pdf and --printer");
    return {};
}

// Names a JSON value's type for the refusal message in readValues. Strings and nulls are accepted
// before it is called, so only the other types reach it.
QString jsonTypeName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::Bool:
        return QStringLiteral("true or false");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("not a text");
    }
}

// Values from a JSON object {"CODE": "value", ...}. Values are texts: a number would come
// back altered (1234.56 as 1234.5599999999999), so it is refused; null is an empty text;
// true or false only for a tick box.
bool readValues(const QString &file, QList<Given> &out, QString *error)
{
    // The name "-" reads the object from standard input; any other name is opened as a file.
    QByteArray bytes;
    if (file == u"-") {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read standard input");
            return false;
        }
        bytes = in.readAll();
    } else {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read ") + file + QStringLiteral(": ") + in.errorString();
            return false;
        }
        bytes = in.readAll();
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    // The top level must be an object. When parsing itself failed, the parser's reason is appended
    // to the message.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("the values must be one JSON object: ") + file
                 + (pe.error != QJsonParseError::NoError ? QStringLiteral(": ") + pe.errorString() : QString());
        return false;
    }
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isString()) {
            out.append({it.key(), v.toString()});
        } else if (v.isNull()) {
            out.append({it.key(), QString()});
        } else if (v.isBool()) {
            // A boolean becomes "1" or "0" with fromBoolean set. print then refuses it for
            // anything but a tick box, and ticked() turns "1" into a tick.
            out.append({it.key(), v.toBool() ? QStringLiteral("1") : QStringLiteral("0"), true});
        } else {
            // A number has already lost its digits or its form ("1.50", leading zeros) here.
            *error = QStringLiteral("the value of ") + it.key() + QStringLiteral(" must be a text in quotes, not ")
                     + jsonTypeName(v)
                     + (v.isDouble() ? QStringLiteral(" (write it in quotes exactly as it should print)") : QString());
            return false;
        }
    }
    return true;
}

// The comparison is trimmed and case-free: " Yes " and "TRUE" tick, while "2", "no" and an empty
// text do not.
bool ticked(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == u"1" || v == u"true" || v == u"yes" || v == u"√" || v == u"on";
}

// A template item as the bill form would show it.
struct Item {
    // The type is upper-cased from NameDict, and an empty type counts as TEXT.
    QString type;      // TEXT, CHECKBOX, IMAGE
    // This stays false for any item the chosen template has no control row for, so such an item is
    // never printed.
    bool shown = false; // the template places and shows its entry box
};

// ---------------------------------------------------------------------------------------------
// Characters that cannot be printed as they are

QString controlName(char32_t c)
{
    // The names of the 32 C0 control characters, indexed by code point; the test below keeps the
    // index under 0x20.
    static const char *const c0[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                     "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                     "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    if (c < 0x20)
        return QStringLiteral("control character ") + QLatin1String(c0[c]);
    if (c == 0x7f)
        return QStringLiteral("control character DEL");
    // The C1 range 0x80–0x9F is named only as a control character.
    if (c >= 0x80 && c < 0xa0)
        return QStringLiteral("control character");
    // The bidirectional marks, embeddings, overrides and isolates are named, as is the replacement
    // character. Every other character returns an empty text, so the caller goes on to the font
    // check.
    switch (c) {
    case 0x061c: return QStringLiteral("ARABIC LETTER MARK");
    case 0x200e: return QStringLiteral("LEFT-TO-RIGHT MARK");
    case 0x200f: return QStringLiteral("RIGHT-TO-LEFT MARK");
    case 0x202a: return QStringLiteral("LEFT-TO-RIGHT EMBEDDING");
    case 0x202b: return QStringLiteral("RIGHT-TO-LEFT EMBEDDING");
    case 0x202c: return QStringLiteral("POP DIRECTIONAL FORMATTING");
    case 0x202d: return QStringLiteral("LEFT-TO-RIGHT OVERRIDE");
    case 0x202e: return QStringLiteral("RIGHT-TO-LEFT OVERRIDE");
    case 0x2066: return QStringLiteral("LEFT-TO-RIGHT ISOLATE");
    case 0x2067: return QStringLiteral("RIGHT-TO-LEFT ISOLATE");
    case 0x2068: return QStringLiteral("FIRST STRONG ISOLATE");
    case 0x2069: return QStringLiteral("POP DIRECTIONAL ISOLATE");
    case 0xfffd: return QStringLiteral("REPLACEMENT CHARACTER (input that was not valid text)");
    default: return {};
    }
}

QString codePoint(char32_t c)
{
    // The code point is padded to at least four hexadecimal digits and upper-cased: 0xA gives
    // "U+000A" and 0x1F600 gives "U+1F600".
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

// The first character of `value` that would not come out on paper as given (a control or
// direction character, a lone surrogate, a character the item's font and its fallbacks lack),
// named; empty when every character prints.
QString unprintable(const QString &value, const QFontMetrics &font, const QString &family)
{
    // Walks the UTF-16 text, joining each valid surrogate pair into one code point and moving i
    // past its second half. A high or low surrogate without its partner is reported at once.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        char32_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(c, value[i + 1]);
            ++i;
        } else if (c.isSurrogate()) {
            return codePoint(u) + QStringLiteral(" (a lone surrogate, not a character)");
        }
        // Line breaks and tabs are allowed and skip both the control check and the font check.
        if (u == u'\n' || u == u'\r' || u == u'\t')
            continue;
        if (const QString name = controlName(u); !name.isEmpty())
            return codePoint(u) + u' ' + name;
        // An ordinary space and an ideographic space (U+3000) are accepted without asking the
        // font.
        if (u == u' ' || u == 0x3000)
            continue;
        // The check uses the metrics of the item's font family. Its result decides whether the
        // character is refused.
        if (!font.inFontUcs4(uint(u)))
            return codePoint(u) + QStringLiteral(" (no installed font has it; item font ") + family + u')';
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// The amount

// The items filled from --amount (upper case).
QStringList amountCodes()
{
    // Values given for these codes conflict with --amount. Digit-box codes are upper-cased here to
    // match the upper-case keys of `given`.
    QStringList codes{QStringLiteral("ZDJEXX"), QStringLiteral("CGJEXX"), QStringLiteral("ZDJEDX")};
    for (const QString &c : digitBoxCodes())
        codes << c.toUpper();
    return codes;
}

// An option of the template as the bill form ticks it when the template is chosen.
bool templateOption(const BankBillKind *kind, const IniFile *cache, const QString &name, bool whenAbsent)
{
    // A kind without this option gives whenAbsent. An option that is never remembered is unticked.
    // TickedOnlyForOne ticks only on a stored "1", and any other option is ticked unless the
    // stored value is "0". So a missing value ticks in the last case, but not under
    // TickedOnlyForOne.
    const BillOptionDef *option = kind ? kind->option(name) : nullptr;
    if (!option)
        return whenAbsent;
    if (option->remember == OptionRemember::No)
        return false;
    const QString value = TemplateCatalogue::getInifCheckConfigByName(cache, name);
    return option->remember == OptionRemember::TickedOnlyForOne ? value == u"1" : value != u"0";
}

// Runs the checks before anything is written: arguments, output target, values, kind, printer,
// template, items, amount and characters. It then rehearses the whole job on a recorder before
// printing for real. Usage errors return 2 and success returns 0.
int print(const QStringList &args, const QString &home)
{
    Options o;
    if (const QString e = parse(args, o); !e.isEmpty())
        return fail(e + QStringLiteral("\nusage: print ") + QString::fromLatin1(kUsage), 2);

    // The file is checked before anything else happens.
    if (!o.pdf.isEmpty()) {
        const QFileInfo out(o.pdf);
        if (!out.absoluteDir().exists())
            return fail(QStringLiteral("no such folder: ") + out.absolutePath());
        if (const QString why = checkOutputTarget(o.pdf); !why.isEmpty())
            return fail(QStringLiteral("cannot write ") + o.pdf + QStringLiteral(": ") + why);
    }

    QList<Given> given;
    QString error;
    // The values file is read before the --set entries are appended. Later entries overwrite
    // earlier ones in `values`, so a --set wins over the same code in the file.
    if (!o.valuesFile.isEmpty() && !readValues(o.valuesFile, given, &error))
        return fail(error);
    given.append(o.sets);

    const auto ctx = openContext(home, &error);
    if (!ctx)
        return fail(QStringLiteral("cannot open the program folder: ") + error);
    Database &db = ctx->db();
    TemplateCatalogue catalogue(*ctx);

    // The kind: its Chinese name or its short code.
    QString kind = kindNameByTypeCode(o.kind);
    if (kind.isEmpty())
        kind = o.kind;
    // The kind is accepted when it has a type code, items in NameDict, or templates in
    // CKTypeTable.
    const bool knownKind =
        !getTypeCodeByTypeName(kind).isEmpty()
        || db.scalar(QStringLiteral("select 1 from NameDict where CheckTypeName=?"), {kind}).has_value()
        || db.scalar(QStringLiteral("select 1 from CKTypeTable where TypeFirstName=?"), {kind}).has_value();
    if (!knownKind)
        return fail(QStringLiteral("unknown kind: ") + o.kind);

    // A named printer must be there: never the default one instead.
    if (!o.printer.isEmpty() && QPrinterInfo::printerInfo(o.printer).isNull()) {
        // The refusal lists the installed printers, or "none", so the right name can be given.
        const QStringList installed = installedPrinterNames();
        return fail(QStringLiteral("no such printer: ") + o.printer + QStringLiteral(" (installed: ")
                    + (installed.isEmpty() ? QStringLiteral("none") : installed.join(QStringLiteral(", ")))
                    + QStringLiteral(")"));
    }

    int id = 0;
    // A named template must exist for the kind; without --template, the kind's default enabled
    // template is taken.
    if (o.haveTemplate) {
        id = catalogue.loadCheckTypeIDByFirstAndLastName(kind, o.templateName);
        if (id <= 0)
            return fail(QStringLiteral("unknown template of ") + kind + QStringLiteral(": ") + o.templateName);
    } else {
        id = catalogue.loadDefaultCheckTypeId(kind);
        if (id <= 0)
            return fail(QStringLiteral("no enabled template of ") + kind);
    }
    // The template's own name is used in messages and passed to the print engine.
    const QString templateName = catalogue.loadCheckTypeLastNameByID(id);

    // The kind's items, and what the template does with them.
    QHash<QString, Item> items;
    // Item codes are stored upper-cased, so codes are matched without case everywhere below.
    for (const QSqlRecord &r :
         db.records(QStringLiteral("select CtlName,CtlType from NameDict where CheckTypeName=?"), {kind}, &error)) {
        QString type = r.value(1).toString().toUpper();
        items.insert(r.value(0).toString().toUpper(), {type.isEmpty() ? QStringLiteral("TEXT") : type});
    }
    if (!error.isEmpty())
        return fail(QStringLiteral("cannot read the items of ") + kind + QStringLiteral(": ") + error);
    QHash<QString, QString> fonts; // item code -> the font the template prints it in
    // ucase in the query gives the same upper-case keys as `items`. A control row whose code is
    // not one of the kind's items still records its font but sets no `shown` flag.
    for (const QSqlRecord &r :
         db.records(QStringLiteral("select ucase(CtlName),NeedShow,CtlFontName from ckControl where CheckTypeID=?"),
                    {id}, &error)) {
        fonts.insert(r.value(0).toString(), r.value(2).toString());
        const auto it = items.find(r.value(0).toString());
        if (it != items.end())
            it->shown = r.value(1).toInt() != 0;
    }
    if (!error.isEmpty())
        return fail(QStringLiteral("cannot read template ") + templateName + QStringLiteral(": ") + error);
    // A template with no control rows at all is refused, since nothing on it could print.
    if (fonts.isEmpty())
        return fail(QStringLiteral("template ") + templateName + QStringLiteral(" of ") + kind
                    + QStringLiteral(" has no items to print"));

    const QStringList derived = o.haveAmount ? amountCodes() : QStringList();
    QHash<QString, QString> values;
    QHash<QString, QString> spelling; // upper case -> the code as given, for messages
    // The given values are checked in order, and the first unknown or conflicting code stops the
    // command.
    for (const Given &g : given) {
        const QString key = g.code.toUpper();
        spelling.insert(key, g.code);
        const auto it = items.constFind(key);
        if (it == items.constEnd())
            return fail(QStringLiteral("unknown item code for ") + kind + QStringLiteral(": ") + g.code);
        if (derived.contains(key))
            return fail(g.code + QStringLiteral(" is filled from --amount; give the amount only once"));
        const bool tickBox = it->type == u"CHECKBOX";
        if (g.fromBoolean && !tickBox)
            return fail(QStringLiteral("the value of ") + g.code
                        + QStringLiteral(" must be a text in quotes, not true or false"));
        // A value for a hidden item only draws a note on standard error. valueOf later blanks it,
        // so it never reaches the page.
        if (!it->shown && !g.value.trimmed().isEmpty())
            std::fprintf(stderr, "quillet-cli: note: %s is hidden in template %s and is not printed\n",
                         qPrintable(g.code), qPrintable(templateName));
        // A tick box stores "√" when ticked and an empty text otherwise; every other item keeps
        // its text unchanged.
        values.insert(key, tickBox ? (ticked(g.value) ? QStringLiteral("√") : QString()) : g.value);
    }

    // The currency: its code marks the digit boxes and the figures, its name the capitals.
    QString moneyCode = o.moneyCode.isEmpty() ? QStringLiteral("￥") : o.moneyCode;
    if (o.haveAmount) {
        // check.cents holds the amount in whole cents for setAmount.
        const BillAmountCheck check = checkBillAmount(o.amount);
        if (check.status != BillAmountCheck::Ok)
            return fail(QStringLiteral("--amount ") + quotedForMessage(o.amount) + QStringLiteral(": ")
                        + (check.status == BillAmountCheck::NotANumber ? kAmountNotANumber : kAmountOutOfRange));
        bool any = false;
        // At least one amount item must belong to the kind, or --amount would fill nothing.
        for (const QString &code : derived)
            any = any || items.contains(code);
        if (!any)
            return fail(QStringLiteral("--amount: ") + kind + QStringLiteral(" has no amount boxes"));

        // What the bill form shows for this template: its default currency and its options.
        const BankBillKind *bankKind = findBankBillKind(kind);
        const std::unique_ptr<IniFile> cache = catalogue.OpenCheckInif(id);
        QString moneyName;
        // Without --money-code, the currency is the template's cfgDefaultMoney, falling back to
        // 人民币, and its code is then looked up. With --money-code, the code must name a known
        // currency; a failed read and an unknown code give different messages.
        if (o.moneyCode.isEmpty()) {
            moneyName = TemplateCatalogue::getInifCheckConfigByName(cache.get(), QStringLiteral("cfgDefaultMoney"));
            if (moneyName.isEmpty())
                moneyName = QStringLiteral("人民币");
            moneyCode = getMoneyCodeByName(db, moneyName);
            if (moneyCode.isEmpty())
                return fail(QStringLiteral("the currency ") + moneyName + QStringLiteral(" has no code"));
        } else {
            moneyName = getMoneyNameByCode(db, moneyCode, &error);
            if (!error.isEmpty())
                return fail(QStringLiteral("cannot read the currencies: ") + error);
            if (moneyName.isEmpty())
                return fail(QStringLiteral("unknown currency code: ") + moneyCode);
        }
        // The figures, capitals and digit boxes come from one value through the bill document,
        // with the template's options ticked as the bill form ticks them.
        BillDocument doc(kind);
        // Bank rules and the template's options are applied only for kinds that findBankBillKind
        // knows. For any other kind, the document computes the amount texts without them.
        if (bankKind) {
            attachBankRules(*bankKind, doc);
            for (const BillOptionDef &option : bankKind->options)
                doc.setOption(option.name, templateOption(bankKind, cache.get(), option.name, false));
        }
        doc.setMoney(moneyName, moneyCode);
        doc.setAmount(check.cents);
        // The amount texts go only to items the kind has. spelling keeps the code as written here
        // for any later character message.
        const auto put = [&](const QString &code, const QString &value) {
            const QString key = code.toUpper();
            if (items.contains(key)) {
                values.insert(key, value);
                spelling.insert(key, code);
            }
        };
        // The same codes as amountCodes(), here in the case passed to doc.value. put stores each
        // result under its upper-case key.
        QStringList filled{QStringLiteral("zdJEXX"), QStringLiteral("cgJEXX"), QStringLiteral("zdJEDX")};
        filled << digitBoxCodes();
        for (const QString &code : filled)
            put(code, doc.value(code));
    }

    // Every character printed must come out as given: no control or direction characters,
    // nothing the item's font (with its fallbacks) lacks.
    {
        QStringList refused;
        QHash<QString, QString> familyOf;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            // Only non-empty values of shown items with a template font are checked, since nothing
            // else reaches the paper.
            if (it.value().isEmpty() || !items.value(it.key()).shown || !fonts.contains(it.key()))
                continue;
            const QString fontName = fonts.value(it.key()).trimmed();
            // An item with no font name is checked in 宋体. The name is mapped to an installed
            // family first, so the check uses the font the print would use.
            const QString family = mapFontFamily(fontName.isEmpty() ? QStringLiteral("宋体") : fontName);
            const QString why = unprintable(it.value(), QFontMetrics(QFont(family)), family);
            if (!why.isEmpty())
                refused << spelling.value(it.key(), it.key()) + QStringLiteral(": ") + why;
        }
        if (!refused.isEmpty()) {
            // Sorting the refusals keeps the message in the same order from run to run, whatever
            // the hash order.
            refused.sort();
            return fail(QStringLiteral("cannot print these characters as given; nothing printed:\n  ")
                        + refused.join(QStringLiteral("\n  ")));
        }
    }

    BillValues bill;
    bill.moneyCode = moneyCode;
    // Hidden items and codes the kind lacks yield an empty text, so only shown items print. The
    // lambda captures `items` and `values` by reference, and both live until print returns.
    bill.valueOf = [&](const QString &code) {
        const QString key = code.toUpper();
        const auto it = items.constFind(key);
        return it != items.constEnd() && it->shown ? values.value(key) : QString();
    };

    // A PDF gets one page per copy; a printer gets the copies as one job.
    const int jobCopies = o.pdf.isEmpty() ? o.copies : 1;
    const int pages = o.pdf.isEmpty() ? 1 : o.copies;

    // The target: a PDF goes to a new file beside OUT and replaces it only when complete.
    std::unique_ptr<SafeOutputFile> file;
    std::unique_ptr<PrintSurface> target;
    if (!o.pdf.isEmpty()) {
        file = std::make_unique<SafeOutputFile>(o.pdf);
        // Opening the new file happens before the printer or PDF surface is made. A failure here
        // leaves --pdf untouched.
        if (!file->open())
            return fail(QStringLiteral("cannot write ") + o.pdf + QStringLiteral(": ") + file->errorString());
        target = PrinterSurface::pdf(file->writePath());
    } else {
        auto printer = std::make_unique<PrinterSurface>(o.printer);
        // The surface's printer must carry exactly the requested name. A missing printer, or one
        // with a different name, is refused.
        if (!printer->printer() || printer->printer()->printerName() != o.printer)
            return fail(QStringLiteral("no such printer: ") + o.printer);
        target = std::move(printer);
    }

    // A rehearsal on a recorder: an item that cannot print stops the job before anything
    // reaches the paper or the file.
    {
        // The recorder takes the target's resolution and vertical offset, so the rehearsal lays
        // out items as the real surface would.
        RecordingSurface rehearsal(target->dpiX(), target->dpiY(), target->physicalOffsetY());
        PrintEngine dry(*ctx, rehearsal);
        if (dry.PrintPrepare(kind, id, templateName) != PrepareResult::Ready || !dry.PrinterTransBegin(jobCopies))
            return fail(QStringLiteral("printing could not start"));
        // Only one page is rehearsed; every real page sends the same bill, so one page stands for
        // all.
        const SendResult r = dry.SendCheckToPrinter(bill);
        dry.PrinterTransEnd();
        // Any item that fails in the rehearsal stops the command before the real engine is
        // created.
        if (r.failed > 0)
            return fail(QString::number(r.failed) + QStringLiteral(" item(s) could not be printed; nothing printed"));
        // The template printed nothing because no shown item received a value.
        if (r.printed == 0)
            return fail(QStringLiteral("nothing to print: no value given for an item template ") + templateName
                        + QStringLiteral(" prints"));
    }

    PrintEngine engine(*ctx, *target);
    if (engine.PrintPrepare(kind, id, templateName) != PrepareResult::Ready || !engine.PrinterTransBegin(jobCopies))
        return fail(QStringLiteral("printing could not start"));
    for (int page = 0; page < pages; ++page) {
        // Every page after the first starts a new page of the same job. A failure aborts the job
        // and returns before the commit.
        if (page > 0 && !engine.NewCheckPage()) {
            engine.AbortPrint();
            return fail(QStringLiteral("the print job could not be finished"));
        }
        const SendResult r = engine.SendCheckToPrinter(bill);
        // A failing item aborts the whole job. For a PDF, the file is not committed, so --pdf
        // keeps its earlier content.
        if (r.failed > 0) {
            engine.AbortPrint();
            return fail(QString::number(r.failed) + QStringLiteral(" item(s) could not be printed"));
        }
    }
    // A job that cannot be finished returns before the commit.
    if (!engine.PrinterTransEnd())
        return fail(QStringLiteral("the print job could not be finished"));
    target.reset(); // closes the PDF
    // Only a PDF target has a file to commit. A printer job is complete once PrinterTransEnd
    // succeeds.
    if (file && !file->commit())
        return fail(QStringLiteral("cannot write ") + o.pdf + QStringLiteral(": ") + file->errorString());
    return 0;
}

// Registers the command under the name "print".
const Registrar r({QStringLiteral("print"), QString::fromLatin1(kUsage), print});

} // namespace
} // namespace quillet::cli
