/*
 * The entry point of the command-line tool. Commands register themselves through Registrar objects
 * into one shared list. main first scans the raw arguments to decide whether the chosen command
 * needs a GUI application object, then creates that object and strips the home option. It then
 * hands the remaining arguments to the matching command's run. The helpers here print errors and
 * output, quote user text for messages, and open an AppContext whose messages go to standard
 * error.
 */
#include "Cli.h"

#include "core/Answerer.h"
#include "core/AppContext.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace quillet::cli {

namespace {
std::vector<Command> &registry()
{
    // A function-local static is built on first use, so Registrar objects in other files can
    // register during static initialisation in any order and still find the vector ready.
    static std::vector<Command> r;
    return r;
}

void usage()
{
    std::fprintf(stderr, "usage: quillet-cli [--home DIR] COMMAND [ARGS...]\ncommands:\n");
    for (const auto &c : commands())
        std::fprintf(stderr, "  %s %s\n", qPrintable(c.name), qPrintable(c.usage));
}
} // namespace

Registrar::Registrar(Command command)
{
    // Registration order is the order usage() lists commands and findCommand searches them; with
    // duplicate names the first one registered wins.
    registry().push_back(std::move(command));
}

const std::vector<Command> &commands()
{
    return registry();
}

int fail(const QString &message, int status)
{
    // The status is returned unchanged so that callers can write return fail(...) with the exit
    // code they want.
    std::fprintf(stderr, "quillet-cli: %s\n", message.toUtf8().constData());
    return status;
}

void writeOut(const QString &text)
{
    const QByteArray b = text.toUtf8();
    // Writes the raw UTF-8 bytes with no newline added, so callers supply their own line ends.
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
}

QString quotedForMessage(QStringView text)
{
    // The limit counts UTF-16 code units: a 100-unit input shows its first 80 units followed by an
    // ellipsis.
    constexpr qsizetype kMax = 80;
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < text.size() && i < kMax; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == u'"' || c == u'\\'
            || QChar::isSurrogate(c) || (c >= 0x200e && c <= 0x200f) || (c >= 0x202a && c <= 0x202e)
            || (c >= 0x2066 && c <= 0x2069))
            out += c == u'"' || c == u'\\' ? QString(u'\\') + QChar(c)
                                             : QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
        else
            out += QChar(c);
    }
    if (text.size() > kMax)
        out += QStringLiteral("…");
    return out + u'"';
}

std::unique_ptr<AppContext> openContext(const QString &home, QString *error)
{
    // Static so that it outlives every context returned here, because the context keeps only a
    // pointer to it.
    static StderrAnswerer answerer;
    auto ctx = std::make_unique<AppContext>(AppPaths::resolve(home, QCoreApplication::applicationDirPath()),
                                            &answerer);
    // On failure the context is destroyed here, which closes it and restores the previous current
    // context.
    if (!ctx->open(error))
        return nullptr;
    return ctx;
}

} // namespace quillet::cli

using namespace quillet::cli;

namespace {
const Command *findCommand(const QString &name)
{
    for (const auto &c : commands())
        if (c.name == name)
            return &c;
    return nullptr;
}
} // namespace

namespace {
// Holds the handler that was installed before this one, so every message other than the filtered
// one still reaches Qt's usual output.
QtMessageHandler defaultHandler = nullptr;

// Qt's note that XDG_RUNTIME_DIR is not set says nothing a user of the tool can act on.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set"))
        return;
    if (defaultHandler)
        defaultHandler(type, context, message);
}
} // namespace

int main(int argc, char *argv[])
{
    defaultHandler = qInstallMessageHandler(messageHandler);
    // Commands that print need fonts and a paint device: they run a GUI application object on
    // the offscreen platform unless another one is asked for. The others need no more than a core one.
    bool gui = false;
    // No application object exists yet, so this reads argv directly. It skips the value after
    // --home and stops at the first argument not starting with a dash, which is the command name;
    // an unknown name leaves gui false.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == u"--home") {
            ++i;
        } else if (!a.startsWith(u"-")) {
            const Command *c = findCommand(a);
            gui = c && c->gui;
            break;
        }
    }
    // A platform the user set in the environment is kept.
    if (gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before arguments() can be read below.
    std::unique_ptr<QCoreApplication> app(gui ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillet"));

    QStringList args = QCoreApplication::arguments().mid(1);
    QString error;
    const QString home = quillet::takeHomeOption(args, &error);
    // A malformed home option ends the run with status 2 before any command runs.
    if (!error.isEmpty())
        return fail(error, 2);
    if (args.isEmpty() || args.first() == u"--help" || args.first() == u"-h") {
        usage();
        // A bare invocation is a usage error (2); an explicit help request succeeds (0).
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    if (const Command *c = findCommand(name))
        return c->run(args, home);
    usage();
    // Usage goes out before the error line, and both are written to standard error.
    return fail(QStringLiteral("unknown command: ") + name, 2);
}
