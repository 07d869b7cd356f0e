// The shipped blank-form pictures and the default templates come from the same descriptions:
// every shown item of a template sits on blank paper inside its ruled box in the picture that a
// new program folder gets, and prints inside that box; the generator draws the same bytes twice.

#include "support/TestSupport.h"

#include "FormPainter.h"
#include "core/content/FormLayout.h"
#include "core/content/ShippedContent.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace quillet;
using namespace quillet::content;
using namespace quillet::test;

namespace {

std::string str(const QString &s)
{
    return s.toStdString();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int luminance(QRgb c)
{
    return qGray(c);
}

// Share of the pixels of `r` (clipped to the picture) that differ from the paper colour by no more
// than a JPEG's noise.
double blankShare(const QImage &img, const QRect &r, const QColor &paper)
{
    const QRect area = r.intersected(img.rect());
    if (area.isEmpty())
        return 0;
    const int ref = qGray(paper.rgb());
    int blank = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (std::abs(luminance(img.pixel(x, y)) - ref) <= 40)
                ++blank;
    return double(blank) / double(area.width() * area.height());
}

// Share of the samples along a ruled edge that are ink: at the edge's pixel or the one before it
// (thick rules grow towards the top and the left).
double inkShare(const QImage &img, bool vertical, int at, int from, int to, const QColor &paper)
{
    const int ref = qGray(paper.rgb());
    int ink = 0, n = 0;
    const int margin = (to - from) / 8;
    for (int t = from + margin; t <= to - margin; ++t, ++n) {
        int darkest = 255;
        for (int d : {0, -1}) {
            const QPoint p = vertical ? QPoint(at + d, t) : QPoint(t, at + d);
            if (img.rect().contains(p))
                darkest = std::min(darkest, luminance(img.pixel(p)));
        }
        if (ref - darkest > 50)
            ++ink;
    }
    return n ? double(ink) / n : 0;
}

class Pictures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_home = std::make_unique<TempHome>();
        QString err;
        auto forms = loadForms(&err);
        ASSERT_TRUE(forms.has_value()) << str(err);
        s_forms = std::move(*forms);
    }
    static void TearDownTestSuite()
    {
        s_home.reset();
        s_forms.clear();
    }
    static inline std::unique_ptr<TempHome> s_home;
    static inline std::vector<FormDescription> s_forms;
};

TEST_F(Pictures, ShownItemsSitOnBlankPaperInsideTheirDrawnBoxes)
{
    for (const FormDescription &f : s_forms) {
        SCOPED_TRACE(str(f.kind));
        const auto types = s_home->db().records(
            QStringLiteral("select CheckTypeID,ImgFile from CKTypeTable where TypeFirstName=? and IsDefault='默认'"), {f.kind});
        ASSERT_EQ(types.size(), 1);
        const QImage picture(s_home->ctx().paths().imageDir() + types.first().value(1).toString());
        ASSERT_FALSE(picture.isNull());
        ASSERT_EQ(picture.size(), f.pictureSize());
        const QColor paper(f.paperColor);

        const auto items = s_home->db().records(
            QStringLiteral("select * from ckControl where CheckTypeID=? and NeedShow=1"), {types.first().value(0)});
        ASSERT_GT(items.size(), 5);
        for (const QSqlRecord &r : items) {
            const QString code = r.value("CtlName").toString();
            SCOPED_TRACE(str(code));
            const Placement *p = f.placement(code);
            ASSERT_NE(p, nullptr);
            const Slot *slot = f.slot(p->slot);
            ASSERT_NE(slot, nullptr);
            const QRectF box = f.itemRect(*p);

            // On screen: inside the slot's blank, and that blank is blank in the picture.
            const QRect screen(r.value("SrcX").toInt(), r.value("SrcY").toInt(), r.value("SrcW").toInt(),
                               r.value("SrcH").toInt());
            EXPECT_TRUE(f.pixelRect(box).contains(screen));
            if (slot->cells.empty()) {
                EXPECT_GE(blankShare(picture, screen.adjusted(1, 1, -1, -1), paper), 0.99);
            } else {
                for (const QRectF &cell : slot->cells)
                    EXPECT_GE(blankShare(picture, f.pixelRect(cell).adjusted(1, 1, -1, -1), paper), 0.99);
            }

            // On paper: the printed text, after the engine's x correction, stays inside the box.
            const double x = r.value("CtlX").toInt() / 10.0 + printShiftMm(r.value("CtlFontSize").toInt());
            const double y = r.value("CtlY").toInt() / 10.0;
            const QRectF ink(x, y, r.value("CtlW").toInt() / 10.0, r.value("CtlH").toInt() / 10.0);
            EXPECT_TRUE(box.adjusted(-0.1, -0.1, 0.1, 0.1).contains(ink))
                << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();

            // A ruled slot has its four rules drawn where the description puts them.
            if (slot->boxed) {
                const double s = f.scale;
                const int l = int(std::lround(slot->rect.left() * s)), t = int(std::lround(slot->rect.top() * s));
                const int rr = int(std::lround(slot->rect.right() * s)), b = int(std::lround(slot->rect.bottom() * s));
                EXPECT_GE(inkShare(picture, true, l, t, b, paper), 0.8) << "left rule";
                EXPECT_GE(inkShare(picture, true, rr, t, b, paper), 0.8) << "right rule";
                EXPECT_GE(inkShare(picture, false, t, l, rr, paper), 0.8) << "top rule";
                EXPECT_GE(inkShare(picture, false, b, l, rr, paper), 0.8) << "bottom rule";
            }
        }
    }
}

TEST_F(Pictures, DescriptionsAreConsistent)
{
    for (const FormDescription &f : s_forms)
        EXPECT_EQ(checkForm(f), QStringList()) << str(f.source);
}

TEST_F(Pictures, GeneratorIsDeterministicAndMatchesTheShippedPictures)
{
    QString err;
    ASSERT_TRUE(formgen::fontsAvailable(&err)) << str(err);
    for (const FormDescription &f : s_forms) {
        SCOPED_TRACE(str(f.image));
        const QImage first = formgen::paintForm(f);
        EXPECT_EQ(formgen::encodeJpeg(first), formgen::encodeJpeg(formgen::paintForm(f)));

        // The shipped picture is this drawing (up to JPEG noise): a description changed without
        // drawing the pictures again shows here.
        const QImage shipped(picturePath(f.image));
        ASSERT_EQ(shipped.size(), first.size());
        int differing = 0;
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x)
                if (std::abs(qGray(first.pixel(x, y)) - qGray(shipped.pixel(x, y))) > 60)
                    ++differing;
        EXPECT_LE(differing, first.width() * first.height() / 1000);
        for (const QString &copy : f.copies)
            EXPECT_EQ(readAll(picturePath(copy)), readAll(picturePath(f.image))) << str(copy);
    }
    EXPECT_EQ(formgen::encodeJpeg(formgen::paintSplash()), formgen::encodeJpeg(formgen::paintSplash()));
    EXPECT_EQ(formgen::encodeJpeg(formgen::paintBackground()), formgen::encodeJpeg(formgen::paintBackground()));
}

} // namespace
