#pragma once
// The CD ripper window's run state. Start-up resets it; the ripper window owns it.

namespace songdeck::ripping {

struct RipperState {
    bool RipperOpen = false;  // from the ripper window's load to its unload

    void Reset() { RipperOpen = false; }
};

}  // namespace songdeck::ripping
