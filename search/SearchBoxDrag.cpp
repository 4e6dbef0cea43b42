/*
 * Geometry helpers for dragging the search panel: snapping the pointer's offset to the step grid
 * and keeping a dropped panel inside the window.
 */
#include "search/SearchBoxDrag.h"

#include <cmath>

namespace songdeck::search {

QPointF SearchBoxDragOffset(const QPointF& pointer, const QPoint& grab)
{
    // Uses floor, not truncation: an offset of 130 twips gives 120, and -130 gives -240.
    auto step = [](double d) { return SearchBoxDragStep * std::floor(d / SearchBoxDragStep); };
    return QPointF(step(pointer.x() - grab.x()), step(pointer.y() - grab.y()));
}

QPointF SearchBoxDropPosition(const QRectF& panel, const QSizeF& outerWindow)
{
    double left = panel.left(), top = panel.top();
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    // Example: outer width 9000, panel 7095 wide at left 2000; 9095 exceeds 8760, so left becomes
    // 9000 - 7335 = 1665.
    if (left + panel.width() > outerWindow.width() - 240)
        left = outerWindow.width() - (panel.width() + 240);
    if (top + panel.height() > outerWindow.height() - 860)
        top = outerWindow.height() - (panel.height() + 860);
    return QPointF(left, top);
}

}  // namespace songdeck::search
