/*
 * Implements the three print surfaces: a recorder that appends each job, text and line to vectors
 * with the page index it fell on; a Qt printer or PDF surface that draws full page with zero
 * margins and shifts each position by the printer's unprintable left and top margins; and a
 * picture surface that lays out in 1200 dpi device units and scales them onto a screen-resolution
 * image. Page set-up belongs before begin; the printer and picture surfaces refuse it while a
 * painter is active. Drawing, new pages and end fail unless a job is running, and a font set
 * before begin is kept and given to the painter when it starts.
 */
#include "PrintSurface.h"

#include <algorithm>
#include <cmath>

#include "FontMap.h"
#include "PrintText.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>

namespace quillet {

// ---------------------------------------------------------------------------------------------
// Recorder

RecordingSurface::RecordingSurface(int dpiX, int dpiY, int physicalOffsetY)
    : m_dpiX(dpiX), m_dpiY(dpiY), m_offsetY(physicalOffsetY)
{
}

// Only remembered here; begin copies it into the job, so a change after begin leaves the running
// job's record as it was.
bool RecordingSurface::setLandscape(bool landscape)
{
    m_landscape = landscape;
    return true;
}

bool RecordingSurface::setPaperSize(int widthTenths, int heightTenths)
{
    m_paperW = widthTenths;
    m_paperH = heightTenths;
    return true;
}

// Fails when the test asked for a failing begin or a job is already running; otherwise records the
// job with the set-up of this moment and one page, so drawn items start on page 0.
bool RecordingSurface::begin(int copies, const QString &title)
{
    if (m_failBegin || m_active)
        return false;
    Job job;
    job.copies = copies;
    job.title = title;
    job.landscape = m_landscape;
    job.paperWidth = m_paperW;
    job.paperHeight = m_paperH;
    job.pages = 1;
    m_jobs.push_back(job);
    m_active = true;
    return true;
}

bool RecordingSurface::newPage()
{
    if (!m_active)
        return false;
    // Items drawn afterwards get the index pages - 1: after begin pages is 1 (page 0), after one
    // new page it is 2 (page 1).
    ++m_jobs.back().pages;
    return true;
}

bool RecordingSurface::end()
{
    if (!m_active)
        return false;
    m_jobs.back().ended = true;
    m_active = false;
    return true;
}

// Marks the job aborted only when one is running; with no job it just leaves the recorder
// inactive.
void RecordingSurface::abort()
{
    if (m_active)
        m_jobs.back().aborted = true;
    m_active = false;
}

bool RecordingSurface::drawText(std::int64_t x, std::int64_t y, const QString &text)
{
    if (!m_active)
        return false;
    // back() always has a job here: m_active is only set after begin pushed one, and clear resets
    // it along with the vectors.
    m_texts.push_back({x, y, text, m_font, m_jobs.back().pages - 1});
    return true;
}

bool RecordingSurface::drawLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, int width,
                                const QColor &colour)
{
    if (!m_active)
        return false;
    m_lines.push_back({x1, y1, x2, y2, width, colour, m_jobs.back().pages - 1});
    return true;
}

// Also ends any running job unmarked, since drawing with m_active still set would reach back() on
// the emptied job list.
void RecordingSurface::clear()
{
    m_lines.clear();
    m_texts.clear();
    m_jobs.clear();
    m_active = false;
}

// ---------------------------------------------------------------------------------------------
// Printer and PDF

struct PrinterSurface::Private {
    // A PDF or an empty name builds the printer from a default QPrinterInfo, a name from that
    // printer's info; requested keeps only a real printer's name, so missingPrinterName stays
    // empty for PDF and default.
    explicit Private(const QString &printerName, bool toPdf)
        : printer(toPdf || printerName.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(printerName),
                  QPrinter::HighResolution),
          pdf(toPdf), requested(toPdf ? QString() : printerName)
    {
        if (pdf)
            printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setFullPage(true);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    }

    // Unprintable margins of the printer, in device pixels (none for a PDF).
    QPoint physicalOffset() const
    {
        // Takes a copy of the layout in standard mode with the printer's minimum margins and turns
        // them into pixels at its resolution; only left and top are used.
        if (pdf)
            return {};
        QPageLayout layout = printer.pageLayout();
        layout.setMode(QPageLayout::StandardMode);
        layout.setMargins(layout.minimumMargins());
        const QMargins m = layout.marginsPixels(printer.resolution());
        return {m.left(), m.top()};
    }

