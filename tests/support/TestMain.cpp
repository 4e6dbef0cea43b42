// Runs every test inside one QApplication (offscreen), with message boxes and dialogs scripted
// and the user's folders pointing into a temporary home.
#include "support/TestEnv.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    songdeck::test::TestHome home;  // before QApplication: Qt reads some variables once
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
