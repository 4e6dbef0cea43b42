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
        EXPECT_TRUE(QTest::qWaitFor([&] { return heard.has_value(); }, 5000)) << "the opener told nothing";
        return heard;
    }

    test::ScratchDir dir;
    const QString page = QStringLiteral("/opt/help/index.html");
};

}  // namespace

TEST_F(OpenUrlTest, TheOpenersExitStatusTellsWhetherThePageOpened)
{
    const struct {
        const char* name;
        const char* body;
        UrlOpen result;
    } cases[] = {
        {"opened", "exit 0", UrlOpen::Opened},
        {"no program for the page", "exit 3", UrlOpen::NoProgram},
        {"the program failed", "exit 4", UrlOpen::Failed},
        {"a file it cannot find", "exit 2", UrlOpen::Failed},
        {"the opener was killed", "kill -9 $$", UrlOpen::Failed},
        // An opener that waits for the browser it started: the browser has the page.
        {"still running after the verdict time", "sleep 1", UrlOpen::Opened},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.file("argument"));
        UrlOpener::SetProgram(opener(QString::fromLatin1(c.name).replace(' ', '_'), QString::fromLatin1(c.body)));
        EXPECT_EQ(open(), c.result);
        EXPECT_EQ(test::ReadAll(dir.file("argument")).trimmed(), page.toUtf8());
    }
    QTest::qWait(1200);  // the sleeping opener ends and goes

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