    void applyPage()
    {
        // Paper is set only when both sides are positive; orientation is applied every time, so
        // setLandscape and setPaperSize may come in either order.
        if (paperW > 0 && paperH > 0) {
            // The page is drawn paperW across; in landscape the printer turns the size given.
            // Qt keeps a page size in whole points (rounded) and CUPS makes a custom size whole
            // points by cutting: a quarter point above the whole point below gives both the same
            // page, so a queue never centres the page on a sheet a point shorter (0.18 mm off).
            const auto fit = [](double side) { return (std::floor(side * 72.0 / 25.4) + 0.25) * 25.4 / 72.0; };
            // Worked example: 230 mm is 651.97 pt, floor 651, plus 0.25 gives 651.25 pt, about
            // 229.74 mm, which both rounding and cutting turn into 651 pt.
            const QSizeF mm = landscape ? QSizeF(fit(paperH / 10.0), fit(paperW / 10.0))
                                        : QSizeF(fit(paperW / 10.0), fit(paperH / 10.0));
            printer.setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        }
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // Full page and zero margins are set again after each size or orientation change so the
        // drawing origin stays the paper's corner.
        printer.setFullPage(true);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    }

    QPrinter printer;
    bool pdf = false;
    QString requested; // the printer asked for by name
    QPainter painter;
    QFont font;
    QColor colour = Qt::black;
    bool landscape = false;
    int paperW = 0, paperH = 0;
    // The unprintable left and top margin read at begin, added to every text and line position.
    QPoint offset;
};

PrinterSurface::PrinterSurface(const QString &printerName)
    : d(std::make_unique<Private>(printerName, false))
{
}

PrinterSurface::PrinterSurface(std::unique_ptr<Private> p) : d(std::move(p)) {}

// Ends a painter still painting so it is not destroyed while active on the printer.
PrinterSurface::~PrinterSurface()
{
    if (d->painter.isActive())
        d->painter.end();
}

std::unique_ptr<PrinterSurface> PrinterSurface::pdf(const QString &path)
{
    auto p = std::make_unique<Private>(QString(), true);
    p->printer.setOutputFileName(path);
    // new is used because the constructor taking Private is private.
    return std::unique_ptr<PrinterSurface>(new PrinterSurface(std::move(p)));
}

bool PrinterSurface::hasPrinter() const
{
    // A PDF always counts as having a printer; otherwise any installed printer counts, not
    // necessarily the one requested.
    return d->pdf || !QPrinterInfo::availablePrinterNames().isEmpty();
}

QString PrinterSurface::missingPrinterName() const
{
    // Empty for PDF and the default printer; the requested name when the system no longer lists
    // it.
    if (d->requested.isEmpty() || QPrinterInfo::availablePrinterNames().contains(d->requested))
        return {};
    return d->requested;
}

int PrinterSurface::dpiX() const
{
    return d->printer.logicalDpiX();
}

int PrinterSurface::dpiY() const
{
    return d->printer.logicalDpiY();
}

int PrinterSurface::physicalOffsetY() const
{
    return d->physicalOffset().y();
}

bool PrinterSurface::setLandscape(bool landscape)
{
    // Refused during a job; applied at once through applyPage, which uses both the stored
    // orientation and paper size.
    if (d->painter.isActive())
        return false;
    d->landscape = landscape;
    d->applyPage();
    return true;
}

bool PrinterSurface::setPaperSize(int widthTenths, int heightTenths)
{
    if (d->painter.isActive())
        return false;
    d->paperW = widthTenths;
    d->paperH = heightTenths;
    d->applyPage();
    return true;
}

bool PrinterSurface::begin(int copies, const QString &title)
{
    if (d->painter.isActive())
        return false;
    // Copies, title and offset are set before the painter starts; the font and pen come from the
    // last setFont, which may have been called before begin.
    d->printer.setCopyCount(copies);
    d->printer.setDocName(title);
    d->offset = d->physicalOffset();
    if (!d->painter.begin(&d->printer))
        return false;
    d->painter.setFont(d->font);
    d->painter.setPen(d->colour);
    return true;
}

