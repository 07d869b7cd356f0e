/*
 * Builds the print preview by handing each printed item's catalogue sample text to the PrintEngine
 * on a PrintSurface. printPreviewPage loads the template through DesignStore, reads its items,
 * then sets orientation and paper size before beginning a one-page job. It then draws the items
 * and ends the job. renderPreviewPage runs the same job on an ImageSurface and returns that
 * surface's picture.
 */
#include "PreviewRenderer.h"

#include "DesignStore.h"

#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"
#include "core/AppContext.h"
#include "core/Database.h"

#include <QSqlRecord>

namespace quillet::design {

QList<PreviewItem> previewItems(AppContext &ctx, int templateId, const QString &kind, QString *error)
{
    QString err;
    // Only items printed on this template (NeedPrint=1) whose catalogue entry for the template's
    // kind is marked printable take part.
    const auto rows = ctx.db().records(
        QStringLiteral("SELECT a.CtlName, b.ctlData, b.ctlLabel FROM ckControl AS a, NameDict AS b "
                       "WHERE a.CtlName=b.ctlName and a.NeedPrint=1 and b.PrintItem=1 and a.CheckTypeId=? "
                       "and b.CheckTypeName=?"),
        {templateId, kind}, &err);
    if (error)
        *error = err;
    QList<PreviewItem> out;
    for (const QSqlRecord &r : rows) {
        // The sample text is used first and the label only when it is blank; both are trimmed.
        QString text = r.value(1).toString().trimmed();
        if (text.isEmpty())
            text = r.value(2).toString().trimmed();
        out.append({r.value(0).toString(), text});
    }
    return out;
}

int drawPreviewItems(AppContext &ctx, PrintSurface &surface, int templateId, const QList<PreviewItem> &items,
                     std::int64_t xOffset, std::int64_t yOffset)
{
    PrintEngine engine(ctx, surface);
    int drawn = 0;
    for (const PreviewItem &item : items) {
        // Items with neither text are skipped and not counted.
        if (item.text.isEmpty())
            continue;
        // Each item goes through the same call used for real printing; only items the engine
        // reports as drawn are counted.
        if (engine.printTemplateItem(templateId, xOffset, QStringLiteral("##"), item.text, item.code, yOffset))
            ++drawn;
    }
    return drawn;
}

bool printPreviewPage(AppContext &ctx, PrintSurface &surface, int templateId, std::int64_t xOffset,
                      std::int64_t yOffset, QString *error)
{
    DesignStore store(ctx, templateId);
    QString err;
    const auto info = store.loadTemplate(&err);
    if (!info) {
        if (error)
            *error = err;
        return false;
    }
    const auto items = previewItems(ctx, templateId, info->kind, &err);
    // A failed item query stops before any job is begun on the surface.
    if (!err.isEmpty()) {
        if (error)
            *error = err;
        return false;
    }
    // Orientation and paper size must be set before begin; the checks stop at the first failure,
    // and every failure gives the same printer message.
    if (!surface.setLandscape(info->landscape) || !surface.setPaperSize(info->pageWidth, info->pageHeight)
        || !surface.begin(1, QStringLiteral("打印预览-") + info->name)) {
        if (error)
            *error = QStringLiteral("打印出错，请检查打印机是否可用！");
        return false;
    }
    drawPreviewItems(ctx, surface, templateId, items, xOffset, yOffset);
    // The count of drawn items is ignored; the result is whether the job ended successfully.
    return surface.end();
}

QImage renderPreviewPage(AppContext &ctx, int templateId, int dpi, std::int64_t xOffset, std::int64_t yOffset,
                         QString *error)
{
    ImageSurface surface(dpi);
    // On failure the picture is empty, and *error has been filled by printPreviewPage.
    if (!printPreviewPage(ctx, surface, templateId, xOffset, yOffset, error))
        return {};
    return surface.image();
}

} // namespace quillet::design
