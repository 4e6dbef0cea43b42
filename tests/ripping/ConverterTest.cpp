// The conversion of one file, without the window.
#include "AudioFixtures.h"

#include "ripping/cAudioConverter.h"
#include "support/Mp3Fixtures.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>

using namespace songdeck;
using namespace songdeck::ripping;
using test::ScratchDir;

namespace {

// Builds a job whose encoder writes WAV and leaves every other encoder setting at its default. The
// tests that use it check how the source is read, not the output format.
ConvertJob WavJob(const QString& input, const QString& output)
{
    ConvertJob job;
    job.input = input;
    job.output = output;
    job.encoder.kind = OutputKind::Wav;
    return job;
}

// Each of the three inputs must fail with ConvertErrorSource, and the error text must name the
// input's path. No out.wav may be created, no stray files may be left, and the fifo must report no
// trip.
TEST(ConvertAudioFile, ReadsOnlyWhatTheFileNameSays)
{
    SONGDECK_REQUIRE_TOOLS("sox");
    ScratchDir dir;
    const QString wav = test::MakeWav(dir.path(), "real.wav", 0.5);
    ASSERT_FALSE(wav.isEmpty());
    // A WAV file under an MP3 name, a list that would make the reader open another file, and a
    // FIFO the reader would wait on for ever.
    QFile::copy(wav, dir.file("not really.mp3"));
    test::WriteAll(dir.file("list.wav"), "ffconcat version 1.0\nfile '" + wav.toUtf8() + "'\n");
    test::Fifo fifo(dir.file("fifo.wav"));
    // All three inputs share the same out.wav path, so the existence check after each call also
    // shows that no earlier failure left output behind.
    for (const char* name : {"not really.mp3", "list.wav", "fifo.wav"}) {
        // Each input gets a fresh flag that is left false, so a failure can only come from the
        // source check and never from a stop request.
        const std::atomic<bool> stop{false};
        const ConvertResult r = ConvertAudioFile(WavJob(dir.file(name), dir.file("out.wav")), stop, {});
        EXPECT_EQ(r.outcome, ConvertResult::Outcome::Failed) << name;
        EXPECT_EQ(r.errorNumber, ConvertErrorSource) << name;
        EXPECT_TRUE(r.errorText.contains(dir.file(name))) << r.errorText.toStdString();
        EXPECT_FALSE(QFile::exists(dir.file("out.wav")));
    }
    EXPECT_TRUE(test::StrayFiles(dir.path()).isEmpty());
    EXPECT_FALSE(fifo.Tripped());
}

TEST(ConvertAudioFile, AStopLeavesNothingBehind)
{
    SONGDECK_REQUIRE_TOOLS("sox");
    ScratchDir dir;
    const QString wav = test::MakeWav(dir.path(), "in.wav", 1.0);
    // The stop flag is already true before the call, so the conversion must end as Stopped. It
    // must leave neither out.wav nor any other file in the scratch folder.
    const std::atomic<bool> stop{true};
    const ConvertResult r = ConvertAudioFile(WavJob(wav, dir.file("out.wav")), stop, {});
    EXPECT_EQ(r.outcome, ConvertResult::Outcome::Stopped);
    EXPECT_FALSE(QFile::exists(dir.file("out.wav")));
    EXPECT_TRUE(test::StrayFiles(dir.path()).isEmpty());
}

// A second StartConvert while the first is still running emits exactly one Error with
// ConvertErrorBusy. The first conversion still completes, with a final Progress of 100.
// CloseConverter then resets InputFile and OutputKind, so the next StartConvert fails with
// ConvertErrorSettings and adds no second Done.
TEST(cAudioConverter, ReportsOnItsOwnThreadExactlyOnce)
{
    SONGDECK_REQUIRE_TOOLS("sox");
    ScratchDir dir;
    const QString wav = test::MakeWav(dir.path(), "in.wav", 2.0);
    cAudioConverter c;
    QSignalSpy progress(&c, &cAudioConverter::Progress);
    QSignalSpy done(&c, &cAudioConverter::Done);
    QSignalSpy error(&c, &cAudioConverter::Error);
    c.InputFile = wav;
    c.OutputFile = dir.file("out.mp3");
    c.OutputKind = 2;
    c.StartConvert();
    c.StartConvert();  // while the first runs: refused
    // QSignalSpy::wait runs the event loop for up to 20 s until Done arrives, so queued Progress
    // and Error signals are also delivered before the checks.
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(error.size(), 1);
    EXPECT_EQ(error.value(0).value(0).toInt(), ConvertErrorBusy);
    EXPECT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().value(0).toInt(), 100);
    c.CloseConverter();
    EXPECT_TRUE(c.InputFile.isEmpty());
    EXPECT_EQ(c.OutputKind, 0);

    c.StartConvert();  // nothing configured
    ASSERT_TRUE(error.wait(5000));
    EXPECT_EQ(error.last().value(0).toInt(), ConvertErrorSettings);
    EXPECT_EQ(done.size(), 1);
}

}  // namespace

namespace {

// One row of the table below: the sox format arguments for the synthesized source, the output
// kind, and the channel count the probed output must report.
struct OddSource {
    const char* name;
    QStringList soxFormat;  // rate, channels, bits
    OutputKind kind;
    int channels;
};

// Sources beyond CD audio: the encoders resample, mix down and convert the sample format.
TEST(ConvertAudioFile, UnusualSourcesBecomeFilesOfTheChosenShape)
{
    SONGDECK_REQUIRE_TOOLS("sox", "ffprobe");
    // The table fixes the shapes the encoders must produce. Six channels become 2 for MP3 and WMA,
    // while 8 kHz mono stays 1 channel in MP3. A mono 8-bit source still becomes 2 channels in
    // WAV.
    const OddSource cases[] = {
        {"96 kHz, 6 channels, 24 bits to MP3", {"-r", "96000", "-c", "6", "-b", "24"}, OutputKind::Mp3, 2},
        {"8 kHz mono to MP3", {"-r", "8000", "-c", "1", "-b", "16"}, OutputKind::Mp3, 1},
        {"48 kHz, 6 channels to WMA", {"-r", "48000", "-c", "6", "-b", "16"}, OutputKind::Wma, 2},
        {"22 kHz mono 8 bits to WAV", {"-r", "22050", "-c", "1", "-b", "8"}, OutputKind::Wav, 2},
    };
    for (const OddSource& c : cases) {
        SCOPED_TRACE(c.name);
        // Where WmaEncoderAvailable() is false, WMA rows are skipped rather than failed.
        if (c.kind == OutputKind::Wma && !WmaEncoderAvailable())
            continue;
        ScratchDir dir;
        const QString wav = dir.file("in.wav");
        ASSERT_TRUE(
            test::RunTool("sox", QStringList{"-n"} + c.soxFormat + QStringList{wav, "synth", "1.5", "sine", "300"}));
        ConvertJob job;
        job.input = wav;
        // The output name has no extension, so job.encoder.kind alone selects the format.
        job.output = dir.file("out");
        job.encoder.kind = c.kind;
        const std::atomic<bool> stop{false};
        const ConvertResult r = ConvertAudioFile(job, stop, {});
        ASSERT_EQ(r.outcome, ConvertResult::Outcome::Done) << r.errorText.toStdString();
        const test::AudioProbe p = test::ProbeAudio(job.output);
        EXPECT_EQ(p.channels, c.channels);
        // Within the encoder's delay and padding (a 8 kHz MP3 frame lasts 72 ms).
        EXPECT_NEAR(p.duration, 1.5, 0.2);
    }
}

}  // namespace
