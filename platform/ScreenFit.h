#pragma once
// Windows that fit the screen they open on: the frame a window manager puts around a window, the
// room a screen leaves a window, and the rule that fits every window the program shows.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QObject;
class QScreen;
class QWidget;

namespace songdeck {

// The frame the window system puts around a top-level window shown at its normal size: its own
// once a window manager has framed it so. A window not framed yet (one that has never shown
// reports none), or maximised or full-screen (drawn without borders), is taken to get the frame the
// program's other windows have at their normal size or last had, or before any has had one a title
// bar and borders as the style draws them; a frameless window has none.
QMargins WindowFrame(const QWidget* Window);
// Where a top-level window's outer frame lies on the screen, or will lie once a window manager
// frames it. A window not made yet is placed by its frame as it is made; one made (shown, or given
// a window system handle) is placed by its client area, and a frame not drawn yet comes around it.
QRect OuterFrame(const QWidget* Window);
// Moves a top-level window so that its outer frame's top left corner comes to TopLeft, made and
// framed or not.
void MoveFrameTo(QWidget* Window, QPoint TopLeft);
// The largest size a top-level window can have, inside its frame, on the free area of Screen.
QSize RoomOn(const QScreen* Screen, const QWidget* Window);
// Fits every top-level window the program shows from now on to the free area of the screen it
// opens on, as it shows, so that a new window needs nothing of its own. A window larger than the
// area is made as large as the area holds (a fixed size stays fixed, at that size); where its
// content cannot shrink that far, the content scrolls while its row of buttons stays in view
// below it (the last row of the window's top layout that holds a push button, and what follows
// it); and the window is moved as little as needed to lie on the area (a dialog the program does
// not place, Qt places over its owner on the screen as it shows). All of it by the window's outer
// frame: its title bar and close box stay on the screen. A window shown before a window manager
// framed it is fitted by the frame it is taken to get, and once framed fitted again by its own
// where that differs. The rule lives as long as Owner.
void FitWindowsOnScreen(QObject* Owner);

}  // namespace songdeck
