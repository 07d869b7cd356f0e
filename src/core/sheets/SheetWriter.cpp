#include "SheetWriter.h"

#include "core/Gbk.h"
#include "core/SafeOutput.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

// Sheet names are at most 31 characters and may not hold []:*?/\ or begin or end with '.
QString sheetNameFor(const QString &wanted)
{
    QString name = wanted;
    for (QChar &c : name)
        if (QStringView(u"[]:*?/\\").contains(c))
            c = u'_';
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    name = name.left(31).trimmed();
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

QString failed(const QString &path, const QString &why)
{
    return QStringLiteral("写入Excel文件失败：") + QDir::toNativeSeparators(path) + QStringLiteral("（") + why
           + QStringLiteral("）");
}

} // namespace

bool writeXlsx(const QString &path, const QStringList &header, const QList<QStringList> &rows, QString *error,
               const QString &sheetName)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = failed(path, why);
        return false;
    };
    if (rows.size() + 1 > qsizetype(LXW_ROW_MAX))
        return fail(QStringLiteral("超过%1行").arg(LXW_ROW_MAX));
    qsizetype columns = header.size();
    for (const QStringList &r : rows)
        columns = std::max(columns, r.size());
    if (columns > LXW_COL_MAX)
        return fail(QStringLiteral("超过%1列").arg(LXW_COL_MAX));

    // Written to a new file in the same folder and renamed over the target only when complete.
    SafeOutputFile out(path);
    if (!out.open())
        return fail(out.errorString());
    const QByteArray tempName = QFile::encodeName(out.writePath());

    lxw_workbook_options options{};
    lxw_workbook *book = workbook_new_opt(tempName.constData(), &options);
    if (!book)
        return fail(QStringLiteral("无法创建工作簿"));
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetNameFor(sheetName).toUtf8().constData());
    lxw_format *head = workbook_add_format(book);
    format_set_bold(head);
    format_set_font_size(head, 9);
    format_set_num_format_index(head, 49); // "@", text
    lxw_format *body = workbook_add_format(book);
    format_set_font_size(body, 9);
    format_set_num_format_index(body, 49);

    std::vector<int> widths(size_t(columns), 0);
    lxw_error rc = LXW_NO_ERROR;
    auto writeRow = [&](lxw_row_t row, const QStringList &values, lxw_format *format) {
        for (qsizetype c = 0; c < values.size() && rc == LXW_NO_ERROR; ++c) {
            if (values[c].isEmpty())
                continue;
            rc = worksheet_write_string(sheet, row, lxw_col_t(c), values[c].toUtf8().constData(), format);
            widths[size_t(c)] = std::max(widths[size_t(c)], textWidthBytes(values[c]));
        }
    };
    if (sheet) {
        writeRow(0, header, head);
        for (qsizetype r = 0; r < rows.size() && rc == LXW_NO_ERROR; ++r)
            writeRow(lxw_row_t(r + 1), rows[r], body);
        for (size_t c = 0; c < widths.size() && rc == LXW_NO_ERROR; ++c)
            rc = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::clamp(widths[c] + 2, 6, 60), nullptr);
    } else {
        rc = LXW_ERROR_MEMORY_MALLOC_FAILED;
    }
    if (rc != LXW_NO_ERROR) {
        workbook_close(book); // frees the workbook; the partial file is dropped with the temporary
        return fail(QString::fromUtf8(lxw_strerror(rc)));
    }
    rc = workbook_close(book);
    if (rc != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(rc)));

    if (!out.commit())
        return fail(out.errorString());
    return true;
}

} // namespace quillet
