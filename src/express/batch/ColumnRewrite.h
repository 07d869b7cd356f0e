#pragma once
// The column rewrite of the batch lists ("@地址 = @省 + @市 + @地址"): a target column set to
// up to three pieces joined as text. A piece holding "@" names a column (every "@" removed),
// an empty piece is an empty text, anything else is a literal. Columns are checked against the
// table's real columns, literals are bound, and each piece counts as an empty text when NULL,
// so a missing province never wipes the address.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace quillet {

class Database;

struct ColumnRewrite {
    QString column;     // the target, "@" removed
    QString sql;        // update … set "col" = COALESCE(…,'') || …
    QVariantList binds; // the literals, in order
    QString error;      // why the rewrite cannot be built (empty when it can)
    bool allEmpty = false; // every piece empty: the column is emptied (ask first)
};

inline const QString kRewriteNoTarget = QStringLiteral("请选择要批量改写列~");
// "你确信要置空所有的[" + column + "]列吗？"
QString rewriteEmptyQuestion(const QString &column);

// Builds the statement over `table` (ReceiverList or MultiPrintCDHP); `columns` are the
// columns the pieces and the target may name (the grid's columns except ID).
ColumnRewrite buildColumnRewrite(const QString &table, const QStringList &columns, const QString &target,
                                 const QString &piece1, const QString &piece2, const QString &piece3);

// Runs the rewrite on every row (ids empty) or on the rows of those ids, in one transaction.
// The rows changed, or -1 with *error set.
int runColumnRewrite(Database &db, const ColumnRewrite &rewrite, const QList<int> &ids = {}, QString *error = nullptr);

// What the panel tells after a run: rows + "条收件人的【" + column + "】修改成功！", or the
// table's "nothing changed" text.
QString rewriteResultMessage(const QString &table, const QString &column, int rows);

} // namespace quillet
