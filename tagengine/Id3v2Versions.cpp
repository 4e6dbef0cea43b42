#include "tagengine/Id3v2Versions.h"

#include "common/SharedTables.h"
#include "tagengine/Id3v2Text.h"

#include <zlib.h>
#include <QSet>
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

// Appends the 16-bit string of text to out: encoding 1 behind its own byte-order mark (little-endian
// without one), encoding 2 big-endian; an odd last byte is ignored.
void AppendUtf16(QString& out, Bytes text, int encoding)
{
    bool littleEndian = false;
    if (encoding == 1)
        text = text.subspan(ByteOrderMark(text, &littleEndian));
    const qsizetype at = out.size();
    out.resize(at + qsizetype(text.size() / 2));
    QChar* to = out.data() + at;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        *to++ = QChar(littleEndian ? char16_t(text[i] | (text[i + 1] << 8)) : char16_t((text[i] << 8) | text[i + 1]));
}

// The strings of body from pos to its end, one per terminator as NextString reads them, joined by
// separator. They are decoded into the one text as they come, so that a frame of countless short
// values costs no more than its text.
QString JoinedValues(Bytes body, std::size_t pos, int encoding, QChar separator = QLatin1Char('/'))
{
    QString out;
    if (pos >= body.size())
        return out;
    Bytes rest = body.subspan(pos);
    if (encoding == 0 || encoding == 3) {
        // No terminator can stand inside a character of these two: the values are the text
        // between the zero bytes, and a zero byte at the end ends the last value.
        if (rest.back() == 0)
            rest = rest.first(rest.size() - 1);
        const auto* text = reinterpret_cast<const char*>(rest.data());
        out = encoding == 0 ? QString::fromLatin1(text, qsizetype(rest.size()))
                            : QString::fromUtf8(text, qsizetype(rest.size()));
        out.replace(QChar(0), separator);
        return out;
    }
    if (encoding != 1 && encoding != 2)
        return out;
    out.reserve(qsizetype(rest.size() / 2));
    for (std::size_t at = 0; at < rest.size();) {
        if (at > 0)
            out.append(separator);
        std::size_t end = at;
        while (end + 1 < rest.size() && !(rest[end] == 0 && rest[end + 1] == 0))
            end += 2;
        if (end + 1 >= rest.size())
            end = rest.size();
        AppendUtf16(out, rest.subspan(at, end - at), encoding);
        at = std::min(rest.size(), end + 2);
    }
    return out;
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

// Whether a version 4 frame, read, stands in version 3 under its own ID. Not so: the frames
// version 3 has no place for (RVA2, SEEK and the like), the recording and original release times
// (read, they become TYER, TDAT, TIME and TORY) and the involved people (one IPLS). A lower-case
// ID is kept as it is, for the writers to refuse the tag.
bool KeepsItsIdInVersion3(QByteArrayView id)
{
    if (Is(id, "TDRC") || Is(id, "TDOR") || Is(id, "TIPL") || Is(id, "TMCL"))
        return false;
    return HasLowerCaseLetter(id) || IsKnownFrameId(id) || IsCarriedUnlisted(id);
}

QByteArray TextBody(const QString& text)
{
    const int encoding = WrittenEncoding({text});
    if (encoding != 0)
        return QByteArray(1, char(encoding)) + EncodeText(text, encoding, false);
    QByteArray out(text.size() + 1, Qt::Uninitialized);  // Latin-1, made in place
    out[0] = 0;
    std::transform(text.begin(), text.end(), out.begin() + 1, [](QChar c) { return char(c.unicode()); });
    return out;
}

// Whether bytes hold nothing but ASCII: in UTF-8 they then read as the same Latin-1 text.
bool AllAscii(Bytes bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](uchar b) { return b < 0x80; });
}

// Whether the strings of a body in this encoding are Latin-1 bytes as they stand: Latin-1 itself,
// or UTF-8 of nothing but ASCII.
bool StandsAsLatin1(Bytes rest, int encoding)
{
    return encoding == 0 || (encoding == 3 && AllAscii(rest));
}

