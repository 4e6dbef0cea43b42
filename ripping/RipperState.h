#pragma once
// The CD ripper window's run state. Start-up resets it; the ripper window owns it while it is
// loaded and resets it at its load.
#include "common/RipSettings.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace songdeck::ripping {

struct RipperState {
    bool RipperOpen = false;  // from the ripper window's load to its unload

    // The loaded ripper window's rip button caption and status text: the Options dialog's Rip
    // tab sets them while RipperOpen is on. The ripper window puts its setters here when it
    // loads and removes them when it unloads.
    std::function<void(const QString& caption)> SetRipCaption;
    std::function<void(const QString& status)> SetRipStatus;
    // Where the next rip goes by rip, shown in the loaded ripper window (nothing without one):
    // for whatever changes it besides the Options dialog, such as a library being opened.
    void ShowRipTarget(const RipSettings& rip) const
    {
        if (!RipperOpen)
            return;
        if (SetRipCaption)
            SetRipCaption(rip.RipButtonCaption());
        if (SetRipStatus)
            SetRipStatus(rip.RipTargetStatus());
    }

    // Set while a disc is read, while a lookup is being started and while tracks are ripped:
    // the window's guarded commands do nothing and the window refuses to close meanwhile. It
    // guards this window's own handlers only: whether a rip may start at all is decided by the
    // program's job gate (library/JobGate.h), which a rip holds for its whole length.
    bool RipperBusy = false;
    QString RipperDriveLetter;  // the chosen drive (a device or a ".cue" image path)
    QString RipperDiscId;       // "" before the first disc read, "00000000" until the id came
    bool RipCancel = false;     // Cancel Rip was pressed: the rip ends after the current track
    bool RipTrackDone = false;  // the ripping component reported the track done
    bool RipError = false;      // the ripping component reported an error
    QString RipperCoverFile;    // the picture ripped MP3 files get as cover, "" for none
    QStringList RipperDrives;   // the drives as the ripping component listed them

    void Reset() { *this = RipperState(); }
};

}  // namespace songdeck::ripping
