/*
 * Builds MP3 test data byte by byte and, where real encoders are wanted, through outside programs.
 * FrameSpec values become MPEG audio headers and frames, which CbrStream repeats and XingFrame
 * marks with a VBR header. Id3Frame values become ID3v2.2, 2.3 and 2.4 frames and tags, optionally
 * unsynchronised, and Id3v1Trailer builds the 128-byte trailer. The sox, lame, ffmpeg, mutagen and
 * ffprobe helpers all run through RunTool and report failures through the optional error string.
 */
#include "support/Mp3Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <stdexcept>

namespace songdeck::test {
namespace {

// The standard bitrate tables in kbit/s, index 1..14.
constexpr int V1L1[15] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448};
constexpr int V1L2[15] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr int V1L3[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int V2L1[15] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
constexpr int V2L23[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// Versions 2 and 2.5 share the V2 rows, and their layers 2 and 3 share one row. In version 1, any
// layer other than 1 or 2 takes the layer 3 row.
const int* BitrateRow(const FrameSpec& s)
{
    if (s.version == MpegVersion::V1)
        return s.layer == 1 ? V1L1 : s.layer == 2 ? V1L2 : V1L3;
    return s.layer == 1 ? V2L1 : V2L23;
}

// Only exact table values are accepted, and index 0 is never returned because the search starts at
// 1. Example: version 1, layer 3 at 128 kbit/s gives 9.
int BitrateIndex(const FrameSpec& s)
{
    const int* row = BitrateRow(s);
    for (int i = 1; i < 15; ++i)
        if (row[i] == s.bitrateKbps)
            return i;
    throw std::invalid_argument("no such bitrate for this version and layer");
}

int SampleRateIndex(const FrameSpec& s)
{
    const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    // Any version that is neither V1 nor V2 takes the third row, and index 3 is never produced.
    // Example: version 1 at 44100 Hz gives 0, and version 2 at 16000 Hz gives 2.
    const int v = s.version == MpegVersion::V1 ? 0 : s.version == MpegVersion::V2 ? 1 : 2;
    for (int i = 0; i < 3; ++i)
        if (rates[v][i] == s.sampleRate)
            return i;
    throw std::invalid_argument("no such sample rate for this version");
}

void PutBigEndian(QByteArray& out, int at, quint32 v)
{
    out[at] = char(v >> 24);
    out[at + 1] = char(v >> 16);
    out[at + 2] = char(v >> 8);
    out[at + 3] = char(v);
}

QByteArray BigEndian(quint32 v)
{
    QByteArray b(4, '\0');
    PutBigEndian(b, 0, v);
    return b;
}

QByteArray Syncsafe(quint32 v)
{
    QByteArray b(4, '\0');
    b[0] = char((v >> 21) & 0x7F);
    b[1] = char((v >> 14) & 0x7F);
    b[2] = char((v >> 7) & 0x7F);
    b[3] = char(v & 0x7F);
    return b;
}

QString Cut(const QString& s, int max = 2000)
{
    return s.size() > max ? s.left(max) + "..." : s;
}

}  // namespace

// ---- MPEG audio frames ----------------------------------------------------------------------

QByteArray MpegHeader(const FrameSpec& s)
{
    // The version bits are 3 for version 1, 2 for version 2 and 0 for anything else. The layer
    // bits count down, so layer 3 becomes 1.
    const int versionBits = s.version == MpegVersion::V1 ? 3 : s.version == MpegVersion::V2 ? 2 : 0;
    const int layerBits = 4 - s.layer;
    QByteArray h(4, '\0');
    h[0] = char(0xFF);
    // The protection bit is set when there is no CRC. Example: version 1, layer 3 with no CRC
    // gives FF FB.
    h[1] = char(0xE0 | (versionBits << 3) | (layerBits << 1) | (s.crc ? 0 : 1));
    h[2] = char((BitrateIndex(s) << 4) | (SampleRateIndex(s) << 2) | (s.padding ? 2 : 0) | (s.privateBit ? 1 : 0));
    // The fields are ORed in without masking, so each must fit its bit width or it spills into its
    // neighbour.
    h[3] =
        char((s.channelMode << 6) | (s.modeExtension << 4) | (s.copyright ? 8 : 0) | (s.original ? 4 : 0) | s.emphasis);
    return h;
}

int MpegSamplesPerFrame(const FrameSpec& s)
{
    // Layer 1 frames hold 384 samples, layer 2 and version 1 layer 3 frames hold 1152, and layer 3
    // of the later versions holds 576.
    if (s.layer == 1)
        return 384;
    if (s.layer == 2 || s.version == MpegVersion::V1)
        return 1152;
    return 576;
}

int MpegFrameLength(const FrameSpec& s)
{
    const int bitrate = s.bitrateKbps * 1000;
    if (s.layer == 1)
        return (12 * bitrate / s.sampleRate + (s.padding ? 1 : 0)) * 4;
    // Integer division rounds down. Version 1, layer 3 at 128 kbit/s and 44100 Hz gives
    // 1152*128000/44100 = 3343, and 3343/8 = 417 bytes.
    return MpegSamplesPerFrame(s) * bitrate / s.sampleRate / 8 + (s.padding ? 1 : 0);
}

QByteArray MpegFrame(const FrameSpec& s)
{
    // Every byte after the header is the same filler, so all frames of one spec are identical.
    QByteArray f(MpegFrameLength(s), char(0x55));
    f.replace(0, 4, MpegHeader(s));
    return f;
}

QByteArray CbrStream(const FrameSpec& s, int count)
{
    const QByteArray frame = MpegFrame(s);
    QByteArray out;
    out.reserve(qsizetype(frame.size()) * count);
    for (int i = 0; i < count; ++i)
        out += frame;
    return out;
}

int XingOffset(const FrameSpec& s)
{
    // Channel mode 3 is mono. The offset is the four header bytes plus the side information: 32 or
    // 17 bytes in version 1, and 17 or 9 otherwise.
    const bool mono = s.channelMode == 3;
    if (s.version == MpegVersion::V1)
        return mono ? 21 : 36;
    return mono ? 13 : 21;
}

QByteArray XingFrame(const FrameSpec& s, quint32 frameCount, quint32 flags, const QByteArray& identifier)
{
    QByteArray f = MpegFrame(s);
    const int at = XingOffset(s);
    // The identifier, flags and frame count need 12 bytes from the offset. Low bitrates can give
    // frames too short for that, which throws.
    if (f.size() < at + 12)
        throw std::invalid_argument("frame too short for a VBR header");
    f.replace(at, 4, identifier.left(4));
    PutBigEndian(f, at + 4, flags);
    PutBigEndian(f, at + 8, frameCount);
    return f;
}

// ---- ID3v2.3 tags -----------------------------------------------------------------------------

Id3Frame RawFrame(const QByteArray& id, const QByteArray& body)
{
    Id3Frame f;
    f.id = id;
    f.body = body;
    return f;
}

QByteArray EncodingByte(TextEnc enc)
{
    // Both UTF-16 variants use encoding byte 1 and differ only by the byte-order mark EncodeText
    // writes.
    return QByteArray(1, enc == TextEnc::Latin1 ? '\0' : '\1');
}

QByteArray EncodeText(const QString& text, TextEnc enc, bool terminate)
{
    QByteArray out;
    if (enc == TextEnc::Latin1) {
        // Characters outside Latin-1 are replaced by toLatin1, and the terminator is one zero
        // byte.
        out = text.toLatin1();
        if (terminate)
            out += '\0';
        return out;
    }
    const bool le = enc == TextEnc::Utf16Le;
    // Each UTF-16 text starts with its byte-order mark, and the terminator is a whole zero unit of
    // two bytes. Example: "A" little-endian and terminated is FF FE 41 00 00 00.
    out += le ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    auto unit = [&](char16_t u) {
        if (le) {
            out += char(u & 0xFF);
            out += char(u >> 8);
        } else {
            out += char(u >> 8);
            out += char(u & 0xFF);
        }
    };
    for (QChar c : text)
        unit(c.unicode());
    if (terminate)
        unit(0);
    return out;
}

Id3Frame TextFrame(const QByteArray& id, const QString& text, TextEnc enc)
{
    return RawFrame(id, EncodingByte(enc) + EncodeText(text, enc));
}

Id3Frame CommFrame(const QString& text, const QString& description, const QByteArray& language, TextEnc enc)
{
    // The language is cut to three bytes. The description is terminated so a reader can find where
    // the text begins, but the text itself is not.
    return RawFrame("COMM",
                    EncodingByte(enc) + language.left(3) + EncodeText(description, enc, true) + EncodeText(text, enc));
}

Id3Frame ApicFrame(const QByteArray& picture, quint8 pictureType, const QByteArray& mime, const QString& description,
                   TextEnc enc)
{
    // The MIME type is taken as raw bytes followed by one zero byte whatever enc is; only the
    // description follows enc.
    QByteArray body = EncodingByte(enc) + mime + '\0';
    body += char(pictureType);
    body += EncodeText(description, enc, true);
    body += picture;
    return RawFrame("APIC", body);
}

Id3Frame SyltFrame(const QList<SyltEntry>& entries, TextEnc enc, quint8 timeFormat, quint8 contentType,
                   const QString& descriptor)
{
    // Texts without byte-order marks: encoding 1 is little-endian units.
    auto text = [&](const QString& s) {
        if (enc == TextEnc::Latin1)
            return s.toLatin1() + '\0';
        QByteArray out;
        for (QChar c : s) {
            out += char(c.unicode() & 0xFF);
            out += char(c.unicode() >> 8);
        }
        return out + QByteArray(2, '\0');
    };
    // The language is always eng. Each entry is its terminated text followed by a four-byte
    // big-endian time.
    QByteArray body = EncodingByte(enc) + "eng";
    body += char(timeFormat);
    body += char(contentType);
    body += text(descriptor);
    for (const SyltEntry& e : entries)
        body += text(e.text) + BigEndian(e.timeMs);
    return RawFrame("SYLT", body);
}

QByteArray FrameBytes(const Id3Frame& f)
{
    // A version 2.3 frame header is four id bytes, a plain big-endian size and two flag bytes.
    // declaredSize replaces the real body length, so the header can disagree with its body.
    QByteArray out = f.id.left(4);
    out += BigEndian(f.declaredSize.value_or(quint32(f.body.size())));
    out += char(f.flags1);
    out += char(f.flags2);
    return out + f.body;
}

QByteArray Id3v2Tag(const Id3TagSpec& shape)
{
    QByteArray body;
    quint8 flags = shape.flags;
    if (shape.extendedHeader) {
        // The extended header's size field excludes itself: 6 bytes of flags and padding size, or
        // 10 with the CRC value, which flag 0x8000 marks.
        flags |= 0x40;
        body += BigEndian(shape.extendedCrc ? 10 : 6);
        body += shape.extendedCrc ? QByteArray("\x80\x00", 2) : QByteArray(2, '\0');
        body += BigEndian(quint32(shape.padding));
        if (shape.extendedCrc)
            body += BigEndian(0x12345678);
    }
    for (const Id3Frame& f : shape.frames)
        body += FrameBytes(f);
    body += QByteArray(shape.padding, '\0');
    QByteArray out("ID3");
    out += char(shape.version);
    out += '\0';
    out += char(flags);
    // The tag size is syncsafe and covers everything after the 10-byte header (extended header,
    // frames and padding) unless declaredSize overrides it.
    out += Syncsafe(shape.declaredSize.value_or(quint32(body.size())));
    return out + body;
}

QByteArray Id3v2Tag(const QList<Id3Frame>& frames, int padding)
{
    Id3TagSpec shape;
    shape.frames = frames;
    shape.padding = padding;
    return Id3v2Tag(shape);
}

QByteArray Unsynchronise(const QByteArray& data)
{
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); ++i) {
        out += data[i];
        // At the end the next byte counts as 0x01, so a final FF gets no zero after it.
        const uchar next = i + 1 < data.size() ? uchar(data[i + 1]) : 0x01;
        // A zero goes after each FF that precedes 00 or a byte of E0 or more: FF FB becomes FF 00
        // FB, and FF 00 becomes FF 00 00.
        if (uchar(data[i]) == 0xFF && (next == 0x00 || next >= 0xE0))
            out += '\0';
    }
    return out;
}