// Appends Latin-1 values (each ended by a zero byte, the last one perhaps not) to out joined by
// "/", as JoinedValues joins them, byte by byte without a decoded copy.
void AppendLatin1Values(QByteArray& out, Bytes rest)
{
    const qsizetype at = out.size();
    out.resize(at + qsizetype(rest.size()));
    std::replace_copy(rest.begin(), rest.end(), reinterpret_cast<uchar*>(out.data()) + at, uchar(0), uchar('/'));
    if (!rest.empty() && rest.back() == 0)
        out.chop(1);  // the last value's terminator
}

// A text frame's values (from pos) as the one version 3 text they become, joined by "/".
QByteArray TextBodyOfValues(Bytes body, std::size_t pos, int encoding)
{
    const Bytes rest = body.subspan(std::min(pos, body.size()));
    if (!StandsAsLatin1(rest, encoding))
        return TextBody(JoinedValues(body, pos, encoding));
    QByteArray out(1, '\0');
    AppendLatin1Values(out, rest);
    return out;
}

// A body of its parts, allocated once: a large picture or object is copied one time.
QByteArray Joined(std::initializer_list<QByteArrayView> parts)
{
    qsizetype size = 0;
    for (QByteArrayView part : parts)
        size += part.size();
    QByteArray out;
    out.reserve(size);
    for (QByteArrayView part : parts)
        out.append(part);
    return out;
}

QByteArrayView ViewOf(Bytes b)
{
    return QByteArrayView(b.data(), qsizetype(b.size()));
}

// A SYLT body of version 4 (encoding, language, time format, content type, descriptor, then
// entries of a text and a 4-byte time) as version 3 holds it. Latin-1 stays as it is; other
// encodings are read twice rather than held as one string per entry: once to choose the written
// encoding, once to write the entries.
QByteArray SyltBodyAsVersion3(Bytes body)
{
    const int encoding = body[0];
    if (encoding == 0)
        return Copy(body);
    std::size_t pos = 6;
    const QString descriptor = NextString(body, pos, encoding);
    const std::size_t entries = pos;
    // Each whole entry in turn: its text, its stored string and its time; take returns false to stop.
    const auto eachEntry = [&](auto&& take) {
        for (std::size_t at = entries; at < body.size();) {
            const std::size_t textStart = at;
            const QString text = NextString(body, at, encoding);
            if (at + 4 > body.size() || !take(text, body.subspan(textStart, at - textStart), body.subspan(at, 4)))
                return;
            at += 4;
        }
    };
    bool latin1 = IsLatin1(descriptor);
    bool ascii = encoding == 3 && AllAscii(body.subspan(6, entries - 6));
    std::size_t end = entries;  // after the last whole entry
    eachEntry([&](const QString& text, Bytes stored, Bytes time) {
        ascii = ascii && AllAscii(stored);
        latin1 = latin1 && IsLatin1(text);
        end = std::size_t(time.data() - body.data()) + 4;
        return latin1;
    });
    if (ascii) {  // UTF-8 of ASCII alone: the same bytes in Latin-1
        QByteArray out = Copy(body.first(end));
        out[0] = 0;
        return out;
    }
    const int e = latin1 ? 0 : 1;
    QByteArray out = QByteArray(1, char(e)) + Copy(body.subspan(1, 5)) + EncodeText(descriptor, e, true);
    out.reserve(out.size() + qsizetype(body.size() - entries) * (e == 0 ? 1 : 2));
    eachEntry([&](const QString& text, Bytes, Bytes time) {
        out += EncodeText(text, e, true);
        out += ViewOf(time);
        return true;
    });
    return out;
}

