#include "WrapCheck.h"

#include <algorithm>

namespace quillet::formgen {

using namespace quillet::content;

double widestWrappedLineEndMm(const FormDescription &f, const Placement &p)
{
    if (p.breakNum <= 0)
        return 0;
    // From the stored print position, as the engine reads it.
    const ItemGeometry g = f.geometry(p);
    const double x = g.ctlX / 10.0;
    const auto end = [x](int points, int bytes) { return x + printShiftMm(points) + bytes * pointsToMm(points) / 2; };
    return std::max(end(g.fontSize, 2 * p.breakNum), end(g.breakFontSize, 2 * p.breakNum + 1));
}

QStringList checkWrapWidths(const FormDescription &f)
{
    QStringList problems;
    for (const Placement &p : f.items) {
        if (p.breakNum <= 0 || !f.slot(p.slot))
            continue;
        const double right = f.itemRect(p).right();
        const double end = widestWrappedLineEndMm(f, p);
        if (end > right + 0.05)
            problems << QStringLiteral("item %1 wraps at %2 but its widest line ends at %3 mm, past its box at %4 mm")
                            .arg(p.code)
                            .arg(p.breakNum)
                            .arg(end, 0, 'f', 2)
                            .arg(right, 0, 'f', 2);
    }
    return problems;
}

} // namespace quillet::formgen
