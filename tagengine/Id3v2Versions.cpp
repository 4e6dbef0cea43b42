#include "tagengine/Id3v2Versions.h"

#include "common/SharedTables.h"
#include "tagengine/Id3v2Text.h"

#include <zlib.h>
#include <QStringList>
#include <algorithm>
#include <iterator>

namespace songdeck::tagengine::id3v2 {
namespace {

QByteArray Copy(Bytes b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

bool Is(QByteArrayView id, const char* other)
{
    return id == QByteArrayView(other, 4);
}

// The strings of body from pos to its end, one per terminator.
QStringList StringsFrom(Bytes body, std::size_t pos, int encoding)
{
    QStringList out;
    while (pos < body.size())
        out.append(NextString(body, pos, encoding));
    return out;
}

QString JoinedValues(Bytes body, std::size_t pos, int encoding)
{
    return StringsFrom(body, pos, encoding).join(QLatin1Char('/'));
}

// Frames version 3 can hold though its list lacks them: text frames of the iTunes family
// (grouping, movement name and number) and the podcast flag. The chapter frames are turned into
// version 3 chapters below.
bool IsTextFrameOutsideT(QByteArrayView id)
{
    return Is(id, "GRP1") || Is(id, "MVNM") || Is(id, "MVIN");
}

bool IsCarriedUnlisted(QByteArrayView id)
{
    return IsTextFrameOutsideT(id) || Is(id, "PCST") || Is(id, "CHAP") || Is(id, "CTOC");
}

QByteArray TextBody(const QString& text)
{
    const int encoding = WrittenEncoding({text});
    return QByteArray(1, char(encoding)) + EncodeText(text, encoding, false);
}

// A version 4 body that begins with a text encoding, with its texts written as version 3 holds
// them; the body as it stands when its encoding is none of the four. Empty: the frame is left out.
QByteArray EncodedBodyAsVersion3(QByteArrayView id, Bytes body)
{
    const int encoding = body[0];
    if (!IsKnownEncoding(encoding))
        return Copy(body);
    std::size_t pos = 1;
    if (Is(id, "TCON"))
        return TextBody(GenreNames(StringsFrom(body, pos, encoding)));
    if ((id[0] == 'T' && !Is(id, "TXXX")) || IsTextFrameOutsideT(id))
        return TextBody(JoinedValues(body, pos, encoding));
    if (Is(id, "TXXX") || Is(id, "WXXX")) {
        const QString description = NextString(body, pos, encoding);
        if (Is(id, "WXXX")) {  // the address is Latin-1 in every encoding
            const int e = WrittenEncoding({description});
            return QByteArray(1, char(e)) + EncodeText(description, e, true) + Copy(body.subspan(pos));
        }
        const QString value = JoinedValues(body, pos, encoding);
        const int e = WrittenEncoding({description, value});
        return QByteArray(1, char(e)) + EncodeText(description, e, true) + EncodeText(value, e, false);
    }
    if (Is(id, "COMM") || Is(id, "USLT") || Is(id, "USER")) {
        if (body.size() < 4)
            return Copy(body);
        const QByteArray language = Copy(body.subspan(1, 3));
        pos = 4;
        const QString description = Is(id, "USER") ? QString() : NextString(body, pos, encoding);
        const QString text = JoinedValues(body, pos, encoding);
        const int e = WrittenEncoding({description, text});
        QByteArray out = QByteArray(1, char(e)) + language;
        if (!Is(id, "USER"))
            out += EncodeText(description, e, true);
        return out + EncodeText(text, e, false);
    }
    if (Is(id, "APIC") || Is(id, "GEOB")) {
        const QByteArray mime = NextString(body, pos, 0).toLatin1();
        if (Is(id, "APIC")) {
            if (pos >= body.size())
                return Copy(body);
            const char pictureType = char(body[pos++]);
            const QString description = NextString(body, pos, encoding);
            const int e = WrittenEncoding({description});
            return QByteArray(1, char(e)) + mime + '\0' + pictureType + EncodeText(description, e, true)
                   + Copy(body.subspan(pos));
        }
        const QString fileName = NextString(body, pos, encoding);
        const QString description = NextString(body, pos, encoding);
        const int e = WrittenEncoding({fileName, description});
        return QByteArray(1, char(e)) + mime + '\0' + EncodeText(fileName, e, true) + EncodeText(description, e, true)
               + Copy(body.subspan(pos));
    }
    if (Is(id, "SYLT")) {
        if (body.size() < 6)
            return Copy(body);
        const QByteArray head = Copy(body.subspan(1, 5));  // language, time format, content type
        pos = 6;
        const QString descriptor = NextString(body, pos, encoding);
        QStringList texts;
        QList<QByteArray> times;
        while (pos < body.size()) {
            const QString text = NextString(body, pos, encoding);
            if (pos + 4 > body.size())
                break;
            texts.append(text);
            times.append(Copy(body.subspan(pos, 4)));
            pos += 4;
        }
        const int e = WrittenEncoding({descriptor, texts.join(QString())});
        QByteArray out = QByteArray(1, char(e)) + head + EncodeText(descriptor, e, true);
        for (qsizetype i = 0; i < texts.size(); ++i)
            out += EncodeText(texts[i], e, true) + times[i];
        return out;
    }
    // OWNE and COMR hold more than text; version 3 has no place for their texts in the two
    // encodings it lacks.
    if (Is(id, "OWNE") || Is(id, "COMR"))
        return encoding <= 1 ? Copy(body) : QByteArray();
    return Copy(body);
}

bool HasEncodingByte(QByteArrayView id)
{
    static constexpr const char* Encoded[] = {"TXXX", "WXXX", "COMM", "USLT", "USER",
                                              "APIC", "GEOB", "SYLT", "OWNE", "COMR"};
    return id[0] == 'T' || IsTextFrameOutsideT(id)
           || std::any_of(std::begin(Encoded), std::end(Encoded), [&](const char* e) { return Is(id, e); });
}

bool AllDigits(const QString& s)
{
    return !s.isEmpty()
           && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

Frame3 TextFrame3(const char* id, const QString& text, std::array<quint8, 2> flags)
{
    return {QByteArray(id, 4), flags, TextBody(text)};
}

// The recording time "yyyy-MM-ddTHH:mm:ss" (any tail may be missing) as TYER, TDAT (ddMM) and
// TIME (HHmm); the release time of the original as TORY.
void AddTimestampFrames(QByteArrayView id, const QString& time, std::array<quint8, 2> flags, std::vector<Frame3>& out)
{
    const QString year = time.left(4);
    if (year.size() != 4 || !AllDigits(year))
        return;
    if (Is(id, "TDOR")) {
        out.push_back(TextFrame3("TORY", year, flags));
        return;
    }
    out.push_back(TextFrame3("TYER", year, flags));
    const QString month = time.mid(5, 2), day = time.mid(8, 2);
    if (time.size() >= 10 && time[4] == QLatin1Char('-') && time[7] == QLatin1Char('-') && AllDigits(month)
        && month.size() == 2 && AllDigits(day) && day.size() == 2)
        out.push_back(TextFrame3("TDAT", day + month, flags));
    const QString hours = time.mid(11, 2), minutes = time.mid(14, 2);
    if (time.size() >= 16 && time[10] == QLatin1Char('T') && time[13] == QLatin1Char(':') && hours.size() == 2
        && AllDigits(hours) && minutes.size() == 2 && AllDigits(minutes))
        out.push_back(TextFrame3("TIME", hours + minutes, flags));
}

// ---- Version 4 --------------------------------------------------------------------------------

constexpr quint8 Flag4Grouping = 0x40;
constexpr quint8 Flag4Compression = 0x08;
constexpr quint8 Flag4Encryption = 0x04;
constexpr quint8 Flag4Unsynchronised = 0x02;
constexpr quint8 Flag4DataLength = 0x01;
constexpr qint64 DeflateMostRatio = 1032;  // the most zlib packs into one byte

// The zlib data of a compressed frame inflated to exactly the length its data length indicator
// states (the standard asks for one with every compressed frame); nothing when it does not
// inflate to that length, so that no frame can make the reader inflate more than it says.
QByteArray Inflate(Bytes data, qint64 statedLength)
{
    if (statedLength <= 0 || statedLength > std::min(TagInflateLimit, DeflateMostRatio * qint64(data.size()) + 64))
        return {};
    QByteArray out(statedLength, Qt::Uninitialized);
    uLongf length = uLongf(statedLength);
    if (::uncompress(reinterpret_cast<Bytef*>(out.data()), &length, data.data(), uLong(data.size())) != Z_OK
        || qint64(length) != statedLength)
        return {};
    return out;
}

QByteArray Frame3Bytes(const Frame3& frame)
{
    QByteArray out = frame.Id.left(4);
    const auto size = BigEndian32Bytes(quint32(frame.Body.size()));
    out.append(reinterpret_cast<const char*>(size.data()), 4);
    out.append(char(frame.Flags[0]));
    out.append(char(frame.Flags[1]));
    return out + frame.Body;
}

template <class Visit>
bool WalkVersion4(Bytes area, bool syncsafeSizes, Visit&& visit);

void AddVersion4Frame(QByteArrayView id, std::array<quint8, 2> flags4, Bytes stored, bool tagUnsynchronised,
                      std::vector<Frame3>& out, bool embedded = false);

// A chapter frame (CHAP or CTOC) with its embedded frames turned into version 3 frames: CHAP holds
// its element ID, four times and offsets, then frames; CTOC its element ID, flags, an entry count
// and that many child element IDs, then frames. Its head is kept as it is.
QByteArray ChapterBodyAsVersion3(QByteArrayView id, Bytes body)
{
    std::size_t pos = 0;
    NextString(body, pos, 0);  // the element ID
    if (Is(id, "CHAP")) {
        pos += 16;
    } else {
        if (pos + 2 > body.size())
            return Copy(body);
        const int entries = body[pos + 1];
        pos += 2;
        for (int i = 0; i < entries && pos < body.size(); ++i)
            NextString(body, pos, 0);
    }
    if (pos >= body.size())
        return Copy(body);
    const Bytes frames = body.subspan(pos);
    const auto ignore = [](QByteArrayView, std::array<quint8, 2>, Bytes) {};
    const bool syncsafe = WalkVersion4(frames, true, ignore) || !WalkVersion4(frames, false, ignore);
    std::vector<Frame3> embedded;
    WalkVersion4(frames, syncsafe, [&](QByteArrayView subId, std::array<quint8, 2> flags, Bytes stored) {
        AddVersion4Frame(subId, flags, stored, false, embedded, true);
    });
    QByteArray out = Copy(body.first(pos));
    for (const Frame3& frame : embedded)
        out += Frame3Bytes(frame);
    return out;
}

// embedded: a frame inside a chapter frame. Its compressed form is not inflated (the tag's
// limit on inflation counts the tag's own frames) and chapters do not nest.
void AddVersion4Frame(QByteArrayView id, std::array<quint8, 2> flags4, Bytes stored, bool tagUnsynchronised,
                      std::vector<Frame3>& out, bool embedded)
{
    const quint8 format = flags4[1];
    if ((format & Flag4Encryption) || (embedded && (format & Flag4Compression)))
        return;
    std::size_t skip = 0;
    if (format & Flag4Grouping)
        skip += 1;
    qint64 statedLength = -1;
    if (format & Flag4DataLength) {
        if (stored.size() < skip + 4)
            return;
        statedLength = Syncsafe32(&stored[skip]);
        skip += 4;
    }
    if (stored.size() < skip)
        return;
    QByteArray body = (format & Flag4Unsynchronised) || tagUnsynchronised ? RemoveUnsync(stored.subspan(skip))
                                                                          : Copy(stored.subspan(skip));
    if (format & Flag4Compression) {
        body = Inflate(AsBytes(body), statedLength);
        if (body.isEmpty())
            return;
    }
    // Tag alter, file alter and read only move one place up; grouping, compression and the
    // rest are undone above.
    const std::array<quint8, 2> flags3{quint8((flags4[0] << 1) & 0xE0), 0};
    if (Is(id, "TDRC") || Is(id, "TDOR")) {
        if (!body.isEmpty() && IsKnownEncoding(uchar(body[0])))
            AddTimestampFrames(id, StringsFrom(AsBytes(body), 1, uchar(body[0])).value(0), flags3, out);
        return;
    }
    if (HasLowerCaseLetter(id)) {
        out.push_back({QByteArray(id.data(), 4), flags3, body});  // for the writers to refuse
        return;
    }
    if (!IsKnownFrameId(id) && !IsCarriedUnlisted(id))
        return;  // a frame version 3 has no place for, such as RVA2, SEEK or SIGN
    if (Is(id, "CHAP") || Is(id, "CTOC")) {
        if (!embedded)
            out.push_back({QByteArray(id.data(), 4), flags3, ChapterBodyAsVersion3(id, AsBytes(body))});
        return;
    }
    if (!body.isEmpty() && HasEncodingByte(id)) {
        body = EncodedBodyAsVersion3(id, AsBytes(body));
        if (body.isEmpty())
            return;
    }
    out.push_back({QByteArray(id.data(), 4), flags3, body});
}

// The frames of a version 4 tag from its first frame header to the end of its frames area, by
// the sizes in their headers read as syncsafe numbers or (as some taggers wrote them) as plain
// ones. visit gets each frame's ID, flags and stored body; the result tells whether the walk
// ended where the area or its zero padding ends, rather than at a header that does not hold.
template <class Visit>
bool WalkVersion4(Bytes area, bool syncsafeSizes, Visit&& visit)
{
    std::size_t pos = 0;
    while (pos + FrameHeaderSize <= area.size()) {
        const uchar* p = &area[pos];
        const QByteArrayView id(p, 4);
        if (p[0] == 0)
            return std::all_of(area.begin() + qsizetype(pos), area.end(), [](uchar b) { return b == 0; });
        if (!IsWellFormedFrameId(id) || (syncsafeSizes && std::any_of(p + 4, p + 8, [](uchar b) { return b >= 0x80; })))
            return false;
        const quint32 size = syncsafeSizes ? Syncsafe32(p + 4) : BigEndian32(p + 4);
        if (size > area.size() - pos - FrameHeaderSize)
            return false;
        visit(id, std::array<quint8, 2>{p[8], p[9]}, area.subspan(pos + FrameHeaderSize, size));
        pos += FrameHeaderSize + size;
    }
    return std::all_of(area.begin() + qsizetype(pos), area.end(), [](uchar b) { return b == 0; });
}

std::vector<Frame3> Version4Frames(Bytes tagBytes, const Id3v2HeaderRecord& header)
{
    std::vector<Frame3> out;
    const std::size_t end = std::size_t(std::min<qint64>(TagLength(header), qint64(tagBytes.size())));
    const std::size_t first = std::size_t(FirstFrameOffset(header));
    if (first >= end)
        return out;
    const Bytes area = tagBytes.subspan(first, end - first);
    const auto ignore = [](QByteArrayView, std::array<quint8, 2>, Bytes) {};
    // The standard's syncsafe sizes, unless only plain ones walk the frames to their end.
    const bool syncsafe = WalkVersion4(area, true, ignore) || !WalkVersion4(area, false, ignore);
    const bool tagUnsynchronised = header.Flags & FlagUnsynchronised;
    WalkVersion4(area, syncsafe, [&](QByteArrayView id, std::array<quint8, 2> flags, Bytes stored) {
        AddVersion4Frame(id, flags, stored, tagUnsynchronised, out);
    });
    return out;
}

// ---- Version 2 --------------------------------------------------------------------------------

struct IdPair {
    const char* v2;
    const char* v3;
};

// The frames of version 2 and their version 3 IDs. CRM (encrypted meta frame) and LNK (whose
// body names version 2 IDs) have none.
constexpr IdPair Version2Ids[] = {
    {"BUF", "RBUF"},
    {"CNT", "PCNT"},
    {"COM", "COMM"},
    {"CRA", "AENC"},
    {"EQU", "EQUA"},
    {"ETC", "ETCO"},
    {"GEO", "GEOB"},
    {"IPL", "IPLS"},
    {"MCI", "MCDI"},
    {"MLL", "MLLT"},
    {"PIC", "APIC"},
    {"POP", "POPM"},
    {"REV", "RVRB"},
    {"RVA", "RVAD"},
    {"SLT", "SYLT"},
    {"STC", "SYTC"},
    {"TAL", "TALB"},
    {"TBP", "TBPM"},
    {"TCM", "TCOM"},
    {"TCO", "TCON"},
    {"TCR", "TCOP"},
    {"TDA", "TDAT"},
    {"TDY", "TDLY"},
    {"TEN", "TENC"},
    {"TFT", "TFLT"},
    {"TIM", "TIME"},
    {"TKE", "TKEY"},
    {"TLA", "TLAN"},
    {"TLE", "TLEN"},
    {"TMT", "TMED"},
    {"TOA", "TOPE"},
    {"TOF", "TOFN"},
    {"TOL", "TOLY"},
    {"TOR", "TORY"},
    {"TOT", "TOAL"},
    {"TP1", "TPE1"},
    {"TP2", "TPE2"},
    {"TP3", "TPE3"},
    {"TP4", "TPE4"},
    {"TPA", "TPOS"},
    {"TPB", "TPUB"},
    {"TRC", "TSRC"},
    {"TRD", "TRDA"},
    {"TRK", "TRCK"},
    {"TSI", "TSIZ"},
    {"TSS", "TSSE"},
    {"TT1", "TIT1"},
    {"TT2", "TIT2"},
    {"TT3", "TIT3"},
    {"TXT", "TEXT"},
    {"TXX", "TXXX"},
    {"TYE", "TYER"},
    {"UFI", "UFID"},
    {"ULT", "USLT"},
    {"WAF", "WOAF"},
    {"WAR", "WOAR"},
    {"WAS", "WOAS"},
    {"WCM", "WCOM"},
    {"WCP", "WCOP"},
    {"WPB", "WPUB"},
    {"WXX", "WXXX"},
    // Not in the standard's list, written by iTunes and read by every tagger since: the
    // compilation flag, the sort orders, grouping, movement and podcast frames.
    {"TCP", "TCMP"},
    {"TS2", "TSO2"},
    {"TSA", "TSOA"},
    {"TSP", "TSOP"},
    {"TST", "TSOT"},
    {"TSC", "TSOC"},
    {"GP1", "GRP1"},
    {"MVN", "MVNM"},
    {"MVI", "MVIN"},
    {"PCS", "PCST"},
};

const char* Version3IdOf(QByteArrayView id)
{
    for (const IdPair& pair : Version2Ids)
        if (id == QByteArrayView(pair.v2, 3))
            return pair.v3;
    return nullptr;
}

// PIC: encoding, a three-letter image format, picture type, description, data. APIC names the
// format by its MIME type.
QByteArray PictureBodyAsVersion3(Bytes body)
{
    if (body.size() < 5)
        return Copy(body);
    const QByteArray format = Copy(body.subspan(1, 3));
    QByteArray mime;
    if (format.compare("JPG", Qt::CaseInsensitive) == 0)
        mime = "image/jpeg";
    else if (format.compare("PNG", Qt::CaseInsensitive) == 0)
        mime = "image/png";
    else if (format == "-->")
        mime = format;  // the picture is a link
    else
        mime = "image/" + format.toLower();
    return QByteArray(1, char(body[0])) + mime + '\0' + Copy(body.subspan(4));
}

std::vector<Frame3> Version2Frames(Bytes tagBytes, const Id3v2HeaderRecord& header)
{
    constexpr std::size_t HeaderSize2 = 6;
    std::vector<Frame3> out;
    const std::size_t end = std::size_t(std::min<qint64>(TagLength(header), qint64(tagBytes.size())));
    if (end <= std::size_t(TagHeaderSize))
        return out;
    const Bytes stored = tagBytes.subspan(std::size_t(TagHeaderSize), end - std::size_t(TagHeaderSize));
    QByteArray resynchronised;
    if (header.Flags & FlagUnsynchronised)
        resynchronised = RemoveUnsync(stored);
    const Bytes frames = header.Flags & FlagUnsynchronised ? AsBytes(resynchronised) : stored;
    for (std::size_t pos = 0; pos + HeaderSize2 <= frames.size();) {
        const uchar* p = &frames[pos];
        const QByteArrayView id(p, 3);
        const bool wellFormed = std::all_of(id.begin(), id.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        });
        if (p[0] == 0 || !wellFormed)
            break;
        const quint32 size = (quint32(p[3]) << 16) | (quint32(p[4]) << 8) | quint32(p[5]);
        if (size > frames.size() - pos - HeaderSize2)
            break;
        const Bytes body = frames.subspan(pos + HeaderSize2, size);
        pos += HeaderSize2 + size;
        const char* id3 = Version3IdOf(id);
        if (!id3)
            continue;
        QByteArray body3 = id == QByteArrayView("PIC", 3) ? PictureBodyAsVersion3(body) : Copy(body);
        if (id == QByteArrayView("TCO", 3) && !body.empty() && body[0] <= 1)
            body3 = TextBody(GenreNames(StringsFrom(body, 1, body[0])));
        out.push_back({QByteArray(id3, 4), {0, 0}, body3});
    }
    return out;
}

}  // namespace

QString GenreNames(const QStringList& values)
{
    const QStringList& list = GenreList();
    const auto byNumber = [&](const QString& number) -> QString {
        bool ok = false;
        const int i = number.toInt(&ok);
        if (number == QLatin1String("RX"))
            return QStringLiteral("Remix");
        if (number == QLatin1String("CR"))
            return QStringLiteral("Cover");
        return ok && i >= 0 && i < GenreUnknown && i < list.size() && AllDigits(number) ? list[i] : QString();
    };
    QStringList names;
    const auto add = [&](const QString& name) {
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    };
    for (const QString& value : values) {
        QString rest = value;
        const QString plain = byNumber(rest);
        if (!plain.isEmpty()) {
            add(plain);
            continue;
        }
        // "(17)(RX)Refinement": bracketed references, then free text ("((" starts text with a
        // bracket).
        while (rest.startsWith(QLatin1Char('(')) && !rest.startsWith(QLatin1String("(("))) {
            const qsizetype close = rest.indexOf(QLatin1Char(')'));
            const QString name = close > 1 ? byNumber(rest.mid(1, close - 1)) : QString();
            if (name.isEmpty())
                break;
            add(name);
            rest = rest.mid(close + 1);
        }
        if (rest.startsWith(QLatin1String("((")))
            rest.remove(0, 1);
        add(rest);
    }
    return names.join(QLatin1Char('/'));
}

namespace {

// The compressed frames of a version 4 tag: what their data length indicators state.
qint64 StatedInflation4(Bytes tagBytes, const Id3v2HeaderRecord& header, int* count)
{
    const std::size_t end = std::size_t(std::min<qint64>(TagLength(header), qint64(tagBytes.size())));
    const std::size_t first = std::size_t(FirstFrameOffset(header));
    if (first >= end)
        return 0;
    const Bytes area = tagBytes.subspan(first, end - first);
    const auto ignore = [](QByteArrayView, std::array<quint8, 2>, Bytes) {};
    const bool syncsafe = WalkVersion4(area, true, ignore) || !WalkVersion4(area, false, ignore);
    qint64 total = 0;
    WalkVersion4(area, syncsafe, [&](QByteArrayView, std::array<quint8, 2> flags, Bytes stored) {
        const quint8 format = flags[1];
        if (!(format & Flag4Compression) || (format & Flag4Encryption))
            return;
        ++*count;
        const std::size_t at = (format & Flag4Grouping) ? 1 : 0;
        if ((format & Flag4DataLength) && stored.size() >= at + 4)
            total += Syncsafe32(&stored[at]);
    });
    return total;
}

qint64 StatedInflation3(Bytes tagBytes, const Id3v2HeaderRecord& header, int* count)
{
    const FrameArea area = LocateFrames(tagBytes, header);
    const Bytes frames = area.Frames();
    qint64 total = 0;
    for (std::size_t pos = 0; pos + FrameHeaderSize <= frames.size();) {
        const Id3v2FrameHeaderRecord frame = ParseFrameHeader(&frames[pos]);
        if (!IsWellFormedFrameId(frame.Id) || frame.Size > frames.size() - pos - FrameHeaderSize)
            break;
        if ((frame.Flags[1] & Flag3Compression) && !(frame.Flags[1] & Flag3Encryption)) {
            ++*count;
            if (frame.Size >= 4)
                total += BigEndian32(&frames[pos + FrameHeaderSize]);
        }
        pos += FrameHeaderSize + frame.Size;
    }
    return total;
}

}  // namespace

qint64 StatedInflation(Bytes tagBytes, const Id3v2HeaderRecord& header, int* count)
{
    int found = 0;
    qint64 total = 0;
    if (IsReadableTag(header) && header.Version == 4)
        total = StatedInflation4(tagBytes, header, &found);
    else if (IsReadableTag(header) && header.Version == 3)
        total = StatedInflation3(tagBytes, header, &found);
    if (count)
        *count = found;
    return total;
}

TagState StateOfTag(Bytes tagBytes, const Id3v2HeaderRecord& header)
{
    const TagState state = StateOf(header);
    if (state == TagState::Readable && StatedInflation(tagBytes, header) > TagInflateLimit)
        return TagState::Unreadable;
    return state;
}

QByteArray InflateVersion3Body(Bytes stored, std::array<quint8, 2> flags)
{
    if (!(flags[1] & Flag3Compression) || (flags[1] & Flag3Encryption) || stored.size() < 4)
        return {};
    const std::size_t skip = 4 + ((flags[1] & Flag3Grouping) ? 1 : 0);
    if (stored.size() < skip)
        return {};
    QByteArray out = Inflate(stored.subspan(skip), BigEndian32(stored.data()));
    return out.isEmpty() ? QByteArray() : out;
}

std::vector<Frame3> Version3FramesCopied(Bytes tagBytes, const Id3v2HeaderRecord& header)
{
    std::vector<Frame3> out;
    if (!IsReadableTag(header) || header.Version != 3)
        return out;
    WalkVersion3(LocateFrames(tagBytes, header), [&](const Id3v2FrameHeaderRecord& h, Bytes body) {
        out.push_back({h.Id, h.Flags, Copy(body)});
        return true;
    });
    return out;
}

std::vector<Frame3> FramesAsVersion3(Bytes tagBytes, const Id3v2HeaderRecord& header)
{
    if (!IsReadableTag(header))
        return {};
    if (header.Version == 4)
        return Version4Frames(tagBytes, header);
    if (header.Version == 2)
        return Version2Frames(tagBytes, header);
    return {};
}

}  // namespace songdeck::tagengine::id3v2
