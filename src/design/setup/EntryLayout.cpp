/*
 * Free functions behind the entry-screen layout editor. They read a kind's items from NameDict, a
 * template's screen settings and tick captions from CKTypeTable, and a placed item's row from
 * ckControl, then turn those rows into ItemFields and write them back. saveLayoutItem updates the
 * one ckControl row with the upper-cased name or inserts a new one, and it refuses when more than
 * one row exists. nudged and resized work out arrow-key moves and size changes;
 * rebuildTemplateCache hands the template to TemplateCatalogue.
 */
#include "EntryLayout.h"

#include "bills/TemplateCatalogue.h"
#include "core/AppContext.h"
#include "core/Database.h"

#include <QSqlRecord>

namespace quillet {

// Spaces and case are ignored, so " shape " gives Rectangle; an empty type counts as TEXT, and an
// unknown type gives None.
LayoutControl layoutControlFor(const QString &ctlType)
{
    const QString t = ctlType.trimmed().toUpper();
    if (t.isEmpty() || t == u"TEXT")
        return LayoutControl::Edit;
    if (t == u"SHAPE")
        return LayoutControl::Rectangle;
    if (t == u"LINE")
        return LayoutControl::Line;
    if (t == u"CHECKBOX")
        return LayoutControl::CheckBox;
    if (t == u"LABEL")
        return LayoutControl::Label;
    return LayoutControl::None;
}

namespace {

// CtlName is upper-cased and CtlType is trimmed and upper-cased, so comparing them needs no
// further folding.
KindItem kindItemFrom(const QSqlRecord &r)
{
    return {r.value(QStringLiteral("CtlName")).toString().toUpper(), r.value(QStringLiteral("CtlLabel")).toString(),
            r.value(QStringLiteral("CtlType")).toString().trimmed().toUpper(),
            r.value(QStringLiteral("CtlData")).toString()};
}

} // namespace

// Items come in descending ShowOrd order, then by ID.
QList<KindItem> loadKindItems(Database &db, const QString &kind, QString *error)
{
    QList<KindItem> items;
    const auto rows = db.records(QStringLiteral("select CtlName,CtlLabel,CtlType,CtlData from NameDict "
                                                "where CheckTypeName=? order by ShowOrd desc, ID"),
                                 {kind}, error);
    for (const QSqlRecord &r : rows)
        items << kindItemFrom(r);
    return items;
}

std::optional<KindItem> findKindItemByLabel(Database &db, const QString &kind, const QString &label)
{
    const auto rows = db.records(
        QStringLiteral("select CtlName,CtlLabel,CtlType,CtlData from NameDict where CtlLabel=? and CheckTypeName=?"),
        {label, kind});
    if (rows.isEmpty())
        return std::nullopt;
    return kindItemFrom(rows.first());
}

// An empty ImgFile falls back to the default picture name, so imageFile is never empty.
std::optional<TemplateScreen> loadTemplateScreen(Database &db, int id, QString *error)
{
    const auto rows = db.records(QStringLiteral("select THeight,TWidth,ImgFile,TypeDescribe,CheckBoxs from CKTypeTable "
                                                "where CheckTypeID=?"),
                                 {id}, error);
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord &r = rows.first();
    TemplateScreen s;
    s.height = r.value(QStringLiteral("THeight")).toInt();
    s.width = r.value(QStringLiteral("TWidth")).toInt();
    s.imageFile = r.value(QStringLiteral("ImgFile")).toString().trimmed();
    if (s.imageFile.isEmpty())
        s.imageFile = QStringLiteral("dhd_default.jpg");
    s.describe = r.value(QStringLiteral("TypeDescribe")).toString();
    s.checkBoxs = r.value(QStringLiteral("CheckBoxs")).toString();
    return s;
}

// Keeps only the shown geometry; font and default value start at ItemFields' defaults.
ItemFields freshRowFields(const ItemFields &shown)
{
    ItemFields f; // start font and no default value
    f.x = shown.x;
    f.y = shown.y;
    f.h = shown.h;
    f.w = shown.w;
    f.hidden = true; // the item has no row, so it is not shown yet
    return f;
}

// The name is upper-cased on both sides. When duplicates exist, the row with the lowest ID is
// used.
std::optional<StoredItem> loadStoredItem(Database &db, int id, const QString &name, QString *error)
{
    const auto rows = db.records(QStringLiteral("select SrcX,SrcY,SrcW,SrcH,CtlW,CtlH,NeedShow,Bold,Italic,UnderLine,"
                                                "CtlFontSize,CtlFontName,InitValue from ckControl "
                                                "where CheckTypeID=? and upper(CtlName)=? order by ID"),
                                 {id, name.toUpper()}, error);
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord &r = rows.first();
    const auto n = [&](const char *c) { return r.value(QString::fromLatin1(c)).toInt(); };
    StoredItem s;
    s.srcX = n("SrcX");
    s.srcY = n("SrcY");
    s.srcW = n("SrcW");
    s.srcH = n("SrcH");
    s.ctlW = n("CtlW");
    s.ctlH = n("CtlH");
    s.needShow = n("NeedShow");
    s.bold = n("Bold");
    s.italic = n("Italic");
    s.underline = n("UnderLine");
    s.fontSize = n("CtlFontSize");
    s.fontName = r.value(QStringLiteral("CtlFontName")).toString();
    s.initValue = r.value(QStringLiteral("InitValue")).toString();
    return s;
}

// A line's thickness comes from bold + 1 along its shorter side. For example, ctlW 200, ctlH 3,
// bold 1 gives h 2 and w srcW. Font size and font name keep their ItemFields defaults when the row
// has none.
ItemFields fieldsFromStored(const StoredItem &row, LayoutControl control)
{
    ItemFields f;
    f.x = row.srcX;
    f.y = row.srcY;
    if (control == LayoutControl::Line) {
        if (row.ctlH < row.ctlW) {
            f.h = row.bold + 1;
            f.w = row.srcW;
        } else {
            f.w = row.bold + 1;
            f.h = row.srcH;
        }
    } else {
        f.h = row.srcH;
        f.w = row.srcW;
    }
    f.hidden = row.needShow <= 0;
    f.initValue = row.initValue;
    f.bold = row.bold > 0;
    f.italic = row.italic > 0;
    f.underline = row.underline > 0;
    if (row.fontSize > 0)
        f.fontSize = row.fontSize;
    if (!row.fontName.trimmed().isEmpty())
        f.fontName = row.fontName;
    return f;
}

// Only controls for which isRectangle is true are typed by name. Checks run in order SHAPE,
// DEFCHECK, LINE, so "DEFCHECKLINE" becomes CHECKBOX and "MYLINE2" becomes LINE.
QString newRowCtlType(LayoutControl control, const QString &name)
{
    if (!isRectangle(control))
        return QStringLiteral("TEXT");
    const QString n = name.toUpper();
    if (n == u"SHPHKR" || n == u"SHPSKR")
        return QStringLiteral("SHAPE");
    if (n.contains(u"DEFCHECK"))
        return QStringLiteral("CHECKBOX");
    if (n.contains(u"LINE"))
        return QStringLiteral("LINE");
    return QStringLiteral("TEXT");
}

// With duplicate rows it returns Duplicate without writing anything. The single visibility flag
// goes into both NeedPrint and NeedShow as "0" or "1". The label and CtlType are written only when
// a row is inserted.
SaveOutcome saveLayoutItem(Database &db, int id, const QString &name, LayoutControl control, const QString &label,
                           const ItemFields &f, QString *error)
{
    const QString upper = name.toUpper();
    QString err;
    const QStringList ids = db.column(
        QStringLiteral("select ID from ckControl where CheckTypeID=? and upper(CtlName)=?"), {id, upper}, &err);
    if (!err.isEmpty()) {
        if (error)
            *error = err;
        return SaveOutcome::Failed;
    }
    if (ids.size() > 1)
        return SaveOutcome::Duplicate;
    const QString shown = f.hidden ? QStringLiteral("0") : QStringLiteral("1");
    const auto flag = [](bool on) { return on ? 1 : 0; };
    bool ok;
    if (ids.size() == 1) {
        ok = db.exec(QStringLiteral("update ckControl set CheckTypeID=?,CtlName=?,SrcX=?,SrcY=?,SrcW=?,SrcH=?,"
                                    "NeedPrint=?,NeedShow=?,CtlFontName=?,CtlFontSize=?,InitValue=?,Bold=?,Italic=?,"
                                    "UnderLine=? where ID=?"),
                     {id, upper, f.x, f.y, f.w, f.h, shown, shown, f.fontName, f.fontSize, f.initValue.trimmed(),
                      flag(f.bold), flag(f.italic), flag(f.underline), ids.first().toLongLong()},
                     &err);
    } else {
        ok = db.exec(QStringLiteral("insert into ckControl (CheckTypeID,CtlName,CtlCName,CtlType,SrcX,SrcY,SrcW,SrcH,"
                                    "NeedPrint,NeedShow,CtlFontName,CtlFontSize,InitValue,Bold,Italic,UnderLine) "
                                    "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                     {id, upper, label, newRowCtlType(control, upper), f.x, f.y, f.w, f.h, shown, shown, f.fontName,
                      f.fontSize, f.initValue.trimmed(), flag(f.bold), flag(f.italic), flag(f.underline)},
                     &err);
    }
    if (!ok) {
        if (error)
            *error = err;
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

// Keeps the point 10 pixels inside the picture. For example, with width 500, x 485 and step 10, a
// right move gives min(495, 490) = 490; with x 15, a left move gives max(5, 10) = 10. A point
// already past the margin does not move.
QPoint nudged(QPoint p, Direction d, int step, QSize picture)
{
    constexpr int margin = 10;
    switch (d) {
    case Direction::Left:
        if (p.x() > margin)
            p.setX(std::max(p.x() - step, margin));
        break;
    case Direction::Up:
        if (p.y() > margin)
            p.setY(std::max(p.y() - step, margin));
        break;
    case Direction::Right:
        if (p.x() < picture.width() - margin)
            p.setX(std::min(p.x() + step, picture.width() - margin));
        break;
    case Direction::Down:
        if (p.y() < picture.height() - margin)
            p.setY(std::min(p.y() + step, picture.height() - margin));
        break;
    }
    return p;
}

// Left and Up shrink by one pixel, never below 1; Right and Down grow by one with no upper limit.
QSize resized(QSize s, Direction d)
{
    switch (d) {
    case Direction::Left:
        s.setWidth(std::max(s.width() - 1, 1));
        break;
    case Direction::Up:
        s.setHeight(std::max(s.height() - 1, 1));
        break;
    case Direction::Right:
        s.setWidth(s.width() + 1);
        break;
    case Direction::Down:
        s.setHeight(s.height() + 1);
        break;
    }
    return s;
}

// For example, "（A， B）" loses its brackets and space, and its full-width comma becomes a plain
// comma, giving "A,B".
QString cleanTickCaptions(const QString &typed)
{
    QString s = typed.trimmed();
    for (const QChar c : {u'(', u')', u'（', u'）', u'\'', u'%', u'*', u'?', u' '})
        s.remove(c);
    s.replace(u'，', u',');
    return s;
}

// Returns an empty string both when no row exists and when the query fails; only *error tells the
// two apart.
QString loadTickCaptions(Database &db, int id, QString *error)
{
    const auto v = db.scalar(QStringLiteral("select CheckBoxs from CKTypeTable where CheckTypeID=?"), {id}, error);
    return v ? v->toString() : QString();
}

bool storeTickCaptions(Database &db, int id, const QString &captions, QString *error)
{
    return db.exec(QStringLiteral("update CKTypeTable set CheckBoxs=? where CheckTypeID=?"), {captions, id}, error);
}

bool rebuildTemplateCache(AppContext &ctx, int id, QString *error)
{
    return TemplateCatalogue(ctx).buildCheckIniFile(id, error);
}

} // namespace quillet
