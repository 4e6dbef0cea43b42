#pragma once
// The program's windows as the user opens them, for the tests that go through every one: what
// gives each command a window to open, and a row per window.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct QMetaObject;
class QObject;
class QWidget;

namespace songdeck::frame {
class Base;
struct AppContext;
}  // namespace songdeck::frame

namespace songdeck::test {

// An album of two tracks under home as the library, both rows selected, the first current; its
// first track twice in the playlist, not playing; a CD in a drive.
void PrepareEveryWindow(frame::Base& w, frame::AppContext& context, const QString& home);

struct ProgramWindow {
    const char* name;         // the command that opens it
    const QMetaObject* kind;  // the window's class
    std::function<void()> open;
    std::function<void(QWidget*)> close;
    QStringList buttons;  // the names of the buttons that close it; none: a Qt dialog's own
};

// Each window of the program the main window's commands open, but the cover window.
std::vector<ProgramWindow> ProgramWindows(frame::Base& w);
// The cover window, opened by a double click on the player's cover picture.
ProgramWindow CoverWindow(frame::Base& w);

// Opens each of windows as its row says and, once a window of the row's kind shows, hands the row
// and the window to look from whatever event loop runs then (a modal window's own), then closes it
// as the row says; a failure names the row. Another modal window that stays up instead fails the
// row and is closed with Escape. The look runs with context.
void ThroughEachWindow(const std::vector<ProgramWindow>& windows, QObject* context,
                       const std::function<void(const ProgramWindow&, QWidget*)>& look);

// The boxes and the platform's dialogs as the user meets them, no longer scripted, while it lives.
class PresentedBoxes {
public:
    PresentedBoxes();
    ~PresentedBoxes();
    PresentedBoxes(const PresentedBoxes&) = delete;
    PresentedBoxes& operator=(const PresentedBoxes&) = delete;
};

}  // namespace songdeck::test
