// The cover window and the modal windows shown while it is up, under a window manager (openbox on
// an X server of the test's own): what the window manager does with them when the user brings the
// cover window up, read from the X server. The cover window stays on top; a modal window holds
// the program's input, and beneath the cover window the program would look frozen.
#include "ProgramWindows.h"
#include "StartedBase.h"

#include "platform/ScreenFit.h"
#include "playback/frmPlayCover.h"
#include "support/WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QWindow>
#include <optional>

using namespace songdeck;
using namespace songdeck::frame;

namespace {

class CoverWindowUnderAWindowManager : public test::StartedBase {
protected:
    // The main window with a library, and the cover window open at the screen's top left, out of
    // the way of the dialogs, which open over the main window.
    playback::frmPlayCover& openCover(Base& w)
    {
        test::CoverWindow(w).open();
        playback::frmPlayCover& cover = w.PlayCoverWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return x.Shows(&cover); }, 10000)) << "the cover window does not show";
        MoveFrameTo(&cover, cover.screen()->availableGeometry().topLeft());
        return cover;
    }

    // Waits until the window manager shows dialog above the cover window with the keyboard focus
    // in it; otherwise says what it shows instead.
    testing::AssertionResult holdsTheInput(const QWidget* dialog, const QWidget* cover) const
    {
        const auto holds = [&] {
            return x.Shows(dialog) && x.Above(dialog, cover) && x.Active(dialog)
                   && QApplication::activeWindow() == dialog;
        };
        if (QTest::qWaitFor(holds, 10000))
            return testing::AssertionSuccess();
        testing::AssertionResult failure = testing::AssertionFailure();
        if (!x.Shows(dialog))
            failure << (x.Iconic(dialog) ? " iconified" : " not shown");
        if (!x.Above(dialog, cover))
            failure << " beneath the cover window";
        if (!x.Active(dialog) || QApplication::activeWindow() != dialog)
            failure << " without the focus";
        return failure;
    }

    // Gives window the focus as a pager does, asking again while the window manager has not
    // given it: a window the program has just closed may still hand the focus back to its owner
    // after the first request. (Qt may go on naming the closed window its active one where the
    // focus it never had left nothing to tell it; the window manager's focus is the user's.)
    testing::AssertionResult activated(const QWidget* window) const
    {
        for (int ask = 0; ask < 10; ++ask) {
            x.Activate(window);
            if (QTest::qWaitFor([&] { return x.Active(window); }, 1000))
                return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "it does not get the focus";
    }

    // A point of the cover window's client area that the dialog does not cover.
    std::optional<QPoint> uncovered(const QWidget* cover, const QWidget* dialog) const
    {
        const QRect client = cover->geometry().adjusted(5, 5, -5, -5);
        const QRect over = x.FrameGeometry(dialog);
        for (int y = client.top(); y <= client.bottom(); y += 10) {
            for (int left = client.left(); left <= client.right(); left += 10) {
                if (!over.contains(left, y))
                    return QPoint(left, y);
            }
        }
        return std::nullopt;
    }

    test::XServer x;
};

}  // namespace

// Every modal window of the program (Options, Select Genre, Tag Artist's input box, the album
// dialog, Import's Open, the About windows, the print dialog, a message box, and the cover window's
// own PlayList > Open) stays above the cover window with the keyboard focus in it, whatever brings
// the cover window up: a click on it, its task bar entry or a pager giving it the focus, or
// iconifying it and bringing it back. The window manager does it by itself (a click on a window
// never reaches the program): each came beneath the cover window, holding the focus unseen.
// Iconifying the cover window iconifies it alone; once the modal window is closed, the cover window
// is an ordinary one again, brought back and given the focus.
TEST_F(CoverWindowUnderAWindowManager, AModalWindowStaysAboveTheCoverWindowWhateverBringsItUp)
{
    Base& w = start();
    test::PrepareEveryWindow(w, *ctx, home.path());
    playback::frmPlayCover& cover = openCover(w);
    const test::PresentedBoxes presented;

    std::vector<test::ProgramWindow> windows = test::ProgramWindows(w);
    windows.push_back({"the cover window's PlayList > Open",
                       &QFileDialog::staticMetaObject,
                       [&cover] {
                           cover.activateWindow();
                           ASSERT_TRUE(QTest::qWaitForWindowActive(&cover));
                           cover.mnu_PlayList_Open->trigger();
                       },
                       [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); },
                       {}});
    const struct {
        const char* name;
        std::function<void(QWidget* dialog)> bringUp;
    } ways[] = {
        {"a click on the cover window",
         [&](QWidget* dialog) {
             const std::optional<QPoint> at = uncovered(&cover, dialog);
             ASSERT_TRUE(at) << "the dialog covers the whole cover window";
             x.Click(*at);
         }},
        {"the cover window given the focus by a pager", [&](QWidget*) { x.Activate(&cover); }},
        {"the cover window iconified and brought back",
         [&](QWidget* dialog) {
             x.Iconify(&cover);
             ASSERT_TRUE(x.Sync());
             EXPECT_TRUE(holdsTheInput(dialog, &cover)) << "iconified with the cover window";
             x.Activate(&cover);
         }},
    };
    for (const test::ProgramWindow& window : windows) {
        // The window opens as the cover window is given the focus, before the program hears of it.
        ASSERT_TRUE(activated(&w));
        x.Activate(&cover);
        ASSERT_TRUE(x.Sync());
        test::ThroughEachWindow({window}, &w, [&](const test::ProgramWindow&, QWidget* dialog) {
            if (!dialog->isModal())
                return;
            EXPECT_TRUE(holdsTheInput(dialog, &cover)) << "as it opens";
            for (const auto& way : ways) {
                SCOPED_TRACE(way.name);
                way.bringUp(dialog);
                ASSERT_TRUE(x.Sync()) << "the window manager does not answer";
                EXPECT_TRUE(holdsTheInput(dialog, &cover));
            }
        });
        // An ordinary window again: brought back with the focus, above the main window.
        EXPECT_TRUE(activated(&cover) && QTest::qWaitFor([&] { return x.Shows(&cover) && x.Above(&cover, &w); }, 10000))
            << "the cover window is not brought back with the focus once " << window.name << " closed";
    }
}

// The cover window closed while a modal window is up (as the program may close it) leaves the
// modal window open, above the main window and with the focus.
TEST_F(CoverWindowUnderAWindowManager, ClosingTheCoverWindowLeavesTheModalWindowOpen)
{
    Base& w = start();
    playback::frmPlayCover& cover = openCover(w);
    const test::PresentedBoxes presented;
    std::vector<test::ProgramWindow> windows = test::ProgramWindows(w);
    std::erase_if(windows, [](const test::ProgramWindow& c) { return QByteArray(c.name) != "Help > About MP3"; });
    ASSERT_EQ(windows.size(), 1u);
    test::ThroughEachWindow(windows, &w, [&](const test::ProgramWindow&, QWidget* dialog) {
        ASSERT_TRUE(holdsTheInput(dialog, &cover));
        cover.close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !x.Shows(&cover); }, 10000));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(holdsTheInput(dialog, &w));
    });
}
