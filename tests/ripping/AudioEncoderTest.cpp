// The shared encoders, fed as the CD ripper feeds them: 16-bit stereo samples at 44.1 kHz.
#include "AudioFixtures.h"

#include "ripping/AudioEncoder.h"
#include "support/Mp3Fixtures.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace songdeck;
using namespace songdeck::ripping;
using test::ReadAll;
using test::ScratchDir;

namespace {

// Writes seconds of a tone through a new encoder in blocks of one CD sector (588 frames).
bool EncodeTone(const EncoderSettings& settings, const QString& target, double seconds, const AudioTags& tags = {},
                QString* error = nullptr)
{
    // A new encoder per call, so every file starts from fresh encoder state.
    const auto encoder = AudioEncoder::Create(settings);
    const QByteArray pcm = test::ToneS16(seconds);
    // The input format is 44100 Hz, 2 channels, signed 16-bit. If Open fails, ok is false and the
    // loop writes nothing.
    bool ok = encoder->Open(target, {44100, 2, SampleFormat::S16}, tags);
    constexpr int Block = 588;
    // Each frame is 4 bytes (2 channels × 2 bytes). For 2.0 s that gives 88200 frames, which is
    // exactly 150 blocks of 588.
    const int frames = int(pcm.size() / 4);
    for (int at = 0; ok && at < frames; at += Block)
        ok = encoder->WriteInterleaved(pcm.constData() + at * 4, std::min(Block, frames - at));
    // Finish runs only if every write succeeded. ErrorText is copied out either way, so a caller
    // sees the first failure.
    ok = ok && encoder->Finish();
    if (error)
        *error = encoder->ErrorText();
    return ok;
}

// name doubles as the file extension; codec, sampleRate and channels are what ffprobe must report
// for the result.
struct KindCase {
    const char* name;
    EncoderSettings settings;
    const char* codec;
    int sampleRate;
    int channels;
};

class EncoderKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(EncoderKinds, WriteACompleteFileOfTheirKindAndNothingElse)
{
    SONGDECK_REQUIRE_TOOLS("ffprobe");
    const KindCase& c = GetParam();
    // WMA rows are skipped on machines without a WMA encoder, while the MP3 and WAV rows still
    // run.
    if (c.settings.kind == OutputKind::Wma && !WmaEncoderAvailable())
        GTEST_SKIP() << "no WMA encoder";
    ScratchDir dir;
    const QString target = dir.file(QString("out.") + c.name);
    QString error;
    ASSERT_TRUE(EncodeTone(c.settings, target, 2.0, {}, &error)) << error.toStdString();
    const test::AudioProbe p = test::ProbeAudio(target);
    EXPECT_EQ(p.codec, c.codec);
    EXPECT_EQ(p.sampleRate, c.sampleRate);
    EXPECT_EQ(p.channels, c.channels);
    EXPECT_NEAR(p.duration, 2.0, 0.08);
    // The folder must hold only the target, hidden files included, so no temporary file may be
    // left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(target).fileName()});
}

// The same kbps value is both the constant bitrate and the VBR ceiling; vbr decides which of the
// two applies.
EncoderSettings Mp3(bool vbr, int kbps)
{
    EncoderSettings s;
    s.kind = OutputKind::Mp3;
    s.mp3Vbr = vbr;
    s.mp3BitrateKbps = kbps;
    s.mp3MaxVbrBitrateKbps = kbps;
    return s;
}

EncoderSettings Wav(int rate, int bits, int channels)
{
    EncoderSettings s;
    s.kind = OutputKind::Wav;
    s.wavSampleRate = rate;
    s.wavBits = bits;
    s.wavChannels = channels;
    return s;
}

EncoderSettings Wma(int format)
{
    EncoderSettings s;
    s.kind = OutputKind::Wma;
    s.wmaFormatIndex = format;
    return s;
}

// The second WAV row checks conversion from the 44.1 kHz stereo input: 8-bit output appears as
// unsigned pcm_u8 at 22050 Hz mono. The WMA rows expect format index 0 to give 44.1 kHz stereo and
// index 6 to give 22.05 kHz mono.
INSTANTIATE_TEST_SUITE_P(Kinds, EncoderKinds,
                         ::testing::Values(KindCase{"mp3", Mp3(false, 128), "mp3", 44100, 2},
                                           KindCase{"mp3", Mp3(true, 320), "mp3", 44100, 2},
                                           KindCase{"wav", Wav(44100, 16, 2), "pcm_s16le", 44100, 2},
                                           KindCase{"wav", Wav(22050, 8, 1), "pcm_u8", 22050, 1},
                                           KindCase{"wma", Wma(0), "wmav2", 44100, 2},
                                           KindCase{"wma", Wma(6), "wmav2", 22050, 1}));

TEST(AudioEncoder, Mp3SettingsReachTheFrames)
{
    SONGDECK_REQUIRE_TOOLS("ffprobe");
    ScratchDir dir;
    // Constant 64 kbit/s: every frame of that size; VBR capped at 96 kbit/s: nothing above.
    ASSERT_TRUE(EncodeTone(Mp3(false, 64), dir.file("cbr.mp3"), 3.0));
    ASSERT_TRUE(EncodeTone(Mp3(true, 96), dir.file("vbr.mp3"), 3.0));
    // Reads ffprobe's container bit rate in bit/s, or -1 when the tool produces no output.
    const auto bitrate = [](const QString& file) {
        const auto out = test::RunTool(
            "ffprobe", {"-v", "error", "-show_entries", "format=bit_rate", "-of", "default=nw=1:nk=1", file});
        return out ? out->trimmed().toInt() : -1;
    };
    // CBR must land within 64000 ± 2000 bit/s. The VBR bound of 97000 leaves 1000 bit/s above the
    // 96 kbit/s cap.
    EXPECT_NEAR(bitrate(dir.file("cbr.mp3")), 64000, 2000);
    EXPECT_LE(bitrate(dir.file("vbr.mp3")), 97000);
    // LAME's header frame at the start carries the frame count ("Info" for CBR, "Xing" for VBR).
    EXPECT_TRUE(ReadAll(dir.file("cbr.mp3")).left(200).contains("Info"));
    EXPECT_TRUE(ReadAll(dir.file("vbr.mp3")).left(200).contains("Xing"));
}

TEST(AudioEncoder, Mp3TagIsWrittenByTheEngineWithFrameCountAndLength)
{
    SONGDECK_REQUIRE_TOOLS("mutagen", "ffprobe");
    ScratchDir dir;
    AudioTags tags;
    tags.Artist = "Ελληνικά Artist";
    tags.Album = "Album";
    tags.Title = "Title";
    tags.Track = "07";
    tags.Year = "1999";
    tags.Genre = "Jazz";
    tags.Comment = "Comment";
    const QString target = dir.file("tagged.mp3");
    ASSERT_TRUE(EncodeTone(Mp3(false, 128), target, 2.0, tags));
    // Each entry carries an id and a text, and the map keeps the text for each id.
    const auto frames = test::ReadTagWithMutagen(target);
    ASSERT_TRUE(frames);
    QMap<QString, QString> text;
    for (const QJsonValue& v : *frames)
        text.insert(v["id"].toString(), v["text"].toString());
    // The "#version" entry reports the ID3v2 revision of the tag that was written.
    EXPECT_EQ(text["#version"], "2.3.0");
    EXPECT_EQ(text["TPE1"], "Ελληνικά Artist");
    EXPECT_EQ(text["TALB"], "Album");
    EXPECT_EQ(text["TIT2"], "Title");
    EXPECT_EQ(text["TRCK"], "07");
    EXPECT_EQ(text["TYER"], "1999");
    EXPECT_EQ(text["TCON"], "Jazz");
    EXPECT_EQ(text["COMM"], "Comment");
    // The length counts whole frames, LAME's header frame included, as the engine counts.
    EXPECT_NEAR(text["TLEN"].toInt(), 2000, 100);
    // An MPEG-1 Layer III frame holds 1152 samples, so 88200 samples make about 77 frames, plus
    // the header frame. The bound of 70 leaves some slack.
    EXPECT_GT(text["TFRM"].toInt(), 70);
    EXPECT_NEAR(test::ProbeAudio(target).duration, 2.0, 0.08);
}

TEST(AudioEncoder, WmaAndWavCarryTheTagsAsDescriptions)
{
    SONGDECK_REQUIRE_TOOLS("ffprobe");
    ScratchDir dir;
    AudioTags tags;
    tags.Artist = "Artist";
    tags.Title = "Title";
    tags.Album = "Album";
    ASSERT_TRUE(EncodeTone(Wav(44100, 16, 2), dir.file("t.wav"), 1.0, tags));
    const test::AudioProbe wav = test::ProbeAudio(dir.file("t.wav"));
    EXPECT_EQ(wav.tags["artist"].toString(), "Artist");
    EXPECT_EQ(wav.tags["title"].toString(), "Title");
    // The WAV tags are always checked; the WMA half runs only where a WMA encoder exists.
    if (WmaEncoderAvailable()) {
        ASSERT_TRUE(EncodeTone(Wma(0), dir.file("t.wma"), 1.0, tags));
        const test::AudioProbe wma = test::ProbeAudio(dir.file("t.wma"));
        EXPECT_EQ(wma.tags["artist"].toString(), "Artist");
        EXPECT_EQ(wma.tags["album"].toString(), "Album");
    }
}

TEST(AudioEncoder, AnUnfinishedFileNeverReplacesTheTarget)
{
    ScratchDir dir;
    const QString target = dir.file("keep.wav");
    // The existing content stands for a file the user already has at the target path.
    test::WriteAll(target, "the user's file");
    const QByteArray pcm = test::ToneS16(0.5);
    {
        const auto encoder = AudioEncoder::Create(Wav(44100, 16, 2));
        ASSERT_TRUE(encoder->Open(target, {44100, 2, SampleFormat::S16}));
        ASSERT_TRUE(encoder->WriteInterleaved(pcm.constData(), int(pcm.size() / 4)));
        EXPECT_EQ(ReadAll(target), "the user's file");  // the samples go to a hidden file
        // While writing, exactly one stray file exists: the hidden file that holds the samples.
        EXPECT_EQ(test::StrayFiles(dir.path()).size(), 1);
        // Dropped before Finish, as a cancelled rip drops it.
    }
    // Destroying the encoder without Finish must leave the target untouched and remove the hidden
    // file.
    EXPECT_EQ(ReadAll(target), "the user's file");
    EXPECT_TRUE(test::StrayFiles(dir.path()).isEmpty());

    const auto encoder = AudioEncoder::Create(Wav(44100, 16, 2));
    ASSERT_TRUE(encoder->Open(target, {44100, 2, SampleFormat::S16}));
    ASSERT_TRUE(encoder->WriteInterleaved(pcm.constData(), int(pcm.size() / 4)));
    ASSERT_TRUE(encoder->Finish());
    // Only after Finish is the target replaced, now by a WAV file that starts with "RIFF".
    EXPECT_TRUE(ReadAll(target).startsWith("RIFF"));
    EXPECT_TRUE(test::StrayFiles(dir.path()).isEmpty());
}

TEST(AudioEncoder, AFolderThatRefusesFilesIsReportedWithItsName)
{
    ScratchDir dir;
    const QString missing = dir.file("gone");
    const auto encoder = AudioEncoder::Create(Mp3(false, 128));
    // The parent folder does not exist, so Open fails and the error text must name that folder.
    EXPECT_FALSE(encoder->Open(missing + "/x.mp3", {44100, 2, SampleFormat::S16}));
    EXPECT_TRUE(encoder->ErrorText().contains(missing)) << encoder->ErrorText().toStdString();
    // After a failed Open, later writes and Finish fail too, and the missing folder is not
    // created.
    EXPECT_FALSE(encoder->WriteInterleaved(test::ToneS16(0.1).constData(), 100));
    EXPECT_FALSE(encoder->Finish());
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(AudioEncoder, WmaListsFollowTheInstalledEncoders)
{
    if (!WmaEncoderAvailable())
        GTEST_SKIP() << "no WMA encoder";
    const QStringList codecs = ListWmaCodecs();
    ASSERT_FALSE(codecs.isEmpty());
    // The codec list is expected to put the version-2 WMA codec first.
    EXPECT_TRUE(codecs.front().contains("2")) << codecs.front().toStdString();  // wmav2 first
    EXPECT_EQ(ListWmaFormats(0).value(0), "128 kbps, 44 kHz, stereo");
    // An index equal to the codec count is past the end, so the list of formats is empty.
    EXPECT_TRUE(ListWmaFormats(int(codecs.size())).isEmpty());
}

}  // namespace

// The encoded file is written under a temporary name beside the target (and an MP3 file once more
// behind its tag): every kind takes the longest names.
TEST(AudioEncoder, EveryKindTakesTheLongestNames)
{
    ScratchDir dir;
    AudioTags tags;
    tags.Artist = "Artist";
    tags.Title = "Title";
    const struct {
        const char* what;
        EncoderSettings settings;
        const char* extension;
    } kinds[] = {{"MP3", Mp3(false, 128), "mp3"}, {"WAV", Wav(44100, 16, 2), "wav"}, {"WMA", Wma(0), "wma"}};
    for (const auto& kind : kinds) {
        if (QLatin1String(kind.extension) == QLatin1String("wma") && !WmaEncoderAvailable())
            continue;
        for (const QString& name : test::LongTrackNames()) {
            SCOPED_TRACE(std::string(kind.what) + " " + name.toStdString());
            // Drops the long name's last three characters and appends this kind's extension, so
            // each kind gets a name of the same length.
            const QString target = dir.file(name.chopped(3) + kind.extension);
            QString error;
            EXPECT_TRUE(EncodeTone(kind.settings, target, 0.5, tags, &error)) << error.toStdString();
            // More than 1000 bytes shows that real audio was written, not just a header.
            EXPECT_GT(QFileInfo(target).size(), 1000);
            EXPECT_TRUE(test::StrayFiles(dir.path()).isEmpty());
        }
    }
}

// A file that cannot grow (as on a full disk) fails every kind with the system's reason, the MP3
// file's tag step included.
TEST(AudioEncoder, AFailedWriteSaysWhy)
{
    ScratchDir dir;
    AudioTags tags;
    tags.Artist = "Artist";
    tags.Title = "Title";
    const QString bare = dir.file("bare.mp3");
    // The untagged MP3 gives the audio size, so the tag row's limit of audio + 20 lets the audio
    // through and stops the tagged copy.
    ASSERT_TRUE(EncodeTone(Mp3(false, 128), bare, 1.0));
    const qint64 audio = QFileInfo(bare).size();
    const struct {
        const char* what;
        EncoderSettings settings;
        const char* name;
        qint64 limit;
        QString expected;
    } cases[] = {
        {"WAV", Wav(44100, 16, 2), "x.wav", 20'000, "Writing " + dir.file("x.wav") + " failed: File too large"},
        {"MP3 audio", Mp3(false, 128), "x.mp3", 4'000, "Writing " + dir.file("x.mp3") + " failed: File too large"},
        {"MP3 tag", Mp3(false, 128), "y.mp3", audio + 20,
         "The tag of " + dir.file("y.mp3") + " cannot be written: Writing the new copy of the track in " + dir.path()
             + " failed: File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // WithFileSizeLimit runs the lambda under the size limit and hands back its result. The
        // lambda returns 0 only for a failure with the exact expected text, and prints the actual
        // text otherwise.
        const int code = test::WithFileSizeLimit(c.limit, [&] {
            QString error;
            const bool failed = !EncodeTone(c.settings, dir.file(c.name), 1.0, tags, &error);
            if (failed && error == c.expected)
                return 0;
            fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        });
        EXPECT_EQ(code, 0);
        // A failed file leaves neither the target nor any temporary file in the folder.
        EXPECT_FALSE(QFile::exists(dir.file(c.name)));
        EXPECT_TRUE(test::StrayFiles(dir.path()).isEmpty());
    }
}
