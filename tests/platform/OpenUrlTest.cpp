// Handing an address to the desktop's opener, and telling from the opener's exit status whether
// anything opened it (openers written by the test stand for xdg-open).
#include "platform/OpenUrl.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QObject>
#include <QTest>
#include <optional>

using namespace songdeck;
using platform::UrlOpen;
namespace UrlOpener = platform::UrlOpener;

namespace {

// The bound of a wait for what comes by itself (an opener's end), which a loaded machine meets
// too: the wait ends as soon as it comes.
constexpr int LoadedMachineMs = 60000;

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override { UrlOpener::SetVerdictMs(300); }
    void TearDown() override
    {
        UrlOpener::SetProgram(QString());
        UrlOpener::SetVerdictMs(UrlOpener::DefaultVerdictMs);
    }
    // An opener that notes its argument, then runs body.
    QString opener(const QString& name, const QString& body)
    {
        const QString path = dir.file(name);
        test::WriteAll(path, ("#!/bin/sh\necho \"$1\" > '" + dir.file("argument") + "'\n" + body + "\n").toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    std::optional<UrlOpen> open(QObject* context = nullptr)
    {
        std::optional<UrlOpen> heard;
        platform::OpenUrl(QUrl::fromLocalFile(page), context, [&heard](UrlOpen r) { heard = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return heard.has_value(); }, 2 * LoadedMachineMs))
            << "the opener told nothing";
        return heard;
    }
    // What the opener was given, once it has noted it ("" when it never did).
    QByteArray argument()
    {
        QByteArray noted;
        return QTest::qWaitFor([&] { return (noted = test::ReadAll(dir.file("argument"))).endsWith('\n'); },
                               LoadedMachineMs)
                   ? noted.trimmed()
                   : QByteArray();
    }

    test::ScratchDir dir;
    const QString page = QStringLiteral("/opt/help/index.html");
};

}  // namespace

TEST_F(OpenUrlTest, TheOpenersExitStatusTellsWhetherThePageOpened)
{
    // An opener that ends has its exit status decide, however long a loaded machine takes to
    // start it: the verdict time is one that machine meets.
    const struct {
        const char* name;
        const char* body;
        UrlOpen result;
        int verdictMs = LoadedMachineMs;
    } cases[] = {
        {"opened", "exit 0", UrlOpen::Opened},
        {"no program for the page", "exit 3", UrlOpen::NoProgram},
        {"the program failed", "exit 4", UrlOpen::Failed},
        {"a file it cannot find", "exit 2", UrlOpen::Failed},
        {"the opener was killed", "kill -9 $$", UrlOpen::Failed},
        // An opener that waits for the browser it started (here until the test lets it end): the
        // browser has the page.
        {"still running after the verdict time",
         "while [ ! -e \"$0.release\" ]; do sleep 0.05; done; rm \"$0.release\"", UrlOpen::Opened, 300},
    };
    QString running;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.file("argument"));
        const QString program = opener(QString::fromLatin1(c.name).replace(' ', '_'), QString::fromLatin1(c.body));
        UrlOpener::SetProgram(program);
        UrlOpener::SetVerdictMs(c.verdictMs);
        EXPECT_EQ(open(), c.result);
        EXPECT_EQ(argument(), page.toUtf8());
        if (c.verdictMs != LoadedMachineMs)
            running = program;
    }
    // The waiting opener ends and goes.
    test::WriteAll(running + ".release", "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(running + ".release"); }, LoadedMachineMs));

    UrlOpener::SetProgram(dir.file("no-such-opener"));
    EXPECT_EQ(open(), UrlOpen::NoProgram);
}

TEST_F(OpenUrlTest, AWindowGoneBeforeTheVerdictHearsNothing)
{
    UrlOpener::SetProgram(opener("late", "sleep 0.2; exit 3"));
    auto* window = new QObject;
    bool heard = false;
    platform::OpenUrl(QUrl::fromLocalFile(page), window, [&heard](UrlOpen) { heard = true; });
    delete window;
    QTest::qWait(800);
    EXPECT_FALSE(heard);
}
