// amount, amount-boxes and date: the conversions from the command line. Amounts are read by
// the bill forms' one rule (parseBillAmountText): an amount that is not exact is refused,
// never cut or rounded.

#include "Cli.h"

#include "bills/forms/BillAmount.h"
#include "core/Conversions.h"

#include <QDate>
#include <QStringDecoder>

#include <cstdio>
#include <cstring>
#include <string>

namespace quillet::cli {
namespace {

// A line longer than this cannot hold an amount; the rest of it is skipped unread.
constexpr size_t kMaxLineBytes = 4096;

// The amount in capitals; empty with *why set when it is refused.
QString capitalsOf(QStringView text, QString *why)
{
    const auto cents = parseBillAmountText(text);
    if (!cents) {
        *why = QStringLiteral("not an amount: ") + quotedForMessage(text);
        return {};
    }
    if (*cents > kMaxSpellableCents) {
        *why = QStringLiteral("too large to write in capitals: ") + quotedForMessage(text);
        return {};
    }
    return amountToChinese(*cents);
}

// One input line (without its line break): the capitals, or an empty text and the reason.
QString capitalsOfLine(const std::string &bytes, bool tooLong, QString *why)
{
    if (tooLong) {
        *why = QStringLiteral("line too long to be an amount");
        return {};
    }
    if (std::memchr(bytes.data(), '\0', bytes.size())) {
        *why = QStringLiteral("the line holds a NUL byte");
        return {};
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (utf8.hasError()) {
        *why = QStringLiteral("the line is not UTF-8 text");
        return {};
    }
    return capitalsOf(text, why);
}

// Amounts from standard input, one a line: exactly one output line per input line (split at
// "\n" only, a "\r" before it dropped). A line that is refused gives an empty output line and
// its reason with the line number on standard error; the exit status is 1 when any was.
int amountStream()
{
    bool allOk = true;
    long long lineNo = 0;
    std::string out;
    out.reserve(1 << 16);
    std::string line;
    bool tooLong = false;
    const auto finishLine = [&] {
        ++lineNo;
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        QString why;
        const QString result = capitalsOfLine(line, tooLong, &why);
        if (!why.isEmpty()) {
            allOk = false;
            // Standard output first, so that both streams read in order on a terminal.
            std::fwrite(out.data(), 1, out.size(), stdout);
            std::fflush(stdout);
            out.clear();
            fail(QStringLiteral("line %1: ").arg(lineNo) + why);
        }
        out += result.toStdString();
        out += '\n';
        line.clear();
        tooLong = false;
        if (out.size() > (1 << 15)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    };

    char buf[1 << 16];
    size_t n = 0;
    bool pending = false; // bytes of an unfinished line were read
    while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) {
        const char *p = buf;
        const char *end = buf + n;
        while (p < end) {
            const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            const char *stop = nl ? nl : end;
            if (!tooLong) {
                line.append(p, size_t(stop - p));
                if (line.size() > kMaxLineBytes) {
                    tooLong = true;
                    line.clear();
                }
            }
            pending = true;
            if (!nl)
                break;
            finishLine();
            pending = false;
            p = nl + 1;
        }
    }
    const bool readError = std::ferror(stdin) != 0;
    if (pending) // the last line without a line break
        finishLine();
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    if (readError)
        return fail(QStringLiteral("cannot read standard input"));
    return allOk ? 0 : 1;
}

int amount(const QStringList &args, const QString &)
{
    if (args.isEmpty())
        return fail(QStringLiteral("usage: amount AMOUNT... | amount -"), 2);
    if (args.size() == 1 && args.first() == u"-")
        return amountStream();
    // One output line per argument, an empty one for a refused amount (reason on standard error).
    bool allOk = true;
    for (const QString &a : args) {
        QString why;
        const QString result = capitalsOf(a, &why);
        if (!why.isEmpty()) {
            allOk = false;
            std::fflush(stdout);
            fail(why);
        }
        writeOut(result + u'\n');
    }
    std::fflush(stdout);
    return allOk ? 0 : 1;
}

int amountBoxes(const QStringList &args, const QString &)
{
    if (args.size() < 2 || args.size() > 3)
        return fail(QStringLiteral("usage: amount-boxes AMOUNT N [FORMAT]"), 2);
    bool nOk = false;
    const int n = args[1].toInt(&nOk);
    if (!nOk || n < 1 || n > 30)
        return fail(QStringLiteral("the number of boxes must be 1 to 30: ") + quotedForMessage(args[1]), 2);
    const auto cents = parseBillAmountText(args[0]);
    if (!cents)
        return fail(QStringLiteral("not an amount: ") + quotedForMessage(args[0]));
    const QString boxes = amountToBoxDigits(*cents, n, args.size() > 2 ? args[2] : QString());
    if (boxes == u"超出位数限制")
        return fail(boxes);
    writeOut(boxes + u'\n');
    return 0;
}

int date(const QStringList &args, const QString &)
{
    if (args.size() != 1)
        return fail(QStringLiteral("usage: date YYYY-MM-DD"), 2);
    const QDate d = QDate::fromString(args[0], QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return fail(QStringLiteral("not a date (YYYY-MM-DD): ") + quotedForMessage(args[0]));
    const QString y = datePartToChinese(args[0].left(4));
    const QString m = datePartToChinese(args[0].mid(5, 2));
    const QString dd = datePartToChinese(args[0].mid(8, 2));
    writeOut(y + u' ' + m + u' ' + dd + u'\n');
    return 0;
}

const Registrar r1({QStringLiteral("amount"),
                    QStringLiteral("AMOUNT... | -   (amounts in capitals, one output line per amount or input "
                                   "line; a refused one gives an empty line and its reason on standard error)"),
                    amount, false});
const Registrar r2({QStringLiteral("amount-boxes"), QStringLiteral("AMOUNT N [FORMAT]   (one capital digit a box)"),
                    amountBoxes, false});
const Registrar r3({QStringLiteral("date"), QStringLiteral("YYYY-MM-DD   (year, month and day in capitals)"), date,
                    false});

} // namespace
} // namespace quillet::cli