// A version 4 body that begins with a text encoding, with its texts written as version 3 holds
// them; the body as it stands when its encoding is none of the four. Empty: the frame is left out.
QByteArray EncodedBodyAsVersion3(QByteArrayView id, Bytes body)
{
    const int encoding = body[0];
    if (!IsKnownEncoding(encoding))
        return Copy(body);
    std::size_t pos = 1;
    if (Is(id, "TCON")) {
        const QString names = GenreNames(JoinedValues(body, pos, encoding, QChar(0)), QChar(0));
        return TextBody(names);  // the values are let go first
    }
    if ((id[0] == 'T' && !Is(id, "TXXX")) || IsTextFrameOutsideT(id))
        return TextBodyOfValues(body, pos, encoding);
    if (Is(id, "TXXX") || Is(id, "WXXX")) {
        const QString description = NextString(body, pos, encoding);
        if (Is(id, "WXXX")) {  // the address is Latin-1 in every encoding
            const int e = WrittenEncoding({description});
            return Joined({QByteArray(1, char(e)), EncodeText(description, e, true), ViewOf(body.subspan(pos))});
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
        if (StandsAsLatin1(body.subspan(pos), encoding)) {  // a long text is not decoded to be written again
            std::size_t textAt = pos;
            if (!Is(id, "USER"))
                NextString(body, textAt, 0);
            if (Is(id, "USER") || body[textAt - 1] == 0) {  // the description ends in its terminator
                QByteArray out;
                out.reserve(qsizetype(body.size()));
                out.append('\0').append(language).append(ViewOf(body.subspan(pos, textAt - pos)));
                AppendLatin1Values(out, body.subspan(textAt));
                return out;
            }
        }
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
            return Joined({QByteArray(1, char(e)), mime, QByteArray(1, '\0'), QByteArray(1, pictureType),
                           EncodeText(description, e, true), ViewOf(body.subspan(pos))});
        }
        const QString fileName = NextString(body, pos, encoding);
        const QString description = NextString(body, pos, encoding);
        const int e = WrittenEncoding({fileName, description});
        return Joined({QByteArray(1, char(e)), mime, QByteArray(1, '\0'), EncodeText(fileName, e, true),
                       EncodeText(description, e, true), ViewOf(body.subspan(pos))});
    }
    if (Is(id, "SYLT"))
        return body.size() < 6 ? Copy(body) : SyltBodyAsVersion3(body);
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

bool AllDigits(QStringView s)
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
void JoinInvolvedPeople(std::vector<Frame3>& frames);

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
    JoinInvolvedPeople(embedded);
    QByteArray out = Copy(body.first(pos));
    for (const Frame3& frame : embedded)
        out += Frame3Bytes(frame);
    return out;
}

// A compressed frame whose zlib data does not inflate to the length it states, as version 3
// stores a compressed frame: the stated length, the group byte of a grouped frame, the zlib data
// as it stands. Nobody can read it, but it is the file's, and every writer carries it so.
Frame3 StillCompressed(QByteArrayView id, std::array<quint8, 2> flags3, qint64 statedLength, int group, Bytes zlib)
{
    flags3[1] = quint8(Flag3Compression | (group >= 0 ? Flag3Grouping : 0));
    const auto size = BigEndian32Bytes(quint32(statedLength));
    const QByteArray groupByte = group >= 0 ? QByteArray(1, char(group)) : QByteArray();
    return {QByteArray(id.data(), 4), flags3, Joined({QByteArrayView(size.data(), 4), groupByte, ViewOf(zlib)})};
}

// The role and person pairs of a TIPL, TMCL or IPLS body (encoding, then strings), as the strings
// they are; an odd last role gets an empty person.
QStringList PeoplePairs(Bytes body)
{
    QStringList strings;
    if (body.empty() || !IsKnownEncoding(body[0]))
        return strings;
    for (std::size_t pos = 1; pos < body.size();)
        strings.append(NextString(body, pos, body[0]));
    if (strings.size() % 2 == 1)
        strings.append(QString());
    return strings;
}

QByteArray PeopleBody(const QStringList& strings)
{
    const int e = IsLatin1(strings.join(QString())) ? 0 : 1;
    QByteArray out(1, char(e));
    for (const QString& s : strings)
        out += EncodeText(s, e, true);
    return out;
}

