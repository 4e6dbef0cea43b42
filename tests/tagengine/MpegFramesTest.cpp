// MPEG audio frames: header decoding, the search for the first frame, the Xing header, frame
// counts, play times and the audio copy.
#include "EngineTest.h"

#include "common/SharedTables.h"

#include "tagengine/FileBytes.h"

#include <functional>
#include <stop_token>

namespace songdeck::tagengine {
namespace {

using test::FrameSpec;
using test::MpegVersion;

// Builds a FrameSpec from the fields these tests vary. Fields not set here keep FrameSpec's
// defaults, which the description test shows as MPEG 1.0 Layer 3, 128 Kbit, 44100 Hz, joint
// stereo. In the description cases, modes 0 to 3 read as stereo, joint stereo, dual channel and
// mono.
FrameSpec Frame(MpegVersion v, int layer, int kbps, int rate, int mode = 1, bool padding = false)
{
    FrameSpec s;
    s.version = v;
    s.layer = layer;
    s.bitrateKbps = kbps;
    s.sampleRate = rate;
    s.channelMode = mode;
    s.padding = padding;
    return s;
}

TEST_F(EngineTest, FrameHeadersDecodeForEveryVersionAndLayer)
{
    struct Case {
        QByteArray header;
        int version, layer, bitrate, sampleRate, samples, frameSize;
    };
    // The expected sizes follow the standard's formulas. For MPEG 1 Layer 3, 144 × 128000 / 44100
    // = 417.9, kept as 417, or 418 with the padding byte. Layer 1 counts 4-byte slots: 12 × 448000
    // / 44100 = 121 slots, so 484 bytes, or 488 padded. MPEG 2 and 2.5 Layer 3 use 72: 72 × 80000
    // / 22050 = 261.
    const Case cases[] = {
        {QByteArray("\xFF\xFB\x90\x64", 4), 1, 3, 128000, 44100, 1152, 417},
        {QByteArray("\xFF\xFB\x92\x64", 4), 1, 3, 128000, 44100, 1152, 418},  // padding
        {QByteArray("\xFF\xFF\xE0\x00", 4), 1, 1, 448000, 44100, 384, 484},
        {QByteArray("\xFF\xFF\xE2\x00", 4), 1, 1, 448000, 44100, 384, 488},
        {QByteArray("\xFF\xFD\xE4\x00", 4), 1, 2, 384000, 48000, 1152, 1152},
        {QByteArray("\xFF\xF3\x90\x00", 4), 2, 3, 80000, 22050, 576, 261},
        {QByteArray("\xFF\xF5\xE4\x00", 4), 2, 2, 160000, 24000, 1152, 960},
        {QByteArray("\xFF\xF7\x18\x00", 4), 2, 1, 32000, 16000, 384, 96},
        {QByteArray("\xFF\xE3\x80\x00", 4), 3, 3, 64000, 11025, 576, 417},
        {QByteArray("\xFF\xE3\xE8\x00", 4), 3, 3, 160000, 8000, 576, 1440},
        {QByteArray("\xFF\xE7\xE4\x00", 4), 3, 1, 256000, 12000, 384, 1024},
    };
    for (const Case& c : cases) {
        const QString file = Put("f.mp3", c.header + QByteArray(2000, 'U'));
        MpegFrameHeader h;
        // Parses the header at byte 1. Positions in these calls are 1-based, as the search test's
        // expected positions show.
        m.ParseFrameHeaderAt(file, h, 1);
        // The header's hex text labels each failed check, so a failure names its case.
        const std::string at = c.header.toHex().toStdString();
        ASSERT_TRUE(h.Valid) << at;
        EXPECT_EQ(h.Version, c.version) << at;
        EXPECT_EQ(h.Layer, c.layer) << at;
        EXPECT_EQ(h.Bitrate, c.bitrate) << at;
        EXPECT_EQ(h.SampleRate, c.sampleRate) << at;
        EXPECT_EQ(h.SamplesPerFrame, c.samples) << at;
        EXPECT_EQ(h.FrameSize, c.frameSize) << at;
    }
}

// Every bitrate of every version and layer at every sample rate, against the standard's tables
// as the fixtures hold them.
TEST_F(EngineTest, FrameLengthsMatchTheStandardEverywhere)
{
    // One row per version, in the order of versions below. Each row holds the rates of the three
    // sample-rate indices.
    const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    const MpegVersion versions[3] = {MpegVersion::V1, MpegVersion::V2, MpegVersion::V25};
    // The two version bits of each version. Value 1 is reserved and refused in a later test, so it
    // is not listed. With 4 - layer, the layer bits (Layer 1 is 3, Layer 3 is 1), they pick the
    // row of BitrateTable.
    const int versionBits[3] = {3, 2, 0};
    int checked = 0;
    // Index 0 (free format) and 15 are refused in a later test, so only 1 to 14 have lengths.
    for (int v = 0; v < 3; ++v)
        for (int layer = 1; layer <= 3; ++layer)
            for (int index = 1; index < 15; ++index)
                for (int rate : rates[v])
                    for (bool padding : {false, true}) {
                        // The table holds bits per second; Frame takes kilobits.
                        const int kbps = BitrateTable()[versionBits[v]][4 - layer][index] / 1000;
                        const FrameSpec shape = Frame(versions[v], layer, kbps, rate, 0, padding);
                        const QByteArray header = test::MpegHeader(shape);
                        // 8000 bytes hold the largest frame these tables give, e.g. 144 × 160000 /
                        // 8000 = 2880 bytes for Layer 2 at 160 kbps and 8000 Hz. The header
                        // overwrites the first 4 filler bytes.
                        QByteArray data(8000, 'U');
                        data.replace(0, 4, header);
                        MpegFrameHeader h;
                        m.ParseFrameHeaderAt(Put("f.mp3", data), h, 1);
                        ASSERT_TRUE(h.Valid);
                        EXPECT_EQ(h.FrameSize, test::MpegFrameLength(shape)) << header.toHex().toStdString();
                        EXPECT_EQ(h.SamplesPerFrame, test::MpegSamplesPerFrame(shape));
                        EXPECT_EQ(h.Bitrate, kbps * 1000);
                        EXPECT_EQ(h.SampleRate, rate);
                        ++checked;
                    }
    // 3 versions × 3 layers × 14 indices × 3 rates × 2 paddings = 756 headers.
    EXPECT_EQ(checked, 3 * 3 * 14 * 3 * 2);
}

TEST_F(EngineTest, FrameDescriptionTexts)
{
    FrameSpec v2 = Frame(MpegVersion::V2, 3, 80, 22050, 0);
    v2.crc = true;
    v2.copyright = true;
    v2.original = false;
    v2.emphasis = 1;
    FrameSpec v25 = Frame(MpegVersion::V25, 3, 64, 8000, 3);
    v25.original = false;
    v25.emphasis = 3;
    FrameSpec layer2 = Frame(MpegVersion::V1, 2, 32, 48000, 2);
    layer2.emphasis = 2;
    struct Case {
        FrameSpec shape;
        const char *version, *layer, *bitrate, *frequency, *mode, *crc, *copyright, *original, *emphasis;
    };
    const Case cases[] = {
        {FrameSpec{}, "MPEG 1.0", "Layer 3", "128 Kbit", "44100 Hz", " Joint Stereo", "No", " No", " Yes", " None"},
        {v2, "MPEG 2.0", "Layer 3", "80 Kbit", "22050 Hz", " Stereo", "Yes", " Yes", " No", " 50/15 microsec"},
        {v25, "MPEG 2.5", "Layer 3", "64 Kbit", "8000 Hz", " Mono", "No", " No", " No", " CCIT J.17"},
        {layer2, "MPEG 1.0", "Layer 2", "32 Kbit", "48000 Hz", " Dual Channel", "No", " No", " Yes", " invalid"},
    };
    for (const Case& c : cases) {
        // Three frames, so the first header has the next one where the file continues.
        const QByteArray stream = test::CbrStream(c.shape, 3);
        const QString file = Put("f.mp3", stream);
        MpegInfo info;
        // The return value is the 1-based position of the first frame.
        EXPECT_EQ(m.GetMpegInfo(file, info, 1), 1) << c.bitrate;
        ASSERT_TRUE(info.Valid) << c.bitrate;
        EXPECT_EQ(info.Version, c.version);
        EXPECT_EQ(info.Layer, c.layer);
        EXPECT_EQ(info.Bitrate, c.bitrate);
        EXPECT_EQ(info.Frequency, c.frequency);
        EXPECT_EQ(info.ChannelMode, c.mode);
        EXPECT_EQ(info.Crc, c.crc);
        EXPECT_EQ(info.Copyright, c.copyright);
        EXPECT_EQ(info.Original, c.original);
        EXPECT_EQ(info.Emphasis, c.emphasis);
        EXPECT_EQ(info.FileSize, stream.size());
        EXPECT_EQ(info.FileSizeText, QString("%1 bytes").arg(stream.size()));
        // A constant-bitrate stream without a Xing frame is never reported as VBR.
        EXPECT_FALSE(info.IsVbr);
    }
}

TEST_F(EngineTest, HeadersOutsideTheStandardAreRefused)
{
    const QByteArray refused[] = {
        QByteArray("\xFF\xE0\x90\x64", 4),  // layer bits 0
        QByteArray("\xFF\xEA\x90\x64", 4),  // version bits 1
        QByteArray("\xFF\xF0\x90\x64", 4),  // version 2, layer bits 0
        QByteArray("\xFF\xFB\x00\x64", 4),  // free format
        QByteArray("\xFF\xFB\xF0\x64", 4),  // bitrate index 15
        QByteArray("\xFF\xFB\x9C\x64", 4),  // sample-rate index 3
        QByteArray("\xFE\xFB\x90\x64", 4), QByteArray("\xFF\x7B\x90\x64", 4),
    };
    for (const QByteArray& h : refused) {
        const QString file = Put("f.mp3", h + QByteArray(1000, 'U'));
        MpegFrameHeader hdr;
        m.ParseFrameHeaderAt(file, hdr, 1);
        EXPECT_FALSE(hdr.Valid) << h.toHex().toStdString();
        // A refused header at byte 1 leaves IsMpegAudio without a frame in these files as well.
        EXPECT_FALSE(m.IsMpegAudio(file)) << h.toHex().toStdString();
    }
}

// The search takes a header for the first frame only when the next frame's header follows it.
TEST_F(EngineTest, FrameSearchNeedsTheNextHeaderWhereTheFileHasOne)
{
    const QByteArray audio = SomeAudio(20);
    // The lone header is 604 bytes with its junk, so the place 417 bytes on, where the next frame
    // would start, is still junk inside the file.
    const QByteArray lone = QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(600, 'j');  // no frame at +417
    const QByteArray otherRate = test::MpegFrame(Frame(MpegVersion::V1, 3, 128, 48000));
    test::Id3TagSpec v4;
    v4.version = 4;
    // The picture holds two lone headers, so sync bytes sit inside the tag the search starts
    // after.
    v4.frames = {test::ApicFrame(lone + lone)};
    const QByteArray v4Tag = test::Id3v2Tag(v4);
    const QByteArray v3Tag = test::Id3v2Tag({test::TextFrame("TPE1", "A")}, 100);
    const QByteArray trailer = test::Id3v1Trailer({});
    struct Case {
        const char* name;
        QByteArray file;
        qint64 position;  // 1-based, from the audio start; 0 = none
    };
    // Across the block end: 262142 junk bytes put the header's 4 bytes over offset 262144. Another
    // stream: the 44100 Hz header has a 48000 Hz frame 417 bytes on, and that frame is followed by
    // 44100 Hz audio. Neither is taken, so the search lands after both. A single frame, or one cut
    // short, is taken because the file has no bytes where a next header would sit. The lone header
    // reaches past +417, so it is refused.
    const Case cases[] = {
        {"audio from the first byte", audio, 1},
        {"junk before the audio", QByteArray(50, 'j') + audio, 51},
        {"long junk before the audio", QByteArray(300000, 'j') + audio, 300001},
        {"lone header across a read block's end", QByteArray(262144 - 2, 'j') + lone + audio, 262142 + lone.size() + 1},
        {"lone header in junk", QByteArray(7, 'j') + lone + audio, 7 + lone.size() + 1},
        {"header of another stream at one frame's distance",
         QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(413, 'j') + otherRate + audio, 4 + 413 + otherRate.size() + 1},
        {"after a version 3 tag", v3Tag + audio, v3Tag.size() + 1},
        {"version 4 tag is searched through", v4Tag + audio, v4Tag.size() + 1},
        {"a single frame", test::MpegFrame(FrameSpec{}), 1},
        {"a single frame before a trailer", test::MpegFrame(FrameSpec{}) + trailer, 1},
        {"a last frame cut short", QByteArray(9, 'j') + test::MpegFrame(FrameSpec{}).left(200), 10},
        {"no sync at all", QByteArray(10, 'j'), 0},
        {"empty file", QByteArray(), 0},
        {"only a lone header", QByteArray(3, 'j') + lone, 0},
    };
    for (const Case& c : cases) {
        const QString file = Put("f.mp3", c.file);
        MpegInfo info;
        // AudioStart gives where the search begins, after any ID3v2 tag. The result is the 1-based
        // frame position, or 0 when none is found.
        EXPECT_EQ(m.GetMpegInfo(file, info, m.AudioStart(file)), c.position) << c.name;
        EXPECT_EQ(info.Valid, c.position != 0) << c.name;
        // IsMpegAudio agrees with the search in every case.
        EXPECT_EQ(m.IsMpegAudio(file), c.position != 0) << c.name;
    }
}

TEST_F(EngineTest, XingHeaderMakesAFileVariableBitrate)
{
    struct Case {
        const char* name;
        FrameSpec shape;
        QByteArray identifier;
        quint32 flags;
        quint32 count;
        bool vbr;
        qint64 seconds;
    };
    const FrameSpec v1 = FrameSpec{};
    // Durations take the stated count plus the Xing frame itself. MPEG 2: 576 / 22050 × 1001 =
    // 26.1 s, kept as 26. MPEG 2.5: 576 / 8000 × 1001 = 72.07 s. Ten hours: 1152 / 44100 × 1378125
    // = 36000 s exactly. Flags 14 lack the low bit the case name calls the count flag, so only the
    // one frame there is counts: 0.026 s, shown as 0. Under the standard, the Xing tag's place in
    // the frame depends on version and channel mode, hence stereo and mono cases.
    const Case cases[] = {
        {"MPEG 1 stereo", v1, "Xing", 15, 5000, true, 130},  // 1152 / 44100 * 5001
        {"MPEG 1 mono", Frame(MpegVersion::V1, 3, 128, 44100, 3), "Xing", 1, 5000, true, 130},
        {"MPEG 2 stereo", Frame(MpegVersion::V2, 3, 64, 22050, 0), "Xing", 1, 1000, true, 26},
        {"MPEG 2.5 mono", Frame(MpegVersion::V25, 3, 32, 8000, 3), "Xing", 1, 1000, true, 72},
        {"count not flagged", v1, "Xing", 14, 5000, true, 0},  // counted: the one frame there is
        {"Info is no VBR header", v1, "Info", 15, 5000, false, 0},
        {"ten hours", v1, "Xing", 1, 1378124, true, 36000},
    };
    for (const Case& c : cases) {
        // Each file is just the one frame holding the header.
        const QString file = Put("f.mp3", test::XingFrame(c.shape, c.count, c.flags, c.identifier));
        MpegInfo info;
        ASSERT_EQ(m.GetMpegInfo(file, info, 1), 1) << c.name;
        EXPECT_EQ(info.IsVbr, c.vbr) << c.name;
        // A VBR file's bitrate text carries the " (VBR)" suffix; others lack it.
        EXPECT_EQ(info.Bitrate.endsWith(" (VBR)"), c.vbr) << c.name;
        if (c.vbr) {
            EXPECT_EQ(info.XingFlags, c.flags) << c.name;
            EXPECT_EQ(info.XingFrames, c.count) << c.name;
        }
        EXPECT_EQ(m.GetDurationSeconds(file), c.seconds) << c.name;
    }
}

// A count that does not fit 31 bits: the file is not taken for audio.
TEST_F(EngineTest, XingCountOf2To31OrMoreMeansNoFrame)
{
    // Both counts need bit 31, and the whole file is then refused, not just the count.
    for (const quint32 count : {0x80000000u, 0xFFFFFFFFu}) {
        const QString file = Put("f.mp3", test::XingFrame(FrameSpec{}, count) + SomeAudio(5));
        MpegInfo info;
        EXPECT_EQ(m.GetMpegInfo(file, info, 1), 0);
        EXPECT_FALSE(info.Valid);
        EXPECT_FALSE(m.IsMpegAudio(file));
        EXPECT_EQ(m.CountFrames(file), 0);
        EXPECT_EQ(m.GetDurationSeconds(file), 0);
    }
    // 0x7FFFFFFF is the largest count that fits 31 bits and is still taken as audio.
    const QString file = Put("f.mp3", test::XingFrame(FrameSpec{}, 0x7FFFFFFF) + SomeAudio(5));
    EXPECT_TRUE(m.IsMpegAudio(file));
}

TEST_F(EngineTest, FramesAreCountedFromTheAudioStartToTheFirstNonFrame)
{
    const QByteArray tag = test::Id3v2Tag({test::TextFrame("TPE1", "A")}, 500);
    const QByteArray trailer = test::Id3v1Trailer({"t", "a", "b", "1999", "c", 1, 2});
    const QByteArray mpeg2 = test::CbrStream(Frame(MpegVersion::V2, 3, 64, 22050, 3), 37);
    struct Case {
        const char* name;
        QByteArray file;
        qint64 frames;
    };
    // The Xing frame is a frame too, so 1 + 99 = 100. A last frame cut short still counts: 10 + 1
    // = 11. Junk after the audio ends the count at 10.
    const Case cases[] = {
        {"plain stream", SomeAudio(100), 100},
        {"tag and trailer", tag + SomeAudio(100) + trailer, 100},
        {"padded frames", test::CbrStream(Frame(MpegVersion::V1, 3, 128, 44100, 1, true), 50), 50},
        {"VBR header frame counts too", test::XingFrame(FrameSpec{}, 99) + SomeAudio(99), 100},
        {"MPEG 2 mono", mpeg2, 37},
        {"junk after the audio", SomeAudio(10) + QByteArray(1000, 'j'), 10},
        {"last frame cut short", SomeAudio(10) + SomeAudio(1).left(100), 11},
        {"no audio", QByteArray(100, 'j'), 0},
    };
    for (const Case& c : cases) {
        const QString file = Put("f.mp3", c.file);
        EXPECT_EQ(m.CountFrames(file), c.frames) << c.name;
    }
}

// The player's play time: a first frame that states the frame count leaves the length to the
// decoder, which reads it there; otherwise every frame counts, past junk between runs of frames
// (a decoder plays on after it), each run timed by its own frames.
TEST_F(EngineTest, PlayLengthCountsEveryFramePastJunkUnlessTheFirstFrameStatesTheCount)
{
    const QByteArray junk(3000, 'j');
    // 1152 / 32000 s = 36 ms per frame, so 50 frames take 1800 ms.
    const QByteArray mono32k = test::CbrStream(Frame(MpegVersion::V1, 3, 32, 32000, 3), 50);  // 36 ms each
    QByteArray vbri = test::MpegFrame(FrameSpec{});
    // Writes "VBRI" 36 bytes into the frame, where a VBRI tag sits.
    vbri.replace(36, 4, "VBRI");
    struct Case {
        const char* name;
        QByteArray file;
        bool statedCount;
        qint64 milliseconds;  // 100 frames of 1152 samples at 44100 Hz: 2612 ms
    };
    // 50 frames of 26.12 ms give 1306 ms per run, and each run after junk adds its own. Where the
    // first frame states its count, the time stays 0, because the decoder reads the length. Flags
    // 0x0E leave out the count, so all 100 frames are timed.
    const Case cases[] = {
        {"plain stream", SomeAudio(100), false, 2612},
        {"tag, junk before the first frame and a trailer",
         test::Id3v2Tag({test::TextFrame("TPE1", "A")}) + QByteArray(100000, 'J') + SomeAudio(100)
             + test::SampleId3v1Trailer(),
         false, 2612},
        {"junk between frames", SomeAudio(50) + junk + SomeAudio(50) + junk, false, 1306 + 1306},
        {"another rate after the junk", SomeAudio(50) + junk + mono32k, false, 1306 + 1800},
        {"Xing with its count", test::XingFrame(FrameSpec{}, 99) + SomeAudio(99), true, 0},
        {"Info with its count", test::XingFrame(FrameSpec{}, 99, 0x0F, "Info") + SomeAudio(99), true, 0},
        {"Xing without a count", test::XingFrame(FrameSpec{}, 99, 0x0E) + SomeAudio(99), false, 2612},
        {"VBRI", vbri + SomeAudio(99), true, 0},
    };
    for (const Case& c : cases) {
        FileBytes file(Put("f.mp3", c.file));
        const PlayLength length = Id3Module::MeasurePlayLength(file);
        // Audio is found in every case, whether or not the time is left to the decoder.
        EXPECT_TRUE(length.Audio) << c.name;
        EXPECT_EQ(length.StatedCount, c.statedCount) << c.name;
        EXPECT_EQ(length.Milliseconds, c.milliseconds) << c.name;
        EXPECT_FALSE(length.Stopped) << c.name;
    }
    FileBytes none(Put("f.mp3", QByteArray(100, 'j')));
    EXPECT_FALSE(Id3Module::MeasurePlayLength(none).Audio);

    // A stop ends the count before its next block of the file.
    std::stop_source stop;
    // The stop is requested before the call, so no block is counted: Stopped is set and the time
    // stays 0.
    stop.request_stop();
    FileBytes stopped(Put("f.mp3", SomeAudio(100)));
    const PlayLength part = Id3Module::MeasurePlayLength(stopped, stop.get_token());
    EXPECT_TRUE(part.Stopped);
    EXPECT_EQ(part.Milliseconds, 0);
}

// A file of many short runs of frames is counted as before, and read about once however many
// runs it has: the search and the count take what the last read holds before they read again.
TEST_F(EngineTest, PlayLengthOfManyShortRunsReadsTheFileOnce)
{
    const QByteArray lone = QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(600, 'j');        // no frame at +417
    const QByteArray mono32k = test::CbrStream(Frame(MpegVersion::V1, 3, 32, 32000, 3), 3);  // 108 ms
    struct Case {
        const char* name;
        QByteArray unit;  // repeated to fill the file
        qint64 milliseconds;
    };
    const Case cases[] = {
        {"two frames and a junk byte", SomeAudio(2) + '\0', 52},
        {"runs parted by 5000 bytes of junk", SomeAudio(2) + QByteArray(5000, 'j'), 52},
        {"two rates taking turns, a lone header in the junk", SomeAudio(2) + 'j' + lone + mono32k + 'j', 52 + 108},
    };
    // 5 << 19 = 2621440 bytes.
    constexpr qint64 FileSize = 5 << 19;  // 2.5 MB: runs across several blocks of the count
    for (const Case& c : cases) {
        // Whole units only, so the expected time is units × the unit's time.
        const qint64 units = FileSize / c.unit.size();
        FileBytes file(Put("runs.mp3", c.unit.repeated(units)));
        const PlayLength length = Id3Module::MeasurePlayLength(file);
        EXPECT_FALSE(length.StatedCount) << c.name;
        // Two frames take 52.24 ms but count as 52, so the total being units × 52 shows each run
        // is timed and rounded down on its own. Three 36 ms frames give exactly 108.
        EXPECT_EQ(length.Milliseconds, units * c.milliseconds) << c.name;
        // Allows reading one eighth more than the file's size.
        EXPECT_LE(file.bytesRead(), file.size() + file.size() / 8) << c.name;
    }
}

// Play times and counts have no 16-bit limits: ten hours of the smallest frames.
TEST_F(EngineTest, TenHourFileTimesCorrectly)
{
    // 72 × 8000 / 8000 = 72 bytes and 576 / 8000 = 0.072 s per frame.
    const FrameSpec shape = Frame(MpegVersion::V25, 3, 8, 8000, 3);  // 72 bytes, 0.072 s
    const QString file =
        Put("long.mp3", test::Id3v2Tag({test::TextFrame("TPE1", "A")}) + test::CbrStream(shape, 500000));
    // 500000 is past 65535, the largest 16-bit count.
    EXPECT_EQ(m.CountFrames(file), 500000);
    // 500000 × 0.072 s = 36000 s, shown as 10:00:00.
    EXPECT_EQ(m.GetDurationSeconds(file), 36000);
    EXPECT_DOUBLE_EQ(m.GetSecondsPerFrame(file), 0.072);
    // Tag2Info is filled by ReadTagV2. The tag holds only TPE1, so the 36000000 ms (36000 s ×
    // 1000) is not read from a length frame.
    m.ReadTagV2(file);
    const MpegDisplay d = m.MpegDisplayFor(file, "");
    EXPECT_EQ(d.labLength, "Time: 10:00:00");
    EXPECT_EQ(d.LabFramesCount, "Frames Count: 500000");
    EXPECT_EQ(m.Tag2Info.Milliseconds, "36000000");
}

TEST_F(EngineTest, SecondsPerFrameAndLayer3Test)
{
    struct Case {
        const char* name;
        QByteArray file;
        double secondsPerFrame;
        bool mpeg1Layer3;
    };
    // Per-frame time is samples per frame over the rate: 1152 for MPEG 1 Layers 2 and 3, 576 for
    // MPEG 2 Layer 3, 384 for Layer 1. Only the first case is MPEG 1 Layer 3.
    const Case cases[] = {
        {"MPEG 1 Layer III", SomeAudio(), 1152.0 / 44100, true},
        {"MPEG 2 Layer III", test::CbrStream(Frame(MpegVersion::V2, 3, 64, 22050), 5), 576.0 / 22050, false},
        {"MPEG 1 Layer II", test::CbrStream(Frame(MpegVersion::V1, 2, 192, 48000), 5), 1152.0 / 48000, false},
        {"MPEG 1 Layer I", test::CbrStream(Frame(MpegVersion::V1, 1, 384, 32000), 5), 384.0 / 32000, false},
        {"no audio", QByteArray(10, 'x'), 0, false},
    };
    for (const Case& c : cases) {
        const QString file = Put("f.mp3", c.file);
        EXPECT_DOUBLE_EQ(m.GetSecondsPerFrame(file), c.secondsPerFrame) << c.name;
        EXPECT_EQ(m.IsMpeg1Layer3(file), c.mpeg1Layer3) << c.name;
    }
}

TEST_F(EngineTest, StripToAudioCopiesFromTheFirstFrame)
{
    const QByteArray trailer = test::Id3v1Trailer({"t", "a", "b", "1999", "c", 1, 2});
    // The trailer is part of what must be copied.
    const QByteArray audio = SomeAudio(3000) + trailer;  // more than one block of the copy
    test::Id3TagSpec shape;
    shape.frames = {test::TextFrame("TPE1", "A")};
    // 10 header bytes + the frame's bytes + padding = 4096, which the next line checks.
    shape.padding = 4096 - 10 - int(test::FrameBytes(shape.frames[0]).size());
    const QByteArray tag = test::Id3v2Tag(shape);
    ASSERT_EQ(tag.size(), 4096);
    const QString target = dir.file("play.mp3");
    // The older copy is longer than the result, so equality shows the target is cut to the new
    // length.
    test::WriteAll(target, QByteArray(100000, 'o'));  // an older, longer copy
    ASSERT_TRUE(m.StripToAudio(Put("f.mp3", tag + audio), target));
    // The copy starts at the first frame and keeps everything after it, trailer included.
    EXPECT_EQ(test::ReadAll(target), audio);

    // Without audio nothing is touched.
    EXPECT_FALSE(m.StripToAudio(Put("g.mp3", QByteArray(10, 'x')), target));
    EXPECT_EQ(test::ReadAll(target), audio);
    // A missing source fails, and the target is not created.
    EXPECT_FALSE(m.StripToAudio(dir.file("missing.mp3"), dir.file("new.mp3")));
    EXPECT_FALSE(QFile::exists(dir.file("new.mp3")));
}

// Probing a path that does not exist never creates the file.
TEST_F(EngineTest, ProbesNeverCreateFiles)
{
    const QString missing = dir.file("missing.mp3");
    MpegInfo info;
    MpegFrameHeader h;
    // Each probe asserts its own result where it returns one. The name labels which probe created
    // the file.
    const std::pair<const char*, std::function<void()>> probes[] = {
        {"IsMpeg1Layer3", [&] { EXPECT_FALSE(m.IsMpeg1Layer3(missing)); }},
        {"IsMpegAudio", [&] { EXPECT_FALSE(m.IsMpegAudio(missing)); }},
        {"CountFrames", [&] { EXPECT_EQ(m.CountFrames(missing), 0); }},
        {"GetDurationSeconds", [&] { EXPECT_EQ(m.GetDurationSeconds(missing), 0); }},
        {"GetSecondsPerFrame", [&] { EXPECT_EQ(m.GetSecondsPerFrame(missing), 0.0); }},
        {"GetMpegInfo", [&] { EXPECT_EQ(m.GetMpegInfo(missing, info, 1), 0); }},
        {"ParseFrameHeaderAt", [&] { m.ParseFrameHeaderAt(missing, h, 1); }},
        {"AudioStart", [&] { EXPECT_EQ(m.AudioStart(missing), 1); }},
        {"IsTagV2", [&] { EXPECT_FALSE(m.IsTagV2(missing)); }},
        {"ReadFrameHeader", [&] { EXPECT_FALSE(m.ReadFrameHeader(missing, 10)); }},
        {"ReadTextFrame", [&] { m.ReadTextFrame(missing, 10); }},
        {"ReadCommentFrame", [&] { m.ReadCommentFrame(missing, 10); }},
        {"ReadTagV2", [&] { m.ReadTagV2(missing); }},
        {"MpegDisplayFor", [&] { m.MpegDisplayFor(missing, ""); }},
        {"LoadSyncedLyrics", [&] { EXPECT_FALSE(m.LoadSyncedLyrics(missing)); }},
    };
    // The file's absence is checked after each probe, so a creation is blamed on that probe.
    for (const auto& [name, probe] : probes) {
        probe();
        EXPECT_FALSE(QFile::exists(missing)) << name;
    }
}

}  // namespace
}  // namespace songdeck::tagengine
