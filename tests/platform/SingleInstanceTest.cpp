#include "platform/SingleInstance.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <memory>

using songdeck::platform::SingleInstance;

TEST(SingleInstance, OnlyOneHolderAtATimeAndTheLockIsFreedWithIt)
{
    songdeck::test::ScratchDir dir;
    const QString lock = dir.file("Songdeck.lock");
    auto first = std::make_unique<SingleInstance>(lock);
    ASSERT_TRUE(first->TryLock());
    EXPECT_TRUE(first->TryLock());  // asking again keeps it
    SingleInstance second(lock);
    EXPECT_FALSE(second.TryLock());
    first.reset();
    EXPECT_TRUE(second.TryLock());
}

TEST(SingleInstance, ALockThatCannotBeMadeDoesNotKeepTheProgramFromRunning)
{
    songdeck::test::ScratchDir dir;
    songdeck::test::WriteAll(dir.file("file"), "x");
    // Something that is no lock file at the lock's name tells of no other instance; the lock would
    // read a named pipe there to tell a live owner from a dead one and wait for good.
    QDir().mkpath(dir.file("folder/Songdeck.lock"));
    QDir().mkpath(dir.file("socket"));
    songdeck::test::MakeSocket(dir.file("socket/Songdeck.lock"));
    QDir().mkpath(dir.file("pipe"));
    songdeck::test::Fifo pipe(dir.file("pipe/Songdeck.lock"));
    for (const char* lock :
         {"file/Songdeck.lock", "folder/Songdeck.lock", "socket/Songdeck.lock", "pipe/Songdeck.lock"}) {
        SingleInstance instance(dir.file(lock));
        EXPECT_TRUE(instance.TryLock()) << lock;
    }
    EXPECT_TRUE(QFileInfo(pipe.path()).exists());
    EXPECT_FALSE(pipe.Tripped());
}
