// Runs every test inside one QApplication (offscreen), with message boxes and dialogs scripted
// and the user's folders pointing into a temporary home.
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QFileInfo>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // GStreamer keeps its plugin list in the user's cache, which is new in every temporary home:
    // one list beside the test program saves each test process the plugin scan.
    if (qEnvironmentVariableIsEmpty("GST_REGISTRY"))
        qputenv("GST_REGISTRY",
                QFile::encodeName(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + "/gst-registry.bin"));
    songdeck::test::TestHome home;  // before QApplication: Qt reads some variables once
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
