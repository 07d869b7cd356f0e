// A bill through a real printer queue: a private CUPS scheduler with a cups-pdf queue, the
// cheque printed through the printer surface as the print button does, and the queue's page
// compared with the same bill written by the PDF surface, both rendered at 200 dpi.
//
// The comparison is per printed word: the PDF surface's page keeps its text, so pdftotext
// gives the box of every word; around each box both renderings must show about the same ink,
// and the shift that lines the two up best (cross-correlation) may be no more than 0.2 mm
// across or down. The queue's page carries no text layer (its fonts are Type 3 bitmaps), so
// ink is all it can be compared by. No ink may stand outside the words' boxes either. The
// queue prints at 1200 dpi: at cups-pdf's default of 300 dpi its glyph bitmaps alone move by
// up to a 300-dpi pixel. With QUILLET_SHOT_DIR set, both PDFs are left there for a look.

#include "CupsScheduler.h"
#include "support/PdfWords.h"
#include "support/TestSupport.h"

#include "bills/FontMap.h"
#include "bills/PrintEngine.h"
#include "bills/PrintSurface.h"
#include "bills/ui/PrinterSetupDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSqlRecord>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace quillet;
using namespace quillet::test;

namespace {

constexpr int kDpi = 200;
constexpr double kPxPerMm = kDpi / 25.4;
const QString kQueue = QStringLiteral("PDF");

std::string str(const QString &s)
{
    return s.toStdString();
}

// One scheduler for the suite: the CUPS client library keeps the server it first reached.
class PrinterQueue : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_cups = std::make_unique<CupsScheduler>();
        if (!s_cups->start(kQueue, &s_error))
            s_cups.reset();
    }
    static void TearDownTestSuite() { s_cups.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(s_cups) << str(s_error);
        ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(kQueue))
            << str(QPrinterInfo::availablePrinterNames().join(u','));
    }

    static inline std::unique_ptr<CupsScheduler> s_cups;
    static inline QString s_error;
};

// The shipped cheque template, filled as a clerk would.
struct Cheque {
    int id = 0;
    QString name;
    QHash<QString, QString> values; // by upper-case code

    BillValues bill() const
    {
        BillValues b;
        b.moneyCode = QStringLiteral("￥");
        b.valueOf = [this](const QString &code) { return values.value(code.toUpper()); };
        return b;
    }
};

Cheque shippedCheque(TempHome &home)
{
    Cheque c;
    const auto rows = home.db().records(
        QStringLiteral("select CheckTypeID,TypeName from CKTypeTable where TypeFirstName=? and IsDefault='默认'"),
        {QStringLiteral("支票")});
    if (rows.size() != 1)
        return c;
    c.id = rows.first().value(0).toInt();
    c.name = rows.first().value(1).toString();
    const char *filled[][2] = {
        {"ZDNIAN", "贰零贰肆"}, {"ZDYUE", "零伍"}, {"ZDRI", "零贰拾"}, {"CGNIAN", "2024"}, {"CGYUE", "05"},
        {"CGRI", "20"}, {"ZDINCOMP", "华东贸易有限公司"}, {"CGINCOMP", "华东贸易有限公司"},
        {"ZDOUTBANK", "工行城东支行"}, {"ZDOUTBANKACCT", "6222000011112222"},
        {"ZDJEDX", "壹万贰仟叁佰肆拾伍元陆角柒分"}, {"CGJEXX", "￥12,345.67"}, {"ZDSW", "￥"}, {"ZDWY", "1"},
        {"ZDQY", "2"}, {"ZDBY", "3"}, {"ZDSY", "4"}, {"ZDY", "5"}, {"ZDJ", "6"}, {"ZDF", "7"}, {"ZDYT", "货款"},
        {"CGYT", "Q001Z"}, {"ZDZFMM", "8866"}, {"ZDREMARK", "合同HT-2024-0520"},
    };
    for (const auto &f : filled)
        c.values.insert(QString::fromLatin1(f[0]), QString::fromUtf8(f[1]));
    return c;
}

