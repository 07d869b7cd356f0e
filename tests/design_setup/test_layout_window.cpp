// The entry-field layout window driven as a clerk would: picking, nudging, closing.

#include "core/IniFile.h"
#include "design/setup/EntryLayout.h"
#include "design/setup/ui/TfmCheckDesign.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <QRect>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Fixture: a fresh TempHome, the cheque template's id, and the template's picture size from
// loadTemplateScreen. The picture size is the bound for keyboard moves.
struct LayoutWindow : ::testing::Test {
    TempHome home;
    int id = 0;
    QSize picture;
    void SetUp() override
    {
        id = home.db().scalar("select CheckTypeID from CKTypeTable where TypeFirstName=?", {QStringLiteral("支票")})->toInt();
        const auto s = loadTemplateScreen(home.db(), id);
        ASSERT_TRUE(s);
        picture = QSize(s->width, s->height);
    }
    QVariant stored(const QString &code, const char *column)
    {
        // The column name is spliced into the SQL and the item code is bound as a parameter. A
        // missing row gives a null QVariant, which reads as 0.
        const auto v = home.db().scalar(QStringLiteral("select %1 from ckControl where CheckTypeID=? and CtlName=?")
                                            .arg(QString::fromLatin1(column)),
                                        {id, code});
        return v ? *v : QVariant();
    }
    static void key(TfmCheckDesign &w, Qt::Key k, Qt::KeyboardModifiers m)
    {
        // Keys are sent to the ckHidden tick box, a child widget of the window, rather than to the
        // window itself.
        QTest::keyClick(w.findChild<QCheckBox *>("ckHidden"), k, m);
    }
};

} // namespace

TEST_F(LayoutWindow, ANudgedItemIsSavedWhenAnotherIsPicked)
{
    const int y = stored("ZDINCOMP", "SrcY").toInt();
    const int x = stored("ZDINCOMP", "SrcX").toInt();
    TfmCheckDesign w(home.ctx(), id);
    ASSERT_TRUE(w.hasTemplate());
    w.show();
    w.pickListLine(QStringLiteral("收款人全称"));
    ASSERT_EQ(w.currentItem(), "ZDINCOMP");
    EXPECT_FALSE(w.unsaved());
    // By the expectations below, Ctrl+Down moves the item 1 pixel and Ctrl+Shift+Right moves it
    // 10. The move marks the window unsaved but writes nothing yet.
    key(w, Qt::Key_Down, Qt::ControlModifier);
    key(w, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w.unsaved());
    EXPECT_EQ(stored("ZDINCOMP", "SrcY").toInt(), y); // not yet
    // Picking another item saves the pending move, reports success in the title, and leaves the
    // control at the new position.
    w.pickListLine(QStringLiteral("出票人全称"));
    EXPECT_EQ(stored("ZDINCOMP", "SrcY").toInt(), y + 1);
    EXPECT_EQ(stored("ZDINCOMP", "SrcX").toInt(), x + 10);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("'收款人全称' 打印细节修改成功！"));
    EXPECT_EQ(w.layoutControl("ZDINCOMP")->pos(), QPoint(x + 10, y + 1));
}

TEST_F(LayoutWindow, AnItemWithoutARowGetsAHiddenOneWithoutThePreviousItemsValueAndFont)
{
    // Gives the first item a value, a font and bold, so their absence from the row created next
    // can be seen.
    ASSERT_TRUE(home.db().exec("update ckControl set InitValue='ABC',CtlFontName='黑体',CtlFontSize=15,Bold=1 "
                               "where CheckTypeID=? and CtlName='ZDINCOMP'",
                               {id}));
    ASSERT_TRUE(home.db().exec("delete from ckControl where CheckTypeID=? and CtlName='ZDOUTCOMP'", {id}));
    const QRect a(stored("ZDINCOMP", "SrcX").toInt(), stored("ZDINCOMP", "SrcY").toInt(),
                  stored("ZDINCOMP", "SrcW").toInt(), stored("ZDINCOMP", "SrcH").toInt());
    TfmCheckDesign w(home.ctx(), id);
    w.show();
    // ZDOUTCOMP has no row, so its control starts hidden.
    EXPECT_FALSE(w.layoutControl("ZDOUTCOMP")->isVisible());
    w.pickListLine(QStringLiteral("收款人全称"));
    w.pickListLine(QStringLiteral("出票人全称"));
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("'出票人全称' 打印细节修改成功！"));
    const auto rows = home.db().records("select SrcX,SrcY,SrcW,SrcH,NeedShow,NeedPrint,InitValue,CtlFontName,Bold,"
                                        "CtlType,CtlCName from ckControl where CheckTypeID=? and CtlName='ZDOUTCOMP'",
                                        {id});
    ASSERT_EQ(rows.size(), 1);
    const QSqlRecord &r = rows.first();
    // The created row takes the geometry of the previously picked item's box, but none of its
    // value, font or bold. It is hidden and typed TEXT, with the list label as CtlCName.
    EXPECT_EQ(QRect(r.value("SrcX").toInt(), r.value("SrcY").toInt(), r.value("SrcW").toInt(), r.value("SrcH").toInt()),
              a);
    EXPECT_EQ(r.value("NeedShow").toString(), "0");
    EXPECT_EQ(r.value("NeedPrint").toString(), "0");
    EXPECT_EQ(r.value("InitValue").toString(), "");
    EXPECT_EQ(r.value("CtlFontName").toString(), QStringLiteral("宋体"));
    EXPECT_EQ(r.value("Bold").toInt(), 0);
    EXPECT_EQ(r.value("CtlType").toString(), "TEXT");
    EXPECT_EQ(r.value("CtlCName").toString(), QStringLiteral("出票人全称"));
    EXPECT_FALSE(w.layoutControl("ZDOUTCOMP")->isVisible());
}

