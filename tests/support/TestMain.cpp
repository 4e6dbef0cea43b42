// Runs every test inside one QApplication (offscreen), with message boxes and dialogs scripted
// and the user's folders pointing into a temporary home. A test program that needs a window
// manager (SONGDECK_TEST_SCREEN=<width>x<height>, songdeck_add_test's WINDOW_MANAGER) runs on an X
// server and openbox of its own instead.
#include "platform/MediaGraph.h"
#include "support/TestEnv.h"
#include "support/WindowManager.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

bool listsTests(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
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
    // The window manager's session first: the application connects to its server, and ends
    // before it.
    std::unique_ptr<songdeck::test::WindowManagerSession> session;
    const QByteArray screen = qgetenv("SONGDECK_TEST_SCREEN");
    if (!screen.isEmpty() && !listsTests(argc, argv)) {
        const QList<QByteArray> size = screen.split('x');
        session =
            std::make_unique<songdeck::test::WindowManagerSession>(QSize(size.value(0).toInt(), size.value(1).toInt()));
        if (!session->Failed().isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(session->Failed()));
            return 1;
        }
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !screen.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    songdeck::test::TestHome home;  // before QApplication: Qt reads some variables once
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
