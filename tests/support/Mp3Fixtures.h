#pragma once
// Fixtures for the tag and MPEG tests, made by the tests themselves:
// - builders for MPEG audio frames, CBR streams, Xing/Info first frames, ID3v2.3 tags and
//   ID3v1.1 trailers, written here independently of the engine so that they can check it;
// - runners for the real tools: sox and lame (or ffmpeg) make audio, Debian's python3-mutagen
//   writes and reads tags, ffprobe counts frames. Tests that need a tool skip when it is missing:
//     SONGDECK_REQUIRE_TOOLS("lame", "sox", "mutagen");
// Needs Qt Core only (benchmarks use the builders too).
#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace songdeck::test {

// ---- MPEG audio frames ----------------------------------------------------------------------

enum class MpegVersion { V1, V2, V25 };

struct FrameSpec {
    MpegVersion version = MpegVersion::V1;
    int layer = 3;           // 1..3
    int bitrateKbps = 128;   // must exist in the table of the version and layer
    int sampleRate = 44100;  // must belong to the version
    int channelMode = 1;     // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int modeExtension = 0;
    bool padding = false;
    bool crc = false;  // protected by a CRC (protection bit 0)
    bool privateBit = false;
    bool copyright = false;
    bool original = true;
    int emphasis = 0;
};

// The four header bytes.
QByteArray MpegHeader(const FrameSpec& shape);
// Frame length in bytes by the standard formula, padding included.
int MpegFrameLength(const FrameSpec& shape);
int MpegSamplesPerFrame(const FrameSpec& shape);
// A whole frame: header and a payload of 0x55 bytes (never 0xFF, so it holds no false sync).
QByteArray MpegFrame(const FrameSpec& shape);
// count frames of the same kind.
QByteArray CbrStream(const FrameSpec& shape, int count);
// A first frame that carries a VBR header ("Xing", or "Info" as encoders write for CBR) at the
// standard distance: identifier, 4-byte flags, 4-byte frame count.
QByteArray XingFrame(const FrameSpec& shape, quint32 frameCount, quint32 flags = 0x0F,
                     const QByteArray& identifier = "Xing");
// Distance of the VBR header from the frame's first byte.
int XingOffset(const FrameSpec& shape);

// ---- ID3v2.3 tags -----------------------------------------------------------------------------

struct Id3Frame {
    QByteArray id;  // four characters
    QByteArray body;
    quint8 flags1 = 0;
    quint8 flags2 = 0;
    // When set, this size is written into the header instead of body.size() (broken tags).
    std::optional<quint32> declaredSize;
};

// Text encodings as a frame's first body byte: 0 Latin-1, 1 UTF-16 with byte-order mark.
// Utf16Be writes encoding 1 with FE FF and big-endian units.
enum class TextEnc { Latin1, Utf16Le, Utf16Be };

// A frame of this ID and body, as it is.
Id3Frame RawFrame(const QByteArray& id, const QByteArray& body);

QByteArray EncodeText(const QString& text, TextEnc enc, bool terminate = false);
QByteArray EncodingByte(TextEnc enc);

Id3Frame TextFrame(const QByteArray& id, const QString& text, TextEnc enc = TextEnc::Latin1);
Id3Frame CommFrame(const QString& text, const QString& description = QString(), const QByteArray& language = "eng",
                   TextEnc enc = TextEnc::Latin1);
Id3Frame ApicFrame(const QByteArray& picture, quint8 pictureType = 3, const QByteArray& mime = "image/jpeg",
                   const QString& description = QString(), TextEnc enc = TextEnc::Latin1);
struct SyltEntry {
    QString text;
    quint32 timeMs;
};
// Encoding 1 here writes little-endian units without byte-order marks.
Id3Frame SyltFrame(const QList<SyltEntry>& entries, TextEnc enc = TextEnc::Latin1, quint8 timeFormat = 2,
                   quint8 contentType = 1, const QString& descriptor = QString());

