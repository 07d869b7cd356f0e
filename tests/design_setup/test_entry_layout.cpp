// Entry-field layout without windows: saving an item's screen box, the type of a created row,
// the keyboard bounds and the tick-box captions.

#include "design/setup/EntryLayout.h"
#include "support/TestSupport.h"

#include <QRect>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Id of the cheque template in a fresh TempHome, looked up by its TypeFirstName.
int chequeId(Database &db)
{
    return db.scalar("select CheckTypeID from CKTypeTable where TypeFirstName=?", {QStringLiteral("支票")})->toInt();
}

} // namespace

TEST(EntryLayout, NewRowTypeFollowsControlAndName)
{
    // The stored type depends on both the control and the name, with case ignored. A Rectangle
    // becomes SHAPE for shp names and CHECKBOX for DEFCHECK names. A Line becomes LINE. Every
    // other pairing gives TEXT, including a CheckBox named DEFCHECK0 and a Label named LINE9.
    const struct {
        LayoutControl control;
        const char *name;
        const char *type;
    } cases[] = {
        {LayoutControl::Rectangle, "shpHKR", "SHAPE"},     {LayoutControl::Rectangle, "SHPSKR", "SHAPE"},
        {LayoutControl::Rectangle, "DEFCHECK3", "CHECKBOX"}, {LayoutControl::Line, "LINE2", "LINE"},
        {LayoutControl::Rectangle, "BOXA", "TEXT"},        {LayoutControl::Edit, "ZDBZ", "TEXT"},
        {LayoutControl::CheckBox, "DEFCHECK0", "TEXT"},    {LayoutControl::Label, "LINE9", "TEXT"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(newRowCtlType(c.control, QString::fromLatin1(c.name)), QString::fromLatin1(c.type)) << c.name;
}

TEST(EntryLayout, ControlsByItemType)
{
    // Item types are matched without regard to case, and an empty type counts as an edit box.
    // Types with no layout control, such as IMAGE or MEMOX, give None.
    EXPECT_EQ(layoutControlFor(""), LayoutControl::Edit);
    EXPECT_EQ(layoutControlFor("text"), LayoutControl::Edit);
    EXPECT_EQ(layoutControlFor("Shape"), LayoutControl::Rectangle);
    EXPECT_EQ(layoutControlFor("LINE"), LayoutControl::Line);
    EXPECT_EQ(layoutControlFor("checkbox"), LayoutControl::CheckBox);
    EXPECT_EQ(layoutControlFor("LABEL"), LayoutControl::Label);
    EXPECT_EQ(layoutControlFor("IMAGE"), LayoutControl::None);
    EXPECT_EQ(layoutControlFor("MEMOX"), LayoutControl::None);
}

TEST(EntryLayout, KeyboardMovesStayInsideThePicture)
{
    // The expectations show a margin of 10 inside the 780x420 picture. Moving down from 405 by 10
    // stops at 410 = 420-10, and moving right from 765 by 10 stops at 770 = 780-10.
    const QSize pic(780, 420);
    EXPECT_EQ(nudged({100, 405}, Direction::Down, 10, pic), QPoint(100, 410));
    EXPECT_EQ(nudged({100, 410}, Direction::Down, 1, pic), QPoint(100, 410));
    // A point already past the bound, such as 415, is left where it is by a further move down
    // rather than clamped back to 410.
    EXPECT_EQ(nudged({100, 415}, Direction::Down, 1, pic), QPoint(100, 415)); // never pulled back up
    // Moving left from 11 by 10 stops at the lower bound 10 instead of reaching 1; moving up from
    // 10 by 1 stays at 10.
    EXPECT_EQ(nudged({11, 50}, Direction::Left, 10, pic), QPoint(10, 50));
    EXPECT_EQ(nudged({100, 10}, Direction::Up, 1, pic), QPoint(100, 10));
    EXPECT_EQ(nudged({765, 50}, Direction::Right, 10, pic), QPoint(770, 50));
    // Resizing changes one side by 1 and never goes below 1x1. Left and Up shrink the box; Right
    // and Down grow it.
    EXPECT_EQ(resized({1, 1}, Direction::Left), QSize(1, 1));
    EXPECT_EQ(resized({1, 1}, Direction::Up), QSize(1, 1));
    EXPECT_EQ(resized({5, 5}, Direction::Right), QSize(6, 5));
    EXPECT_EQ(resized({5, 5}, Direction::Down), QSize(5, 6));
}

TEST(EntryLayout, TickCaptionsAreCleaned)
{
    // Full-width and ASCII brackets, quotes, %, * and ? are dropped, spaces are trimmed, and the
    // full-width comma becomes ",". A text that cleans to nothing gives an empty string.
    EXPECT_EQ(cleanTickCaptions(QStringLiteral(" 加急（特快）， 保价 ,代收'% ")), QStringLiteral("加急特快,保价,代收"));
    EXPECT_EQ(cleanTickCaptions(QStringLiteral("(A)*,B?")), QStringLiteral("A,B"));
    EXPECT_EQ(cleanTickCaptions(QStringLiteral("（）'%*? ")), QString());
}

TEST(EntryLayout, SaveEditsTheRowWhateverTheCaseOfItsName)
{
    TempHome home;
    Database &db = home.db();
    const int id = chequeId(db);
    // Renames the seeded row to mixed case, so the save below, given "zdincomp", must find it
    // without regard to case.
    ASSERT_TRUE(db.exec("update ckControl set CtlName='zdInComp' where CheckTypeID=? and CtlName='ZDINCOMP'", {id}));
    ItemFields f;
    f.x = 120;
    f.y = 80;
    f.w = 200;
    f.h = 20;
    f.hidden = true;
    f.initValue = QStringLiteral("  ABC ");
    f.bold = true;
    ASSERT_EQ(saveLayoutItem(db, id, "zdincomp", LayoutControl::Edit, "收款人全称", f), SaveOutcome::Saved);
    const auto rows = db.records("select CtlName,SrcX,SrcY,SrcW,SrcH,NeedPrint,NeedShow,InitValue,Bold,CtlFontName "
                                 "from ckControl where CheckTypeID=? and upper(CtlName)='ZDINCOMP'",
                                 {id});
    // Still exactly one row: the save edits the existing row rather than adding one, and writes
    // its name back in capitals.
    ASSERT_EQ(rows.size(), 1);
    const QSqlRecord &r = rows.first();
    EXPECT_EQ(r.value("CtlName").toString(), "ZDINCOMP");
    EXPECT_EQ(r.value("SrcX").toInt(), 120);
    EXPECT_EQ(r.value("SrcY").toInt(), 80);
    EXPECT_EQ(r.value("SrcW").toInt(), 200);
    EXPECT_EQ(r.value("SrcH").toInt(), 20);
    // hidden=true is stored as "0" in both NeedPrint and NeedShow. The initial value is stored
    // trimmed, and bold is stored as 1.
    EXPECT_EQ(r.value("NeedPrint").toString(), "0");
    EXPECT_EQ(r.value("NeedShow").toString(), "0");
    EXPECT_EQ(r.value("InitValue").toString(), "ABC");
    EXPECT_EQ(r.value("Bold").toInt(), 1);
    EXPECT_EQ(r.value("CtlFontName").toString(), QStringLiteral("宋体"));

    f.hidden = false;
    // Saving again with hidden=false sets both flags to "1", read here together as the
    // concatenation "11".
    ASSERT_EQ(saveLayoutItem(db, id, "ZDINCOMP", LayoutControl::Edit, "收款人全称", f), SaveOutcome::Saved);
    EXPECT_EQ(db.scalar("select NeedPrint||NeedShow from ckControl where CheckTypeID=? and CtlName='ZDINCOMP'", {id})
                  ->toString(),
              "11");
}

TEST(EntryLayout, TwoRowsOfOneNameAreLeftAlone)
{
    TempHome home;
    Database &db = home.db();
    const int id = chequeId(db);
    // Two rows whose names differ only in case: the save reports Duplicate and writes neither, so
    // no row takes SrcX 300.
    ASSERT_TRUE(db.exec("insert into ckControl (CheckTypeID,CtlName,SrcX) values(?,'zdbz',7)", {id}));
    ASSERT_TRUE(db.exec("insert into ckControl (CheckTypeID,CtlName,SrcX) values(?,'ZDBZ',8)", {id}));
    ItemFields f;
    f.x = 300;
    EXPECT_EQ(saveLayoutItem(db, id, "ZDBZ", LayoutControl::Edit, "x", f), SaveOutcome::Duplicate);
    EXPECT_EQ(db.scalar("select count(*) from ckControl where CheckTypeID=? and SrcX=300", {id})->toInt(), 0);
}

TEST(EntryLayout, ACreatedRowGetsItsTypeLabelAndTheBoxesGeometryOnly)
{
    TempHome home;
    Database &db = home.db();
    const int id = chequeId(db);
    // Removes the row, so the save below has to create it.
    ASSERT_TRUE(db.exec("delete from ckControl where CheckTypeID=? and CtlName='SHPHKR'", {id}));
    ItemFields shown;
    shown.x = 120;
    shown.y = 80;
    shown.h = 20;
    shown.w = 200;
    shown.initValue = "ABC";
    shown.fontName = QStringLiteral("黑体");
    shown.fontSize = 14;
    shown.bold = true;
    // freshRowFields keeps only the shown box's geometry. The result is hidden, with an empty
    // value, the 宋体 font and no bold.
    const ItemFields fresh = freshRowFields(shown);
    EXPECT_EQ(QRect(fresh.x, fresh.y, fresh.w, fresh.h), QRect(120, 80, 200, 20));
    EXPECT_TRUE(fresh.hidden);
    EXPECT_TRUE(fresh.initValue.isEmpty());
    EXPECT_EQ(fresh.fontName, QStringLiteral("宋体"));
    EXPECT_FALSE(fresh.bold);
    ASSERT_EQ(saveLayoutItem(db, id, "shpHKR", LayoutControl::Rectangle, QStringLiteral("选取出票人"), fresh),
              SaveOutcome::Saved);
    const auto r = db.records("select CtlType,CtlCName,NeedShow,NeedPrint,InitValue from ckControl "
                              "where CheckTypeID=? and CtlName='SHPHKR'",
                              {id});
    ASSERT_EQ(r.size(), 1);
    // The created row gets SHAPE from the Rectangle control with an shp name, and the label as
    // CtlCName.
    EXPECT_EQ(r[0].value("CtlType").toString(), "SHAPE");
    EXPECT_EQ(r[0].value("CtlCName").toString(), QStringLiteral("选取出票人"));
    EXPECT_EQ(r[0].value("NeedShow").toString(), "0");
    EXPECT_EQ(r[0].value("NeedPrint").toString(), "0");
    EXPECT_EQ(r[0].value("InitValue").toString(), "");
}

TEST(EntryLayout, ALineTakesItsThicknessFromBold)
{
    StoredItem row;
    row.srcX = 5;
    row.srcY = 6;
    row.srcW = 300;
    row.srcH = 40;
    row.ctlW = 300;
    row.ctlH = 2;
    row.bold = 2;
    row.needShow = 1;
    // A line with ctlW greater than ctlH is horizontal: its width is srcW (300) and its thickness
    // comes from bold, where 2 gives 3.
    ItemFields f = fieldsFromStored(row, LayoutControl::Line);
    EXPECT_EQ(QSize(f.w, f.h), QSize(300, 3));
    row.ctlW = 2;
    row.ctlH = 300;
    f = fieldsFromStored(row, LayoutControl::Line);
    // A vertical line (ctlH > ctlW) takes width 3 from bold and height from srcH (40), not from
    // ctlH. An Edit simply uses srcW x srcH, and needShow 1 means not hidden.
    EXPECT_EQ(QSize(f.w, f.h), QSize(3, 40));
    f = fieldsFromStored(row, LayoutControl::Edit);
    EXPECT_EQ(QSize(f.w, f.h), QSize(300, 40));
    EXPECT_FALSE(f.hidden);
}