QByteArray Resynchronise(const QByteArray& data)
{
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); ++i) {
        out += data[i];
        // Drops the zero after every FF 00. In Unsynchronise's output such a zero is always one it
        // inserted, so this undoes Unsynchronise exactly.
        if (uchar(data[i]) == 0xFF && i + 1 < data.size() && data[i + 1] == '\0')
            ++i;
    }
    return out;
}

QByteArray UnsynchronisedTag(const QList<Id3Frame>& frames, UnsyncLayout layout, int padding)
{
    QByteArray body;
    for (const Id3Frame& f : frames) {
        // WholeTag stuffs the serialised frames together, so frame headers give the unstuffed
        // sizes and can themselves be stuffed. Any other layout stuffs each body alone, and its
        // header gives the stuffed length.
        if (layout == UnsyncLayout::WholeTag) {
            body += FrameBytes(f);
        } else {
            Id3Frame stuffed = f;
            stuffed.body = Unsynchronise(f.body);
            body += FrameBytes(stuffed);
        }
    }
    if (layout == UnsyncLayout::WholeTag)
        body = Unsynchronise(body);
    body += QByteArray(padding, '\0');
    // Version 3, revision 0, with flag 0x80 for unsynchronisation. The size counts the stuffed
    // bytes and the padding, which is never stuffed.
    return QByteArray("ID3\x03\x00\x80", 6) + Syncsafe(quint32(body.size())) + body;
}

