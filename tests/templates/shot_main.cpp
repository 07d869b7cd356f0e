// Shows the template management window over a fresh program folder and saves a screenshot of
// the screen: run under xvfb-run to look at the window as a clerk sees it.
//   templates_shot OUT.png [FOLDER]

#include "design/templates/ui/TfrmBillImportExport.h"
#include "design/templates/ui/TfrmCheckTypeMng.h"

#include "core/Answerer.h"
#include "core/AppContext.h"
#include "core/ui/DbGrid.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

using namespace quillet;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 2;
    QTemporaryDir tmp;
    const QString folder = args.size() > 2 ? args[2] : tmp.path();
    ScriptedAnswerer answers;
    AppContext ctx(AppPaths::at(folder), &answers);
    ctx.setRegistryFile(folder + QStringLiteral("/registry.ini"));
    if (!ctx.open())
        return 1;
    const bool exchange = args.size() > 3 && args[3] == QLatin1String("exchange");
    QWidget *w = nullptr;
    if (exchange) {
        auto *e = new TfrmBillImportExport(ctx, false);
        e->show();
        w = e;
        if (args.size() > 4)
            e->chooseImportFile(args[4]);
    } else {
        auto *m = new TfrmCheckTypeMng(ctx, 0);
        m->move(20, 20);
        m->show();
        if (m->grid()->rowCount() > 1)
            m->grid()->selectRow(1);
        w = m;
    }
    QTimer::singleShot(1500, [&] {
        QScreen *screen = QGuiApplication::primaryScreen();
        screen->grabWindow(0).save(args[1]);
        app.quit();
    });
    const int rc = app.exec();
    delete w;
    return rc;
}
