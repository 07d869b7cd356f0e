// Frames of the template tools for the largest shipped template (the overseas remittance
// form, A4 with the most items), at 150% zoom: redrawing the print preview (the page drawn
// again through the print engine, and the canvas repainted) and dragging an item in design
// mode (the box follows the mouse and the page repaints; a drop also saves the row).

#include "design/geometry/PreviewRenderer.h"
#include "design/geometry/ui/TfmTemplateDesigner.h"
#include "design/geometry/ui/Tfm_PrintPreview.h"

#include "core/AppContext.h"
#include "core/Database.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace quillet;

namespace {

struct Folder {
    Folder() : ctx(AppPaths::at(dir.path()))
    {
        ctx.open();
        // The shipped template with the largest page and, among those, the most printed items.
        const auto row = ctx.db().scalar(QStringLiteral(
            "select t.CheckTypeID from CKTypeTable t order by t.PWidth*t.PHeight desc, "
            "(select count(*) from ckControl c where c.CheckTypeID=t.CheckTypeID and c.NeedPrint=1) desc limit 1"));
        id = row ? row->toInt() : 0;
    }
    QTemporaryDir dir;
    AppContext ctx;
    int id = 0;
};

Folder &folder()
{
    static Folder f;
    return f;
}

constexpr double kDpi = 96 * 1.5; // 150%

void BM_PreviewPageThroughEngine(benchmark::State &state)
{
    Folder &f = folder();
    for (auto _ : state) {
        QImage page = design::renderPreviewPage(f.ctx, f.id, int(kDpi), 0, 0);
        benchmark::DoNotOptimize(page.bits());
    }
}
BENCHMARK(BM_PreviewPageThroughEngine)->Unit(benchmark::kMillisecond);

void BM_PreviewCanvasRepaint(benchmark::State &state)
{
    Folder &f = folder();
    Tfm_PrintPreview w(f.ctx, f.id, nullptr, kDpi);
    QImage target(w.canvas()->size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        w.XMove->setValue((step++ % 20) * 5); // the page moves with the offset
        QPainter p(&target);
        w.canvas()->render(&p);
    }
}
BENCHMARK(BM_PreviewCanvasRepaint)->Unit(benchmark::kMillisecond);

void BM_DesignDragFrame(benchmark::State &state)
{
    Folder &f = folder();
    TfmTemplateDesigner w(f.ctx, nullptr, 96);
    w.setCheckTypeID(f.id);
    w.loadAll();
    w.setZoom(QStringLiteral("150"));
    const QString code = w.page->boxes.empty() ? QString() : w.page->boxes.front().code;
    w.pressItem(code);
    QImage target(w.page->size(), QImage::Format_ARGB32_Premultiplied);
    const QPoint start = w.page->itemTopLeft(code);
    int step = 0;
    for (auto _ : state) {
        w.dragTo(code, start + QPoint(step % 40, step % 25), false);
        ++step;
        QPainter p(&target);
        w.page->render(&p);
    }
}
BENCHMARK(BM_DesignDragFrame)->Unit(benchmark::kMillisecond);

void BM_DesignDropAndSave(benchmark::State &state)
{
    Folder &f = folder();
    TfmTemplateDesigner w(f.ctx, nullptr, 96);
    w.setCheckTypeID(f.id);
    w.loadAll();
    w.setZoom(QStringLiteral("150"));
    const QString code = w.page->boxes.empty() ? QString() : w.page->boxes.front().code;
    w.pressItem(code);
    QImage target(w.page->size(), QImage::Format_ARGB32_Premultiplied);
    const QPoint start = w.page->itemTopLeft(code);
    int step = 0;
    for (auto _ : state) {
        w.dragTo(code, start + QPoint(step % 2 ? 10 : 0, 0), true);
        ++step;
        QPainter p(&target);
        w.page->render(&p);
    }
}
BENCHMARK(BM_DesignDropAndSave)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
