#pragma once
// What the print engine draws on: the real printer, a PDF file, or a recorder that keeps
// every drawn text with its device position and font (what tests assert on).
//
// Device coordinates are those of the printer's printable area, as the engine computes them:
// x and y in device pixels, y measured from the top of the printable area (the paper's top
// minus the physical top offset). A text is placed with its top at y.

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;

namespace quillet {

struct PrintFont {
    QString name; // as the template names it ("宋体"); surfaces map it to an installed font
    int size = 0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor colour = Qt::black;
    bool operator==(const PrintFont &) const = default;
};

class PrintSurface {
public:
    virtual ~PrintSurface() = default;

    // False when there is no printer to print on ("你需要安装打印机才能打印！").
    virtual bool hasPrinter() const { return true; }
    // The name of the printer asked for when it is not installed (any more); else empty.
    virtual QString missingPrinterName() const { return {}; }
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    // Height of the unprintable top margin in device pixels (0 for a PDF).
    virtual int physicalOffsetY() const = 0;

    // Page set-up, before begin().
    virtual bool setLandscape(bool landscape) = 0;
    // Paper size in tenths of a millimetre, as the page is drawn (width across).
    virtual bool setPaperSize(int widthTenths, int heightTenths) = 0;

    virtual bool begin(int copies, const QString &title) = 0;
    virtual bool newPage() = 0;
    virtual bool end() = 0;
    virtual void abort() = 0;
    virtual bool isActive() const = 0;

    virtual void setFont(const PrintFont &font) = 0;
    // Average character width of the current font, in device pixels.
    virtual int averageCharWidth() const = 0;
    // Draws the text with its top-left corner at (x, y). False when nothing could be drawn.
    virtual bool drawText(std::int64_t x, std::int64_t y, const QString &text) = 0;
    // Draws a straight line between two device points, `width` device pixels thick. False on
    // a surface that draws no lines.
    virtual bool drawLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, int width,
                          const QColor &colour)
    {
        Q_UNUSED(x1); Q_UNUSED(y1); Q_UNUSED(x2); Q_UNUSED(y2); Q_UNUSED(width); Q_UNUSED(colour);
        return false;
    }

    // The platform printer behind the surface, for the set-up dialog; null when there is none.
    virtual QPrinter *printer() { return nullptr; }
};

// Keeps everything drawn. Resolution, top offset and the average width of a font are set by
// the test; the average width is 0 unless a function is given.
class RecordingSurface : public PrintSurface {
public:
    struct Text {
        std::int64_t x = 0;
        std::int64_t y = 0;
        QString text;
        PrintFont font;
        int page = 0; // counted from 0 within the job
    };
    struct Job {
        int copies = 0;
        QString title;
        bool landscape = false;
        int paperWidth = 0, paperHeight = 0;
        int pages = 0;
        bool ended = false;
        bool aborted = false;
    };

    explicit RecordingSurface(int dpiX = 600, int dpiY = 600, int physicalOffsetY = 0);

    bool hasPrinter() const override { return m_hasPrinter; }
    QString missingPrinterName() const override { return m_missing; }
    int dpiX() const override { return m_dpiX; }
    int dpiY() const override { return m_dpiY; }
    int physicalOffsetY() const override { return m_offsetY; }
    bool setLandscape(bool landscape) override;
    bool setPaperSize(int widthTenths, int heightTenths) override;
    bool begin(int copies, const QString &title) override;
    bool newPage() override;
    bool end() override;
    void abort() override;
    bool isActive() const override { return m_active; }
    void setFont(const PrintFont &font) override { m_font = font; }
    int averageCharWidth() const override { return m_avgWidth ? m_avgWidth(m_font) : 0; }
    bool drawText(std::int64_t x, std::int64_t y, const QString &text) override;
    struct Line {
        std::int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int width = 0;
        QColor colour;
        int page = 0;
    };
    bool drawLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, int width,
                  const QColor &colour) override;
    const std::vector<Line> &lines() const { return m_lines; }

    // Test controls.
    void setHasPrinter(bool on) { m_hasPrinter = on; }
    void setMissingPrinterName(const QString &name) { m_missing = name; }
    void setAverageWidth(std::function<int(const PrintFont &)> f) { m_avgWidth = std::move(f); }
    void setFailBegin(bool on) { m_failBegin = on; }
    void clear();

    const std::vector<Text> &texts() const { return m_texts; }
    const std::vector<Job> &jobs() const { return m_jobs; }
    const PrintFont &currentFont() const { return m_font; }

private:
    int m_dpiX, m_dpiY, m_offsetY;
    bool m_hasPrinter = true;
    QString m_missing;
    bool m_failBegin = false;
    bool m_active = false;
    bool m_landscape = false;
    int m_paperW = 0, m_paperH = 0;
    PrintFont m_font;
    std::function<int(const PrintFont &)> m_avgWidth;
    std::vector<Text> m_texts;
    std::vector<Job> m_jobs;
    std::vector<Line> m_lines;
};

// Draws through Qt's printer object onto a real printer or into a PDF file: full page, zero
// margins, positions shifted by the printer's unprintable margins so that device
// coordinates keep their printable-area origin.
class PrinterSurface : public PrintSurface {
public:
    // The named printer (the system's default when the name is empty).
    explicit PrinterSurface(const QString &printerName = {});
    ~PrinterSurface() override;

    // A PDF file at `path`, 1200 dpi, no unprintable margin.
    static std::unique_ptr<PrinterSurface> pdf(const QString &path);

    bool hasPrinter() const override;
    QString missingPrinterName() const override;
    int dpiX() const override;
    int dpiY() const override;
    int physicalOffsetY() const override;
    bool setLandscape(bool landscape) override;
    bool setPaperSize(int widthTenths, int heightTenths) override;
    bool begin(int copies, const QString &title) override;
    bool newPage() override;
    bool end() override;
    void abort() override;
    bool isActive() const override;
    void setFont(const PrintFont &font) override;
    int averageCharWidth() const override;
    bool drawText(std::int64_t x, std::int64_t y, const QString &text) override;
    bool drawLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, int width,
                  const QColor &colour) override;
    QPrinter *printer() override;

private:
    struct Private;
    explicit PrinterSurface(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

// Draws onto a picture at a chosen resolution, for the screen (the print preview): the page is
// white, paper-sized, without an unprintable margin; fonts and the average character width are
// those of the printer surface, so the picture shows what the printer would put on paper.
// Positions are given in the device units of a 1200 dpi printer (dpiX, dpiY) and scaled down
// onto the picture, which has the resolution passed in.
class ImageSurface : public PrintSurface {
public:
    explicit ImageSurface(int dpi);
    ~ImageSurface() override;

    int dpiX() const override { return m_dpi; }
    int dpiY() const override { return m_dpi; }
    int physicalOffsetY() const override { return 0; }
    bool setLandscape(bool landscape) override;
    bool setPaperSize(int widthTenths, int heightTenths) override;
    bool begin(int copies, const QString &title) override;
    bool newPage() override;
    bool end() override;
    void abort() override;
    bool isActive() const override;
    void setFont(const PrintFont &font) override;
    int averageCharWidth() const override;
    bool drawText(std::int64_t x, std::int64_t y, const QString &text) override;
    bool drawLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, int width,
                  const QColor &colour) override;

    // The page drawn so far (the last page of a job).
    const QImage &image() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
    int m_dpi;
};

// Names of the installed printers.
QStringList installedPrinterNames();

} // namespace quillet