// Prints the cheque on the surface as the print button does; false with the answers shown.
bool printCheque(TempHome &home, PrintSurface &surface, const Cheque &c, QString *error)
{
    PrintEngine engine(home.ctx(), surface);
    if (engine.PrintPrepare(QStringLiteral("支票"), c.id, c.name) != PrepareResult::Ready || !engine.PrinterTransBegin(1)) {
        *error = QStringLiteral("not started: ") + home.answers().messages().join(u'|');
        return false;
    }
    const SendResult sent = engine.SendCheckToPrinter(c.bill());
    if (!engine.PrinterTransEnd() || sent.failed != 0 || sent.printed != c.values.size()) {
        *error = QStringLiteral("printed %1 of %2, %3 failed: ").arg(sent.printed).arg(c.values.size()).arg(sent.failed)
                 + home.answers().messages().join(u'|');
        return false;
    }
    return true;
}

QRect pixels(const QRectF &mm)
{
    return QRect(QPoint(int(std::floor(mm.left() * kPxPerMm)), int(std::floor(mm.top() * kPxPerMm))),
                 QPoint(int(std::ceil(mm.right() * kPxPerMm)), int(std::ceil(mm.bottom() * kPxPerMm))));
}

bool isInk(const QImage &img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}

// Darkness of a pixel: 0 for paper and outside the page.
int darkness(const QImage &img, int x, int y)
{
    return img.rect().contains(x, y) ? 255 - qGray(img.pixel(x, y)) : 0;
}

struct Shift {
    double dx = 0, dy = 0; // pixels that move the reference's ink onto the other's
    double inkRatio = 0;   // the other's ink over the reference's, inside the area
};

// The shift of the ink inside `area` that best lines `got` up with `ref` (cross-correlation of
// darkness over whole pixels, refined between pixels by a parabola through the neighbours).
// Bounding boxes of the ink would follow single faint pixels: the queue's glyphs are bitmaps,
// the reference's are smoothed outlines, so a thin stroke crosses a threshold on one and not
// on the other.
Shift bestShift(const QImage &ref, const QImage &got, const QRect &area, int range = 6)
{
    const QRect a = area.intersected(ref.rect());
    const auto score = [&](int dx, int dy) {
        double sum = 0;
        for (int y = a.top(); y <= a.bottom(); ++y)
            for (int x = a.left(); x <= a.right(); ++x)
                if (const int r = darkness(ref, x, y))
                    sum += double(r) * darkness(got, x + dx, y + dy);
        return sum;
    };
    int bx = 0, by = 0;
    double best = -1;
    for (int dy = -range; dy <= range; ++dy)
        for (int dx = -range; dx <= range; ++dx)
            if (const double s = score(dx, dy); s > best) {
                best = s;
                bx = dx;
                by = dy;
            }
    const auto refine = [&](double minus, double plus) {
        const double den = minus - 2 * best + plus;
        return den < 0 ? (minus - plus) / (2 * den) : 0.0;
    };
    Shift s;
    s.dx = bx + refine(score(bx - 1, by), score(bx + 1, by));
    s.dy = by + refine(score(bx, by - 1), score(bx, by + 1));
    double inkRef = 0, inkGot = 0;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) {
            inkRef += darkness(ref, x, y);
            inkGot += darkness(got, x, y);
        }
    s.inkRatio = inkRef > 0 ? inkGot / inkRef : 0;
    return s;
}

} // namespace

