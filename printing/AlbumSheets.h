#pragma once
// The five print jobs of the Library menu: album sheets with the cover, four header lines and a
// line per track, for the current album, the current artist's albums, every artist album, every
// various-artists album, or every album.
//
// A job runs inside the menu handler on the GUI thread: it shows the print dialog, locks the main
// window, reads the rows it takes into its table, sorts and groups them into albums and prints
// them, and at every way out makes the user's previous default printer the default again and
// unlocks the window. It is refused, before the dialog, while another job of the gate runs.
#include "library/JobGate.h"
#include "library/LibraryRow.h"
#include "printing/PrintState.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace songdeck::tagengine {
class Id3Module;
}

namespace songdeck::printing {

enum class PrintJob { CurrentAlbum, CurrentArtistAlbums, ArtistAlbums, VariousArtistsAlbums, AllAlbums };

// How a job shows its progress and locks the main window; the main window fills it. A member left
// empty does nothing.
struct PrintProgress {
    std::function<void()> DisableMainWindow;
    std::function<void()> EnableMainWindow;
    std::function<void(bool)> ShowShield;       // the shield over the list, with the bar
    std::function<void(const QString&)> Phase;  // the progress panel's phase line
    std::function<void(const QString&)> Item;   // its item line
    std::function<void(int, int)> Range;        // the bar's minimum and maximum
    std::function<void(int)> Value;             // the bar's value
};

struct PrintContext {
    tagengine::Id3Module& Engine;  // reads each album's cover
    PrintState& State;             // the spooler and the current printer object
    QString DataFolder;            // the program's data folder, with its trailing "/"
    QWidget* Owner = nullptr;      // the print dialog's owner
    PrintProgress Progress;
    library::JobGate* Jobs = nullptr;  // the run's job gate (none: a job is never refused)
};

// The scratch picture an album's cover is read into, in the data folder.
inline const QString PrintCoverName = QStringLiteral("PrintCover.jpg");

// Runs one job over the rows of the library list, in list order. current is the selected row
// (-1 for none), which the two current-row jobs start from; with no rows, or such a job without a
// selected row, nothing happens.
void PrintAlbumSheets(PrintJob job, const QList<library::LibraryRow>& rows, int current, PrintContext& context);

// The layout limits, in millimetres.
inline constexpr int PageLimit = 265;   // the lowest top a track row may have
inline constexpr int FirstRowTop = 45;  // the first track row below an album's top
inline constexpr int RowHeight = 4;

}  // namespace songdeck::printing
