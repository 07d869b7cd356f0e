#include "Cli.h"

#include "core/Answerer.h"
#include "core/AppContext.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>

namespace quillet::cli {

namespace {
std::vector<Command> &registry()
{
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
    registry().push_back(std::move(command));
}

const std::vector<Command> &commands()
{
    return registry();
}

int fail(const QString &message, int status)
{
    std::fprintf(stderr, "quillet-cli: %s\n", message.toUtf8().constData());
    return status;
}

void writeOut(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
}

std::unique_ptr<AppContext> openContext(const QString &home, QString *error)
{
    static StderrAnswerer answerer;
    auto ctx = std::make_unique<AppContext>(AppPaths::resolve(home, QCoreApplication::applicationDirPath()),
                                            &answerer);
    if (!ctx->open(error))
        return nullptr;
    return ctx;
}

} // namespace quillet::cli

using namespace quillet::cli;

int main(int argc, char *argv[])
{
    // Printing needs fonts and a paint device, so the tool runs a GUI application object
    // on the offscreen platform unless another one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillet"));

    QStringList args = QCoreApplication::arguments().mid(1);
    QString error;
    const QString home = quillet::takeHomeOption(args, &error);
    if (!error.isEmpty())
        return fail(error, 2);
    if (args.isEmpty() || args.first() == u"--help" || args.first() == u"-h") {
        usage();
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    for (const auto &c : commands())
        if (c.name == name)
            return c.run(args, home);
    usage();
    return fail(QStringLiteral("unknown command: ") + name, 2);
}
