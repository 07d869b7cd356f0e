// address: recognition of pasted addresses, JSON lines in and out.

#include "Cli.h"

#include "core/AppContext.h"
#include "express/address/AddressRecognizer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <string>

namespace quillet::cli {
namespace {

QString stageName(AddressStage stage)
{
    switch (stage) {
    case AddressStage::Patterns:
        return QStringLiteral("patterns");
    case AddressStage::Divisions:
        return QStringLiteral("divisions");
    case AddressStage::None:
        break;
    }
    return QStringLiteral("none");
}

bool g_showStages = false;

QByteArray resultLine(const AddressResult &r)
{
    QJsonObject o{
        {QStringLiteral("name"), r.name.text},         {QStringLiteral("mobile"), r.mobile.text},
        {QStringLiteral("phone"), r.phone.text},       {QStringLiteral("country"), r.country.text},
        {QStringLiteral("province"), r.province.text}, {QStringLiteral("city"), r.city.text},
        {QStringLiteral("district"), r.district.text}, {QStringLiteral("address"), r.address.text},
        {QStringLiteral("postcode"), r.postcode.text}, {QStringLiteral("company"), r.company.text},
    };
    if (g_showStages) {
        // Which stage filled each box.
        const std::pair<const char *, const AddressField *> fields[] = {
            {"name", &r.name},         {"mobile", &r.mobile}, {"phone", &r.phone},       {"country", &r.country},
            {"province", &r.province}, {"city", &r.city},     {"district", &r.district}, {"address", &r.address},
            {"postcode", &r.postcode}, {"company", &r.company},
        };
        QJsonObject stages;
        for (const auto &[key, field] : fields)
            stages.insert(QLatin1String(key), stageName(field->stage));
        o.insert(QStringLiteral("stages"), stages);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray errorLine(const QString &message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), message}}).toJson(QJsonDocument::Compact);
}

// One input line: a JSON string. A line is parsed inside brackets, since a bare string is not
// a JSON document to the parser.
QByteArray recognizeLine(const AddressRecognizer &recognizer, const AddressOptions &options, const std::string &line,
                         bool *ok, QString *why)
{
    *ok = false;
    QByteArray wrapped;
    wrapped.reserve(qsizetype(line.size()) + 2);
    wrapped.append('[').append(line.data(), qsizetype(line.size())).append(']');
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &err);
    if (err.error != QJsonParseError::NoError) {
        *why = QStringLiteral("not JSON: ") + err.errorString();
        return errorLine(*why);
    }
    const QJsonArray a = doc.array();
    if (a.size() != 1 || !a.first().isString()) {
        *why = QStringLiteral("expected a JSON string");
        return errorLine(*why);
    }
    *ok = true;
    return resultLine(recognizer.recognizePasted(a.first().toString(), options));
}

int address(const QStringList &args, const QString &home)
{
    AddressOptions options;
    bool firstStageOnly = false;
    for (const QString &a : args) {
        if (a == u"--contain-province-city") {
            options.containProvinceCity = true;
        } else if (a == u"--first-stage-only") {
            firstStageOnly = true;
        } else if (a == u"--stages") {
            g_showStages = true;
        } else if (a.startsWith(u"--source=")) {
            const QString s = a.mid(9);
            if (s == u"taobao")
                options.source = AddressSource::Taobao;
            else if (s == u"eachnet")
                options.source = AddressSource::Eachnet;
            else if (s == u"paipai")
                options.source = AddressSource::Paipai;
            else if (s == u"other")
                options.source = AddressSource::Other;
            else
                return fail(QStringLiteral("unknown source: ") + s, 2);
        } else {
            return fail(QStringLiteral("usage: address [--source=taobao|eachnet|paipai|other] "
                                       "[--contain-province-city] [--first-stage-only] [--stages] < lines"),
                        2);
        }
    }

    QString error;
    const auto ctx = openContext(home, &error);
    if (!ctx)
        return fail(error);
    const auto substitutions = loadAddressSubstitutions(ctx->db(), &error);
    if (!error.isEmpty())
        return fail(QStringLiteral("cannot read the substitution rows: ") + error);
    const AddressRecognizer recognizer(substitutions);
    // The second stage as the program has it set, unless asked for the pattern engine alone.
    options.useDivisions =
        !firstStageOnly && divisionStageFromConfig(ctx->getConfigByname(QString::fromUtf16(kDivisionStageOption)));

    // Read in blocks and split at line feeds ourselves, so a NUL byte cannot cut a line short.
    // A line that is refused keeps its place in the output as an {"error": ...} object, and
    // its reason goes to standard error with the line number.
    std::string line, out;
    bool allOk = true;
    long long lineNo = 0;
    const auto flushLine = [&] {
        ++lineNo;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        bool ok = false;
        QString why;
        const QByteArray result = recognizeLine(recognizer, options, line, &ok, &why);
        if (!ok)
            fail(QStringLiteral("line %1: ").arg(lineNo) + why);
        allOk = allOk && ok;
        out.append(result.constData(), size_t(result.size()));
        out += '\n';
        line.clear();
        if (out.size() > (1 << 15)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    };
    char buf[1 << 14];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) {
        size_t start = 0;
        for (size_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                line.append(buf + start, i + 1 - start);
                flushLine();
                start = i + 1;
            }
        }
        line.append(buf + start, n - start);
    }
    if (!line.empty()) // the last line without a line break
        flushLine();
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return allOk ? 0 : 1; // every line was answered; 1 tells that some were not JSON strings
}

const Registrar r({QStringLiteral("address"),
                   QStringLiteral("[--source=taobao|eachnet|paipai|other] [--contain-province-city]   "
                                  "(JSON string lines in, recognised fields out)"),
                   address});

} // namespace
} // namespace quillet::cli
