#include "platform/SingleInstance.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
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
    SingleInstance instance(dir.file("file/Songdeck.lock"));  // below a file: cannot exist
    EXPECT_TRUE(instance.TryLock());
}
