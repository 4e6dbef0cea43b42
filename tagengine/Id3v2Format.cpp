/*
 * Parses and checks the ID3v2 tag and frame headers, adds and removes unsynchronisation, and finds
 * where a tag's frames lie in memory. ParseTagHeader turns the first bytes of a file into a header
 * record. StateOf, FirstFrameOffset and AnyVersionTagLength then judge that record and measure it.
 * LocateFrames uses FirstFrameOffset, RemoveUnsync and a trial frame walk to decide whether an
 * unsynchronised tag is read whole or frame by frame. FrameArea::PlainBody later resynchronises
 * single bodies only in the per-frame layout.
 */
#include "tagengine/Id3v2Format.h"

#include "tagengine/Id3v2Text.h"

#include <algorithm>

namespace songdeck::tagengine::id3v2 {

// Every field sits at a fixed offset of a 24-byte block, and the extended-header fields are filled
// whether or not the tag flags one.
Id3v2HeaderRecord ParseTagHeader(Bytes fileHead)
{
    std::array<uchar, HeaderRecordSize> b{};
    // A short head leaves the rest zero: five bytes "ID3" 03 00 give flags 0 and an all-zero size.
    std::copy_n(fileHead.begin(), std::min<std::size_t>(fileHead.size(), b.size()), b.begin());
    Id3v2HeaderRecord h;
    h.Identifier = QByteArray(reinterpret_cast<const char*>(b.data()), 3);
    h.Version = b[3];
    h.Revision = b[4];
    h.Flags = b[5];
    std::copy_n(b.begin() + 6, 4, h.Size.begin());
    std::copy_n(b.begin() + 10, 4, h.ExtSize.begin());
    std::copy_n(b.begin() + 14, 2, h.ExtFlags.begin());
    std::copy_n(b.begin() + 16, 4, h.ExtPadding.begin());
    std::copy_n(b.begin() + 20, 4, h.ExtCrc.begin());
    return h;
}

namespace {

// A syncsafe field keeps the top bit of each byte clear, so a byte of 0x80 or more makes the size
// meaningless.
bool IsSyncsafe(const std::array<quint8, 4>& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](quint8 b) { return b < 0x80; });
}

constexpr quint8 FlagVersion2Compression = 0x40;
constexpr qint64 MinimumVersion4ExtendedHeader = 6;  // size, flag-byte count, one flag byte

}  // namespace

TagState StateOf(const Id3v2HeaderRecord& h)
{
    if (h.Identifier != "ID3")
        return TagState::None;
    // Checked before the version-specific rules, so an unknown version is never judged by its
    // flags.
    if (h.Version < 2 || h.Version > 4 || h.Revision == 0xFF || !IsSyncsafe(h.Size))
        return TagState::Unreadable;
    if (h.Version == 2 && (h.Flags & FlagVersion2Compression))
        return TagState::Unreadable;
    if (h.Version == 4 && (h.Flags & FlagExtendedHeader)) {
        // Syncsafe32 masks away the top bits, so the separate IsSyncsafe test below is what
        // rejects a field such as 00 00 00 80. Bytes 00 00 00 0A give 10.
        const qint64 extended = Syncsafe32(h.ExtSize.data());
        if (!IsSyncsafe(h.ExtSize) || extended < MinimumVersion4ExtendedHeader || extended > qint64(h.TagSize()))
            return TagState::Unreadable;
    }
    return TagState::Readable;
}

// With a version 3 extended header that flags CRC, the frames start at 10 + 14 = 24; a version 4
// extended size of 6 gives 16.
qint64 FirstFrameOffset(const Id3v2HeaderRecord& h)
{
    qint64 offset = TagHeaderSize;
    if (h.Version == 2 || !(h.Flags & FlagExtendedHeader))
        return offset;
    if (h.Version == 4)
        return offset + Syncsafe32(h.ExtSize.data());
    return offset + ((h.ExtFlags[0] & ExtFlagCrc) ? 14 : 10);
}

