// The template management and template exchange windows, driven headless.

#include "TemplatesFixture.h"

#include "design/templates/TemplateFiles.h"
#include "design/templates/ui/TemplateCommands.h"
#include "design/templates/ui/TfrmBillImportExport.h"
#include "design/templates/ui/TfrmCheckTypeMng.h"

#include "core/Database.h"
#include "core/IniFile.h"
#include "core/ui/DbGrid.h"
#include "core/ui/Tfm_Main.h"
#include "bills/forms/ui/TfmCheckZP.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Copies the global window hooks on construction and writes them back on destruction. Without
// this, lambdas that capture a test's locals would stay in the hooks after the test ends.
struct HooksGuard {
    TemplateWindowHooks saved = templateWindowHooks();
    ~HooksGuard() { templateWindowHooks() = saved; }
};

// Selects whole rows and makes the first of them current without changing the selection. Commands
// that read the selection and commands that read the current row then see the same template.
void selectRows(DbGrid *grid, const QList<int> &rows)
{
    grid->clearSelection();
    for (int r : rows)
        grid->selectionModel()->select(grid->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        grid->selectionModel()->setCurrentIndex(grid->model()->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
}

// Scans the rows in order for the one whose 編号 column holds the id. Returns -1 when no row does,
// which the caller's ASSERT_GE catches.
int rowOfId(DbGrid *grid, int id)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->value(r, QStringLiteral("编号")).toInt() == id)
            return r;
    return -1;
}

// Each command exists both as a button and as a menu item. The test fails when their enabled
// states differ; otherwise the button's state is returned.
bool enabled(TfrmCheckTypeMng &w, const char *buttonName, const char *itemName)
{
    const bool b = w.button(QString::fromLatin1(buttonName))->isEnabled();
    EXPECT_EQ(b, w.menuAction(QString::fromLatin1(itemName))->isEnabled()) << buttonName;
    return b;
}

} // namespace

TEST(TemplateWindows, ManagementPagesKindAndCommands)
{
    TempHome home;
    clearTemplates(home);
    addTemplate(home, 1, QStringLiteral("支票"), QStringLiteral("工行"), QStringLiteral("zp1.jpg"), 1, QStringLiteral("默认"));
    addTemplate(home, 2, QStringLiteral("支票"), QStringLiteral("建行"), QStringLiteral("zp2.jpg"), 1);
    addTemplate(home, 3, QStringLiteral("电汇单"), QStringLiteral("中行"), QStringLiteral("dhd3.jpg"), 1);
    addTemplate(home, 4, QStringLiteral("支票"), QStringLiteral("隐藏的"), QStringLiteral("zp4.jpg"), 1, "0", QStringLiteral("停用隐藏"));
    // Opening with template 2 preselects its kind 支票. Only the two visible 支票 templates are
    // listed, since 4 is hidden and 3 is another kind.
    TfrmCheckTypeMng w(home.ctx(), 2);
    // The opener's kind is preselected at the first listing.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("支票模板管理(查询2个)"));
    EXPECT_EQ(w.grid()->rowCount(), 2);
    // The kind column stays hidden in the grid.
    EXPECT_TRUE(w.grid()->isColumnHidden(w.grid()->columnOf(QStringLiteral("TypeFirstName"))));

    // For each page, the rows give the enabled commands and the number of 支票 rows shown. Page 0
    // lists visible ones, 1 common ones, 2 the single default and 3 the hidden template. The flags
    // match those commandsOfPage gives in the manager tests.
    const struct {
        int page;
        bool def, common, noCommon, hide, show, del;
        int rows;
    } pages[] = {
        {0, true, true, false, true, false, true, 2},
        {1, true, false, true, true, false, true, 2},
        {2, false, false, false, false, false, false, 1},
        {3, true, true, false, false, true, true, 1},
    };
    // Each page is listed before its rows are counted and the button and menu states are compared.
    for (const auto &p : pages) {
        w.setPage(p.page);
        w.list();
        EXPECT_EQ(w.grid()->rowCount(), p.rows) << p.page;
        EXPECT_EQ(enabled(w, "btSetToDefault", "nDefault"), p.def) << p.page;
        EXPECT_EQ(enabled(w, "btSet2Common", "nCommon"), p.common) << p.page;
        EXPECT_EQ(enabled(w, "btNoCommon", "nNoCommon"), p.noCommon) << p.page;
        EXPECT_EQ(enabled(w, "btHide", "nHide"), p.hide) << p.page;
        EXPECT_EQ(enabled(w, "btShow", "nShowing"), p.show) << p.page;
        EXPECT_EQ(enabled(w, "btDelete", "nDelete"), p.del) << p.page;
    }
    // 全部模板列表: every kind, first page, the buttons' own captions.
    w.setKind(QStringLiteral("支票"));
    // With a kind set, the default button names it. After showAll the caption turns generic, the
    // page goes back to 0, and all three visible templates of both kinds are listed.
    EXPECT_EQ(w.button(QStringLiteral("btSetToDefault"))->text(), QStringLiteral("设置为【默认】支票"));
    w.showAll();
    EXPECT_EQ(w.page(), 0);
    EXPECT_EQ(w.grid()->rowCount(), 3);
    EXPECT_EQ(w.button(QStringLiteral("btSetToDefault"))->text(), QStringLiteral("设置为【默认】模板"));
    // The key is upper-cased, bound, and emptied after listing.
    w.setKey(QStringLiteral("中"));
    // Only template 3, 中行, matches this key.
    w.search();
    EXPECT_EQ(w.grid()->rowCount(), 1);

    // Making the hidden template default from the hidden page puts it back in use.
    w.showAll();
    w.setPage(3);
    w.list();
    selectRows(w.grid(), {0});
    // Setting the default from the hidden page switches the window to page 2, the defaults. The
    // stored flags then read 默认 and 启用 together.
    w.makeDefault();
    EXPECT_EQ(w.page(), 2);
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("默认【支票票据】模板设置成功！"));
    EXPECT_EQ(home.db().scalar(QStringLiteral("select IsDefault||Visiable from CKTypeTable where CheckTypeID=4"))->toString(),
              QStringLiteral("默认启用"));
}

