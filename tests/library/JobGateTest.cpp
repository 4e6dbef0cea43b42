// The one job gate: a claim holds it until it goes, a second claim is refused with the message
// naming what runs, and that message reaches the user even from inside a job that keeps its
// own boxes quiet. The message is a notice: it stays open while the caller, and the job, go on.
#include "library/JobGate.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

using namespace songdeck;
using library::JobGate;
namespace MessageScript = platform::MessageScript;

namespace {

class JobGateTest : public ::testing::Test {
protected:
    void SetUp() override { MessageScript::Start(); }
    void TearDown() override { MessageScript::Stop(); }
    JobGate gate;
};

const QString RipBusy =
    QStringLiteral("Songdeck is busy ripping tracks from the CD.\nTry again when that has finished.");

}  // namespace

TEST_F(JobGateTest, OneClaimAtATimeAndTheSecondIsToldWhatRuns)
{
    {
        const JobGate::Job rip = gate.Start("ripping tracks from the CD");
        ASSERT_TRUE(rip);
        EXPECT_TRUE(gate.Busy());
        EXPECT_EQ(gate.Running(), "ripping tracks from the CD");
        EXPECT_TRUE(MessageScript::Shown().isEmpty());

        const JobGate::Job retag = gate.Start("re-tagging tracks");
        EXPECT_FALSE(retag);
        EXPECT_FALSE(gate.Free());
        ASSERT_EQ(MessageScript::Shown().size(), 2);
        for (const platform::MessageRecord& box : MessageScript::Shown()) {
            EXPECT_EQ(box.text, RipBusy);
            EXPECT_EQ(box.title, "Songdeck");
            EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
            EXPECT_EQ(box.buttons, platform::MsgButtons::Ok);
        }
        // The refused claim took nothing: the first job still holds the gate.
        EXPECT_EQ(gate.Running(), "ripping tracks from the CD");
    }
    // Both refusals are notices still open: neither waited for the user.
    EXPECT_EQ(MessageScript::OpenNotices().size(), 2);
    // The claim went with its scope.
    EXPECT_FALSE(gate.Busy());
    EXPECT_TRUE(gate.Running().isEmpty());
    EXPECT_TRUE(gate.Free());
    EXPECT_TRUE(gate.Start("re-tagging tracks"));
    EXPECT_EQ(MessageScript::Shown().size(), 2);
}

TEST_F(JobGateTest, AClaimMovesWithItsOwnerAndIsGivenBackOnce)
{
    JobGate::Job outer;
    {
        JobGate::Job inner = gate.Start("converting audio files");
        outer = std::move(inner);
        EXPECT_FALSE(inner);
    }
    EXPECT_TRUE(gate.Busy());  // the moved-from claim gave nothing back
    outer.Release();
    EXPECT_FALSE(gate.Busy());
    JobGate::Job next = gate.Start("writing a tag");
    outer.Release();  // a second Release touches the next job's claim no more
    EXPECT_TRUE(gate.Busy());
    next = JobGate::Job();  // replacing a claim gives it back
    EXPECT_FALSE(gate.Busy());
}

TEST_F(JobGateTest, TheRefusalIsShownInsideAJobThatCapturesItsBoxes)
{
    const JobGate::Job rip = gate.Start("ripping tracks from the CD");
    // A tag write captures the engine's boxes and handles events meanwhile; a click handled
    // there is refused where the user can see it, and the capture goes on.
    platform::MessageCapture quiet;
    EXPECT_FALSE(gate.Start("re-tagging tracks"));
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].text, RipBusy);
    EXPECT_TRUE(quiet.Lines().isEmpty());
    platform::MessageBox("the engine's own box", platform::MsgButtons::Ok, "Tag update error");
    EXPECT_EQ(quiet.Lines(), QStringList{"Tag update error: the engine's own box"});
    EXPECT_EQ(MessageScript::Shown().size(), 1);
}

TEST_F(JobGateTest, TheRefusalTakesNoAnswerMeantForTheJobsOwnQuestion)
{
    const JobGate::Job rip = gate.Start("ripping tracks from the CD");
    // The job will ask its own question, answered No; a refusal shown first must not take it.
    MessageScript::QueueAnswer(platform::MsgAnswer::No);
    EXPECT_FALSE(gate.Free());
    EXPECT_EQ(platform::MessageBox("Replace it?", platform::MsgButtons::YesNo), platform::MsgAnswer::No);
    ASSERT_EQ(MessageScript::OpenNotices().size(), 1);
    EXPECT_EQ(MessageScript::OpenNotices()[0].text, RipBusy);
    MessageScript::CloseNotices();
    EXPECT_TRUE(MessageScript::OpenNotices().isEmpty());
    EXPECT_EQ(MessageScript::Shown().size(), 2);
}