struct Id3TagSpec {
    QList<Id3Frame> frames;
    quint8 version = 3;
    quint8 flags = 0;  // 0x80 unsynchronised, 0x40 extended header (added automatically)
    bool extendedHeader = false;
    bool extendedCrc = false;  // extended header with its 4-byte CRC
    int padding = 0;           // zero bytes after the last frame
    // When set, this size is written into the header instead of the real one.
    std::optional<quint32> declaredSize;
};

QByteArray FrameBytes(const Id3Frame& frame);
QByteArray Id3v2Tag(const Id3TagSpec& shape);
// Plain helper for the common case: a version 3 tag of these frames.
QByteArray Id3v2Tag(const QList<Id3Frame>& frames, int padding = 0);

// The unsynchronisation scheme, written here on its own for building and checking fixtures.
QByteArray Unsynchronise(const QByteArray& data);
// Its reverse: every zero byte that directly follows a 0xFF is dropped.
QByteArray Resynchronise(const QByteArray& data);

// The two ways a version 3 tag flagged as unsynchronised is found stored:
// - WholeTag, the standard: the frames are built with their plain sizes and everything after
//   the tag header is unsynchronised as one block;
// - PerFrame, as older writers stored it: each body unsynchronised on its own, the frame sizes
//   counting the stuffed bytes.
enum class UnsyncLayout { WholeTag, PerFrame };
// A version 3 tag with the unsynchronisation flag in that layout; padding zero bytes follow the
// frames.
QByteArray UnsynchronisedTag(const QList<Id3Frame>& frames, UnsyncLayout layout, int padding = 0);

// ---- ID3v2.4 and ID3v2.2 tags ------------------------------------------------------------------

// A version 4 frame: syncsafe size (declaredSize when set), the two flag bytes as given
// (flags1 status, flags2 format); the body as it is to be stored.
QByteArray Frame4Bytes(const Id3Frame& frame);

struct Id3v24Shape {
    QList<Id3Frame> frames;     // stored with Frame4Bytes
    quint8 flags = 0;           // 0x80 unsynchronised, 0x40 extended header, 0x10 footer
    QByteArray extendedHeader;  // put after the header as it is (flag 0x40 is set with it)
    int padding = 0;            // zero bytes after the last frame
};
// A version 4 tag, with its footer ("3DI" and the header's other bytes) when flag 0x10 is set.
QByteArray Id3v24Tag(const Id3v24Shape& shape);

// A version 2 tag of three-letter frames (the first three characters of each ID, 3-byte sizes,
// no flags). With flag 0x80 the frames are unsynchronised as one block.
QByteArray Id3v22Tag(const QList<Id3Frame>& frames, quint8 flags = 0, int padding = 0);

// ---- ID3v1.1 trailers ---------------------------------------------------------------------------

struct Id3v1Spec {
    QByteArray title, artist, album, year, comment;
    quint8 track = 0;
    quint8 genre = 0;
    char pad = ' ';
};
QByteArray Id3v1Trailer(const Id3v1Spec& shape);
// A trailer with every field filled (title "V1 Title", artist "V1 Artist", album "V1 Album",
// year 1998, comment "V1 comment", track 3, genre 8).
QByteArray SampleId3v1Trailer();

// A small JPEG-like picture: starts FF D8, ends FF D9, and holds the byte pairs that
// unsynchronisation changes (FF 00, FF E0, FF FF).
QByteArray SamplePicture(int size = 300);

// ---- Real tools ---------------------------------------------------------------------------------

// The programs (and "mutagen" for Debian's python3-mutagen) that are missing.
QStringList MissingTools(const QStringList& tools);
// Debian's Python, which has mutagen (the first python3 on PATH may not).
QString DebianPython();

// Runs a program; the result is its standard output, or nothing when it failed (error says why).
std::optional<QByteArray> RunTool(const QString& program, const QStringList& args, QString* error = nullptr,
                                  int timeoutMs = 120000);
// Runs a Python script (UTF-8) under Debian's Python with the arguments.
std::optional<QByteArray> RunPython(const QString& script, const QStringList& args, QString* error = nullptr);