TEST(TemplateWindows, ManagementCloneDeletePictureAndDesignThroughTheMenu)
{
    HooksGuard guard;
    TempHome home;
    clearTemplates(home);
    addTemplate(home, 1, QStringLiteral("支票"), QStringLiteral("工行"), QStringLiteral("zp1.jpg"), 2);
    QStringList pictures;
    QList<int> designed;
    // The hooks record calls instead of opening windows. A modal picture is recorded with " modal"
    // appended.
    templateWindowHooks().showPicture = [&](QWidget *, const QString &file, bool modal) {
        pictures << file + (modal ? QStringLiteral(" modal") : QString());
    };
    templateWindowHooks().openOffsetWindow = [&](QWidget *, int id) { designed << id; };
    TfrmCheckTypeMng w(home.ctx(), 0);
    selectRows(w.grid(), {0});
    home.answers().answer("农行");
    // The clone, started from the menu, takes 农行 from the queue and adds template 2 to the grid.
    w.menuAction(QStringLiteral("nCloneTemplate"))->trigger();
    EXPECT_EQ(w.grid()->rowCount(), 2);
    const int row = rowOfId(w.grid(), 2);
    ASSERT_GE(row, 0);
    selectRows(w.grid(), {row});
    // A double click on the new row shows its picture, zp2.jpg, modally. nProperty then opens the
    // design window for id 2.
    emit w.grid()->doubleClicked(w.grid()->model()->index(row, 1));
    EXPECT_EQ(pictures, QStringList{home.ctx().paths().imageDir() + QStringLiteral("zp2.jpg modal")});
    w.menuAction(QStringLiteral("nProperty"))->trigger();
    EXPECT_EQ(designed, QList<int>{2});
    // Two yes answers cover the confirmations. Deleting template 2 removes its picture and leaves
    // zp1.jpg.
    home.answers().answer(true).answer(true);
    w.button(QStringLiteral("btDelete"))->click();
    EXPECT_EQ(w.grid()->rowCount(), 1);
    EXPECT_FALSE(QFile::exists(home.ctx().paths().imageDir() + QStringLiteral("zp2.jpg")));
    EXPECT_TRUE(QFile::exists(home.ctx().paths().imageDir() + QStringLiteral("zp1.jpg")));
}

