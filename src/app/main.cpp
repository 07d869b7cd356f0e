// The desktop program: resolves the program folder, fills it on first start, opens the frame,
// then the first bill form, shows the splash for half a second and runs the event loop.

#include "bills/forms/ui/TfmCheckZP.h"
#include "bills/ui/PrinterSetupDialog.h"
#include "core/AppContext.h"
#include "core/ui/MessageAnswerer.h"
#include "core/ui/Tfm_Boot.h"
#include "core/ui/Tfm_Main.h"
#include "express/persons/DAOPerson.h"
#include "express/persons/ui/AddressBook.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

#include <cstdio>

using namespace quillet;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnvik"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setApplicationVersion(versionString(4));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillet.svg")));
    QApplication::setDesktopFileName(QStringLiteral("quillet"));

    QStringList args = QApplication::arguments();
    QString optionError;
    const QString home = takeHomeOption(args, &optionError);
    if (!optionError.isEmpty()) {
        std::fprintf(stderr, "quillet: %s\n", qPrintable(optionError));
        return 2;
    }

    MessageAnswerer answerer;
    AppContext ctx(AppPaths::resolve(home, QApplication::applicationDirPath()), &answerer);
    QString error;
    if (!ctx.open(&error)) {
        answerer.alert(QStringLiteral("无法打开数据库 ") + ctx.paths().databaseFile() + QStringLiteral("\n") + error,
                       QStringLiteral("错误"), false);
        return 1;
    }

    Tfm_Main main(ctx);
    answerer.setParent(&main);
    installPrinterSetupDialog(&main);
    answerer.setPersonPicker([&ctx](QWidget *parent, const QString &type, const QString &title) {
        return pickPerson(ctx, parent, type, title);
    });
    installAddressBookCommands(main);
    main.setBillForm(QStringLiteral("m_new_zp"), [](Tfm_Main &m) -> QWidget * { return TfmCheckZP::create(m.ctx()); });
    if (ctx.UseDefaultIssuer)
        ctx.DefaultIssuer = loadDefaultIssuer(ctx.db());
    if (!main.startUp())
        return 0;
    // Maximised; without a window manager the size is set by hand.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        main.setGeometry(screen->availableGeometry());
    main.showMaximized();
    QCoreApplication::processEvents();
    Tfm_Boot(ctx.paths().imageDir() + QStringLiteral("Sys_boot.jpg")).showFor(500);
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnvik票据打印"));
    return QApplication::exec();
}