QByteArray Frame4Bytes(const Id3Frame& f)
{
    return f.id.left(4) + Syncsafe(f.declaredSize.value_or(quint32(f.body.size()))) + char(f.flags1) + char(f.flags2)
           + f.body;
}

QByteArray Id3v24Tag(const Id3v24Shape& shape)
{
    quint8 flags = shape.flags;
    // The extended header is taken as ready-made bytes; the only change made for it is setting
    // flag 0x40.
    QByteArray body = shape.extendedHeader;
    if (!shape.extendedHeader.isEmpty())
        flags |= 0x40;
    for (const Id3Frame& f : shape.frames)
        body += Frame4Bytes(f);
    body += QByteArray(shape.padding, '\0');
    // Version 4, revision 0. The size counts the extended header, frames and padding, but not the
    // footer.
    const QByteArray head = QByteArray("\x04\x00", 2) + char(flags) + Syncsafe(quint32(body.size()));
    QByteArray out = "ID3" + head + body;
    if (flags & 0x10)
        out += "3DI" + head;
    return out;
}

QByteArray Id3v22Tag(const QList<Id3Frame>& frames, quint8 flags, int padding)
{
    QByteArray body;
    for (const Id3Frame& f : frames) {
        const quint32 size = f.declaredSize.value_or(quint32(f.body.size()));
        // Version 2.2 frames have a three-character id, a three-byte big-endian size taken from
        // the low bytes of the 32-bit size, and no flags.
        body += f.id.left(3) + BigEndian(size).right(3) + f.body;
    }
    if (flags & 0x80)
        body = Unsynchronise(body);
    body += QByteArray(padding, '\0');
    return QByteArray("ID3\x02\x00", 5) + char(flags) + Syncsafe(quint32(body.size())) + body;
}