TEST_F(LayoutWindow, CtrlDownStopsAboveThePicturesBottomAndClosingRebuildsTheCache)
{
    const int x = stored("ZDINCOMP", "SrcX").toInt();
    {
        TfmCheckDesign w(home.ctx(), id);
        w.show();
        w.pickListLine(QStringLiteral("收款人全称"));
        // A hundred Ctrl+Shift+Down presses push the item as far down as the bound allows. The
        // final Ctrl+Down shows that it stays at height-10.
        for (int i = 0; i < 100; ++i)
            key(w, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        key(w, Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(w.layoutControl("ZDINCOMP")->pos(), QPoint(x, picture.height() - 10));
        EXPECT_EQ(w.findChild<QLineEdit *>("SrcY")->text(), QString::number(picture.height() - 10));
        // Closing saves the pending move and reports the template as changed. The block then ends,
        // destroying the window before the stored values are read.
        w.close();
        EXPECT_EQ(w.changedTemplates(), QSet<int>{id});
    }
    EXPECT_EQ(stored("ZDINCOMP", "SrcY").toInt(), picture.height() - 10);
    EXPECT_EQ(stored("ZDINCOMP", "SrcX").toInt(), x);
    // The per-template cache file, cacheDir + id + ".ini", holds the saved position under the
    // viewy and viewx sections.
    IniFile cache(home.ctx().paths().cacheDir() + QString::number(id) + ".ini");
    EXPECT_EQ(cache.value("viewy", "ZDINCOMP.y"), QString::number(picture.height() - 10));
    EXPECT_EQ(cache.value("viewx", "ZDINCOMP.x"), QString::number(x));
}

TEST_F(LayoutWindow, ShiftArrowsResizeAndTheHiddenBoxIsSavedWithTheNextPick)
{
    TfmCheckDesign w(home.ctx(), id);
    w.show();
    w.pickListLine(QStringLiteral("收款人全称"));
    const QSize before = w.layoutControl("ZDINCOMP")->size();
    // Shift+Right widens the box by 1 and Shift+Up shrinks its height by 1. Ticking the hidden box
    // hides the control at once.
    key(w, Qt::Key_Right, Qt::ShiftModifier);
    key(w, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(w.layoutControl("ZDINCOMP")->size(), before + QSize(1, -1));
    w.findChild<QCheckBox *>("ckHidden")->click();
    EXPECT_FALSE(w.layoutControl("ZDINCOMP")->isVisible());
    // The next pick saves both the new size and the hidden state, stored as "0" in NeedShow and
    // NeedPrint.
    w.pickListLine(QStringLiteral("出票人全称"));
    EXPECT_EQ(stored("ZDINCOMP", "SrcW").toInt(), before.width() + 1);
    EXPECT_EQ(stored("ZDINCOMP", "SrcH").toInt(), before.height() - 1);
    EXPECT_EQ(stored("ZDINCOMP", "NeedShow").toString(), "0");
    EXPECT_EQ(stored("ZDINCOMP", "NeedPrint").toString(), "0");
}

TEST_F(LayoutWindow, TickCaptionsTypedWithFullWidthSignsAreCleaned)
{
    TfmCheckDesign w(home.ctx(), id);
    w.show();
    // The captions prompt takes its answer from home.answers(). The cleaned text is stored in
    // CheckBoxs and shown on DEFCHECK0 and DEFCHECK1.
    home.answers().answer(QStringLiteral(" 加急（特快）， 保价 ,代收'% "));
    w.nCheckBoxSetClick();
    EXPECT_EQ(home.db().scalar("select CheckBoxs from CKTypeTable where CheckTypeID=?", {id})->toString(),
              QStringLiteral("加急特快,保价,代收"));
    EXPECT_EQ(static_cast<QCheckBox *>(w.layoutControl("DEFCHECK0"))->text(), QStringLiteral("加急特快"));
    EXPECT_EQ(static_cast<QCheckBox *>(w.layoutControl("DEFCHECK1"))->text(), QStringLiteral("保价"));

    // A text that cleans to nothing is refused with kInvalidCaptionsMessage. An empty answer is
    // treated as cancelled, and both leave the stored captions unchanged.
    home.answers().answer(QStringLiteral("（）'%*? "));
    w.nCheckBoxSetClick();
    EXPECT_EQ(home.answers().lastMessage(), kInvalidCaptionsMessage);
    home.answers().answer(QString()); // cancelled
    w.nCheckBoxSetClick();
    EXPECT_EQ(home.db().scalar("select CheckBoxs from CKTypeTable where CheckTypeID=?", {id})->toString(),
              QStringLiteral("加急特快,保价,代收"));
}

TEST_F(LayoutWindow, AnImageItemCannotBePickedAndNothingPickedSavesNothing)
{
    // Adds an IMAGE item to the name list. An IMAGE item gets no layout control, so picking it
    // reports that no definition was found.
    ASSERT_TRUE(home.db().exec("insert into NameDict (CheckTypeName,CtlName,CtlLabel,CtlType,ShowOrd) "
                               "values(?,'IMGLOGO','单位标志','IMAGE',1)",
                               {QStringLiteral("支票")}));
    TfmCheckDesign w(home.ctx(), id);
    w.show();
    EXPECT_EQ(w.layoutControl("IMGLOGO"), nullptr);
    w.pickListLine(QStringLiteral("单位标志"));
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("找不到对应的项目定义~~"));
    // With nothing picked, an explicit save fails and shows a hint, and an arrow button only
    // prompts in lbMessage.
    EXPECT_FALSE(w.saveCurrent(TfmCheckDesign::SaveMode::Explicit));
    EXPECT_EQ(home.answers().lastMessage(), QStringLiteral("部分未启用项目，可以点击左侧列表中的数据项目选中！"));
    w.arrowButton(Direction::Down);
    EXPECT_EQ(w.findChild<QLabel *>("lbMessage")->text(), QStringLiteral("请选取或点中需要配置或修改的项目！"));
}

TEST_F(LayoutWindow, ArrowButtonsMoveByTheStepAndSave)
{
    TfmCheckDesign w(home.ctx(), id);
    w.show();
    w.pickListLine(QStringLiteral("收款人全称"));
    const int x = stored("ZDINCOMP", "SrcX").toInt();
    // An arrow button moves the item by 3 and saves at once, so nothing is left unsaved.
    w.arrowButton(Direction::Left);
    EXPECT_EQ(stored("ZDINCOMP", "SrcX").toInt(), x - 3);
    EXPECT_FALSE(w.unsaved());
    EXPECT_EQ(w.findChild<QLabel *>("lbMessage")->text(), QStringLiteral("移动填写项目并不会影响打印位置"));
}

TEST_F(LayoutWindow, GeometryBoxesTakeDigitsOnlyAndAreKeptInRange)
{
    TfmCheckDesign w(home.ctx(), id);
    w.show();
    auto *x = w.findChild<QLineEdit *>("SrcX");
    auto *h = w.findChild<QLineEdit *>("SrcH");
    w.pickListLine(QStringLiteral("收款人全称"));
    const struct {
        QLineEdit *box;
        const char *typed;
        const char *column;
        int stored;
    } cases[] = {
        {x, "99999", "SrcX", 1000}, {x, "-7'", "SrcX", 7}, {x, "0", "SrcX", 5}, {h, "500", "SrcH", 120}, {h, "12", "SrcH", 12},
    };
    for (const auto &c : cases) {
        // Each case first resets X to 40 and H to 20, so one case's value cannot carry into the
        // next.
        x->setFocus();
        x->clear();
        x->setText("40");
        h->clear();
        h->setText("20");
        c.box->clear();
        QTest::keyClicks(c.box, QString::fromLatin1(c.typed)); // letters and signs are refused as typed
        QTest::keyClick(c.box, Qt::Key_Return);
        EXPECT_EQ(stored("ZDINCOMP", c.column).toInt(), c.stored) << c.typed ;
        EXPECT_EQ(w.currentItem(), "ZDINCOMP"); // Enter pressed no button
    }
}

TEST_F(LayoutWindow, EnteringTheTemplateBoxRewritesTheCacheFile)
{
    const QString file = home.ctx().paths().cacheDir() + QString::number(id) + ".ini";
    TfmCheckDesign w(home.ctx(), id);
    w.show();
    // Changes the row behind the window's back and deletes the cache file. A focus-in on the
    // template combo box must then rebuild the file from the database, giving 333.
    ASSERT_TRUE(home.db().exec("update ckControl set SrcY=333 where CheckTypeID=? and CtlName='ZDINCOMP'", {id}));
    QFile::remove(file);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w.findChild<QComboBox *>("cbTypeLastName"), &in);
    EXPECT_EQ(IniFile(file).value("viewy", "ZDINCOMP.y"), "333");
}
