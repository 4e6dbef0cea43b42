// Runs every test inside one QApplication (offscreen), with message boxes and dialogs scripted
// and the user's folders pointing into a temporary home.
#include "platform/MediaGraph.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // GStreamer keeps its plugin list in the user's cache, which is new in every temporary home:
    // one list beside the test program saves each test process the plugin scan.
    if (qEnvironmentVariableIsEmpty("GST_REGISTRY"))
        qputenv("GST_REGISTRY",
                QFile::encodeName(QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath() + ".gst-registry.bin"));
    // "--gst-registry" only brings that list up to date, once before the program's tests start
    // (their ctest fixture), so that no two of them scan the plugins at once. A GStreamer that
    // cannot start is said, and left to the tests that need it.
    if (argc == 2 && std::strcmp(argv[1], "--gst-registry") == 0) {
        QString why;
        if (!songdeck::platform::MediaGraph::Initialise(&why))
            std::fprintf(stderr, "%s\n", qPrintable(why));
        return 0;
    }
    songdeck::test::TestHome home;  // before QApplication: Qt reads some variables once
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
