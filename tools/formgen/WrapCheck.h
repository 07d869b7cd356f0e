#pragma once
// Wrap widths of a form's items against their boxes. The print engine wraps an item at BreakNum
// double-byte characters (2n bytes; a two-byte character at the limit makes 2n + 1) and starts
// every text one em right of its print position; with the half-em ASCII of the template fonts
// the widest line must still end inside the item's box.

#include "core/content/FormLayout.h"

#include <QStringList>

namespace quillet::formgen {

// Right end (millimetres) of the widest line a wrapped item can print: a single line of 2n bytes
// at the item's size, or a wrapped line of 2n + 1 bytes at its wrapped size; 0 for an item
// that does not wrap.
double widestWrappedLineEndMm(const content::FormDescription &form, const content::Placement &item);

// One problem for every wrapped item whose widest line ends past its box.
QStringList checkWrapWidths(const content::FormDescription &form);

} // namespace quillet::formgen