// Looser than StateOf: versions above 4 (except 0xFF) still yield a length, so audio behind a tag
// this code cannot read can be found.
qint64 AnyVersionTagLength(Bytes fileHead)
{
    if (fileHead.size() < std::size_t(TagHeaderSize) || fileHead[0] != 'I' || fileHead[1] != 'D' || fileHead[2] != '3')
        return 0;
    const Id3v2HeaderRecord h = ParseTagHeader(fileHead);
    if (h.Version < 2 || h.Version == 0xFF || h.Revision == 0xFF || !IsSyncsafe(h.Size))
        return 0;
    qint64 length = TagLength(h);
    if (h.Version == 4 && (h.Flags & FlagFooter))
        length += TagHeaderSize;
    return length;
}

// The size is read as a plain big-endian number, not syncsafe.
Id3v2FrameHeaderRecord ParseFrameHeader(const uchar* p)
{
    Id3v2FrameHeaderRecord f;
    f.Id = QByteArray(reinterpret_cast<const char*>(p), 4);
    f.Size = BigEndian32(p + 4);
    f.Flags = {p[8], p[9]};
    return f;
}

bool IsKnownFrameId(QByteArrayView id)
{
    if (id.size() != 4)
        return false;
    // Any ID starting with T or W counts as known, whatever its other three characters.
    if (id[0] == 'T' || id[0] == 'W')
        return true;
    static constexpr const char* Others[] = {"AENC", "APIC", "COMM", "COMR", "ENCR", "EQUA", "ETCO", "GEOB", "GRID",
                                             "IPLS", "LINK", "MCDI", "MLLT", "OWNE", "PRIV", "PCNT", "POPM", "POSS",
                                             "RBUF", "RVAD", "RVRB", "SYLT", "SYTC", "UFID", "USER", "USLT"};
    return std::any_of(std::begin(Others), std::end(Others),
                       [&](const char* known) { return id == QByteArrayView(known, 4); });
}

