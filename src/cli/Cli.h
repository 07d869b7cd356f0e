#pragma once
// quillet-cli: the engine without windows. Each command lives in a cmd_*.cpp file and
// registers itself with a static Registrar.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace quillet {
class AppContext;
}

namespace quillet::cli {

struct Command {
    QString name;
    QString usage;                                         // one line: arguments
    int (*run)(const QStringList &args, const QString &home); // args after the command name
    bool gui = true; // needs fonts and paint devices (a GUI application on the offscreen platform)
};

struct Registrar {
    explicit Registrar(Command command);
};

const std::vector<Command> &commands();

// Writes "quillet-cli: message" to standard error and gives exit status 1 (2 for usage).
int fail(const QString &message, int status = 1);
void writeOut(const QString &text); // UTF-8 to standard output, as it is
// The text in quotes for an error line: control characters shown as escapes, long text cut.
QString quotedForMessage(QStringView text);

// Opens the program folder (filling it on first start) for commands that need the database.
std::unique_ptr<AppContext> openContext(const QString &home, QString *error);

} // namespace quillet::cli
