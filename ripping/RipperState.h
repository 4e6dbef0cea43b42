#pragma once
// The CD ripper window's run state. Start-up resets it; the ripper window owns it.
#include <QString>
#include <functional>

namespace songdeck::ripping {

struct RipperState {
    bool RipperOpen = false;  // from the ripper window's load to its unload

    // The loaded ripper window's rip button caption and status text: the Options dialog's Rip
    // tab sets them while RipperOpen is on. The ripper window puts its setters here when it
    // loads and removes them when it unloads.
    std::function<void(const QString& caption)> SetRipCaption;
    std::function<void(const QString& status)> SetRipStatus;

    void Reset() { RipperOpen = false; }
};

}  // namespace songdeck::ripping