struct AudioSpec {
    double seconds = 2.0;
    int sampleRate = 44100;  // 32000/44100/48000 MPEG 1, 16000/22050/24000 MPEG 2,
                             // 8000/11025/12000 MPEG 2.5
    int channels = 2;
    int bitrateKbps = 128;   // CBR bitrate
    int vbrQuality = -1;     // 0..9: VBR with a Xing header instead of CBR
    bool mono = false;       // encode as mono (channels is then 1)
    bool infoHeader = true;  // the encoder's Xing/Info frame (lame -t turns it off)
};
// Makes an MP3 file with sox (a tone) and lame; returns its path, or "" (error says why).
QString MakeMp3(const QString& folder, const QString& name, const AudioSpec& shape, QString* error = nullptr);
// A long VBR MP3 without a Xing frame, made in moments: the frames of two ten-second lame pieces
// (32 kHz mono; loud noise, then a quiet tone) repeated, the loud one for the first loudMinutes.
// Returns its path, or "" (error says why).
QString MakeLongNoXingMp3(const QString& folder, const QString& name, int minutes, int loudMinutes,
                          QString* error = nullptr);
// The same with ffmpeg alone (its own encoder settings, no tag).
QString MakeMp3WithFfmpeg(const QString& folder, const QString& name, const AudioSpec& shape, QString* error = nullptr);

// Writes an ID3v2 tag with mutagen: the statements add frames to the object `tags` (the frame
// classes of mutagen.id3 are imported), e.g.
//   tags.add(TPE1(encoding=1, text='Ελληνικά'))
// The picture file, when given, is available to the statements as the bytes `picture`.
// Custom('TFRM', encoding=0, text='87') makes a text frame of an ID mutagen does not know, and
// save_args.update(v1=2) also writes an ID3v1 trailer. version 3 or 4. Keeps the audio as it is.
bool WriteTagWithMutagen(const QString& mp3, const QString& statements, int version = 3,
                         const QString& picture = QString(), QString* error = nullptr);

// Reads the tag with mutagen: one JSON object per frame in tag order, with "id" and, by kind,
// "text" (text frames, values joined by "/"), "lang"/"desc"/"text" (COMM, USLT; COMM also "values",
// its text's values one by one as the zero characters between them part them),
// "mime"/"type"/"desc"/"data" (APIC; data in base64), "format"/"type"/"entries" (SYLT),
// "owner"/"data" (PRIV), "element_id"/"start_time"/"end_time"/"flags"/"children"/"embedded"
// (CHAP, CTOC; each embedded frame as "ID text"), "people" (IPLS, TIPL, TMCL: [role, person]
// pairs), "data" (others, base64 of the frame body); TCON
// also "genres" (its genre references resolved). Also one object {"id": "#version", "text":
// "2.3.0"}. Nothing when mutagen fails. asVersion3: a tag of another version as mutagen turns it into version 3.
std::optional<QJsonArray> ReadTagWithMutagen(const QString& mp3, QString* error = nullptr, bool asVersion3 = false);

struct ProbeInfo {
    qint64 packets = 0;   // audio frames as ffprobe counts them (without a Xing/Info frame)
    double duration = 0;  // seconds
    int sampleRate = 0;
    int channels = 0;
};
std::optional<ProbeInfo> Ffprobe(const QString& file, QString* error = nullptr);

}  // namespace songdeck::test

// Fails the current test when a tool is missing: a machine without one must be noticed, not
// pass by skipping (scripts/packages.txt installs every tool the tests use).
#define SONGDECK_REQUIRE_TOOLS(...)                                                         \
    do {                                                                                    \
        const QStringList songdeckMissing_ = ::songdeck::test::MissingTools({__VA_ARGS__}); \
        if (!songdeckMissing_.isEmpty())                                                    \
            GTEST_FAIL() << "missing tools: " << songdeckMissing_.join(", ").toStdString(); \
    } while (false)
