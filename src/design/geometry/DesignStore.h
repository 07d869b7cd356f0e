#pragma once
// What design mode reads and writes: one template's information and items, one field of one
// item, moves and batch changes over several items, the real size of the bill and the sample
// texts. Values are bound; column names come only from the fixed list below. Messages for
// boxes go through the context's answerer; status lines are returned.

#include "ItemBoxes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {
class AppContext;
}

namespace quillet::design {

// Columns of ckControl that design mode may write.
bool isDesignColumn(const QString &column);

struct TemplateInfo {
    int id = 0;
    QString kind;     // bill kind name (TypeFirstName)
    QString name;     // TypeName
    QString fullName; // kind + "（" + name + "）"
    int pageWidth = 2300, pageHeight = 1270; // tenths; values below 1 read as these
    QString picture;  // absolute path inside Image/, empty when none or refused
    int xMove = 0, yMove = 0;
    bool landscape = false;
};

// The picture file named by a template, only when it lies inside the program's Image/ folder.
QString pictureInImageFolder(const QString &imageDir, const QString &name);

// Size check of the bill: the stored tenths must lie in 1…3200 (height) and 1…3000 (width).
struct BillSizeCheck {
    bool ok = false;
    QString message;
    int width = 0, height = 0; // tenths to store
};
BillSizeCheck checkBillSize(const QString &widthCm, const QString &heightCm);

class DesignStore {
public:
    DesignStore(AppContext &ctx, int templateId) : m_ctx(&ctx), m_id(templateId) {}

    int templateId() const { return m_id; }
    // The template's information; nullopt (with *error) when it or its kind is not found.
    std::optional<TemplateInfo> loadTemplate(QString *error = nullptr);
    const QString &kind() const { return m_kind; }
    void setKind(const QString &kind) { m_kind = kind; }

    // Printable items joined with the catalogue; a full load gives every one (the caller
    // paints those with NeedPrint = 1), one item adds NeedPrint = 1 and its code.
    QList<DesignItem> items(const QString &code = {}, QString *error = nullptr);
    // "CtlCName=CtlName" lines of the printed items, by the catalogue's order, highest first.
    QStringList itemLines(QString *error = nullptr);

    // A full load stores both sizes of an item that lacks one, converted from the pixel sizes.
    void fillMissingSizes(const DesignItem &item, const ViewScale &scale);

    // One field of one item; the status line ("CODE:col=value属性保存成功~"), empty when nothing
    // was written. More than one row or a database error is shown in a box.
    QString saveField(const QString &code, const QString &column, const QString &value);

    // Moves each item by delta tenths along CtlX or CtlY; the number moved. Errors are shown.
    int moveItems(const QStringList &codes, const QString &column, int delta);

    // Batch changes; the returned status line is the count followed by the message, or
    // "影响了0个项目！".
    QString setAll(const QStringList &codes, const QString &column, const QVariant &value, const QString &message);
    enum class Extreme { Min, Max };
    QString alignTo(const QStringList &codes, const QString &column, Extreme which, int whenNone,
                    const QString &message);
    QString growAll(const QStringList &codes, const QString &column, int step, const QString &message);
    QString shrinkAll(const QStringList &codes, const QString &column, int step, const QString &message);
    QString distribute(const QStringList &codes, const QString &column, int increment);

    // The real size of the bill from entered centimetres; the status (shown in a box).
    BillSizeCheck saveBillSize(const QString &widthCm, const QString &heightCm);

    // The sample text of an item for every template of the kind; true when one row changed.
    bool updateSampleText(const QString &code, const QString &text);

    // Groups of the catalogue, and the lines a group selects ("数量*" matches the lines).
    QStringList groups(QString *error = nullptr);
    QStringList groupLines(const QString &group, const QStringList &allLines, QString *error = nullptr);

private:
    std::optional<QVariant> extreme(const QStringList &codes, const QString &column, Extreme which, QString *error);

    AppContext *m_ctx;
    int m_id;
    QString m_kind;
};

// The code of a list line "label=CODE": what follows the last "=" (a label may hold one).
QString codeOfLine(const QString &line);

} // namespace quillet::design
