/*
 * Reads and writes a bill template's design in the database: the template's row in CKTypeTable,
 * and its items in ckControl joined by name with the NameDict catalogue. A DesignStore is bound to
 * one template id. loadTemplate must succeed first, because it sets the kind by which items,
 * itemLines, groups, groupLines and updateSampleText filter NameDict. The editing operations
 * change one column for a list of item codes, one update per code. They report database problems
 * through the context's alert and return a message with the count of rows changed.
 */
#include "DesignStore.h"

#include "bills/TemplateCatalogue.h"
#include "core/AppContext.h"
#include "core/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

namespace quillet::design {

namespace {

// saveField, setAll and alignTo build their SQL text with the column name, and they accept only
// the names in this list.
const QStringList kDesignColumns = {
    QStringLiteral("CtlX"),        QStringLiteral("CtlY"),          QStringLiteral("CtlW"),
    QStringLiteral("CtlH"),        QStringLiteral("CtlFontName"),   QStringLiteral("CtlFontSize"),
    QStringLiteral("Bold"),        QStringLiteral("Italic"),        QStringLiteral("UnderLine"),
    QStringLiteral("BreakNum"),    QStringLiteral("BreakFontSize"), QStringLiteral("CtlLH"),
    QStringLiteral("FitParam"),    QStringLiteral("Align"),         QStringLiteral("InitValue"),
};

const QString kItemsSql = QStringLiteral(
    "SELECT a.*,b.Id as tId, b.ctlData, b.ctlLabel FROM ckControl AS a, NameDict AS b "
    "WHERE a.CtlName=b.ctlName and b.PrintItem=1 and a.CheckTypeId=? and b.CheckTypeName=?");

QString zeroMessage()
{
    return QStringLiteral("影响了0个项目！");
}

QString countMessage(int n, const QString &message)
{
    // A count of zero or less gives the zero message. Otherwise the count comes before the
    // caller's text, so 3 and "个…" give "3个…".
    return n > 0 ? QString::number(n) + message : zeroMessage();
}

} // namespace

bool isDesignColumn(const QString &column)
{
    return kDesignColumns.contains(column);
}

QString codeOfLine(const QString &line)
{
    // Codes never hold "=", labels may: the code is what follows the last one.
    const qsizetype at = line.lastIndexOf(u'=');
    // Example: "Name = x=AMT" gives "AMT", and a line with no "=" is taken whole, trimmed.
    return at < 0 ? line.trimmed() : line.mid(at + 1).trimmed();
}

QString pictureInImageFolder(const QString &imageDir, const QString &name)
{
    const QString n = name.trimmed();
    // Names holding a path separator, and the dot entries, are refused before the file system is
    // asked, so only a plain file name inside the folder is looked up.
    if (n.isEmpty() || n.contains(u'/') || n.contains(u'\\') || n == u"." || n == u"..")
        return {};
    const QString dir = QDir(imageDir).canonicalPath();
    const QFileInfo file(QDir(imageDir).filePath(n));
    if (dir.isEmpty() || !file.exists())
        return {};
    const QString real = file.canonicalFilePath();
    // Comparing canonical paths also rejects a name that leads out of the folder through a link.
    // An empty result means the template has no picture.
    if (!real.startsWith(dir + u'/'))
        return {};
    return real;
}

BillSizeCheck checkBillSize(const QString &widthCm, const QString &heightCm)
{
    BillSizeCheck c;
    std::int64_t w = 0, h = 0;
    const bool wOk = centimetresToTenths(widthCm, &w);
    const bool hOk = centimetresToTenths(heightCm, &h);
    if (!wOk || !hOk || w < 1 || h < 1) {
        c.message = QStringLiteral("失败，票据的宽和高必须是大于0的数字（厘米）。");
        return c;
    }
    // The limits hold for the value stored (32.04 cm would store 3204).
    if (h > 3200) {
        c.message = QStringLiteral("失败，票据最高不能大于32厘米。");
        return c;
    }
    if (w > 3000) {
        c.message = QStringLiteral("失败，票据最宽不能大于30厘米。");
        return c;
    }
    c.ok = true;
    c.width = int(w);
    c.height = int(h);
    c.message = QStringLiteral("底图实际长和宽保存成功！");
    return c;
}

std::optional<TemplateInfo> DesignStore::loadTemplate(QString *error)
{
    QString err;
    const auto rows = m_ctx->db().records(QStringLiteral("select * from CKTypeTable where CheckTypeId=?"), {m_id}, &err);
    if (!err.isEmpty() || rows.isEmpty()) {
        if (error)
            *error = err.isEmpty() ? QStringLiteral("没有找到对应的单据信息~") : err;
        return std::nullopt;
    }
    const QSqlRecord &r = rows.first();
    TemplateInfo t;
    t.id = m_id;
    t.kind = r.value(QStringLiteral("TypeFirstName")).toString().trimmed();
    if (t.kind.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有找到对应的单据信息~");
        return std::nullopt;
    }
    t.name = r.value(QStringLiteral("TypeName")).toString();
    t.fullName = templateFullName(t.kind, r.value(QStringLiteral("TypeDescribe")).toString().isEmpty()
                                              ? t.name
                                              : r.value(QStringLiteral("TypeDescribe")).toString());
    const int pw = r.value(QStringLiteral("PWidth")).toInt();
    const int ph = r.value(QStringLiteral("PHeight")).toInt();
    // A missing or non-positive page size falls back to 2300 x 1270 tenths of a millimetre.
    t.pageWidth = pw < 1 ? 2300 : pw;
    t.pageHeight = ph < 1 ? 1270 : ph;
    t.picture = pictureInImageFolder(m_ctx->paths().imageDir(), r.value(QStringLiteral("ImgFile")).toString());
    t.xMove = r.value(QStringLiteral("XMove")).toInt();
    t.yMove = r.value(QStringLiteral("YMove")).toInt();
    const QString hv = r.value(QStringLiteral("HVPrint")).toString().trimmed();
    // Any HVPrint text other than empty or "0" means landscape.
    t.landscape = !hv.isEmpty() && hv != u"0";
    // Later NameDict queries filter by this kind, so they depend on this call having succeeded.
    m_kind = t.kind;
    return t;
}

QList<DesignItem> DesignStore::items(const QString &code, QString *error)
{
    QString sql = kItemsSql;
    QVariantList values{m_id, m_kind};
    if (!code.isEmpty()) {
        // With a code, only that item is returned, and only if NeedPrint is set. Without a code,
        // every item the catalogue marks printable is returned, whatever its NeedPrint.
        sql += QStringLiteral(" and a.NeedPrint=1 and a.CtlName=?");
        values << code;
    }
    QString err;
    const auto rows = m_ctx->db().records(sql, values, &err);
    // The error is always overwritten, and it is empty on success, so callers test it for
    // emptiness.
    if (error)
        *error = err;
    QList<DesignItem> out;
    for (const QSqlRecord &r : rows)
        out << DesignItem::fromRecord(r);
    return out;
}

QStringList DesignStore::itemLines(QString *error)
{
    QString err;
    const auto rows = m_ctx->db().records(
        QStringLiteral("select a.ID,a.CtlName,a.CtlCName from CkControl a,NameDict b where a.CtlName=b.CtlName and "
                       "b.CheckTypeName=? and b.PrintItem=1 and a.NeedPrint=1 and a.CheckTypeId=? "
                       "order by b.ShowOrd DESC"),
        {m_kind, m_id}, &err);
    if (error)
        *error = err;
    QStringList lines;
    // Each line reads "label=code", the form codeOfLine splits.
    for (const QSqlRecord &r : rows)
        lines << r.value(2).toString() + u'=' + r.value(1).toString();
    return lines;
}

void DesignStore::fillMissingSizes(const DesignItem &item, const ViewScale &scale)
{
    // Only an item missing its width or its height is touched. A stored dimension is written back
    // unchanged, and a missing one is taken from its on-screen size through the scale.
    if (item.w != 0 && item.h != 0)
        return;
    const auto w = item.w != 0 ? item.w : scale.toTenths(item.srcW);
    const auto h = item.h != 0 ? item.h : scale.toTenths(item.srcH);
    saveField(item.code, QStringLiteral("CtlW"), QString::number(w));
    saveField(item.code, QStringLiteral("CtlH"), QString::number(h));
}

QString DesignStore::saveField(const QString &code, const QString &column, const QString &value)
{
    if (!isDesignColumn(column))
        return {};
    QString err;
    const auto rows = m_ctx->db().records(QStringLiteral("select id,CheckTypeId,CtlName,") + column
                                             + QStringLiteral(" from CKControl where CheckTypeId=? and CtlName=?"),
                                         {m_id, code}, &err);
    if (!err.isEmpty()) {
        m_ctx->alert(QStringLiteral("保存错误") + err);
        return {};
    }
    // Two rows for one code in one template are reported, and nothing is written.
    if (rows.size() > 1) {
        m_ctx->alert(QStringLiteral("保存出错,同一个项目多条记录=！") + code + u',' + QString::number(m_id));
        return {};
    }
    if (rows.isEmpty())
        return {};
    const QSqlRecord &r = rows.first();
    const QVariant current = r.value(3);
    // Nothing is written when the value is unchanged, or when both the stored and the new value
    // are empty. An empty new value is stored as NULL. The text returned is non-empty only after a
    // write.
    if (!current.isNull() && current.toString() == value)
        return {};
    if (current.isNull() && value.isEmpty())
        return {};
    if (!m_ctx->db().exec(QStringLiteral("update CKControl set ") + column + QStringLiteral("=? where id=?"),
                         {value.isEmpty() ? QVariant() : QVariant(value), r.value(0)}, &err)) {
        m_ctx->alert(QStringLiteral("保存错误") + err);
        return {};
    }
    return code + u':' + column + u'=' + value + QStringLiteral("属性保存成功~");
}

int DesignStore::moveItems(const QStringList &codes, const QString &column, int delta)
{
    if (column != u"CtlX" && column != u"CtlY")
        return 0;
    // Positions stay on the page (0 to 3000), as the fields that show them do: a value moved
    // past an edge would be shown clamped and then written back clamped by the next save.
    const QString sql = QStringLiteral("update CkControl set ") + column + QStringLiteral("=min(3000,max(0,") + column
                        + QStringLiteral("+(?))) where CheckTypeId=? and CtlName=? ");
    // Example: a CtlX of 2950 moved by +100 is stored as 3000, and a CtlX of 20 moved by -50 is
    // stored as 0.
    int moved = 0;
    for (const QString &code : codes) {
        QString err;
        int rows = 0;
        // A database error stops the loop. A code matching no row or several rows is reported and
        // skipped, so moved counts only the codes that matched exactly one row.
        if (!m_ctx->db().exec(sql, {delta, m_id, code}, &err, &rows)) {
            m_ctx->alert(QStringLiteral("移动项目,修改错误！") + err);
            break;
        }
        if (rows != 1) {
            m_ctx->alert(QStringLiteral("修改错误！") + QStringLiteral("update CkControl set ") + column + u'=' + column
                        + QStringLiteral("+(") + QString::number(delta) + QStringLiteral(") where CheckTypeId=")
                        + QString::number(m_id) + QStringLiteral(" and CtlName=") + code);
            continue;
        }
        ++moved;
    }
    return moved;
}

QString DesignStore::setAll(const QStringList &codes, const QString &column, const QVariant &value,
                            const QString &message)
{
    if (!isDesignColumn(column))
        return zeroMessage();
    int changed = 0;
    for (const QString &code : codes) {
        QString err;
        int rows = 0;
        if (!m_ctx->db().exec(QStringLiteral("update ckControl set ") + column
                                 + QStringLiteral("=? where CheckTypeId=? and CtlName=?"),
                             {value, m_id, code}, &err, &rows)) {
            m_ctx->alert(QStringLiteral("Error:") + err);
            break;
        }
        // An unknown code adds 0, so the count reflects the rows actually updated.
        changed += rows;
    }
    return countMessage(changed, message);
}

std::optional<QVariant> DesignStore::extreme(const QStringList &codes, const QString &column, Extreme which,
                                             QString *error)
{
    QStringList marks;
    QVariantList values{m_id};
    for (const QString &c : codes) {
        // One placeholder per code, bound after the template id, so the codes are passed as
        // values.
        marks << QStringLiteral("?");
        values << c;
    }
    const QString sql = QStringLiteral("select ") + (which == Extreme::Min ? QStringLiteral("Min") : QStringLiteral("Max")) + u'(' + column
                        + QStringLiteral(") from ckControl where CheckTypeId=? and CtlName in(")
                        + marks.join(u',') + u')';
    return m_ctx->db().scalar(sql, values, error);
}

QString DesignStore::alignTo(const QStringList &codes, const QString &column, Extreme which, int whenNone,
                             const QString &message)
{
    if (!isDesignColumn(column) || codes.isEmpty())
        return zeroMessage();
    QString err;
    const auto v = extreme(codes, column, which, &err);
    if (!err.isEmpty()) {
        m_ctx->alert(QStringLiteral("Error:") + err);
        return zeroMessage();
    }
    QVariant value = v ? *v : QVariant();
    // whenNone replaces a missing or non-positive extreme: with a widest width of 0 and whenNone
    // 200, every width becomes 200. A whenNone of 0 or less turns this off.
    if (whenNone > 0 && (value.isNull() || value.toLongLong() <= 0))
        value = whenNone;
    if (value.isNull()) // every item lacks the value: nothing to align to, nothing is cleared
        return zeroMessage();
    return setAll(codes, column, value, message);
}

QString DesignStore::growAll(const QStringList &codes, const QString &column, int step, const QString &message)
{
    if (column != u"CtlW" && column != u"CtlH")
        return zeroMessage();
    int changed = 0;
    for (const QString &code : codes) {
        QString err;
        int rows = 0;
        if (!m_ctx->db().exec(QStringLiteral("update ckControl set ") + column + u'=' + column
                                 + QStringLiteral("+? where CheckTypeId=? and CtlName=?"),
                             {step, m_id, code}, &err, &rows)) {
            m_ctx->alert(QStringLiteral("Error:") + err);
            break;
        }
        changed += rows;
    }
    return countMessage(changed, message);
}

QString DesignStore::shrinkAll(const QStringList &codes, const QString &column, int step, const QString &message)
{
    if (column != u"CtlW" && column != u"CtlH")
        return zeroMessage();
    int changed = 0;
    QStringList unchanged;
    for (const QString &code : codes) {
        QString err;
        int rows = 0;
        // The condition column > step keeps a dimension above zero. Shrinking a width of 30 by 30
        // leaves it as it is, and the code is listed in the alert.
        if (!m_ctx->db().exec(QStringLiteral("update ckControl set ") + column + u'=' + column
                                 + QStringLiteral("-? where CheckTypeId=? and CtlName=? and ") + column + QStringLiteral(">?"),
                             {step, m_id, code, step}, &err, &rows)) {
            m_ctx->alert(QStringLiteral("Error:") + err);
            break;
        }
        if (rows == 0)
            unchanged << code + QStringLiteral("的") + column + QStringLiteral("更新失败！");
        changed += rows;
    }
    if (!unchanged.isEmpty())
        m_ctx->alert(unchanged.join(u'\n'));
    return countMessage(changed, message);
}

QString DesignStore::distribute(const QStringList &codes, const QString &column, int increment)
{
    if ((column != u"CtlX" && column != u"CtlY") || codes.isEmpty())
        return zeroMessage();
    QString err;
    // The first code's current value is the anchor, and if it has none, nothing moves.
    const auto first = m_ctx->db().scalar(QStringLiteral("select ") + column
                                             + QStringLiteral(" from ckControl where CheckTypeId=? and CtlName=?"),
                                         {m_id, codes.first()}, &err);
    if (!first || !err.isEmpty()) {
        if (!err.isEmpty())
            m_ctx->alert(QStringLiteral("Error:") + err);
        return column == u"CtlX" ? QStringLiteral("没有找到第一个项目的距左参数,中断分布动作！")
                                 : QStringLiteral("没有找到第一个项目的距顶参数,中断分布动作！");
    }
    // The first item keeps its place, and item k goes to base + k × increment. With base 100 and
    // increment 250, the second and third codes get 350 and 600.
    const qint64 base = first->toLongLong();
    int changed = 0;
    for (int k = 1; k < codes.size(); ++k) {
        int rows = 0;
        if (!m_ctx->db().exec(QStringLiteral("update ckControl set ") + column
                                 + QStringLiteral("=? where CheckTypeId=? and CtlName=?"),
                             {base + qint64(k) * increment, m_id, codes[k]}, &err, &rows)) {
            m_ctx->alert(QStringLiteral("Error:") + err);
            break;
        }
        changed += rows;
    }
    return countMessage(changed, QStringLiteral("个等宽分布修改成功！"));
}

BillSizeCheck DesignStore::saveBillSize(const QString &widthCm, const QString &heightCm)
{
    BillSizeCheck c = checkBillSize(widthCm, heightCm);
    if (!c.ok)
        return c;
    QString err;
    int rows = 0;
    if (!m_ctx->db().exec(QStringLiteral("update CKTypeTable set PWidth=?,PHeight=? where CheckTypeId=?"),
                         {c.width, c.height, m_id}, &err, &rows)
        || rows < 1) {
        // An update that matched no row counts as failure and is reported as the template not
        // being found.
        c.ok = false;
        c.message = QStringLiteral("保存错误") + (err.isEmpty() ? QStringLiteral("没有找到对应的单据信息~") : err);
    }
    return c;
}

bool DesignStore::updateSampleText(const QString &code, const QString &text)
{
    QString err;
    int rows = 0;
    if (!m_ctx->db().exec(QStringLiteral("update NameDict set CtlData=? where CheckTypeName=? and CtlName=?"),
                         {text.trimmed(), m_kind, code}, &err, &rows)) {
        m_ctx->alert(QStringLiteral("更新失败！") + err);
        return false;
    }
    // True only when exactly one NameDict row of this kind and code changed; the stored text is
    // trimmed.
    return rows == 1;
}

QStringList DesignStore::groups(QString *error)
{
    return m_ctx->db().column(QStringLiteral("select distinct Groups from NameDict where CheckTypeName=?"), {m_kind},
                             error);
}

QStringList DesignStore::groupLines(const QString &group, const QStringList &allLines, QString *error)
{
    QStringList out;
    // A group name containing "*" is a pattern over the given lines, and the database is not read.
    // With the stars removed, every line containing the rest is kept, so "*Amt" keeps each line
    // containing "Amt".
    if (group.contains(u'*')) {
        QString part = group;
        part.remove(u'*');
        for (const QString &line : allLines)
            if (line.contains(part))
                out << line;
        return out;
    }
    QString err;
    const auto rows = m_ctx->db().records(QStringLiteral("select CtlName,CtlLabel from NameDict where PrintItem=1 and "
                                                        "CheckTypeName=? and Groups=? order by ShowOrd Desc "),
                                         {m_kind, group}, &err);
    if (error)
        *error = err;
    // Lines use the same "label=code" form as itemLines.
    for (const QSqlRecord &r : rows)
        out << r.value(1).toString() + u'=' + r.value(0).toString();
    return out;
}

} // namespace quillet::design