// embedded: a frame inside a chapter frame. Its compressed form is not inflated (the tag's
// limit on inflation counts the tag's own frames) but carried as version 3 stores it; chapters
// do not nest.
void AddVersion4Frame(QByteArrayView id, std::array<quint8, 2> flags4, Bytes stored, bool tagUnsynchronised,
                      std::vector<Frame3>& out, bool embedded)
{
    const quint8 format = flags4[1];
    if (format & Flag4Encryption)
        return;
    std::size_t skip = 0;
    const int group = (format & Flag4Grouping) && !stored.empty() ? stored[0] : -1;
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
    // Tag alter, file alter and read only move one place up; grouping, compression and the
    // rest are undone below.
    const std::array<quint8, 2> flags3{quint8((flags4[0] << 1) & 0xE0), 0};
    // The body is read where it stands; only undoing unsynchronisation or compression makes a
    // copy of it.
    Bytes body = stored.subspan(skip);
    QByteArray owned;
    if ((format & Flag4Unsynchronised) || tagUnsynchronised) {
        owned = RemoveUnsync(body);
        body = AsBytes(owned);
    }
    if (format & Flag4Compression) {
        // A tag of a compressed frame without its length is unreadable (StatedInflation).
        QByteArray inflated = embedded ? QByteArray() : Inflate(body, statedLength);
        if (inflated.isEmpty()) {
            // Carried as it is stored only under an ID its readable form keeps: an ID version 3
            // lacks must not stand in a version 3 tag, and a stored TDRC or TIPL cannot be turned
            // into the frames version 3 holds their values in. Such a frame is left out, as a
            // frame version 3 has no place for is.
            if (statedLength > 0 && KeepsItsIdInVersion3(id))
                out.push_back(StillCompressed(id, flags3, statedLength, group, body));
            return;
        }
        owned = std::move(inflated);
        body = AsBytes(owned);
    }
    const auto plain = [&] { return owned.isNull() ? Copy(body) : std::move(owned); };
    if (Is(id, "TDRC") || Is(id, "TDOR")) {
        std::size_t pos = 1;
        if (!body.empty() && IsKnownEncoding(body[0]))
            AddTimestampFrames(id, NextString(body, pos, body[0]), flags3, out);
        return;
    }
    if (HasLowerCaseLetter(id)) {
        out.push_back({QByteArray(id.data(), 4), flags3, plain()});  // for the writers to refuse
        return;
    }
    if (Is(id, "TIPL") || Is(id, "TMCL")) {
        // Involved people: version 3 holds them all in one IPLS frame (Version4Frames joins them).
        out.push_back({QByteArray(id.data(), 4), flags3, PeopleBody(PeoplePairs(body))});
        return;
    }
    if (!KeepsItsIdInVersion3(id))
        return;  // a frame version 3 has no place for, such as RVA2, SEEK or SIGN
    if (Is(id, "CHAP") || Is(id, "CTOC")) {
        if (!embedded)
            out.push_back({QByteArray(id.data(), 4), flags3, ChapterBodyAsVersion3(id, body)});
        return;
    }
    if (!body.empty() && body[0] <= 1 && (Is(id, "APIC") || Is(id, "GEOB"))) {
        // Its texts in an encoding version 3 knows: the picture or object stands as version 3
        // holds it, and a large one is not copied again.
        out.push_back({QByteArray(id.data(), 4), flags3, plain()});
        return;
    }
    if (!body.empty() && HasEncodingByte(id)) {
        QByteArray converted = EncodedBodyAsVersion3(id, body);
        if (!converted.isEmpty())
            out.push_back({QByteArray(id.data(), 4), flags3, std::move(converted)});
        return;
    }
    out.push_back({QByteArray(id.data(), 4), flags3, plain()});
}

// The involved people of version 4, TIPL (roles) and TMCL (instruments), as the one IPLS frame
// version 3 holds them in, where the first of them stood: the pairs of an IPLS the tag already
// holds, then those of TIPL, then those of TMCL (its instrument as the role), as other taggers
// turn them into version 3.
void JoinInvolvedPeople(std::vector<Frame3>& frames)
{
    // A frame still compressed is carried as it is stored.
    const auto isPeople = [](const Frame3& f) {
        return (f.Id == "TIPL" || f.Id == "TMCL" || f.Id == "IPLS") && !IsStoredForm(f.Flags);
    };
    const auto first = std::find_if(frames.begin(), frames.end(), isPeople);
    if (first == frames.end())
        return;
    QStringList pairs;
    for (const char* id : {"IPLS", "TIPL", "TMCL"})
        for (const Frame3& f : frames)
            if (f.Id == id && isPeople(f))
                pairs += PeoplePairs(AsBytes(f.Body));
    *first = Frame3{QByteArray("IPLS"), first->Flags, PeopleBody(pairs)};
    frames.erase(std::remove_if(std::next(first), frames.end(), isPeople), frames.end());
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
    JoinInvolvedPeople(out);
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
        if (id == QByteArrayView("TCO", 3) && !body.empty() && IsKnownEncoding(body[0]))
            body3 = TextBody(GenreNames(JoinedValues(body, 1, body[0], QChar(0)), QChar(0)));
        out.push_back({QByteArray(id3, 4), {0, 0}, body3});
    }
    return out;
}

}  // namespace

