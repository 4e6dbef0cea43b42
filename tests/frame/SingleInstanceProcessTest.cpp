// Starts the built program twice, as two processes sharing one home.
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

using namespace songdeck::test;

TEST(SingleInstanceProcess, ASecondStartSaysSoAndLeavesTheFirstAlone)
{
    TestHome home;
    const QString log = home.path() + "/.local/share/Songdeck/Songdeck.log";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess first;
    env.insert("SONGDECK_MESSAGEBOX_LOG", home.path() + "/first-boxes.txt");
    first.setProcessEnvironment(env);
    first.start(SONGDECK_EXE, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    QDeadlineTimer deadline(60000);
    while (!ReadAll(log).contains("Enabling timer events") && !deadline.hasExpired()
           && first.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_TRUE(ReadAll(log).contains("Enabling timer events")) << "the first instance did not start";
    const QByteArray firstLog = ReadAll(log);

    QProcess second;
    env.insert("SONGDECK_MESSAGEBOX_LOG", home.path() + "/second-boxes.txt");
    second.setProcessEnvironment(env);
    second.start(SONGDECK_EXE, {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(ReadAll(home.path() + "/second-boxes.txt"), "Songdeck: Songdeck already running\n");
    EXPECT_EQ(ReadAll(log), firstLog);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(home.path() + "/first-boxes.txt"));

    first.kill();
    first.waitForFinished(10000);
}