bool PrinterSurface::newPage()
{
    return d->painter.isActive() && d->printer.newPage();
}

bool PrinterSurface::end()
{
    return d->painter.isActive() && d->painter.end();
}

// Does nothing when no job is running; otherwise cancels at the printer and then ends the painter.
void PrinterSurface::abort()
{
    if (!d->painter.isActive())
        return;
    d->printer.abort();
    d->painter.end();
}

bool PrinterSurface::isActive() const
{
    return d->painter.isActive();
}

void PrinterSurface::setFont(const PrintFont &font)
{
    // An empty name falls back to the default family; a size of 0 or less keeps QFont's default
    // point size. The font is stored for begin and averageCharWidth and given to the painter at
    // once during a job.
    QFont f(mapFontFamily(font.name.isEmpty() ? QStringLiteral("宋体") : font.name));
    if (font.size > 0)
        f.setPointSize(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    d->font = f;
    d->colour = font.colour;
    if (d->painter.isActive()) {
        d->painter.setFont(f);
        d->painter.setPen(font.colour);
    }
}

int PrinterSurface::averageCharWidth() const
{
    // The average width the bill templates were calibrated with: the Chinese system fonts
    // report half the em (the width of a Latin character). Measuring the installed font
    // instead would move every text by a different amount on every machine.
    const double points = d->font.pointSizeF() > 0 ? d->font.pointSizeF() : 9.0;
    // Worked example: 9 pt at 600 dpi is 9 × 600 / 72 / 2 = 37.5, rounded to 38 pixels; at 1200
    // dpi it is 75. A font without a point size counts as 9 pt.
    return int(std::lround(points * d->printer.logicalDpiX() / 72.0 / 2.0));
}

bool PrinterSurface::drawText(std::int64_t x, std::int64_t y, const QString &text)
{
    if (!d->painter.isActive())
        return false;
    // Qt draws at the baseline; the text's top goes at y.
    const double ascent = QFontMetricsF(d->font, &d->printer).ascent();
    // Example: offset (50, 60), y 100 and ascent 40 put the baseline at device y 200.
    d->painter.drawText(QPointF(double(x + d->offset.x()), double(y + d->offset.y()) + ascent), text);
    return true;
}

bool PrinterSurface::drawLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, int width,
                              const QColor &colour)
{
    if (!d->painter.isActive())
        return false;
    // The pen is saved and restored so the text colour survives; width is at least 1 and flat caps
    // end the line exactly at its end points.
    d->painter.save();
    QPen pen(colour);
    pen.setWidth(std::max(1, width));
    pen.setCapStyle(Qt::FlatCap);
    d->painter.setPen(pen);
    const QPointF o(d->offset);
    d->painter.drawLine(QPointF(double(x1), double(y1)) + o, QPointF(double(x2), double(y2)) + o);
    d->painter.restore();
    return true;
}

QPrinter *PrinterSurface::printer()
{
    return &d->printer;
}

// ---------------------------------------------------------------------------------------------
// Picture (screen)

// The page is laid out in the device units of a high-resolution printer (positions, fonts,
// the average character width) and scaled down onto the picture: laid out at the screen's own
// resolution, rounded glyph advances and character widths would put texts a pixel or two off
// from where the printer puts them.
namespace {
// The resolution that positions, font pixel sizes and average widths on the picture are given in.
constexpr int kImageDeviceDpi = 1200;
}

struct ImageSurface::Private {
    QImage image;
    QPainter painter;
    QFont font;
    QColor colour = Qt::black;
    int paperW = 0, paperH = 0;
    int screenDpi = 96;
};

// m_dpi is 1200 whatever dpi is passed; a dpi of 0 or less falls back to 96.
ImageSurface::ImageSurface(int dpi) : d(std::make_unique<Private>()), m_dpi(kImageDeviceDpi)
{
    // m_dpi is the resolution positions are given in; the picture itself has the screen's.
    d->screenDpi = dpi > 0 ? dpi : 96;
}

ImageSurface::~ImageSurface()
{
    if (d->painter.isActive())
        d->painter.end();
}

