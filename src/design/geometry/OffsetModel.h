#pragma once
// The overall print offset of one template and the sizes kept beside it in its CKTypeTable
// row: the list of enabled templates, loading by id, the save statement and its outcomes.

#include <QList>
#include <QString>

#include <optional>

namespace quillet {
class AppContext;
}

namespace quillet::design {

struct OffsetValues {
    int xMove = 0, yMove = 0;     // 0.1 mm, -3000…3000
    int tWidth = 780, tHeight = 420;   // entry screen, pixels
    int pWidth = 2300, pHeight = 1270; // real bill size, 0.1 mm
    bool landscape = false;            // HVPrint "1"
    bool operator==(const OffsetValues &) const = default;
};

struct OffsetRange {
    int min, max;
};
inline constexpr OffsetRange kMoveRange{-3000, 3000};
inline constexpr OffsetRange kTWidthRange{300, 1200};
inline constexpr OffsetRange kTHeightRange{200, 900};
inline constexpr OffsetRange kPWidthRange{300, 3000};
inline constexpr OffsetRange kPHeightRange{200, 3000};
// One arrow click: 1 mm.
inline constexpr int kArrowStep = 10;

int clampTo(int value, OffsetRange range);

struct OffsetTemplate {
    int id = 0;
    QString name; // TypeName
};

enum class OffsetSave { Changed, Unchanged, Failed, NoTemplate };

// The message of a save outcome ("票据整体属性修改成功！", …).
QString offsetSaveMessage(OffsetSave outcome);

class OffsetModel {
public:
    explicit OffsetModel(AppContext &ctx) : m_ctx(ctx) {}

    // Enabled templates with a name, by name.
    QList<OffsetTemplate> templates(QString *error = nullptr);
    // The values of one template; empty database values read as the defaults above.
    std::optional<OffsetValues> load(int id, QString *typeName = nullptr, QString *error = nullptr);
    // Writes the seven values of the template.
    OffsetSave save(int id, const OffsetValues &values, QString *error = nullptr);
    // Adds a correction read off the calibration sheet to the stored offset and saves.
    OffsetSave addCorrection(int id, int dx, int dy, OffsetValues *result = nullptr, QString *error = nullptr);

private:
    AppContext &m_ctx;
};

} // namespace quillet::design
