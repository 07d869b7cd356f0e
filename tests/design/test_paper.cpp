// What reaches paper: the preview and a PDF of the same sample texts agree to a pixel, the
// calibration sheet's crosshairs sit at their stated places, and a correction read off the
// sheet moves every printed item by exactly that amount.

#include "../bills/BillFixture.h"
#include "support/PdfWords.h"
#include "support/TestSupport.h"

#include "design/geometry/CalibrationSheet.h"
#include "design/geometry/OffsetModel.h"
#include "design/geometry/PreviewRenderer.h"

#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"
#include "core/Database.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace quillet;
using namespace quillet::design;
using namespace quillet::test;

namespace {

// Checks that positions agree across the output paths for template 12 of kind kKind, 2300 by 1270
// units, holding four items placed far apart. The preview renderer and a PDF of the same page are
// rasterised at one dpi and compared by ink bounding boxes in fixed windows; the calibration sheet
// is rasterised at 600 dpi and its crosshair arms located; the print engine's recorded text
// positions are compared before and after OffsetModel::addCorrection; and the calibrate command
// line is run with good and bad arguments. PDFs go to the fixture's temporary folder.
const QString kKind = QStringLiteral("支票");

// Starts inverted so the first dark pixel sets all four edges; right stays -1 only when no pixel
// was dark, which is what any() tests.
struct Ink {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
};

// Clips the window to the image, so a window wholly outside yields an empty Ink; reads one byte
// per pixel, so the image must already be Grayscale8, and counts values below 128 as ink.
Ink inkIn(const QImage &grey, const QRect &window)
{
    Ink ink;
    const QRect r = window.intersected(grey.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x)
            if (line[x] < 128) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    }
    return ink;
}

class PaperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.answers().setOnUnanswered(
            [](const ScriptedAnswerer::Asked &a) { ADD_FAILURE() << "unanswered: " << a.text.toStdString(); });
        Database &db = home.db();
        clearTemplates(db);
        addTemplate(db, 12, kKind, QStringLiteral("样板"), {{"PWidth", 2300}, {"PHeight", 1270}});
        // Positions are in 0.1 mm units; an empty QVariant leaves FitParam or BreakNum null, so
        // only C is spread by FitParam and only D wraps.
        const struct {
            const char *code;
            const char *sample;
            int x, y;
            QVariant fit, brk;
        } items[] = {
            {"A", "华东贸易公司", 150, 250, {}, {}},
            {"B", "6222000011112222", 1200, 250, {}, {}},
            {"C", "1234", 150, 700, 50, {}},
            {"D", "壹万贰仟叁佰肆拾伍元整", 1200, 650, {}, 4},
        };
        int ord = 0;
        for (const auto &i : items) {
            addCatalogueItem(db, kKind, QLatin1String(i.code), ++ord);
            // The NameDict sample text is what the preview draws for each item.
            db.exec(QStringLiteral("update NameDict set CtlData=? where CtlName=?"),
                    {QString::fromUtf8(i.sample), QLatin1String(i.code)});
            addControl(db, 12, QLatin1String(i.code),
                       {{"CtlX", i.x}, {"CtlY", i.y}, {"CtlW", 800}, {"CtlH", 60}, {"FitParam", i.fit},
                        {"BreakNum", i.brk}, {"CtlLH", 60}});
        }
        ASSERT_TRUE(dir.isValid());
    }
    TempHome home;
    QTemporaryDir dir;
};

} // namespace

TEST_F(PaperTest, PreviewAndPdfAgreeToAPixel)
{
    const int dpi = 150;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    {
        auto surface = PrinterSurface::pdf(pdf);
        QString err;
        ASSERT_TRUE(printPreviewPage(home.ctx(), *surface, 12, 0, 0, &err)) << err.toStdString();
    }
    QString err;
    const QImage paper = renderPdfPage(pdf, 1, dpi, &err).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(paper.isNull()) << err.toStdString();
    const QImage screen = renderPreviewPage(home.ctx(), 12, dpi, 0, 0).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(screen.isNull());
    // The page is 230 by 127 mm: at 150 dpi that is 1358.3 by 750 pixels, so the two renderers may
    // round the width one pixel apart.
    EXPECT_LE(std::abs(screen.width() - paper.width()), 1);
    EXPECT_LE(std::abs(screen.height() - paper.height()), 1);

    // Every text the engine drew, found in both pictures.
    RecordingSurface rec(dpi, dpi, 0);
    ASSERT_TRUE(rec.begin(1, {}));
    drawPreviewItems(home.ctx(), rec, 12, previewItems(home.ctx(), 12, kKind), 0, 0);
    // The floor of 8 counts C's digits drawn one at a time and D's wrapped lines as separate
    // texts, not one text per item.
    ASSERT_GE(rec.texts().size(), 8u);
    // Texts are compared per item: items lie far apart, so a window per item holds it alone.
    const QRect windows[] = {QRect(50, 100, 600, 80), QRect(690, 100, 600, 80), QRect(50, 380, 600, 80),
                             QRect(690, 350, 600, 250)};
    for (const QRect &w : windows) {
        const Ink a = inkIn(screen, w), b = inkIn(paper, w);
        // Both windows must hold ink, otherwise the comparisons below would compare the INT_MAX
        // and -1 starting values.
        ASSERT_TRUE(a.any() && b.any()) << w.x() << "," << w.y();
        EXPECT_LE(std::abs(a.left - b.left), 1) << w.x() << "," << w.y();
        EXPECT_LE(std::abs(a.top - b.top), 1) << w.x() << "," << w.y();
        EXPECT_LE(std::abs(a.right - b.right), 1) << w.x() << "," << w.y();
        EXPECT_LE(std::abs(a.bottom - b.bottom), 1) << w.x() << "," << w.y();
    }
}