// Orientation is ignored: the picture is always paperW across; this only reports whether set-up is
// still allowed.
bool ImageSurface::setLandscape(bool)
{
    return !d->painter.isActive();
}

bool ImageSurface::setPaperSize(int widthTenths, int heightTenths)
{
    if (d->painter.isActive())
        return false;
    d->paperW = widthTenths;
    d->paperH = heightTenths;
    return true;
}

bool ImageSurface::begin(int, const QString &)
{
    if (d->painter.isActive())
        return false;
    // Sized from the paper at the screen resolution, 2300 by 1270 tenths when no paper was set,
    // and at least one pixel each way.
    const int w = int(deviceValue(d->paperW > 0 ? d->paperW : 2300, d->screenDpi));
    const int h = int(deviceValue(d->paperH > 0 ? d->paperH : 1270, d->screenDpi));
    d->image = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    // Fonts take their pixel size from the device's resolution: the printer's, while drawing.
    const int dpm = int(std::lround(m_dpi / 0.0254));
    d->image.setDotsPerMeterX(dpm);
    d->image.setDotsPerMeterY(dpm);
    d->image.fill(Qt::white);
    if (!d->painter.begin(&d->image))
        return false;
    d->painter.setRenderHints(QPainter::TextAntialiasing | QPainter::Antialiasing);
    // At 96 dpi, k is 0.08: a position of 1200 device units lands 96 pixels, one inch, from the
    // edge.
    const double k = double(d->screenDpi) / m_dpi;
    d->painter.scale(k, k);
    d->painter.setFont(d->font);
    d->painter.setPen(d->colour);
    return true;
}

bool ImageSurface::newPage()
{
    if (!d->painter.isActive())
        return false;
    // Only the last page is kept: a new page wipes the picture.
    d->image.fill(Qt::white);
    return true;
}

bool ImageSurface::end()
{
    if (!d->painter.isActive() || !d->painter.end())
        return false;
    // Back to the screen resolution (96 dpi gives 3780) so the finished picture reports its own
    // resolution.
    const int dpm = int(std::lround(d->screenDpi / 0.0254));
    d->image.setDotsPerMeterX(dpm);
    d->image.setDotsPerMeterY(dpm);
    return true;
}

void ImageSurface::abort()
{
    if (d->painter.isActive())
        d->painter.end();
}

bool ImageSurface::isActive() const
{
    return d->painter.isActive();
}

void ImageSurface::setFont(const PrintFont &font)
{
    QFont f(mapFontFamily(font.name.isEmpty() ? QStringLiteral("宋体") : font.name));
    if (font.size > 0)
        f.setPointSize(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    d->font = f;
    d->colour = font.colour;
    if (d->painter.isActive()) {
        d->painter.setFont(f);
        d->painter.setPen(font.colour);
    }
}

int ImageSurface::averageCharWidth() const
{
    // As the printer surface: half the em of the font's point size.
    const double points = d->font.pointSizeF() > 0 ? d->font.pointSizeF() : 9.0;
    return int(std::lround(points * m_dpi / 72.0 / 2.0));
}

bool ImageSurface::drawText(std::int64_t x, std::int64_t y, const QString &text)
{
    if (!d->painter.isActive())
        return false;
    // No offset is added; the ascent is measured on the image, which reports 1200 dpi while
    // drawing, so it matches the scaled coordinates.
    const double ascent = QFontMetricsF(d->font, &d->image).ascent();
    d->painter.drawText(QPointF(double(x), double(y) + ascent), text);
    return true;
}

bool ImageSurface::drawLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, int width,
                            const QColor &colour)
{
    if (!d->painter.isActive())
        return false;
    d->painter.save();
    QPen pen(colour);
    pen.setWidth(std::max(1, width));
    pen.setCapStyle(Qt::FlatCap);
    d->painter.setPen(pen);
    // End points and width are in device units and shrink with the painter's scale.
    d->painter.drawLine(QPointF(double(x1), double(y1)), QPointF(double(x2), double(y2)));
    d->painter.restore();
    return true;
}

const QImage &ImageSurface::image() const
{
    // Replaced by a new picture at the next begin.
    return d->image;
}

QStringList installedPrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

} // namespace quillet
