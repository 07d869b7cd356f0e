// quillet-formgen: draws the shipped pictures (blank forms, splash, background) from the form
// descriptions. Run it after changing a description and commit the pictures it writes:
//   quillet-formgen --forms resources/content/forms resources/images
// --overlay DIR also writes each form with its template items drawn over it, for review.

#include "FormPainter.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Draws the blank-form pictures that ship with Quillet."));
    cli.addHelpOption();
    cli.addOption({QStringLiteral("forms"), QStringLiteral("Read the form descriptions from this folder."),
                   QStringLiteral("dir")});
    cli.addOption({QStringLiteral("overlay"), QStringLiteral("Also write review overlays into this folder."),
                   QStringLiteral("dir")});
    cli.addPositionalArgument(QStringLiteral("out"), QStringLiteral("Folder for the pictures."));
    cli.process(app);
    if (cli.positionalArguments().size() != 1)
        cli.showHelp(2);

    QStringList written;
    QString error;
    if (!quillet::formgen::generateAll(cli.positionalArguments().first(), cli.value(QStringLiteral("forms")),
                                       cli.value(QStringLiteral("overlay")), &written, &error)) {
        std::fprintf(stderr, "quillet-formgen: %s\n", qPrintable(error));
        return 1;
    }
    for (const QString &path : written)
        std::printf("%s\n", qPrintable(path));
    return 0;
}
