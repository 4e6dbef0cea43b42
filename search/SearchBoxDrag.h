#pragma once
// Dragging the search panel by its top strip, in twips: the panel moves in steps of 120 twips
// while a button is held, and is put back inside the main window when it is released.
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace songdeck::search {

inline constexpr int SearchBoxDragStep = 120;

// The panel's move for a pointer at `pointer` (panel coordinates) grabbed at `grab`: the offset
// rounded down (toward minus infinity) to a whole step, on each axis.
QPointF SearchBoxDragOffset(const QPointF& pointer, const QPoint& grab);

// Where a released panel goes: not left of or above the window's client area, and its right and
// bottom edges at most 240 and 860 twips inside the window's outer width and height. The right
// and bottom rules come last, so a panel wider than the room ends with a negative position.
QPointF SearchBoxDropPosition(const QRectF& panel, const QSizeF& outerWindow);

}  // namespace songdeck::search
