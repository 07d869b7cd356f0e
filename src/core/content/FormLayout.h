#pragma once
// The description of one blank form: its paper, the rules and labels drawn on it, the named
// slots (blank places on the form) and where each item of the template sits in a slot.
// Both the picture of the form and the item geometry of the default template are computed
// from it, so the two cannot drift apart.

#include <QMarginsF>
#include <QPair>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillet::content {

// A blank place on the form, in millimetres from the paper's top-left corner. A boxed slot has
// ruled edges; a slot of character cells (digit boxes of an account or post code) lists them.
struct Slot {
    QString id;
    QRectF rect;
    bool boxed = false;
    std::vector<QRectF> cells;
};

// One drawing instruction of the form picture (millimetres).
struct Element {
    enum Kind { Box, Line, Text, Area, Field, Digits, Chars, Tick, Underline };
    Kind kind = Box;
    QRectF rect;
    QPointF p1, p2;     // Line
    QString text;       // Text, label of Field and Tick, place names of Digits
    QString id;         // slot the element defines
    QString align;      // Text: "center" (default), "left", "right", "vertical"
    QString color;      // "ink" (default), "accent" or "#rrggbb"
    double size = 0;    // text height in millimetres (0: the form's label size)
    double width = 0;   // line width in millimetres (0: thin)
    double split = 0;   // Field: label width; Digits: heading height
    int count = 0;      // Chars: number of cells
    bool bold = false;
    bool dash = false;
};

// Where one template item sits in its slot and how it prints.
struct Placement {
    QString code;        // item code as in the catalogue
    QString slot;        // slot id
    QMarginsF trim;      // millimetres taken off the slot's sides
    double size = 0;     // font size in points (0: the form's)
    double pad = 1.0;    // millimetres between the slot's left edge and the text
    int breakNum = 0;    // wrap width in double-byte characters (0: no wrapping)
    double breakSize = 0;  // font size after wrapping (0: two points smaller, at least 6)
    double lineHeight = 0; // line pitch of wrapped lines in millimetres (0: 1.4 times the font)
    int lines = 2;       // lines a wrapped item may take
    bool pitch = false;  // one character per cell of a character-cell slot
    bool center = false; // one character centred in the slot
    bool fullWidth = false; // the centred character is double-byte wide
    bool bold = false;
    bool show = true;
    QString init;        // default value
};

// The rows the default template stores for one item.
struct ItemGeometry {
    int ctlX = 0, ctlY = 0, ctlW = 0, ctlH = 0, ctlLH = 0; // tenths of a millimetre
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;             // picture pixels
    int fontSize = 10, breakFontSize = 10;
    QString breakNum, fitParam;                             // empty when not used
    QRectF ink; // where the printed text lands, millimetres (after the engine's x correction)
};

struct FormDescription {
    QString source; // file the description came from
    QString kind, describe, image, checkBoxs, hvPrint;
    QStringList copies; // further file names the picture is also shipped under
    double paperWidth = 0, paperHeight = 0; // millimetres
    double scale = 4;                       // picture pixels per millimetre
    QString fontName;
    double fontSize = 10;
    double labelSize = 3;                   // label text height, millimetres
    QString paperColor, inkColor, accentColor;
    QList<QPair<QString, QString>> options; // per-template cfg options, in file order
    std::vector<Element> elements;
    std::vector<Slot> slotList;
    std::vector<Placement> items;

    QSize pictureSize() const;
    int paperWidthTenths() const;
    int paperHeightTenths() const;
    const Slot *slot(const QString &id) const;
    const Placement *placement(const QString &code) const; // code compared without case
    // The slot rectangle an item uses (after its trim), millimetres.
    QRectF itemRect(const Placement &p) const;
    ItemGeometry geometry(const Placement &p) const;
    // Pixels of a rectangle in millimetres: the part inside its ruled edges.
    QRect pixelRect(const QRectF &mm) const;
};

// The x correction the print engine applies to every text: twice the average character width of
// the item's font, which for the fonts templates are made for is half the em, so one em in all.
double printShiftMm(double pointSize);
double pointsToMm(double pointSize);

std::optional<FormDescription> parseForm(const QByteArray &json, const QString &source, QString *error);
// Consistency of a description: slots inside the paper, items in known slots, geometry inside the
// paper and the picture. Returns the problems found.
QStringList checkForm(const FormDescription &form);

} // namespace quillet::content
