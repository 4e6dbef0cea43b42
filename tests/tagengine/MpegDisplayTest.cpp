// The MPEG panel texts, and the frame count and milliseconds they complete in Tag2Info.
#include "EngineTest.h"

namespace songdeck::tagengine {
namespace {

using test::TextFrame;

// The captions with no value after them, in the order Texts returns the panel fields; they are
// what the panel shows when no audio is found.
const char* const Bare[9] = {
    "Size:", "Time:", "Frames Count:", "Bitrate:", "Frame Size:", "Mpeg:", "Freq:", "Channels:", "Tag2 Size:"};

QStringList Texts(const MpegDisplay& d)
{
    return {d.labSize,  d.labLength,   d.LabFramesCount, d.labBitRate, d.LabFrameSize,
            d.labLayer, d.labFreqChan, d.labChannels,    d.LabTagSize};
}

// A 2048-byte tag of the frames, then 20 frames of 128 kbit/s at 44100 Hz, joint stereo.
QByteArray TaggedCbr(const QList<test::Id3Frame>& frames)
{
    // The tag is built once to learn its size, then rebuilt with 2048 − size bytes of padding so
    // that it totals exactly 2048 bytes.
    QByteArray tag = test::Id3v2Tag(frames);
    tag = test::Id3v2Tag(frames, 2048 - int(tag.size()));
    return tag + SomeAudio(20);
}

// Worked numbers: a frame at 128 kbit/s and 44100 Hz is 144 × 128000 / 44100 = 417.96, shown as
// 417 bytes. The size is 2048 + 20 × 417 = 10388. Twenty frames of 1152 samples take 0.522 s,
// giving "522". An estimate of 215 × 44100 / 1152 = 8230.47 gives ">8230".
TEST_F(EngineTest, PanelTextsForAConstantBitrateFile)
{
    struct Case {
        const char* name;
        QList<test::Id3Frame> frames;
        const char* time;
        const char* count;
        const char* frames_;       // Tag2Info.Frames afterwards
        const char* milliseconds;  // Tag2Info.Milliseconds afterwards
    };
    const Case cases[] = {
        {"length and frame count",
         {TextFrame("TLEN", "215000"), TextFrame("TFRM", "8232")},
         "Time: 03:35",
         "Frames Count: 8232",
         "8232",
         "215000"},
        {"length only: an estimate", {TextFrame("TLEN", "215000")}, "Time: 03:35", "Frames Count: >8230", "", "215000"},
        {"neither: counted", {}, "Time: 00:00", "Frames Count: 20", "20", "522"},
        {"frame count that is no number: counted",
         {TextFrame("TLEN", "215000"), TextFrame("TFRM", "lots")},
         "Time: 03:35",
         "Frames Count: 20",
         "20",
         "215000"},
    };
    for (const Case& c : cases) {
        const QString file = Put("t.mp3", TaggedCbr(c.frames));
        m.ReadTagV2(file);
        // The panel is given the time the tag read produced, and it fills in Tag2Info.Frames and
        // Milliseconds where the tag left them empty or unusable.
        const MpegDisplay d = m.MpegDisplayFor(file, m.Tag2Info.Time);
        EXPECT_EQ(Texts(d), (QStringList{"Size: 10388 bytes", c.time, c.count, "Bitrate: 128 Kbit",
                                         "Frame Size: 417 bytes", "Mpeg: MPEG 1.0 Layer 3", "Freq: 44100 Hz",
                                         "Channels:  Joint Stereo", "Tag2 Size: 2048 bytes"}))
            << c.name;
        EXPECT_EQ(m.Tag2Info.Frames, c.frames_) << c.name;
        EXPECT_EQ(m.Tag2Info.Milliseconds, c.milliseconds) << c.name;
    }
}

TEST_F(EngineTest, PanelTextsForAVariableBitrateFile)
{
    // A Xing count of 999 (1000 frames with its own) and 20 frames after it.
    const QByteArray audio = test::XingFrame(test::FrameSpec{}, 999) + SomeAudio(20);
    // No tag precedes the audio, so Tag2 Size reads 0 and the count comes from the Xing header.
    const QString file = Put("t.mp3", audio);
    m.ReadTagV2(file);
    MpegDisplay d = m.MpegDisplayFor(file, "");
    EXPECT_EQ(d.labLength, "Time: 00:26");  // 1000 * 1152 / 44100 = 26.12
    EXPECT_EQ(d.LabFramesCount, "Frames Count: 1000");
    EXPECT_EQ(d.labBitRate, "Bitrate: Variable");
    EXPECT_EQ(d.LabFrameSize, "Frame Size: Variable");
    EXPECT_EQ(d.LabTagSize, "Tag2 Size: 0 bytes");
    EXPECT_EQ(m.Tag2Info.Milliseconds, "26122");
    EXPECT_EQ(m.Tag2Info.Frames, "");

    // With a time in the panel the count comes from the tag, or the frames counted.
    d = m.MpegDisplayFor(file, "00:26");
    EXPECT_EQ(d.LabFramesCount, "Frames Count: 21");
    EXPECT_EQ(d.labLength, "Time: 00:00");
    EXPECT_EQ(m.Tag2Info.Frames, "21");
    EXPECT_EQ(m.Tag2Info.Milliseconds, "26122");
}

// The estimate is read from the panel time itself, and a time that does not parse gives ">0"
// instead of failing.
TEST_F(EngineTest, PanelEstimateReadsHoursOfThePanelTime)
{
    const QString file = Put("t.mp3", SomeAudio(5));
    const std::pair<const char*, const char*> cases[] = {
        {"03:35", "Frames Count: >8230"},
        {"01:00:00", "Frames Count: >137812"},  // 3600 * 44100 / 1152 = 137812.5: a half goes to the even side
        {"rubbish", "Frames Count: >0"},
    };
    for (const auto& [time, count] : cases) {
        // Frames is cleared each time so the estimate is taken from the time, not from a count
        // left by an earlier call.
        m.Tag2Info.Frames.clear();
        const MpegDisplay d = m.MpegDisplayFor(file, time);
        EXPECT_EQ(d.labLength, QString("Time: ") + time);
        EXPECT_EQ(d.LabFramesCount, count) << time;
    }
}

TEST_F(EngineTest, PanelKeepsBareCaptionsWithoutAudio)
{
    // Ten filler bytes, an empty file, and a tag with nothing behind it hold no audio frame to
    // measure.
    for (const QByteArray& data : {QByteArray(10, 'x'), QByteArray(), test::Id3v2Tag({TextFrame("TPE1", "A")})}) {
        // Both fields are cleared first, so the checks below show this call wrote nothing into
        // them.
        m.Tag2Info.Frames.clear();
        m.Tag2Info.Milliseconds.clear();
        const MpegDisplay d = m.MpegDisplayFor(Put("t.mp3", data), "");
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(Texts(d)[i], Bare[i]);
        EXPECT_EQ(m.Tag2Info.Frames, "");
        EXPECT_EQ(m.Tag2Info.Milliseconds, "");
    }
}

}  // namespace
}  // namespace songdeck::tagengine