bool IsWellFormedFrameId(QByteArrayView id)
{
    return id.size() == 4 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

bool HasLowerCaseLetter(QByteArrayView id)
{
    return std::any_of(id.begin(), id.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Each step stops early and leaves the later fields at their defaults, so HasType and HasPicture
// tell how far the parse got.
ApicHead ReadApicHead(Bytes body)
{
    ApicHead head;
    if (body.empty())
        return head;
    head.Encoding = body[0];
    QString text;
    std::size_t used = 1;
    // The MIME type is read with encoding 0 whatever the frame's encoding, and at least one byte
    // must follow it for the picture type.
    if (!ReadTerminated(body, used, 0, &text, &used) || used >= body.size())
        return head;
    head.Mime = text.toLatin1();
    head.PictureType = body[used++];
    head.HasType = true;
    // The description ends at its terminator; only its length matters here.
    if (IsKnownEncoding(head.Encoding) && !ReadTerminated(body, used, head.Encoding, &text, &used))
        return head;
    head.HasPicture = true;
    head.PictureOffset = qint64(used);
    return head;
}

QByteArray ApplyUnsync(Bytes data, bool* changed)
{
    QByteArray out;
    // Room for one inserted byte per 64 input bytes before the array has to grow.
    out.reserve(qsizetype(data.size() + data.size() / 64 + 1));
    bool inserted = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        out.append(char(data[i]));
        // FF E3 becomes FF 00 E3, and FF 00 becomes FF 00 00. A final FF gets nothing because no
        // byte follows it.
        if (data[i] == 0xFF && i + 1 < data.size() && (data[i + 1] == 0x00 || data[i + 1] >= 0xE0)) {
            out.append('\0');
            inserted = true;
        }
    }
    if (changed)
        *changed = inserted;
    return out;
}

// FF 00 00 becomes FF 00, because the index skips only the one zero after each FF.
QByteArray RemoveUnsync(Bytes data)
{
    QByteArray out;
    out.reserve(qsizetype(data.size()));
    for (std::size_t i = 0; i < data.size(); ++i) {
        out.append(char(data[i]));
        if (data[i] == 0xFF && i + 1 < data.size() && data[i + 1] == 0x00)
            ++i;
    }
    return out;
}

bool CouldBeUnsynchronised(Bytes data)
{
    const std::size_t n = data.size();
    // Each FF is judged by what follows it: FF E5 or a trailing FF 00 cannot come out of
    // unsynchronisation, and neither can FF 00 41, because stuffing only precedes 00 or a byte of
    // 0xE0 or more.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (data[i] != 0xFF)
            continue;
        const uchar next = data[i + 1];
        if (next >= 0xE0)
            return false;
        if (next == 0x00 && (i + 2 == n || (data[i + 2] != 0x00 && data[i + 2] < 0xE0)))
            return false;
    }
    return true;
}

// WholeTag frames were already resynchronised as one block, and Plain ones need nothing, so only
// PerFrame bodies are touched.
Bytes FrameArea::PlainBody(Bytes body, QByteArray& storage) const
{
    if (Layout != FrameLayout::PerFrame || !CouldBeUnsynchronised(body))
        return body;
    storage = RemoveUnsync(body);
    return AsBytes(storage);
}

namespace {

// How a walk over frame headers ends: whether it fits the bytes (ends at their end or where
// nothing but zero bytes follows), whether it ends exactly there (not inside a run of zero bytes
// that the last frame reached into) and how many frames it passed.
struct WalkFit {
    bool Fits = false;
    bool Exact = false;
    int Frames = 0;
};

WalkFit FitOf(Bytes area)
{
    WalkFit fit;
    const std::size_t end = area.size();
    for (std::size_t pos = 0;;) {
        if (pos == end) {
            fit.Fits = fit.Exact = true;
            return fit;
        }
        if (area[pos] == 0) {
            fit.Fits = std::all_of(area.begin() + qsizetype(pos), area.end(), [](uchar b) { return b == 0; });
            // Exact fails when the byte before the zeros is itself zero, which means the last
            // frame may have run into the padding.
            fit.Exact = fit.Fits && (pos == 0 || area[pos - 1] != 0);
            return fit;
        }
        if (end - pos < std::size_t(FrameHeaderSize))
            return fit;
        const uchar* p = &area[pos];
        if (!IsWellFormedFrameId(QByteArrayView(p, 4)))
            return fit;
        const quint32 size = BigEndian32(p + 4);
        if (size > end - pos - FrameHeaderSize)
            return fit;
        pos += FrameHeaderSize + size;
        ++fit.Frames;
    }
}

}  // namespace

FrameArea LocateFrames(Bytes tagBytes, const Id3v2HeaderRecord& header)
{
    FrameArea area;
    // Clamped to the bytes given, so a tag cut short by the end of the file yields only the frames
    // that are present.
    const qint64 end = std::min<qint64>(TagLength(header), qint64(tagBytes.size()));
    const qint64 first = FirstFrameOffset(header);
    if (first < end)
        area.Stored = tagBytes.subspan(std::size_t(first), std::size_t(end - first));
    if (!(header.Flags & FlagUnsynchronised) || end <= TagHeaderSize)
        return area;

    // The standard form unsynchronises the extended header too: resynchronise everything after
    // the tag header, then step over it.
    area.Resynchronised = RemoveUnsync(tagBytes.subspan(std::size_t(TagHeaderSize), std::size_t(end - TagHeaderSize)));
    // Assumes the extended header resynchronises to its stored length, so the frames start at the
    // same offset in both readings.
    area.Resynchronised.remove(0, first - TagHeaderSize);
    // Equal lengths mean no FF 00 pair was removed.
    if (area.Resynchronised.size() == qsizetype(area.Stored.size())) {
        area.Layout = FrameLayout::Plain;  // nothing was stuffed: both layouts read alike
        area.Resynchronised.clear();
        return area;
    }

    const WalkFit whole = FitOf(AsBytes(area.Resynchronised));
    const WalkFit perFrame = FitOf(area.Stored);
    bool takeWhole = true;
    // A walk that fits beats one that does not. When both fit, the standard form wins unless only
    // the per-frame walk is Exact. When neither fits, more frames win, so 3 against 3 takes the
    // whole-tag reading.
    if (whole.Fits != perFrame.Fits)
        takeWhole = whole.Fits;
    else if (whole.Fits)
        takeWhole = whole.Exact || !perFrame.Exact;
    else
        takeWhole = whole.Frames >= perFrame.Frames;
    area.Layout = takeWhole ? FrameLayout::WholeTag : FrameLayout::PerFrame;
    if (!takeWhole)
        area.Resynchronised.clear();
    return area;
}

}  // namespace songdeck::tagengine::id3v2
