// The desktop program: resolves and locks the program folder, fills it on first start, opens the frame,
// then the first bill form, shows the splash for half a second and runs the event loop.

#include "bills/forms/ui/TfmCheckCDHP.h"
#include "bills/forms/ui/TfmCheckDHD.h"
#include "bills/forms/ui/TfmCheckDef.h"
#include "bills/forms/ui/TfmCheckJKD.h"
#include "bills/forms/ui/TfmCheckJWH.h"
#include "bills/forms/ui/TfmCheckJZD.h"
#include "bills/forms/ui/TfmCheckZP.h"
#include "bills/history/ui/TfmSearchHistory.h"
#include "bills/ui/PrinterSetupDialog.h"
#include "core/AppContext.h"
#include "core/ui/MessageAnswerer.h"
#include "core/ui/Tfm_Boot.h"
#include "core/ui/Tfm_Main.h"
#include "core/ui/Translations.h"
#include "core/migrate/ui/TfrmUp2NewVersion.h"
#include "design/geometry/ui/DesignCommands.h"
#include "design/geometry/ui/TfrmImageShow.h"
#include "design/setup/ui/SetupCommands.h"
#include "design/templates/ui/TemplateCommands.h"
#include "express/persons/DAOPerson.h"
#include "express/batch/ui/TfrmMutiPrint.h"
#include "express/batch/ui/TfrmMutiPrintCDHP.h"
#include "express/importing/ui/ImportCommands.h"
#include "express/persons/ui/AddressBook.h"
#include "express/waybill/ui/WaybillCommands.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QScreen>

#include <cstdio>

using namespace quillet;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Before any window: buttons take their captions when they are made.
    QString translationError;
    const bool translated = installChineseTranslations(app, &translationError);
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
    const AppPaths paths = AppPaths::resolve(home, QApplication::applicationDirPath());
    // A second program over the same folder would fill and write the same files.
    const ProgramFolderLock lock(paths);
    if (lock.state() == ProgramFolderLock::State::HeldByOther) {
        std::fprintf(stderr, "quillet: %s\n", qPrintable(lock.heldMessage()));
        answerer.alert(lock.heldMessage(), QStringLiteral("提示"), false);
        return 1;
    }
    AppContext ctx(paths, &answerer);
    QString error;
    if (!ctx.open(&error)) {
        answerer.alert(QStringLiteral("无法打开数据库 ") + ctx.paths().databaseFile() + QStringLiteral("\n") + error,
                       QStringLiteral("错误"), false);
        return 1;
    }

    if (!translated)
        ctx.DebugOutN(QStringLiteral("Translations"), translationError);

    Tfm_Main main(ctx);
    answerer.setParent(&main);
    installPrinterSetupDialog(&main);
    answerer.setPersonPicker([&ctx](QWidget *parent, const QString &type, const QString &title) {
        return pickPerson(ctx, parent, type, title);
    });
    installAddressBookCommands(main);
    installPartyRecordDialog();
    installBillHistoryCommands(main);
    installWaybillCommands(main);
    installImportCommands(main);
    installBatchPrintCommands(&main);
    BankBillForm::batchHandler() = [](BankBillForm &form) { openDraftBatchWindow(form); };
    // The batch list's import and recognition buttons open those windows in their batch modes;
    // both list the batch rows again afterwards while the list window still exists.
    TfrmMutiPrint::importHandler() = [&ctx](TfrmMutiPrint &w) {
        QPointer<TfrmMutiPrint> list(&w);
        openBatchImport(ctx, &w, [list] {
            if (list)
                list->ALoadGridData();
        });
    };
    TfrmMutiPrint::recognitionHandler() = [&ctx](TfrmMutiPrint &w) {
        QPointer<TfrmMutiPrint> list(&w);
        openBatchRecognition(ctx, &w,
                             MatchAddrBatchHooks{[list] { return !list.isNull(); }, [list] {
                                                     if (list)
                                                         list->ALoadGridData();
                                                 }});
    };
    installDesignCommands(main);
    installSetupCommands(main);
    // Template management opens the offset and picture windows of the design tools directly.
    templateWindowHooks().openOffsetWindow = [&ctx](QWidget *parent, int id) { openPrintOffset(ctx, id, parent); };
    templateWindowHooks().showPicture = [&ctx](QWidget *parent, const QString &file, bool modal) {
        if (TfrmImageShow *w = showPictureFile(ctx, file, {}, parent); w && modal)
            w->exec();
    };
    installTemplateCommands(main);
    installMigrationCommands(main);
    main.setBillForm(QStringLiteral("m_new_zp"), [](Tfm_Main &m) -> QWidget * { return TfmCheckZP::create(m.ctx()); });
    main.setBillForm(QStringLiteral("m_new_jzd"), [](Tfm_Main &m) -> QWidget * { return TfmCheckJZD::create(m.ctx()); });
    main.setBillForm(QStringLiteral("m_new_dhd"), [](Tfm_Main &m) -> QWidget * { return TfmCheckDHD::create(m.ctx()); });
    main.setBillForm(QStringLiteral("m_new_JKD"), [](Tfm_Main &m) -> QWidget * { return TfmCheckJKD::create(m.ctx()); });
    main.setBillForm(QStringLiteral("m_new_cdhp"), [](Tfm_Main &m) -> QWidget * { return TfmCheckCDHP::create(m.ctx()); });
    main.setBillForm(QStringLiteral("m_new_JWH"), [](Tfm_Main &m) -> QWidget * { return TfmCheckJWH::create(m.ctx()); });
    main.setBillForm(QStringLiteral("m_new_Def"), [](Tfm_Main &m) -> QWidget * { return TfmCheckDef::create(m.ctx()); });
    if (ctx.UseDefaultIssuer) {
        QString issuerError;
        ctx.DefaultIssuer = loadDefaultIssuer(ctx.db(), &issuerError);
        if (!issuerError.isEmpty())
            answerer.alert(QStringLiteral("读取默认出票人失败：") + issuerError, QStringLiteral("错误"), false);
    }
    if (!main.startUp())
        return 0; // the login was cancelled or refused (said already)
    // Maximised; without a window manager the size is set by hand.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        main.setGeometry(screen->availableGeometry());
    main.showMaximized();
    QCoreApplication::processEvents();
    Tfm_Boot(ctx.paths().imageDir() + QStringLiteral("Sys_boot.jpg")).showFor(500);
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnvik票据打印"));
    return QApplication::exec();
}
