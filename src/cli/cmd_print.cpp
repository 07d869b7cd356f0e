// print: fills a template of a bill kind with the given values and prints it to a PDF file or
// a printer through the print engine.

#include "Cli.h"

#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"
#include "bills/TemplateCatalogue.h"

#include "core/AppContext.h"
#include "core/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinterInfo>
#include <QSqlRecord>

#include <cstdio>
#include <filesystem>

namespace quillet::cli {
namespace {

const char *const kUsage =
    "--kind KIND [--template NAME] [--set CODE=VALUE]... [--values FILE.json|-] [--money-code CODE] "
    "[--copies N] (--pdf OUT.pdf | --printer NAME)";

struct Options {
    QString kind, templateName, valuesFile, pdf, printer;
    QString moneyCode = QStringLiteral("￥");
    bool haveTemplate = false;
    int copies = 1;
    QList<QPair<QString, QString>> sets;
};

// Parses the arguments; an empty text on success, else the reason.
QString parse(const QStringList &args, Options &o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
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
            if (!next(v) || !v.contains(u'='))
                return QStringLiteral("--set needs CODE=VALUE");
            o.sets.append({v.section(u'=', 0, 0).trimmed(), v.section(u'=', 1)});
        } else if (a == u"--values") {
            if (!next(o.valuesFile))
                return QStringLiteral("--values needs a file");
        } else if (a == u"--money-code") {
            if (!next(o.moneyCode))
                return QStringLiteral("--money-code needs a value");
        } else if (a == u"--copies") {
            bool ok = false;
            if (!next(v) || (o.copies = v.toInt(&ok), !ok) || o.copies < 1)
                return QStringLiteral("--copies needs a whole number of at least 1");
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
    if (o.pdf.isEmpty() == o.printer.isEmpty())
        return QStringLiteral("give exactly one of --pdf and --printer");
    return {};
}

// Values from a JSON object {"CODE": "value", ...}; numbers and booleans are taken as text.
bool readValues(const QString &file, QList<QPair<QString, QString>> &out, QString *error)
{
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
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("the values must be one JSON object: ") + file
                 + (pe.error != QJsonParseError::NoError ? QStringLiteral(": ") + pe.errorString() : QString());
        return false;
    }
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isString())
            out.append({it.key(), v.toString()});
        else if (v.isDouble())
            out.append({it.key(), QString::number(v.toDouble(), 'g', 17)});
        else if (v.isBool())
            out.append({it.key(), v.toBool() ? QStringLiteral("1") : QStringLiteral("0")});
        else if (v.isNull())
            out.append({it.key(), QString()});
        else {
            *error = QStringLiteral("value of ") + it.key() + QStringLiteral(" is not a text or number");
            return false;
        }
    }
    return true;
}

bool ticked(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == u"1" || v == u"true" || v == u"yes" || v == u"√" || v == u"on";
}

// A template item as the bill form would show it.
struct Item {
    QString type;      // TEXT, CHECKBOX, IMAGE
    bool shown = false; // the template places and shows its entry box
};