TEST(TemplateWindows, ImportPageChoosesAPackageAndImports)
{
    TempHome home;
    clearTemplates(home);
    TfrmBillImportExport w(home.ctx(), true);
    QSignalSpy changed(&w, &TfrmBillImportExport::templatesChanged);
    // A file without the package extension is refused, and the import button stays disabled.
    w.chooseImportFile(home.path() + QStringLiteral("/list.txt"));
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("请选择标准的Tarnvik票据包，例如：中国银行进账单.bpk"));
    EXPECT_FALSE(w.button(QStringLiteral("btImport"))->isEnabled());

    // A damaged package: the clerk is told, the error goes to Config.ini.
    QFile bad(home.path() + QStringLiteral("/bad.bpk"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    QFile good(packageFixture(QStringLiteral("two-templates.bpk")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // The first 5000 bytes of a good package make a truncated one.
    bad.write(good.read(5000));
    bad.close();
    w.chooseImportFile(bad.fileName());
    EXPECT_TRUE(home.answers().lastMessage().startsWith(QStringLiteral(":),数据包访问异常！")));
    EXPECT_FALSE(IniFile(home.ctx().paths().configIni()).value(QStringLiteral("ERROR"), QStringLiteral("LASTERROR")).isEmpty());

    // The package's 支票 template lands in the chosen list at once, while the other stays in the
    // package list.
    w.chooseImportFile(packageFixture(QStringLiteral("two-templates.bpk")));
    EXPECT_EQ(w.chosenNames(), QStringList{QStringLiteral("支票（测试银行）")});
    EXPECT_EQ(w.packageNames(), QStringList{QStringLiteral("快递单（测试快递）")});
    // After moving all and importing, both templates come in and the progress reads 2/2.
    // templatesChanged fires once for the whole run, not once per template.
    w.moveAll();
    w.runImport();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("导入结束，成功导入单据2个!"));
    EXPECT_EQ(w.progressText(), QStringLiteral("2/2"));
    EXPECT_EQ(w.importedKinds(), (QStringList{QStringLiteral("支票"), QStringLiteral("快递单")}));
    EXPECT_EQ(changed.count(), 1);
    // Clearing the chosen list returns both names to the package list. Importing with none chosen
    // then only shows a message.
    w.clearChosen();
    EXPECT_TRUE(w.chosenNames().isEmpty());
    EXPECT_EQ(w.packageNames().size(), 2);
    w.runImport();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("请选择要导入的票据！"));
}

TEST(TemplateWindows, TheExportPanelAppearsAfterTwentyClicksWhileMaximised)
{
    TempHome home;
    clearTemplates(home);
    addTemplate(home, 1, QStringLiteral("支票"), QStringLiteral("工行"), QStringLiteral("zp1.jpg"), 2);
    TfrmBillImportExport w(home.ctx(), false);
    // Clicks made before maximising do not open the panel, yet they still count: a single click
    // once maximised is enough.
    for (int i = 0; i < 25; ++i)
        w.constructionClicked();
    EXPECT_FALSE(w.exportPanelShown());
    w.showMaximized();
    w.constructionClicked();
    EXPECT_TRUE(w.exportPanelShown());
    EXPECT_EQ(w.exportCandidates(), QStringList{QStringLiteral("支票（工行）")});
    w.exportSelectAll();
    // Only a .bpk target enables the export button.
    w.chooseExportFile(home.path() + QStringLiteral("/out.txt"));
    EXPECT_FALSE(w.button(QStringLiteral("btExport"))->isEnabled());
    w.chooseExportFile(home.path() + QStringLiteral("/out.bpk"));
    ASSERT_TRUE(w.button(QStringLiteral("btExport"))->isEnabled());
    w.button(QStringLiteral("btExport"))->click();
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("导出完成,成功导出1个单据！"));
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/out.bpk")));
}