// ---- ID3v1.1 trailers ---------------------------------------------------------------------------

QByteArray Id3v1Trailer(const Id3v1Spec& s)
{
    // Fields are cut to their width and filled with s.pad, so the trailer is always 128 bytes. It
    // holds TAG, fields of 30, 30, 30 and 4 bytes, then 30 comment bytes (or 28 plus a zero and
    // the track), then the genre.
    auto field = [&](const QByteArray& v, int width) { return v.left(width).leftJustified(width, s.pad); };
    QByteArray out = "TAG" + field(s.title, 30) + field(s.artist, 30) + field(s.album, 30) + field(s.year, 4);
    if (s.comment.size() > 28) {  // a version 1.0 comment of up to 30 characters
        out += field(s.comment, 30);
    } else {
        out += field(s.comment, 28);
        out += '\0';
        out += char(s.track);
    }
    out += char(s.genre);
    return out;
}

QByteArray SampleId3v1Trailer()
{
    Id3v1Spec v1;
    v1.title = "V1 Title";
    v1.artist = "V1 Artist";
    v1.album = "V1 Album";
    v1.year = "1998";
    v1.comment = "V1 comment";
    v1.track = 3;
    v1.genre = 8;
    return Id3v1Trailer(v1);
}

QByteArray SamplePicture(int size)
{
    static const char head[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\xFF\x00\xFF\xFF\xFE\xFF\xE5";
    QByteArray p(head, sizeof head - 1);
    quint32 x = 12345;
    // The picture is filled with pseudo-random bytes up to size with the two-byte trailer. A size
    // smaller than the head plus two still gets the whole head.
    while (p.size() < size - 2) {
        x = x * 1103515245u + 12345u;
        p += char(x >> 24);
    }
    return p + QByteArray("\xFF\xD9", 2);
}

// ---- Real tools ---------------------------------------------------------------------------------

QString DebianPython()
{
    return QStringLiteral("/usr/bin/python3");
}

QStringList MissingTools(const QStringList& tools)
{
    // Answers are cached per tool name for the whole process, so a tool installed in the meantime
    // is not seen.
    static QHash<QString, bool> known;
    QStringList missing;
    for (const QString& tool : tools) {
        if (!known.contains(tool)) {
            // mutagen is a Python module, found by importing it with the fixed interpreter; other
            // tools are looked for on PATH.
            if (tool == "mutagen")
                known[tool] =
                    QFileInfo::exists(DebianPython()) && RunTool(DebianPython(), {"-c", "import mutagen"}).has_value();
            else
                known[tool] = !QStandardPaths::findExecutable(tool).isEmpty();
        }
        if (!known[tool])
            missing << tool;
    }
    return missing;
}

std::optional<QByteArray> RunTool(const QString& program, const QStringList& args, QString* error, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(timeoutMs)) {
        if (error)
            *error = program + ": " + p.errorString();
        return std::nullopt;
    }
    // Closing stdin lets a tool that reads input see its end instead of waiting until the timeout;
    // timeoutMs limits starting and finishing separately.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        if (error)
            *error = program + ": timed out";
        return std::nullopt;
    }
    // A crash or a nonzero exit counts as a failure, and the message carries the command line and
    // the start of stderr.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = program + " " + args.join(' ') + ": exit " + QString::number(p.exitCode()) + ": "
                     + Cut(QString::fromUtf8(p.readAllStandardError()));
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

