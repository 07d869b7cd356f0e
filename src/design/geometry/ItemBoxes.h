#pragma once
// Design mode's boxes: each printable item of a template drawn over the picture at the place,
// size and font the print engine prints it, split into lines and characters the way the
// engine splits them.

#include "DesignUnits.h"

#include <QList>
#include <QRect>
#include <QSqlRecord>
#include <QString>

#include <cstdint>
#include <vector>

namespace quillet::design {

// One ckControl row of a template with its catalogue entry.
struct DesignItem {
    int id = 0;
    QString code;      // CtlName
    QString caption;   // ckControl.CtlCName
    QString label;     // NameDict.CtlLabel
    QString sample;    // NameDict.CtlData
    QString initValue; // InitValue
    std::int64_t x = 0, y = 0, w = 0, h = 0, lineHeight = 0; // tenths of a millimetre
    int srcW = 0, srcH = 0;                                   // entry-screen size, pixels
    QString fontName;
    int fontSize = 0, breakFontSize = 0;
    bool bold = false, italic = false, underline = false;
    QString fitParam, breakNum, align;
    bool needPrint = true;

    static DesignItem fromRecord(const QSqlRecord &r);
};

struct ItemBox {
    QString name; // code, code + "L" + i, or + "R" + (k + 1)
    QString code;
    QString text;
    QRect rect; // view pixels
    QString fontName;
    int fontSize = 0;
    bool bold = false, italic = false, underline = false;
    int align = 0; // 0 left, 1 centre, 2 right
};

// The text a box shows: InitValue, else the sample text, else the label (each trimmed).
QString designText(const DesignItem &item);
// 0, 1 or 2 from the stored Align text ("" and anything else is left).
int alignOf(const QString &align);

// The boxes of one item; none when its text is empty. A full load uses 45 tenths as the line
// pitch of an item without one, a single repaint 50; the full load also paints without bold,
// italic and underline.
std::vector<ItemBox> buildItemBoxes(const DesignItem &item, const ViewScale &scale, bool fullLoad);

} // namespace quillet::design
