#include "platform/GuiHelpers.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace songdeck;

TEST(GuiHelpers, DelayProcessesPendingEventsAtLeastOnce)
{
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    Delay(0);
    EXPECT_TRUE(ran);
}

TEST(GuiHelpers, KeystrokesReachTheFocusedControl)
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &edit);
    SendKeysViaShell("ab{HOME}x", true);
    EXPECT_EQ(edit.text(), "xab");
    SendKeysViaShell("{END} ", false);
    QApplication::processEvents();
    EXPECT_EQ(edit.text(), "xab ");
}

// The order a window manager stacks the program's windows in: a window that stays on top above
// every other, and of two in one layer the one raised last above. It raises a window as the program
// shows or raises it, and as it brings it back from the task bar or gives it the focus.
struct Stacking : QObject {
    explicit Stacking(QList<QPointer<QWidget>> before) : raised(std::move(before)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if ((type == QEvent::Show || type == QEvent::ZOrderChange || type == QEvent::WindowActivate)
            && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
            raised.append(static_cast<QWidget*>(o));
            if (type == QEvent::WindowActivate)
                activated.append(static_cast<QWidget*>(o));
        }
        return false;
    }
    static bool layer(const QWidget* window)
    {
        return window->windowHandle() && window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    }
    bool above(const QWidget* upper, const QWidget* lower) const
    {
        if (layer(upper) != layer(lower))
            return layer(upper);
        return raised.lastIndexOf(upper) > raised.lastIndexOf(lower);
    }
    QList<QPointer<QWidget>> raised;
    QList<QPointer<QWidget>> activated;
};

// A modal window opened from another window while the window on top shows (Select Genre from the
// main window under the cover window) is above it. The window on top iconified and brought back
// from a task bar or a pager comes above every window of its layer and may take the focus: the
// modal window, which holds every other window's input, would lie under it, and the program would
// take no input at all. The modal window comes above it again and takes the focus. A window that
// is not modal stays where it is, and the focus where the user put it.
TEST(GuiHelpers, AModalWindowComesBackAboveTheWindowOnTop)
{
    QWidget main;
    main.setWindowTitle("main");
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const struct {
        const char* name;
        bool modal;
        bool iconified;  // before it comes back
        bool activated;  // as it comes back
    } cases[] = {
        {"iconified, brought back and given the focus", true, true, true},
        {"iconified and brought back, the focus elsewhere", true, true, false},
        {"given the focus (clicked, a pager's request)", true, false, true},
        {"a window that is not modal, the window on top given the focus", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget onTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        onTop.setWindowTitle("on top");
        KeepNewWindowsAbove(&onTop);
        onTop.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&onTop));
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

        QDialog dialog(&main);
        dialog.setModal(c.modal);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        const Stacking stacking({&main, &onTop, &dialog});
        QWindow* handle = onTop.windowHandle();
        if (c.iconified) {
            handle->showMinimized();  // as the window manager does
            ASSERT_TRUE(QTest::qWaitFor([&] { return onTop.isMinimized(); }));
            handle->showNormal();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !onTop.isMinimized(); }));
        }
        if (c.activated) {
            handle->requestActivate();
            ASSERT_TRUE(QTest::qWaitFor([&] { return stacking.activated.contains(&onTop); }));
        }
        QTest::qWait(0);  // what the window's coming back set going
        if (c.modal) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }))
                << "the focus is not on the modal window";
            EXPECT_TRUE(stacking.above(&dialog, &onTop)) << "the modal window is beneath the window on top";
        } else {
            EXPECT_EQ(QApplication::activeWindow(), &onTop);
            EXPECT_TRUE(stacking.above(&onTop, &dialog));
        }
        EXPECT_TRUE(Stacking::layer(&dialog));
        dialog.close();
    }
}
