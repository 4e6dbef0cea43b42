#include "platform/GuiHelpers.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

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
