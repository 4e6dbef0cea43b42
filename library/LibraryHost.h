#pragma once
// What the library's roads (opening, loading, clearing, adding rows) need of the main window
// beyond the progress panel: the library's options in the Options dialog, showing the selected
// track, the list's scroll position and focus, and the deferred menu refresh.
namespace songdeck::library {

class LibraryHost {
public:
    virtual ~LibraryHost() = default;

    // The open library's own naming patterns and tag options into the variables and the Options
    // dialog.
    virtual void LoadLibraryOptions() = 0;
    // A new library starts with the factory patterns and tag options, stored in its section.
    virtual void SetFactoryLibraryOptions() = 0;
    // Shows the list's current row in the tag panels, as a click on it does.
    virtual void ShowSelectedTrack() = 0;
    virtual void ScrollToRow(int row) = 0;
    virtual void FocusList() = 0;
    // Menu states follow at the main timer's next tick.
    virtual void RequestMenuUpdate() = 0;
};

}  // namespace songdeck::library
