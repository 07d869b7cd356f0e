/*
 * Builds and runs one SQL update that sets a column of a batch table to the joined text of up to
 * three pieces. Each piece is either a literal or an @-marked column reference. buildColumnRewrite
 * checks the table and names, and returns the statement with its bind values, or an error.
 * runColumnRewrite applies it, inside one transaction, to the whole table or to the listed ids.
 * The two message helpers word the confirmation and the result.
 */
#include "ColumnRewrite.h"

#include "core/Database.h"

#include <QSqlQuery>

namespace quillet {

QString rewriteEmptyQuestion(const QString &column)
{
    return QStringLiteral("你确信要置空所有的[") + column + QStringLiteral("]列吗？");
}

namespace {

// The column of `columns` named by `name` (case ignored), as the table spells it; empty when
// there is none.
QString findColumn(const QStringList &columns, const QString &name)
{
    // Matching ignores case, ID is never matched, and the table's own spelling is returned for use
    // in the SQL.
    for (const QString &c : columns)
        if (c.compare(name, Qt::CaseInsensitive) == 0 && c.compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0)
            return c;
    return {};
}

} // namespace

ColumnRewrite buildColumnRewrite(const QString &table, const QStringList &columns, const QString &target,
                                 const QString &piece1, const QString &piece2, const QString &piece3)
{
    ColumnRewrite r;
    // The table name is pasted into the SQL as given, so only these two names are let through.
    if (table != u"ReceiverList" && table != u"MultiPrintCDHP") {
        r.error = QStringLiteral("批量列表没有这个表：") + table;
        return r;
    }
    QString name = target;
    // Every '@' is removed, not just a leading one, before the name is trimmed.
    name.remove(u'@');
    name = name.trimmed();
    if (name.isEmpty()) {
        r.error = kRewriteNoTarget;
        return r;
    }
    r.column = findColumn(columns, name);
    if (r.column.isEmpty()) {
        r.error = QStringLiteral("没有这一列：") + name;
        return r;
    }
    QStringList parts;
    bool any = false;
    // Blank pieces are skipped. With pieces "@Name", "-" and "", the value is COALESCE(quoted
    // Name,'') || COALESCE(?,''), with "-" bound; when all three are blank, the column is set to
    // ''.
    for (const QString &raw : {piece1, piece2, piece3}) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty())
            continue;
        any = true;
        if (piece.contains(u'@')) {
            QString ref = piece;
            ref.remove(u'@');
            const QString column = findColumn(columns, ref.trimmed());
            if (column.isEmpty()) {
                r.error = QStringLiteral("没有这一列：") + ref.trimmed();
                return r;
            }
            parts << QStringLiteral("COALESCE(") + Database::quoteIdentifier(column) + QStringLiteral(",'')");
        } else {
            parts << QStringLiteral("COALESCE(?,'')");
            r.binds << piece;
        }
    }
    r.allEmpty = !any;
    const QString value = any ? parts.join(QStringLiteral(" || ")) : QStringLiteral("''");
    r.sql = QStringLiteral("update ") + table + QStringLiteral(" set ") + Database::quoteIdentifier(r.column)
            + QStringLiteral(" = ") + value;
    return r;
}

int runColumnRewrite(Database &db, const ColumnRewrite &rewrite, const QList<int> &ids, QString *error)
{
    // A rewrite that carries an error or has no SQL is refused with -1, and its error is reported.
    if (!rewrite.error.isEmpty() || rewrite.sql.isEmpty()) {
        if (error)
            *error = rewrite.error.isEmpty() ? kRewriteNoTarget : rewrite.error;
        return -1;
    }
    int changed = 0;
    const bool ok = db.transaction(
        [&](QString *e) {
            QSqlQuery q = db.query();
            if (ids.isEmpty()) {
                if (!db.run(q, rewrite.sql, rewrite.binds, e))
                    return false;
                changed = q.numRowsAffected();
                return true;
            }
            // Each id is bound after the piece values, matching the trailing "where ID=?";
            // negative affected counts are counted as 0.
            const QString sql = rewrite.sql + QStringLiteral(" where ID=?");
            for (int id : ids) {
                QVariantList binds = rewrite.binds;
                binds << id;
                if (!db.run(q, sql, binds, e))
                    return false;
                changed += std::max(0, q.numRowsAffected());
            }
            return true;
        },
        error);
    // Any failed statement fails the transaction and gives -1.
    return ok ? changed : -1;
}

QString rewriteResultMessage(const QString &table, const QString &column, int rows)
{
    // A zero or negative count is worded as no change or failure, in a shorter form for
    // MultiPrintCDHP.
    if (rows <= 0)
        return table == u"MultiPrintCDHP" ? QStringLiteral("没有修改或修改失败~")
                                          : QStringLiteral("没有修改任何记录或修改失败~");
    return QString::number(rows) + QStringLiteral("条收件人的【") + column + QStringLiteral("】修改成功！");
}

} // namespace quillet
