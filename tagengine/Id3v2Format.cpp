#include "tagengine/Id3v2Format.h"

#include "tagengine/Id3v2Text.h"

#include <algorithm>

namespace songdeck::tagengine::id3v2 {

Id3v2HeaderRecord ParseTagHeader(Bytes fileHead)
{
    std::array<uchar, HeaderRecordSize> b{};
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

qint64 AnyVersionTagLength(Bytes fileHead)
{
    if (fileHead.size() < std::size_t(TagHeaderSize) || fileHead[0] != 'I' || fileHead[1] != 'D'
        || fileHead[2] != '3')
        return 0;
    const quint8 version = fileHead[3];
    if (version < 2 || version > 4)
        return 0;
    qint64 length = TagHeaderSize + Syncsafe32(&fileHead[6]);
    if (version == 4 && (fileHead[5] & FlagFooter))
        length += TagHeaderSize;
    return length;
}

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
    if (id[0] == 'T' || id[0] == 'W')
        return true;
    static constexpr const char* Others[] = {
        "AENC", "APIC", "COMM", "COMR", "ENCR", "EQUA", "ETCO", "GEOB", "GRID",
        "IPLS", "LINK", "MCDI", "MLLT", "OWNE", "PRIV", "PCNT", "POPM", "POSS",
        "RBUF", "RVAD", "RVRB", "SYLT", "SYTC", "UFID", "USER", "USLT"};
    return std::any_of(std::begin(Others), std::end(Others),
                       [&](const char* known) { return id == QByteArrayView(known, 4); });
}

bool IsWellFormedFrameId(QByteArrayView id)
{
    return id.size() == 4 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

ApicHead ReadApicHead(Bytes body)
{
    ApicHead head;
    if (body.empty())
        return head;
    head.Encoding = body[0];
    QString text;
    std::size_t used = 1;
    if (!ReadTerminated(body, used, 0, false, &text, &used) || used >= body.size())
        return head;
    head.Mime = text.toLatin1();
    head.PictureType = body[used++];
    head.HasType = true;
    // The description ends at its terminator; only its length matters here.
    if (head.Encoding == 1) {
        if (used + 2 > body.size()
            || !ReadTerminated(body, used + 2, 1, BomMeansLittleEndian(body[used]), &text, &used))
            return head;
    } else if (head.Encoding == 0 && !ReadTerminated(body, used, 0, false, &text, &used)) {
        return head;
    }
    head.HasPicture = true;
    head.PictureOffset = qint64(used);
    return head;
}

QByteArray ApplyUnsync(Bytes data, bool* changed)
{
    QByteArray out;
    out.reserve(qsizetype(data.size() + data.size() / 64 + 1));
    bool inserted = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        out.append(char(data[i]));
        if (data[i] == 0xFF && i + 1 < data.size() && (data[i + 1] == 0x00 || data[i + 1] >= 0xE0)) {
            out.append('\0');
            inserted = true;
        }
    }
    if (changed)
        *changed = inserted;
    return out;
}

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

}  // namespace songdeck::tagengine::id3v2