TEST_F(PaperTest, CalibrationCrosshairsReadBackAtTheirStatedPlaces)
{
    home.db().exec(QStringLiteral("delete from ckControl")); // nothing but grid and crosshairs
    for (const QPoint offset : {QPoint(0, 0), QPoint(35, -20)}) {
        // No where clause: every template row gets the offset, including 12.
        home.db().exec(QStringLiteral("update CKTypeTable set XMove=?, YMove=?"), {offset.x(), offset.y()});
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        {
            auto surface = PrinterSurface::pdf(pdf);
            QString err;
            ASSERT_TRUE(printCalibrationSheet(home.ctx(), 12, *surface, &err)) << err.toStdString();
        }
        const int dpi = 600;
        QString err;
        const QImage page = renderPdfPage(pdf, 1, dpi, &err).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(page.isNull()) << err.toStdString();
        const double pxPerMm = dpi / 25.4;
        const auto marks = calibrationMarks(2300, 1270);
        ASSERT_GE(marks.size(), 10);
        for (const CalibrationMark &m : marks) {
            // Marks and offsets are in 0.1 mm units; a mark at (200, 200) with offset (35, -20) is
            // expected at (23.5, 18.0) mm.
            const double cx = (m.x + offset.x()) / 10.0, cy = (m.y + offset.y()) / 10.0; // mm
            // Centre of the horizontal arm along a column 2 mm right of the centre, and of the
            // vertical arm along a row 2 mm above it.
            const auto centre = [&](bool vertical) {
                // Samples about ±1 mm (±23 pixels) across the arm at a fixed row or column,
                // averages the centres of pixels darker than 100 and converts back to mm; finding
                // none returns -1, which fails the 0.1 mm check. The sample line sits 2 mm from
                // the centre, so each arm must reach past 2 mm.
                double sum = 0;
                int n = 0;
                for (int d = -int(pxPerMm); d <= int(pxPerMm); ++d) {
                    const int x = vertical ? int(std::lround(cx * pxPerMm)) + d : int(std::lround((cx + 2) * pxPerMm));
                    const int y = vertical ? int(std::lround((cy - 2) * pxPerMm)) : int(std::lround(cy * pxPerMm)) + d;
                    if (page.rect().contains(x, y) && page.constScanLine(y)[x] < 100) {
                        sum += (vertical ? x : y) + 0.5;
                        ++n;
                    }
                }
                return n ? sum / n / pxPerMm : -1.0;
            };
            // 0.1 mm is about 2.4 pixels at 600 dpi.
            EXPECT_NEAR(centre(false), cy, 0.1) << m.label.toStdString();
            EXPECT_NEAR(centre(true), cx, 0.1) << m.label.toStdString();
        }
        const auto words = pdfWords(pdf);
        bool labelled = false;
        for (const PdfWord &w : words)
            labelled = labelled || w.text == u"(20,20)";
        EXPECT_TRUE(labelled);
    }
}

TEST_F(PaperTest, ACorrectionFromTheSheetMovesEveryItemByExactlyThatAmount)
{
    const auto printAll = [&] {
        RecordingSurface rec(254, 254, 0); // one device unit is 0.1 mm
        PrintEngine engine(home.ctx(), rec);
        engine.PrintPrepare(kKind, 12, QStringLiteral("样板"));
        engine.PrinterTransBegin(1);
        BillValues values;
        // Every item gets a non-empty value built from its code, so each one has text to print.
        values.valueOf = [](const QString &code) { return QStringLiteral("值") + code; };
        engine.SendCheckToPrinter(values);
        engine.PrinterTransEnd();
        return rec.texts();
    };
    const auto before = printAll();
    ASSERT_FALSE(before.empty());
    OffsetModel model(home.ctx());
    // The correction is added to the stored offset, so every recorded text should move by exactly
    // 15 and -25 device units, 1.5 mm right and 2.5 mm up.
    ASSERT_EQ(model.addCorrection(12, 15, -25), OffsetSave::Changed);
    const auto after = printAll();
    ASSERT_EQ(after.size(), before.size());
    // Texts are paired by index, so both runs must record them in the same order.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].x - before[i].x, 15);
        EXPECT_EQ(after[i].y - before[i].y, -25);
    }
}

TEST_F(PaperTest, CommandLineWritesTheSheet)
{
    const QString pdf = dir.filePath(QStringLiteral("cli.pdf"));
    const ProcessResult r = runCli({QStringLiteral("--home"), home.path(), QStringLiteral("calibrate"), QStringLiteral("--kind"),
                                    QStringLiteral("zp"), QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    // A template name that does not exist must fail, naming the problem on stderr.
    const ProcessResult bad = runCli({QStringLiteral("--home"), home.path(), QStringLiteral("calibrate"),
                                      QStringLiteral("--kind"), QStringLiteral("zp"), QStringLiteral("--template"),
                                      QStringLiteral("没有"), QStringLiteral("--pdf"), pdf});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(bad.err.contains("unknown template"));
    // --pdf with no value and no kind is a usage error, reported with exit code 2 rather than the
    // general non-zero failure above.
    const ProcessResult usage = runCli({QStringLiteral("--home"), home.path(), QStringLiteral("calibrate"), QStringLiteral("--pdf")});
    EXPECT_EQ(usage.exitCode, 2);
}