QString GenreNames(const QString& text, QChar separator)
{
    const QStringList& list = GenreList();
    const auto byNumber = [&](QStringView number) -> QString {
        if (number == QLatin1String("RX"))
            return QStringLiteral("Remix");
        if (number == QLatin1String("CR"))
            return QStringLiteral("Cover");
        if (!AllDigits(number))
            return QString();
        // Leading zeros aside, a number of the list has at most three digits: a longer text is
        // never converted (that would copy it).
        while (number.size() > 1 && number.front() == QLatin1Char('0'))
            number = number.sliced(1);
        const int i = number.size() <= 3 ? number.toInt() : GenreUnknown;
        return i < GenreUnknown && i < list.size() ? list[i] : QString();
    };
    // One value that refers to nothing is the genre as it stands: given back shared, not copied.
    if (!text.startsWith(QLatin1Char('(')) && !text.contains(separator) && byNumber(text).isEmpty())
        return text;
    // Repeats are left out by a set of the names so far. It stops growing at a size no real genre
    // comes near, so that a hostile frame of countless different values costs no more than its text.
    constexpr qsizetype RepeatsLookedFor = 1024;
    QSet<QString> seen;
    QString names;
    QString last;
    const auto add = [&](const QString& name) {
        if (name.isEmpty() || name == last || seen.contains(name))
            return;
        last = name;
        if (seen.size() < RepeatsLookedFor)
            seen.insert(name);
        if (!names.isEmpty())
            names.append(QLatin1Char('/'));
        names.append(name);
    };
    // Each value is walked once from its start: a long run of references costs its length.
    const QStringView values(text);
    for (qsizetype start = 0; start <= values.size();) {
        qsizetype end = values.indexOf(separator, start);
        if (end < 0)
            end = values.size();
        QStringView rest = values.sliced(start, end - start);
        start = end + 1;
        const QString plain = byNumber(rest);
        if (!plain.isEmpty()) {
            add(plain);
            continue;
        }
        // "(17)(RX)Refinement": bracketed references, then free text ("((" starts text with a
        // bracket).
        while (rest.startsWith(QLatin1Char('(')) && !rest.startsWith(QLatin1String("(("))) {
            const qsizetype close = rest.indexOf(QLatin1Char(')'));
            const QString name = close > 1 ? byNumber(rest.sliced(1, close - 1)) : QString();
            if (name.isEmpty())
                break;
            add(name);
            rest = rest.sliced(close + 1);
        }
        if (rest.startsWith(QLatin1String("((")))
            rest = rest.sliced(1);
        add(rest.toString());
    }
    return names;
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
        // Without its length a compressed frame could be neither inflated nor carried as version
        // 3 stores one: it counts as more than any tag may hold.
        total += (format & Flag4DataLength) && stored.size() >= at + 4 ? Syncsafe32(&stored[at]) : TagInflateLimit + 1;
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
            total += frame.Size >= 4 ? BigEndian32(&frames[pos + FrameHeaderSize]) : TagInflateLimit + 1;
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

std::vector<Frame3> Version3Frames(Bytes tagBytes, const Id3v2HeaderRecord& header, const QByteArray* holder)
{
    std::vector<Frame3> out;
    if (!IsReadableTag(header) || header.Version != 3)
        return out;
    WalkVersion3(LocateFrames(tagBytes, header), [&](const Id3v2FrameHeaderRecord& h, Bytes body) {
        const auto* data = reinterpret_cast<const char*>(body.data());
        const bool held =
            holder && data >= holder->constData() && data + body.size() <= holder->constData() + holder->size();
        out.push_back({h.Id, h.Flags, held ? QByteArray::fromRawData(data, qsizetype(body.size())) : Copy(body)});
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