TEST_F(PrinterQueue, ChequeInkMatchesThePdfSurfaceWithinAFifthOfAMillimetre)
{
    TempHome home;
    const Cheque cheque = shippedCheque(home);
    ASSERT_GT(cheque.id, 0);
    QString error;

    const QString reference = home.path() + QStringLiteral("/reference.pdf");
    {
        const std::unique_ptr<PrinterSurface> pdf = PrinterSurface::pdf(reference);
        ASSERT_TRUE(printCheque(home, *pdf, cheque, &error)) << str(error);
    }
    {
        PrinterSurface queue(kQueue);
        ASSERT_TRUE(queue.hasPrinter());
        ASSERT_EQ(queue.missingPrinterName(), QString());
        ASSERT_TRUE(printCheque(home, queue, cheque, &error)) << str(error);
    }
    const QString printed = s_cups->waitForOutput(45000, &error);
    ASSERT_FALSE(printed.isEmpty()) << str(error);

    if (const QString shots = qEnvironmentVariable("QUILLET_SHOT_DIR"); !shots.isEmpty()) {
        QFile::remove(shots + QStringLiteral("/queue_reference.pdf"));
        QFile::remove(shots + QStringLiteral("/queue_printed.pdf"));
        QFile::copy(reference, shots + QStringLiteral("/queue_reference.pdf"));
        QFile::copy(printed, shots + QStringLiteral("/queue_printed.pdf"));
    }
    const PdfText words = readPdfWords(reference);
    ASSERT_TRUE(words.error.isEmpty()) << str(words.error);
    ASSERT_GE(words.words.size(), size_t(cheque.values.size()));
    const QImage ref = renderPdfPage(reference, 1, kDpi, &error);
    ASSERT_FALSE(ref.isNull()) << str(error);
    const QImage got = renderPdfPage(printed, 1, kDpi, &error);
    ASSERT_FALSE(got.isNull()) << str(error);
    EXPECT_TRUE(renderPdfPage(printed, 2, kDpi, &error).isNull()) << "the queue printed a second page";

    double worst = 0;
    std::vector<QRect> areas;
    for (const PdfWord &w : words.words) {
        SCOPED_TRACE(str(w.text));
        const QRect area = pixels(w.box.adjusted(-1, -1, 1, 1));
        areas.push_back(area);
        const Shift s = bestShift(ref, got, area);
        // The same ink, give or take the smoothing of the reference's edges.
        EXPECT_GT(s.inkRatio, 0.6);
        EXPECT_LT(s.inkRatio, 1.6);
        const double d = std::max(std::abs(s.dx), std::abs(s.dy)) / kPxPerMm;
        worst = std::max(worst, d);
        EXPECT_LE(d, 0.2) << "the queue's ink is " << s.dx / kPxPerMm << " mm across and " << s.dy / kPxPerMm
                          << " mm down from the PDF surface's";
    }
    // Nothing printed where the bill has nothing.
    int stray = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (isInk(got, x, y)
                && std::none_of(areas.begin(), areas.end(), [&](const QRect &r) { return r.contains(x, y); }))
                ++stray;
    EXPECT_EQ(stray, 0);
    RecordProperty("worst_mm", QString::number(worst, 'f', 3).toStdString());
    std::printf("largest shift of a word: %.3f mm\n", worst);
}

TEST_F(PrinterQueue, SetUpDialogNotesAStandInWithWiderAscii)
{
    QPrinter printer(QPrinterInfo::printerInfo(kQueue), QPrinter::HighResolution);
    ASSERT_TRUE(printer.isValid());
    const auto show = [&] {
        QString note;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            seen = true;
            if (const auto *label = dialog->findChild<QLabel *>(QStringLiteral("fontNote")); label && label->isVisible())
                note = label->text();
            static_cast<QDialog *>(dialog)->reject();
        });
        EXPECT_EQ(showPrinterSetupDialog(&printer, nullptr), SetupAnswer::Cancelled);
        EXPECT_TRUE(seen);
        return note;
    };
    EXPECT_EQ(show(), QString()); // every face prints in its own kind of font

    TempHome home;
    overrideFontFamily(QStringLiteral("黑体"), QStringLiteral("WenQuanYi Micro Hei"));
    const QString note = show();
    overrideFontFamily(QStringLiteral("黑体"), {});
    EXPECT_TRUE(note.contains(QStringLiteral("黑体由WenQuanYi Micro Hei代替"))) << str(note);
    EXPECT_TRUE(note.contains(QStringLiteral("fonts-wqy-zenhei"))) << str(note);
}