std::optional<QByteArray> RunPython(const QString& script, const QStringList& args, QString* error)
{
    QTemporaryFile file(QDir::tempPath() + "/songdeck-XXXXXX.py");
    // Flushing puts the whole script on disk. The file stays open, and so exists, until the tool
    // has run, and it is removed when file goes out of scope.
    if (!file.open() || file.write(script.toUtf8()) < 0 || !file.flush()) {
        if (error)
            *error = "cannot write the script";
        return std::nullopt;
    }
    return RunTool(DebianPython(), QStringList{file.fileName()} + args, error);
}

namespace {

QString RateArg(int rate)
{
    // lame's --resample takes kHz: 44100 gives 44.1, and 32000 gives 32.
    return QString::number(rate / 1000.0, 'g', 6);
}

QString MakeWav(const QString& folder, const QString& name, const AudioSpec& shape, QString* error)
{
    // sox makes a 16-bit 440 Hz sine from its null input, and with two channels a second 660 Hz
    // sine is added for the second channel.
    const QString wav = QDir(folder).filePath(name + ".source.wav");
    const int channels = shape.mono ? 1 : shape.channels;
    // clang-format off
    QStringList args{"-n", "-r", QString::number(shape.sampleRate), "-c", QString::number(channels),
                     "-b", "16", wav, "synth", QString::number(shape.seconds), "sine", "440"};
    // clang-format on
    if (channels == 2)
        args << "sine"
             << "660";
    if (!RunTool("sox", args, error))
        return {};
    return wav;
}

}  // namespace