int print(const QStringList &args, const QString &home)
{
    Options o;
    if (const QString e = parse(args, o); !e.isEmpty())
        return fail(e + QStringLiteral("\nusage: print ") + QString::fromLatin1(kUsage), 2);

    QList<QPair<QString, QString>> given;
    QString error;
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
    const bool knownKind =
        !getTypeCodeByTypeName(kind).isEmpty()
        || db.scalar(QStringLiteral("select 1 from NameDict where CheckTypeName=?"), {kind}).has_value()
        || db.scalar(QStringLiteral("select 1 from CKTypeTable where TypeFirstName=?"), {kind}).has_value();
    if (!knownKind)
        return fail(QStringLiteral("unknown kind: ") + o.kind);

    int id = 0;
    if (o.haveTemplate) {
        id = catalogue.loadCheckTypeIDByFirstAndLastName(kind, o.templateName);
        if (id <= 0)
            return fail(QStringLiteral("unknown template of ") + kind + QStringLiteral(": ") + o.templateName);
    } else {
        id = catalogue.loadDefaultCheckTypeId(kind);
        if (id <= 0)
            return fail(QStringLiteral("no enabled template of ") + kind);
    }
    const QString templateName = catalogue.loadCheckTypeLastNameByID(id);

    // The kind's items, and what the template does with them.
    QHash<QString, Item> items;
    for (const QSqlRecord &r :
         db.records(QStringLiteral("select CtlName,CtlType from NameDict where CheckTypeName=?"), {kind}, &error)) {
        QString type = r.value(1).toString().toUpper();
        items.insert(r.value(0).toString().toUpper(), {type.isEmpty() ? QStringLiteral("TEXT") : type});
    }
    if (!error.isEmpty())
        return fail(QStringLiteral("cannot read the items of ") + kind + QStringLiteral(": ") + error);
    int templateItems = 0;
    for (const QSqlRecord &r : db.records(
             QStringLiteral("select ucase(CtlName),NeedShow from ckControl where CheckTypeID=?"), {id}, &error)) {
        ++templateItems;
        const auto it = items.find(r.value(0).toString());
        if (it != items.end())
            it->shown = r.value(1).toInt() != 0;
    }
    if (!error.isEmpty())
        return fail(QStringLiteral("cannot read template ") + templateName + QStringLiteral(": ") + error);
    if (templateItems == 0)
        return fail(QStringLiteral("template ") + templateName + QStringLiteral(" of ") + kind
                    + QStringLiteral(" has no items to print"));

    QHash<QString, QString> values;
    for (const auto &[code, value] : given) {
        const QString key = code.toUpper();
        const auto it = items.constFind(key);
        if (it == items.constEnd())
            return fail(QStringLiteral("unknown item code for ") + kind + QStringLiteral(": ") + code);
        if (!it->shown && !value.trimmed().isEmpty())
            std::fprintf(stderr, "quillet-cli: note: %s is hidden in template %s and is not printed\n",
                         qPrintable(code), qPrintable(templateName));
        values.insert(key, it->type == u"CHECKBOX" ? (ticked(value) ? QStringLiteral("√") : QString()) : value);
    }

    BillValues bill;
    bill.moneyCode = o.moneyCode;
    bill.valueOf = [&](const QString &code) {
        const QString key = code.toUpper();
        const auto it = items.constFind(key);
        return it != items.constEnd() && it->shown ? values.value(key) : QString();
    };

    // The target, then a rehearsal on a recorder: an item that cannot print stops the job
    // before anything reaches the paper or the file.
    std::unique_ptr<PrintSurface> target;
    QString partial;
    if (!o.pdf.isEmpty()) {
        const QFileInfo out(o.pdf);
        if (!out.absoluteDir().exists())
            return fail(QStringLiteral("no such folder: ") + out.absolutePath());
        partial = out.absoluteFilePath() + QStringLiteral(".part")
                  + QString::number(QCoreApplication::applicationPid());
        target = PrinterSurface::pdf(partial);
    } else {
        if (QPrinterInfo::printerInfo(o.printer).isNull())
            return fail(QStringLiteral("no such printer: ") + o.printer);
        target = std::make_unique<PrinterSurface>(o.printer);
    }
    const auto discard = [&] {
        if (!partial.isEmpty())
            QFile::remove(partial);
    };

    {
        RecordingSurface rehearsal(target->dpiX(), target->dpiY(), target->physicalOffsetY());
        PrintEngine dry(*ctx, rehearsal);
        if (dry.PrintPrepare(kind, id, templateName) != PrepareResult::Ready || !dry.PrinterTransBegin(o.copies))
            return fail(QStringLiteral("printing could not start"));
        const SendResult r = dry.SendCheckToPrinter(bill);
        dry.PrinterTransEnd();
        if (r.failed > 0)
            return fail(QString::number(r.failed) + QStringLiteral(" item(s) could not be printed; nothing printed"));
    }

    PrintEngine engine(*ctx, *target);
    if (engine.PrintPrepare(kind, id, templateName) != PrepareResult::Ready || !engine.PrinterTransBegin(o.copies)) {
        discard();
        return fail(QStringLiteral("printing could not start"));
    }
    const SendResult r = engine.SendCheckToPrinter(bill);
    if (r.failed > 0) {
        engine.AbortPrint();
        discard();
        return fail(QString::number(r.failed) + QStringLiteral(" item(s) could not be printed"));
    }
    if (!engine.PrinterTransEnd()) {
        discard();
        return fail(QStringLiteral("the print job could not be finished"));
    }
    target.reset();
    if (!partial.isEmpty()) {
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(partial.toStdU16String()),
                                std::filesystem::path(QFileInfo(o.pdf).absoluteFilePath().toStdU16String()), ec);
        if (ec) {
            discard();
            return fail(QStringLiteral("cannot write ") + o.pdf + QStringLiteral(": ")
                        + QString::fromStdString(ec.message()));
        }
    }
    return 0;
}

const Registrar r({QStringLiteral("print"), QString::fromLatin1(kUsage), print});

} // namespace
} // namespace quillet::cli
