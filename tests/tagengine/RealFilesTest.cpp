// Files made by real encoders, tagged by an independent writer (python3-mutagen), and checked
// against an independent reader (ffprobe).
#include "EngineTest.h"

#include <cmath>

namespace songdeck::tagengine {
namespace {

using test::AudioSpec;

// One encoder run: the encoder, the audio asked for, whether a Xing/Info frame precedes the audio,
// and the version and frequency texts GetMpegInfo must report.
struct EncodedCase {
    const char* name;
    bool ffmpeg;  // made by ffmpeg instead of sox and lame
    AudioSpec shape;
    bool headerFrame;  // the encoder put a Xing/Info frame first
    const char* version;
    const char* frequency;
};

// A vbr of -1 asks for constant bitrate at kbps, and any value of 0 or more for VBR at that
// quality, with kbps 0 in the table. channels follows mono. info false asks for no Xing/Info frame
// and is used only by the 48000 Hz case, whose headerFrame is false.
AudioSpec Audio(int rate, int kbps, int vbr, bool mono, bool info = true)
{
    AudioSpec s;
    s.sampleRate = rate;
    s.bitrateKbps = kbps;
    s.vbrQuality = vbr;
    s.mono = mono;
    s.channels = mono ? 1 : 2;
    s.infoHeader = info;
    return s;
}

// MPEG 1, 2 and 2.5 in CBR and VBR, mono and stereo, from both encoders. Each version text fits
// its rate: 44100, 48000 and 32000 are MPEG 1.0, 22050 and 24000 MPEG 2.0, 11025 and 8000 MPEG
// 2.5.
const EncodedCase Encoded[] = {
    {"CBR 44100 stereo", false, Audio(44100, 128, -1, false), true, "MPEG 1.0", "44100 Hz"},
    {"VBR 44100 stereo", false, Audio(44100, 0, 4, false), true, "MPEG 1.0", "44100 Hz"},
    {"CBR 48000 without header frame", false, Audio(48000, 160, -1, false, false), false, "MPEG 1.0", "48000 Hz"},
    {"MPEG 2 CBR mono", false, Audio(22050, 64, -1, true), true, "MPEG 2.0", "22050 Hz"},
    {"MPEG 2 VBR stereo", false, Audio(24000, 0, 6, false), true, "MPEG 2.0", "24000 Hz"},
    {"MPEG 2.5 CBR stereo", false, Audio(11025, 32, -1, false), true, "MPEG 2.5", "11025 Hz"},
    {"MPEG 2.5 VBR mono", false, Audio(8000, 0, 6, true), true, "MPEG 2.5", "8000 Hz"},
    {"ffmpeg CBR 32000 mono", true, Audio(32000, 96, -1, true), true, "MPEG 1.0", "32000 Hz"},
    {"ffmpeg VBR 44100 stereo", true, Audio(44100, 0, 5, false), true, "MPEG 1.0", "44100 Hz"},
};

QString Make(const QString& folder, const EncodedCase& c, QString* error)
{
    // Spaces become underscores, so "CBR 44100 stereo" is made as CBR_44100_stereo.mp3.
    const QString name = QString(c.name).replace(' ', '_') + ".mp3";
    return c.ffmpeg ? test::MakeMp3WithFfmpeg(folder, name, c.shape, error)
                    : test::MakeMp3(folder, name, c.shape, error);
}

// Frame counts and play times agree with ffprobe, which does not count the Xing/Info frame.
TEST_F(EngineTest, EncodedFilesAgreeWithFfprobe)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame", "ffmpeg", "ffprobe");
    for (const EncodedCase& c : Encoded) {
        QString error;
        const QString file = Make(dir.path(), c, &error);
        ASSERT_FALSE(file.isEmpty()) << c.name << ": " << error.toStdString();
        const auto probe = test::Ffprobe(file, &error);
        ASSERT_TRUE(probe) << c.name << ": " << error.toStdString();

        MpegInfo info;
        // The search starts at AudioStart; a nonzero result is the first frame's position.
        ASSERT_NE(m.GetMpegInfo(file, info, m.AudioStart(file)), 0) << c.name;
        EXPECT_EQ(info.Version, c.version) << c.name;
        EXPECT_EQ(info.Layer, "Layer 3") << c.name;
        EXPECT_EQ(info.Frequency, c.frequency) << c.name;
        // The mono text must appear exactly when ffprobe reports one channel.
        EXPECT_EQ(info.ChannelMode == " Mono", probe->channels == 1) << c.name;
        EXPECT_EQ(info.IsVbr, c.shape.vbrQuality >= 0) << c.name;
        // Every case is Layer 3, so the test holds just for the MPEG 1.0 rows.
        EXPECT_EQ(m.IsMpeg1Layer3(file), QString(c.version) == "MPEG 1.0") << c.name;

        // ffprobe's packets leave out the Xing/Info frame and CountFrames includes it, so one is
        // added where the encoder wrote it.
        const qint64 frames = probe->packets + (c.headerFrame ? 1 : 0);
        EXPECT_EQ(m.CountFrames(file), frames) << c.name;
        if (info.IsVbr) {
            // The Xing count is the audio frames alone, without the frame holding it.
            EXPECT_EQ(info.XingFrames, probe->packets) << c.name;
        }
        const double secondsPerFrame = m.GetSecondsPerFrame(file);
        // Layer 3 has 1152 samples per frame in MPEG 1 and 576 in 2 and 2.5, e.g. 1152 / 44100 ≈
        // 0.02612 s.
        EXPECT_DOUBLE_EQ(secondsPerFrame, (QString(c.version) == "MPEG 1.0" ? 1152.0 : 576.0) / probe->sampleRate);
        // The 1e-9 keeps a product that lands just below a whole second from flooring one second
        // low, e.g. 35999.9999999 reads as 36000.
        EXPECT_EQ(m.GetDurationSeconds(file), qint64(std::floor(secondsPerFrame * frames + 1e-9))) << c.name;
        // The engine's whole seconds stay within one second of ffprobe's duration.
        EXPECT_LE(std::abs(m.GetDurationSeconds(file) - probe->duration), 1.0) << c.name;
    }
}

// A tag written by mutagen: texts in Latin-1 and UTF-16 (Greek, Cyrillic, Japanese), the
// frames this system reads, a front and a back cover and synchronised lyrics.
TEST_F(EngineTest, MutagenTagsReadBack)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame", "mutagen", "ffprobe");
    QString error;
    // One encoded file serves both passes. Its frames are counted before any tag, to check later
    // that the tag is stepped over.
    const QString file = test::MakeMp3(dir.path(), "song.mp3", Audio(44100, 128, -1, false), &error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();
    const qint64 frames = m.CountFrames(file);
    const QByteArray picture = test::SamplePicture(3000);
    const QString pictureFile = Put("front.jpg", picture);

    struct Case {
        const char* name;
        int encoding;
        QString syltEncoding;
    };
    // Two passes rewrite the same file's tag: texts in encoding 0 (Latin-1), then 1 (UTF-16).
    for (const Case& c : {Case{"Latin-1", 0, "0"}, Case{"UTF-16", 1, "1"}}) {
        const QString enc = QString::number(c.encoding);
        // %1 is the encoding of the texts that vary and %5 the SYLT encoding. %2 to %4 and %6
        // switch between Latin and Greek, Japanese or Cyrillic texts. Album, track, year, genre
        // and length stay Latin-1 in both passes.
        const QString statements = QString(R"PY(
tags.add(TPE1(encoding=%1, text='%2'))
tags.add(TALB(encoding=0, text='Motörhead Live'))
tags.add(TIT2(encoding=%1, text='%3'))
tags.add(TRCK(encoding=0, text='3/12'))
tags.add(TYER(encoding=0, text='1999'))
tags.add(TCON(encoding=0, text='Rock'))
tags.add(TPE2(encoding=%1, text='Various Artists'))
tags.add(TLEN(encoding=0, text='215000'))
tags.add(Custom('TFRM', encoding=0, text='8232'))
tags.add(COMM(encoding=%1, lang='deu', desc='Kurz', text='%4'))
tags.add(APIC(encoding=%1, mime='image/png', type=4, desc='Back', data=b'\x89PNG back'))
tags.add(APIC(encoding=%1, mime='image/jpeg', type=3, desc='Front', data=picture))
tags.add(SYLT(encoding=%5, lang='eng', format=2, type=1, desc='', text=[('\nHello', 1000), (' world', 1500), ('\n%6', 4000)]))
save_args.update(v1=2)
)PY")
                                       .arg(enc)
                                       .arg(c.encoding ? "Βαγγέλης" : "Abba")
                                       .arg(c.encoding ? "夜に駆ける" : "Waterloo")
                                       .arg(c.encoding ? "Καλό" : "Nice")
                                       .arg(c.syltEncoding)
                                       .arg(c.encoding ? "Привет" : "Bye");
        // Writes a version 3 tag; pictureFile supplies the script's picture.
        ASSERT_TRUE(test::WriteTagWithMutagen(file, statements, 3, pictureFile, &error)) << error.toStdString();

        const QString cover = dir.file("cover.jpg");
        // Removing the cover first means a match must come from this read.
        QFile::remove(cover);
        // Set before ReadTagV2, so the read writes the cover there. The expected bytes are the
        // front (type 3) JPEG, not the PNG back (type 4).
        m.Tag2Info.CoverExtractFile = cover;
        m.ReadTagV2(file);
        const Tag2Record& r = m.Tag2Info;
        EXPECT_EQ(r.Artist, c.encoding ? "Βαγγέλης" : "Abba") << c.name;
        EXPECT_EQ(r.Album, "Motörhead Live") << c.name;
        EXPECT_EQ(r.Title, c.encoding ? "夜に駆ける" : "Waterloo") << c.name;
        EXPECT_EQ(r.Track, "3/12") << c.name;
        EXPECT_EQ(r.Year, "1999") << c.name;
        EXPECT_EQ(r.Genre, "Rock") << c.name;
        // 17 is Rock's number in the ID3v1 genre list.
        EXPECT_EQ(r.GenreIndex, 17) << c.name;
        EXPECT_EQ(r.VA, "Yes") << c.name;
        // TLEN 215000 ms is 215 s, i.e. 3 min 35 s.
        EXPECT_EQ(r.Time, "03:35") << c.name;
        EXPECT_EQ(r.Milliseconds, "215000") << c.name;
        EXPECT_EQ(r.Frames, "8232") << c.name;
        EXPECT_EQ(r.Comment, c.encoding ? "Καλό" : "Nice") << c.name;
        EXPECT_EQ(m.CommLanguage, "deu") << c.name;
        EXPECT_EQ(m.CommDescription, "Kurz") << c.name;
        EXPECT_TRUE(r.CoverFlag) << c.name;
        EXPECT_EQ(test::ReadAll(cover), picture) << c.name;

        QFile::remove(cover);
        EXPECT_TRUE(m.ExtractCover(file, cover)) << c.name;
        EXPECT_EQ(test::ReadAll(cover), picture) << c.name;

        // Items starting with a newline start lines. " world" at 1500 joins the line begun at
        // 1000, so there are two lines, at 1000 and 4000.
        ASSERT_TRUE(m.LoadSyncedLyrics(file)) << c.name;
        EXPECT_EQ(m.LyricLines, (QStringList{"Hello world", c.encoding ? "Привет" : "Bye"})) << c.name;
        EXPECT_EQ(m.LyricLineTimes, (QVector<qint32>{1000, 4000})) << c.name;

        // The tag is stepped over: the audio is the same as before.
        EXPECT_EQ(m.CountFrames(file), frames) << c.name;
        MpegInfo info;
        // The first frame sits exactly at the audio start, right after the tag.
        EXPECT_EQ(m.GetMpegInfo(file, info, m.AudioStart(file)), m.AudioStart(file)) << "the audio follows the tag";

        // mutagen's ID3v1 trailer, made from the same values.
        m.ReadTagV1(file);
        // Artist and title are only compared in the Latin-1 pass. In the UTF-16 pass they are
        // Greek and Japanese texts.
        if (c.encoding == 0) {
            EXPECT_EQ(m.Tag1Info.Artist, "Abba");
            EXPECT_EQ(m.Tag1Info.Title, "Waterloo");
        }
        EXPECT_EQ(m.Tag1Info.Album, "Motörhead Live") << c.name;
        EXPECT_EQ(m.Tag1Info.Year, "1999") << c.name;
        // The trailer's track is the 3 of "3/12".
        EXPECT_EQ(m.Tag1Info.Track, 3) << c.name;
        EXPECT_EQ(m.Tag1Info.Genre, 17) << c.name;
    }
}

// A version 2.4 tag is read, and the audio begins right after it, whatever its picture holds.
TEST_F(EngineTest, MutagenVersion4TagIsReadAndTheAudioFollowsIt)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame", "mutagen", "ffprobe");
    QString error;
    const QString file = test::MakeMp3(dir.path(), "song.mp3", Audio(44100, 128, -1, false), &error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();
    const qint64 frames = m.CountFrames(file);
    const auto probe = test::Ffprobe(file, &error);
    ASSERT_TRUE(probe) << error.toStdString();
    // A picture full of sync-like bytes.
    QByteArray junk;
    // 300 copies of a 4-byte header, each followed by 0 to 6 'x' bytes, so sync bytes sit at many
    // offsets in the picture.
    for (int i = 0; i < 300; ++i)
        junk += QByteArray("\xFF\xFB\x90\x64", 4) + QByteArray(i % 7, 'x');
    const QString pictureFile = Put("junk.jpg", junk);
    // The 4 asks for a version 2.4 tag.
    ASSERT_TRUE(
        test::WriteTagWithMutagen(file,
                                  "tags.add(TPE1(encoding=3, text='Abba'))\n"
                                  "tags.add(APIC(encoding=3, mime='image/jpeg', type=3, desc='', data=picture))",
                                  4, pictureFile, &error))
        << error.toStdString();
    // Preset so that "Abba" shows the read replaced it.
    m.Tag2Info.Artist = "previous";
    m.ReadTagV2(file);
    EXPECT_EQ(m.Tag2Info.Artist, "Abba");
    const QByteArray head = test::ReadAll(file).left(10);
    // Bytes 6 to 9 hold the tag size in 7 bits each, without the 10-byte header. The 1-based first
    // audio byte is then 10 + size + 1, e.g. size 5000 gives 5011.
    EXPECT_EQ(m.AudioStart(file),
              11 + ((uchar(head[6]) << 21) | (uchar(head[7]) << 14) | (uchar(head[8]) << 7) | uchar(head[9])));
    MpegInfo info;
    // Searching from byte 1 lands on the audio start, not on a header inside the picture.
    EXPECT_EQ(m.GetMpegInfo(file, info, 1), m.AudioStart(file));
    EXPECT_EQ(m.CountFrames(file), frames);
    // One more than ffprobe's packets: the Info frame, which Audio asks for by default.
    EXPECT_EQ(m.CountFrames(file), probe->packets + 1);
}

}  // namespace
}  // namespace songdeck::tagengine