QString MakeMp3(const QString& folder, const QString& name, const AudioSpec& shape, QString* error)
{
    const QString wav = MakeWav(folder, name, shape, error);
    if (wav.isEmpty())
        return {};
    // The MP3 is named exactly name, while the source WAV beside it gets a .source.wav suffix and
    // is removed after encoding.
    const QString mp3 = QDir(folder).filePath(name);
    QStringList args{"--quiet", "--noreplaygain", "--resample", RateArg(shape.sampleRate)};
    // A vbrQuality of 0 or more means VBR at that -V level; a negative one means a constant
    // bitrateKbps.
    if (shape.vbrQuality >= 0)
        args << "-V" << QString::number(shape.vbrQuality);
    else
        args << "--cbr"
             << "-b" << QString::number(shape.bitrateKbps);
    if (shape.mono)
        args << "-m"
             << "m";
    if (!shape.infoHeader)
        args << "-t";
    args << wav << mp3;
    const bool ok = RunTool("lame", args, error).has_value();
    QFile::remove(wav);
    return ok ? mp3 : QString();
}

QString MakeLongNoXingMp3(const QString& folder, const QString& name, int minutes, int loudMinutes, QString* error)
{
    // Two ten-second sounds, loud white noise and a quiet 300 Hz sine, are each encoded once at 32
    // kHz mono VBR with no VBR header (-t).
    const QStringList sounds[2] = {{"whitenoise", "vol", "0.6"}, {"sine", "300", "vol", "0.2"}};
    QByteArray pieces[2];
    for (int i = 0; i < 2; ++i) {
        const QString wav = QDir(folder).filePath(QStringLiteral(".piece%1.wav").arg(i));
        const QString mp3 = QDir(folder).filePath(QStringLiteral(".piece%1.mp3").arg(i));
        const bool made =
            RunTool("sox", QStringList{"-n", "-r", "32000", "-c", "1", wav, "synth", "10"} + sounds[i], error)
            && RunTool("lame", {"--quiet", "--noreplaygain", "-t", "-V", "6", "--resample", "32", "-m", "m", wav, mp3},
                       error);
        QFile piece(mp3);
        pieces[i] = made && piece.open(QIODevice::ReadOnly) ? piece.readAll() : QByteArray();
        QFile::remove(wav);
        QFile::remove(mp3);
        if (pieces[i].isEmpty())
            return {};
    }
    const QString path = QDir(folder).filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !out.write(pieces[0].repeated(loudMinutes * 6) + pieces[1].repeated((minutes - loudMinutes) * 6))) {
        if (error)
            *error = out.errorString();
        return {};
    }
    return path;
}

QString MakeMp3WithFfmpeg(const QString& folder, const QString& name, const AudioSpec& shape, QString* error)
{
    const QString mp3 = QDir(folder).filePath(name);
    const int channels = shape.mono ? 1 : shape.channels;
    // clang-format off
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                     // clang-format on
                     QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(shape.sampleRate).arg(shape.seconds),
                     "-ac", QString::number(channels), "-c:a", "libmp3lame"};
    if (shape.vbrQuality >= 0)
        args << "-q:a" << QString::number(shape.vbrQuality);
    else
        args << "-b:a" << QString::number(shape.bitrateKbps) + "k";
    // id3v2_version 0 writes no ID3v2 tag, and write_xing follows infoHeader, so the file holds
    // only the audio the test asks for.
    args << "-id3v2_version"
         << "0"
         << "-write_xing" << (shape.infoHeader ? "1" : "0") << "-f"
         << "mp3" << mp3;
    return RunTool("ffmpeg", args, error) ? mp3 : QString();
}

bool WriteTagWithMutagen(const QString& mp3, const QString& statements, int version, const QString& picture,
                         QString* error)
{
    // The script copies the public names of mutagen.id3 into its globals so statements can name
    // frame classes directly. picture holds the file named by the third argument, or nothing, and
    // Custom builds a text frame class for any id. statements may fill save_args before the tag is
    // saved at version.
    const QString script = QStringLiteral(
                               "import sys\n"
                               "import mutagen.id3 as _id3\n"
                               "globals().update({k: v for k, v in vars(_id3).items() if not k.startswith('_')})\n"
                               "picture = open(sys.argv[3], 'rb').read() if sys.argv[3] else b''\n"
                               "def Custom(fid, **kw):\n"
                               "    return type(fid, (TextFrame,), {})(**kw)\n"
                               "save_args = {}\n"
                               "tags = ID3()\n"
                               "%1\n"
                               "tags.save(sys.argv[1], v2_version=int(sys.argv[2]), **save_args)\n")
                               .arg(statements);
    return RunPython(script, {mp3, QString::number(version), picture}, error).has_value();
}

