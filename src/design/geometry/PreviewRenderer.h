#pragma once
// The print preview's page: each printed item's sample text drawn by the print engine itself
// (the same code that prints on paper and into PDFs) onto a picture at the screen's resolution.

#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>

namespace quillet {
class AppContext;
class PrintSurface;
} // namespace quillet

namespace quillet::design {

struct PreviewItem {
    QString code;
    QString text; // the catalogue's sample text, else its label (trimmed)
};

// Items the preview draws, in the order the database gives them.
QList<PreviewItem> previewItems(AppContext &ctx, int templateId, const QString &kind, QString *error = nullptr);

// Draws the items through the print engine on a surface with a job under way; the number of
// items drawn. Offsets in tenths of a millimetre.
int drawPreviewItems(AppContext &ctx, PrintSurface &surface, int templateId, const QList<PreviewItem> &items,
                     std::int64_t xOffset, std::int64_t yOffset);

// A whole job on the surface: paper of the template's real size, one page of the sample texts.
bool printPreviewPage(AppContext &ctx, PrintSurface &surface, int templateId, std::int64_t xOffset,
                      std::int64_t yOffset, QString *error = nullptr);

// The page as a picture at `dpi`, white, the template's real size.
QImage renderPreviewPage(AppContext &ctx, int templateId, int dpi, std::int64_t xOffset, std::int64_t yOffset,
                         QString *error = nullptr);

} // namespace quillet::design
