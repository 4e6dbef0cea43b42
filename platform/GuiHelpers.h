#pragma once
// Helpers that need the window system: waiting while the windows stay responsive, keystrokes to
// the focused control, centring a window.
#include <QString>
#include <limits>

class QLineEdit;
class QWidget;

namespace songdeck {

// Waits Milliseconds while processing pending window events (at least once).
void Delay(double Milliseconds);

// Sends keystrokes to the control with the keyboard focus: plain characters, and the named keys
// "{HOME}", "{END}", "{ENTER}", "{TAB}", "{ESC}", "{DELETE}", "{UP}", "{DOWN}", "{LEFT}", "{RIGHT}".
// With Wait the events are delivered before it returns.
void SendKeysViaShell(const QString& Keys, bool Wait);

// Twips in a pixel at 96 dpi: the fixed sizes of the dialogs are given in twips.
inline constexpr int TwipsPerPixel = 15;

// Centres a window on its screen.
void CenterForm(QWidget* Window);
// Centres a window over another by their outer frames (half the difference of the widths and of
// the heights, toward zero), as windows opened from the main window's menus are placed.
void CenterOver(QWidget* Window, const QWidget* Owner);
// Moves a window as little as needed for its outer frame to lie on the free area of the screen
// its middle is on (its top left corner on it, when the window is larger than the area).
void KeepOnScreen(QWidget* Window);

// Makes OnTop, a window that stays above all others (the cover window), keep the program's own
// windows above it: every top-level window the program shows while OnTop is up (a dialog, a box,
// a tool window, whatever shows it) stays on top as well, and comes above OnTop since it is shown
// later, instead of beneath it, where the user could neither see nor answer it. A window shown
// while OnTop has the focus (opened from it, whichever window owns it in the program) belongs to
// OnTop for the window system too, so that no window manager puts it beneath the focused OnTop.
// A modal window shown while OnTop is up belongs to the program's whole window group for the
// window system (on X11), so that the window manager keeps it above OnTop and gives it the focus
// whatever brings OnTop up (a click, a task bar, a pager), and leaves it up when OnTop is
// iconified. Where the window system does not, whenever OnTop comes back (restored from
// iconified, or given the focus) while a modal window holds its input, that window comes above it
// again and takes the focus: a window manager puts the window it brings back above the others of
// its layer. Once OnTop is hidden, the windows so
// raised are ordinary windows again, each belonging to its owner. The rule lives as long as OnTop.
void KeepNewWindowsAbove(QWidget* OnTop);

// The longest text a box that shows a tag's value holds (its maxLength): any. A QLineEdit cuts
// a text at 32,767 characters by default, and a value cut so would differ from the one read,
// which a write of another field would then put in the tag cut.
inline constexpr int WholeTextLength = std::numeric_limits<int>::max();

// Puts a value into a text box with its start in view: setText leaves the cursor at the end, and
// a value longer than the box would show only its last words.
void SetTextFromStart(QLineEdit* Box, const QString& Text);

}  // namespace songdeck
