/*
 * Reads and writes the offset and size columns of one template's CKTypeTable row through the
 * context's database, with bound values. load turns the stored text into integers, using defaults
 * for missing values, and clamps the offsets. save writes all seven values and maps the count of
 * changed rows to an outcome. addCorrection runs load, a clamped addition and save in turn.
 * offsetSaveMessage gives the line the dialog shows for each outcome.
 */
#include "OffsetModel.h"

#include "bills/TemplateCatalogue.h"
#include "core/AppContext.h"
#include "core/Database.h"

#include <QSqlRecord>

#include <algorithm>

namespace quillet::design {

int clampTo(int value, OffsetRange range)
{
    // std::clamp needs min ≤ max, which each of the constant ranges keeps.
    return std::clamp(value, range.min, range.max);
}

QString offsetSaveMessage(OffsetSave outcome)
{
    switch (outcome) {
    case OffsetSave::Changed:
        return QStringLiteral("票据整体属性修改成功！");
    case OffsetSave::Unchanged:
        return QStringLiteral("票据整体属性没有变动！");
    case OffsetSave::NoTemplate:
        return QStringLiteral("请选择要设置的票据类型！");
    case OffsetSave::Failed:
        break;
    }
    // Failed, and any value outside the enum, ends up at the error message after the switch.
    return QStringLiteral("票据整体属性量修改出错！");
}

QList<OffsetTemplate> OffsetModel::templates(QString *error)
{
    QString err;
    const auto rows = m_ctx.db().records(
        QStringLiteral("Select distinct TypeName,CheckTYpeID From CKTypeTable where visiable=? order by TypeName"),
        {TemplateFlag::Enabled}, &err);
    if (error)
        *error = err;
    QList<OffsetTemplate> out;
    for (const QSqlRecord &r : rows)
        if (!r.value(0).toString().trimmed().isEmpty())
            out.append({r.value(1).toInt(), r.value(0).toString()});
    return out;
}

std::optional<OffsetValues> OffsetModel::load(int id, QString *typeName, QString *error)
{
    QString err;
    const auto rows = m_ctx.db().records(QStringLiteral("Select * From CKTypeTable where CheckTypeID=?"), {id}, &err);
    // The error is copied even when empty, which clears a message left by an earlier call.
    if (error)
        *error = err;
    // A database error and an unknown id both give nullopt; the caller can tell them apart only
    // through *error.
    if (!err.isEmpty() || rows.isEmpty())
        return std::nullopt;
    const QSqlRecord &r = rows.first();
    OffsetValues v;
    const auto read = [&](const char *column, int def) {
        const QVariant x = r.value(QLatin1String(column));
        bool ok = false;
        const int n = x.toString().trimmed().toInt(&ok);
        // A null value or text that is not an integer gives the default; " 15 " reads as 15, while
        // "1.5" falls back to the default.
        return x.isNull() || !ok ? def : n;
    };
    // A stored offset of 3500 reads as 3000.
    v.xMove = clampTo(read("XMove", 0), kMoveRange);
    v.yMove = clampTo(read("YMove", 0), kMoveRange);
    v.tWidth = read("TWidth", 780);
    v.tHeight = read("THeight", 420);
    v.pWidth = read("PWidth", 2300);
    v.pHeight = read("PHeight", 1270);
    // A size never set (0) reads as the default, as design mode reads it.
    if (v.pWidth < 1)
        v.pWidth = 2300;
    if (v.pHeight < 1)
        v.pHeight = 1270;
    const QString hv = r.value(QStringLiteral("HVPrint")).toString().trimmed();
    // Any non-blank value other than "0" counts as landscape.
    v.landscape = !hv.isEmpty() && hv != u"0";
    if (typeName)
        *typeName = r.value(QStringLiteral("TypeName")).toString();
    return v;
}

OffsetSave OffsetModel::save(int id, const OffsetValues &v, QString *error)
{
    // A non-positive id never reaches the database.
    if (id <= 0)
        return OffsetSave::NoTemplate;
    QString err;
    int rows = 0;
    const bool ok = m_ctx.db().exec(
        QStringLiteral("Update CKTypeTable set XMove=?,YMove=?,THeight=?,TWidth=?,PWidth=?,PHeight=?,HVPrint=? "
                       "where CheckTypeID=?"),
        {v.xMove, v.yMove, v.tHeight, v.tWidth, v.pWidth, v.pHeight,
         v.landscape ? QStringLiteral("1") : QStringLiteral("0"), id},
        &err, &rows);
    if (error)
        *error = err;
    // A failed statement or a negative count is Failed; zero changed rows reads as Unchanged.
    if (!ok || rows < 0)
        return OffsetSave::Failed;
    return rows > 0 ? OffsetSave::Changed : OffsetSave::Unchanged;
}

OffsetSave OffsetModel::addCorrection(int id, int dx, int dy, OffsetValues *result, QString *error)
{
    const auto v = load(id, nullptr, error);
    // When loading fails, a non-positive id gives NoTemplate; a missing row or a database error
    // gives Unchanged, with any database message left in *error.
    if (!v)
        return id <= 0 ? OffsetSave::NoTemplate : OffsetSave::Unchanged;
    OffsetValues n = *v;
    // A stored 2995 plus a dx of 10 is clamped to 3000. *result is filled before the save, so the
    // caller sees the new values even when the save fails.
    n.xMove = clampTo(n.xMove + dx, kMoveRange);
    n.yMove = clampTo(n.yMove + dy, kMoveRange);
    if (result)
        *result = n;
    return save(id, n, error);
}

} // namespace quillet::design
