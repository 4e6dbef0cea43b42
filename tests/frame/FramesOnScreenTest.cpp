// The program's windows on a small screen (800 x 600) under a window manager (openbox on an X
// server of the test's own): every window's frame, title bar and borders included, lies on the
// screen as the window manager drew it, read from the X server.
#include "ProgramWindows.h"
#include "StartedBase.h"

#include "support/WindowManager.h"

#include <QTest>

using namespace songdeck;
using namespace songdeck::frame;

namespace {

std::string str(const QRect& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class FramesOnTheSmallScreen : public test::StartedBase {
protected:
    void SetUp() override
    {
        StartedBase::SetUp();
        ASSERT_EQ(x.WorkArea(), QRect(0, 0, 800, 600))
            << "run through ctest: the test needs the X server and window manager of WINDOW_MANAGER 800x600";
    }
    // Waits until the window manager shows window in its frame, wholly on the screen; false (and
    // the frame it drew) when it does not within a while.
    testing::AssertionResult framedOnTheScreen(const QWidget* window) const
    {
        const auto onScreen = [&] { return x.Shows(window) && x.WorkArea().contains(x.FrameGeometry(window)); };
        if (QTest::qWaitFor(onScreen, 10000))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "its frame " << str(x.FrameGeometry(window)) << " leaves the screen " << str(x.WorkArea());
    }
    test::XServer x;
};

}  // namespace

// The main window maximised and restored, and every other window of the program opened as the
// user opens it: the CD Ripper's title bar lay 20 pixels above the screen, the converter's and the
// album dialog's frames reached 2 to 6 pixels past its edges (each fitted by its client area, the
// frame added around it).
TEST_F(FramesOnTheSmallScreen, EveryWindowsFrameLiesOnTheScreen)
{
    Base& w = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return x.Maximized(&w); }, 10000));
    EXPECT_TRUE(framedOnTheScreen(&w)) << "maximised";
    w.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !x.Maximized(&w); }, 10000));
    EXPECT_TRUE(framedOnTheScreen(&w)) << "restored";
    w.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return x.Maximized(&w); }, 10000));

    test::PrepareEveryWindow(w, *ctx, home.path());
    const test::PresentedBoxes presented;
    std::vector<test::ProgramWindow> windows = test::ProgramWindows(w);
    windows.push_back(test::CoverWindow(w));
    test::ThroughEachWindow(windows, &w,
                            [&](const test::ProgramWindow&, QWidget* seen) { EXPECT_TRUE(framedOnTheScreen(seen)); });
}