std::optional<QJsonArray> ReadTagWithMutagen(const QString& mp3, QString* error, bool asVersion3)
{
    // Prints a JSON list: first a #version entry, then each frame with the attributes it has, then
    // each unknown frame with its body in base64. If version 3 is asked for and another is stored,
    // the tag is loaded again translated to 2.3.
    static const QString script = QStringLiteral(R"PY(
import sys, json, base64, struct
from mutagen.id3 import ID3
tags = ID3(sys.argv[1], translate=False, load_v1=False)
if sys.argv[2] == "3" and tags.version[1] != 3:
    tags = ID3(sys.argv[1], translate=True, v2_version=3, load_v1=False)
out = [{"id": "#version", "text": ".".join(str(v) for v in tags.version)}]
def b64(b):
    return base64.b64encode(bytes(b)).decode()
for f in tags.values():
    d = {"id": f.FrameID}
    for attr in ("lang", "desc", "mime", "owner", "url", "email", "element_id"):
        if hasattr(f, attr):
            d[attr] = str(getattr(f, attr))
    for attr in ("type", "format", "encoding", "count", "rating", "start_time", "end_time", "flags"):
        if hasattr(f, attr):
            d[attr] = int(getattr(f, attr))
    if hasattr(f, "people"):
        d["people"] = [[str(role), str(person)] for role, person in f.people]
    if hasattr(f, "child_element_ids"):
        d["children"] = list(f.child_element_ids)
    if hasattr(f, "sub_frames"):
        d["embedded"] = [s.FrameID + " " + str(s) for s in f.sub_frames.values()]
    if hasattr(f, "data"):
        d["data"] = b64(f.data)
    if f.FrameID == "TCON":
        d["genres"] = f.genres
    if hasattr(f, "text"):
        if f.FrameID == "SYLT":
            d["entries"] = [[t, int(ms)] for t, ms in f.text]
        elif isinstance(f.text, str):
            d["text"] = f.text
        else:
            d["text"] = "/".join(str(x) for x in f.text)
            if f.FrameID == "COMM":
                d["values"] = [str(x) for x in f.text]
    out.append(d)
for raw in getattr(tags, "unknown_frames", []):
    fid = raw[:4].decode("latin-1")
    size = struct.unpack(">I", raw[4:8])[0]
    body = raw[10:10 + size]
    d = {"id": fid, "unknown": True, "data": b64(body)}
    if fid.startswith("T") and body[:1] == b"\x00":
        d["text"] = body[1:].split(b"\x00")[0].decode("latin-1")
    out.append(d)
print(json.dumps(out))
)PY");
    const auto stdout_ = RunPython(script, {mp3, asVersion3 ? "3" : "as stored"}, error);
    if (!stdout_)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*stdout_);
    // Output that is not a JSON array counts as a failure, and its start is quoted in error.
    if (!doc.isArray()) {
        if (error)
            *error = "mutagen printed no frame list: " + Cut(QString::fromUtf8(*stdout_));
        return std::nullopt;
    }
    return doc.array();
}

std::optional<ProbeInfo> Ffprobe(const QString& file, QString* error)
{
    // The packets of the first audio stream are counted by reading the stream, not taken from
    // headers.
    const auto out = RunTool("ffprobe",
                             {"-v", "error", "-count_packets", "-select_streams", "a:0", "-show_entries",
                              "stream=nb_read_packets,sample_rate,channels:format=duration", "-of", "json", file},
                             error);
    if (!out)
        return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(*out).object();
    const QJsonArray streams = root.value("streams").toArray();
    if (streams.isEmpty()) {
        if (error)
            *error = "ffprobe found no audio stream";
        return std::nullopt;
    }
    const QJsonObject s = streams.first().toObject();
    ProbeInfo info;
    // ffprobe's JSON gives the packet count, sample rate and duration as strings but channels as a
    // number, hence the different conversions.
    info.packets = s.value("nb_read_packets").toString().toLongLong();
    info.sampleRate = s.value("sample_rate").toString().toInt();
    info.channels = s.value("channels").toInt();
    info.duration = root.value("format").toObject().value("duration").toString().toDouble();
    return info;
}

}  // namespace songdeck::test
