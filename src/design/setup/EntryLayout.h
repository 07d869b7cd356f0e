#pragma once
// The entry-field layout of a template without windows: which control an item gets, reading
// and saving an item's screen geometry (SrcX … SrcH) in ckControl, the keyboard moves and
// resizes within the picture, and the captions of the template's free tick boxes.

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

namespace quillet {

class AppContext;
class Database;

// The control that stands for an item in the layout window.
enum class LayoutControl { None, Edit, Rectangle, Line, CheckBox, Label };

// By the item's type in NameDict (upper-cased; empty counts as "TEXT"). "IMAGE" and unknown
// types get no control.
LayoutControl layoutControlFor(const QString &ctlType);
// Lines are rectangles drawn as a line.
inline bool isRectangle(LayoutControl c) { return c == LayoutControl::Rectangle || c == LayoutControl::Line; }

// One item of a bill kind, as the item list shows it.
struct KindItem {
    QString code;  // CtlName, upper-cased
    QString label; // CtlLabel
    QString type;  // CtlType, upper-cased
    QString sample; // CtlData
};
// The kind's items, the list order (ShowOrd descending).
QList<KindItem> loadKindItems(Database &db, const QString &kind, QString *error = nullptr);
// The item whose label is `label` in the kind; nullopt when there is none.
std::optional<KindItem> findKindItemByLabel(Database &db, const QString &kind, const QString &label);

// What the template's entry screen is made of.
struct TemplateScreen {
    int width = 0, height = 0; // Twidth, Theight: the picture in pixels
    QString imageFile;         // the file below Image/; "dhd_default.jpg" when none
    QString describe;
    QString checkBoxs;
};
std::optional<TemplateScreen> loadTemplateScreen(Database &db, int id, QString *error = nullptr);

// What the fields of the layout window hold for the current item.
struct ItemFields {
    int x = 30, y = 30, h = 14, w = 20; // the start values of a fresh window
    bool hidden = false;
    QString initValue;
    QString fontName = QStringLiteral("宋体");
    int fontSize = 9;
    bool bold = false, italic = false, underline = false;
};

// The start values, for a row created on the spot for an item that had none: the geometry
// the boxes show, but neither the previously picked item's default value nor its font.
ItemFields freshRowFields(const ItemFields &shown);

// An item's stored row for a template.
struct StoredItem {
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int ctlW = 0, ctlH = 0;
    int needShow = 0;
    int bold = 0, italic = 0, underline = 0;
    int fontSize = 0;
    QString fontName, initValue;
};
// nullopt when the template has no row for the item (or on error, *error set).
std::optional<StoredItem> loadStoredItem(Database &db, int id, const QString &name, QString *error = nullptr);
// The fields the window shows for a stored row; a line takes its thickness from Bold + 1.
ItemFields fieldsFromStored(const StoredItem &row, LayoutControl control);

// CtlType of a row created by a save: "TEXT", except for rectangles: "SHAPE" for SHPHKR and
// SHPSKR, "CHECKBOX" for a name holding DEFCHECK, "LINE" for a name holding LINE.
QString newRowCtlType(LayoutControl control, const QString &name);

enum class SaveOutcome { Saved, Duplicate, Failed };
// Saves the item's fields into its row of the template (found by name without regard to
// case), creating the row when there is none; two or more rows are left alone (Duplicate).
// `label` becomes CtlCName of a new row. Failed: *error holds the database's text.
SaveOutcome saveLayoutItem(Database &db, int id, const QString &name, LayoutControl control, const QString &label,
                           const ItemFields &fields, QString *error = nullptr);

// Keyboard moves and resizes.
enum class Direction { Left, Up, Right, Down };
// Ctrl+arrow (and the arrow buttons): `step` pixels; left and up stop at 10, right at the
// picture's width − 10, down at its height − 10. Only the coordinate of the direction changes.
QPoint nudged(QPoint topLeft, Direction d, int step, QSize picture);
// Shift+arrow: one pixel narrower (left), lower (up), wider (right) or taller (down), never
// below 1.
QSize resized(QSize size, Direction d);

// The free tick boxes' captions as typed: trimmed, brackets (both widths), quotes, "%", "*",
// "?" and blanks removed, full-width commas made ",". Empty when nothing is left.
QString cleanTickCaptions(const QString &typed);
QString loadTickCaptions(Database &db, int id, QString *error = nullptr);
bool storeTickCaptions(Database &db, int id, const QString &captions, QString *error = nullptr);
inline const QString kInvalidCaptionsMessage = QStringLiteral("输入了无效的字符(引号\\?\\*\\(\\)\\%)!");

// Rebuilds the template's cache file (Temp/CheckIni/<id>.ini) from the database.
bool rebuildTemplateCache(AppContext &ctx, int id, QString *error = nullptr);

} // namespace quillet
