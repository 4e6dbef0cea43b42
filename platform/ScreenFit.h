#pragma once
// Windows that fit the screen they open on: the frame a window manager puts around a window and
// the room a screen leaves a window.
#include <QMargins>
#include <QSize>

class QScreen;
class QWidget;

namespace songdeck {

// The frame the window system puts around a top-level window: its own once a window manager has
// framed it. A window not framed yet (one that has never shown reports none) is taken to get the
// frame the program's other windows have, or before any has one a title bar and borders as the
// style draws them; a frameless window has none.
QMargins WindowFrame(const QWidget* Window);
// The largest size a top-level window can have, inside its frame, on the free area of Screen.
QSize RoomOn(const QScreen* Screen, const QWidget* Window);

}  // namespace songdeck
