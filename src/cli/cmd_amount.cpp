// amount, amount-boxes and date: the conversions from the command line.

#include "Cli.h"

#include "core/Conversions.h"

#include <QDate>

#include <cstdio>
#include <string>

namespace quillet::cli {
namespace {

QString capitalsLine(QStringView text, bool *ok)
{
    const auto cents = parseTypedAmount(text);
    *ok = cents && *cents <= kMaxSpellableCents;
    if (!*ok)
        return QStringLiteral("error: not an amount: ") + text.toString();
    return amountToChinese(*cents);
}

int amount(const QStringList &args, const QString &)
{
    if (args.isEmpty())
        return fail(QStringLiteral("usage: amount AMOUNT... | amount -"), 2);
    bool allOk = true;
    if (args.size() == 1 && args.first() == u"-") {
        std::string out;
        out.reserve(1 << 16);
        char buf[4096];
        std::string line;
        while (std::fgets(buf, sizeof buf, stdin)) {
            line += buf;
            if (line.empty() || line.back() != '\n') {
                if (!std::feof(stdin))
                    continue;
            }
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            bool ok = false;
            const QString result = capitalsLine(QString::fromUtf8(line.data(), qsizetype(line.size())), &ok);
            allOk = allOk && ok;
            out += result.toStdString();
            out += '\n';
            line.clear();
            if (out.size() > (1 << 15)) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        }
        if (!line.empty()) { // last line without a line break
            bool ok = false;
            out += capitalsLine(QString::fromUtf8(line.data(), qsizetype(line.size())), &ok).toStdString() + '\n';
            allOk = allOk && ok;
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
        return allOk ? 0 : 1;
    }
    QString out;
    for (const QString &a : args) {
        bool ok = false;
        out += capitalsLine(a, &ok) + u'\n';
        allOk = allOk && ok;
    }
    writeOut(out);
    return allOk ? 0 : 1;
}

int amountBoxes(const QStringList &args, const QString &)
{
    if (args.size() < 2 || args.size() > 3)
        return fail(QStringLiteral("usage: amount-boxes AMOUNT N [FORMAT]"), 2);
    bool nOk = false;
    const int n = args[1].toInt(&nOk);
    if (!nOk || n < 1 || n > 30)
        return fail(QStringLiteral("the number of boxes must be 1 to 30: ") + args[1], 2);
    QString text = args[0];
    text.remove(u',');
    const auto cents = parseTypedAmount(text);
    if (!cents)
        return fail(QStringLiteral("not an amount: ") + args[0]);
    writeOut(amountToBoxDigits(*cents, n, args.size() > 2 ? args[2] : QString()) + u'\n');
    return 0;
}

int date(const QStringList &args, const QString &)
{
    if (args.size() != 1)
        return fail(QStringLiteral("usage: date YYYY-MM-DD"), 2);
    const QDate d = QDate::fromString(args[0], QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return fail(QStringLiteral("not a date (YYYY-MM-DD): ") + args[0]);
    const QString y = datePartToChinese(args[0].left(4));
    const QString m = datePartToChinese(args[0].mid(5, 2));
    const QString dd = datePartToChinese(args[0].mid(8, 2));
    writeOut(y + u' ' + m + u' ' + dd + u'\n');
    return 0;
}

const Registrar r1({QStringLiteral("amount"), QStringLiteral("AMOUNT... | -   (amounts in capitals, one a line)"),
                    amount, false});
const Registrar r2({QStringLiteral("amount-boxes"), QStringLiteral("AMOUNT N [FORMAT]   (one capital digit a box)"),
                    amountBoxes, false});
const Registrar r3({QStringLiteral("date"), QStringLiteral("YYYY-MM-DD   (year, month and day in capitals)"), date,
                    false});

} // namespace
} // namespace quillet::cli