TEST(TemplateWindows, TheMainWindowsCommandsOpenTheWindows)
{
    HooksGuard guard;
    TempHome home;
    Tfm_Main::Options o;
    o.printers = QStringList{"PDF"};
    Tfm_Main main(home.ctx(), o);
    QStringList changedKinds;
    // The hook collects the kinds each import reports as changed.
    templateWindowHooks().templatesChanged = [&](const QStringList &k) { changedKinds << k; };
    installTemplateCommands(main);
    // For each command, the single-shot timer runs inside the modal window's event loop. It
    // records the window's objectName, imports an old-format package when the window is the
    // exchange window, and closes the window so runCommand can return.
    for (const auto &[command, window] : {std::pair{"nTempManage", "TfrmCheckTypeMng"}, std::pair{"nImpExp", "TfrmBillImportExport"}}) {
        QString seen;
        QTimer::singleShot(0, [&] {
            QWidget *w = QApplication::activeModalWidget();
            seen = w ? w->objectName() : QString();
            if (auto *exchange = qobject_cast<TfrmBillImportExport *>(w)) {
                exchange->chooseImportFile(packageFixture(QStringLiteral("old-format.tvk")));
                exchange->runImport();
            }
            if (w)
                w->close();
        });
        main.runCommand(QString::fromLatin1(command));
        EXPECT_EQ(seen, QString::fromLatin1(window));
    }
    // Only the exchange run imports, and its package reports 电汇单 as the only changed kind.
    EXPECT_EQ(changedKinds, QStringList{QStringLiteral("电汇单")});
}

TEST(TemplateWindows, AnOpenFormsTabLeadsToManagementAndAnImportRefillsItsLists)
{
    HooksGuard guard;
    TempHome home;
    Tfm_Main::Options o;
    o.screen = QSize(1280, 800);
    o.printers = QStringList{"PDF"};
    Tfm_Main main(home.ctx(), o);
    // Registers a factory for the cheque form under m_new_zp, so running that command opens the
    // form as an MDI child.
    main.setBillForm("m_new_zp", [](Tfm_Main &m) -> QWidget * { return TfmCheckZP::create(m.ctx()); });
    installTemplateCommands(main);
    main.runCommand("m_new_zp");
    ASSERT_EQ(main.openChildCount(), 1);
    auto *form = qobject_cast<TfmCheckZP *>(main.mdiArea()->subWindowList().first()->widget());
    ASSERT_NE(form, nullptr);
    // The form's template id and kind text are noted so the check after the import can prove they
    // stayed in place.
    const int current = home.ctx().CurrentCheckTypeId;
    const QString currentName = form->cbFirstTypeName->currentText();
    ASSERT_GT(current, 0);

    // The tab "配置常用模板" opens template management with the form's kind chosen.
    QString title;
    // The timer is set before the tab click so that it runs inside the management window's modal
    // loop. If no tab matches, title stays empty and the check below fails.
    QTimer::singleShot(0, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            title = w->windowTitle();
            w->close();
        }
    });
    // The tab is found by its text, and its click signal is emitted directly.
    for (int i = 0; i < form->tbcCheckTypeName->count(); ++i)
        if (form->tbcCheckTypeName->tabText(i) == kConfigureCommonTab)
            emit form->tbcCheckTypeName->tabBarClicked(i);
    EXPECT_TRUE(title.startsWith(QStringLiteral("支票模板管理(查询"))) << title.toStdString();

    // 新模板导入 brings a cheque template: the form lists it and keeps its own.
    QTimer::singleShot(0, [&] {
        if (auto *exchange = qobject_cast<TfrmBillImportExport *>(QApplication::activeModalWidget())) {
            exchange->chooseImportFile(packageFixture(QStringLiteral("two-templates.bpk")));
            exchange->runImport();
            exchange->close();
        }
    });
    // The import through nImpExp refills the open form's combo box with the new template, while
    // its current text, its template id and CurrentCheckTypeId stay the same.
    main.runCommand("nImpExp");
    QStringList names;
    for (int i = 0; i < form->cbFirstTypeName->count(); ++i)
        names << form->cbFirstTypeName->itemText(i);
    EXPECT_TRUE(names.join(u',').contains(QStringLiteral("测试银行"))) << names.join(u',').toStdString();
    EXPECT_EQ(form->cbFirstTypeName->currentText(), currentName);
    EXPECT_EQ(form->currentTemplateId(), current);
    EXPECT_EQ(home.ctx().CurrentCheckTypeId, current);
    // closeAllForms must succeed while the form is still open.
    EXPECT_TRUE(main.closeAllForms());
}
