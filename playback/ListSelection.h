#pragma once
// The selection of the program's lists (MP3_List, Play_List), read and set through the view.
class QAbstractItemView;

namespace songdeck::playback {

// The selected row of a list (1-based): its current row when that is selected, else the first
// selected row; 0 for none.
int SelectedRow(const QAbstractItemView* view);

// Makes row (1-based) the only selected row and the current one, and scrolls it into view.
void SelectOnly(QAbstractItemView* view, int row);

}  // namespace songdeck::playback
