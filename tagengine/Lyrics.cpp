// Synchronised lyrics: the first SYLT frame of the ID3v2.3 tag as lines with start times.
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"
#include "tagengine/Id3v2Text.h"
#include "tagengine/ReaderCore.h"

#include <algorithm>
#include <limits>

namespace songdeck::tagengine {

using namespace id3v2;

namespace {

struct Lyrics {
    QStringList lines;
    QVector<qint32> times;
};

// The most entries a SYLT frame is read with. Lyrics of one track, a syllable an entry, stay far
// below it; a frame of more is hostile (a few bytes an entry, each of which would become a line of
// its own) and gives no lyrics, so that what a read holds stays near the size of the tag.
constexpr qsizetype MostLyricEntries = 65535;

// Lines open with an entry whose text begins with a line feed; other entries continue the line.
// A leading hyphen is dropped so that the parts of a word join. A frame without any line feed
// holds lyrics by the line, as most taggers write them: there each entry is a line as it stands.
bool ParseSylt(Bytes body, Lyrics* out)
{
    if (body.size() < 6 || body[4] != 2 || body[5] != 1)  // milliseconds, lyrics
        return false;
    const int encoding = body[0];
    const bool hasText = IsKnownEncoding(encoding);
    std::size_t pos = 6;
    QString text;
    if (hasText && !ReadTerminated(body, pos, encoding, &text, &pos))  // the content descriptor
        return false;
    Lyrics entries;
    while (pos < body.size()) {
        text.clear();
        if (hasText && !ReadTerminated(body, pos, encoding, &text, &pos))
            return false;
        if (pos + 4 > body.size() || entries.lines.size() == MostLyricEntries)
            return false;
        const quint32 time = BigEndian32(&body[pos]);
        pos += 4;
        entries.lines.append(text);
        entries.times.append(qint32(std::min<quint32>(time, std::numeric_limits<qint32>::max())));
    }
    const bool byLine = std::none_of(entries.lines.cbegin(), entries.lines.cend(),
                                     [](const QString& entry) { return entry.startsWith(QLatin1Char('\n')); });
    if (byLine && !entries.lines.isEmpty()) {
        *out = entries;
        return true;
    }
    Lyrics lyrics;
    for (qsizetype i = 0; i < entries.lines.size(); ++i) {
        text = entries.lines[i];
        const bool opensLine = text.startsWith(QLatin1Char('\n'));
        if (opensLine || text.startsWith(QLatin1Char('-')))
            text.remove(0, 1);
        if (opensLine) {
            lyrics.lines.append(text);
            lyrics.times.append(entries.times[i]);
        } else if (lyrics.lines.isEmpty()) {
            return false;  // nothing to continue
        } else {
            lyrics.lines.last() += text;
        }
    }
    if (lyrics.lines.isEmpty())
        return false;
    *out = lyrics;
    return true;
}

}  // namespace

bool Id3Module::ReadSyltFrame(const QString& FileName, qint64 Pos)
{
    FileBytes file(FileName);
    return file.isOpen() && StoreLyrics(FrameBodyAt(file, Pos, Id3v2FrameHeader.Size));
}

bool Id3Module::StoreLyrics(std::span<const uchar> SyltBody)
{
    Lyrics lyrics;
    if (!ParseSylt(SyltBody, &lyrics))
        return false;
    LyricLines = lyrics.lines;
    LyricLineTimes = lyrics.times;
    LyricLineCount = int(lyrics.lines.size());
    LyricLongestLine = 1;
    for (int i = 1; i < LyricLineCount; ++i)
        if (LyricLines[i].size() > LyricLines[LyricLongestLine - 1].size())
            LyricLongestLine = i + 1;
    return true;
}

bool Id3Module::LoadSyncedLyrics(const QString& FileName)
{
    FileBytes file(FileName);
    const TagFrames tag = ReadTagFrames(file);
    bool found = false, loaded = false;
    // The body as the walk gives it: free of unsynchronisation, whichever layout the tag has.
    WalkFrames(tag, Id3v2Header, Id3v2FrameHeader, [&](Bytes body) {
        if (Id3v2FrameHeader.Id != "SYLT")
            return true;
        found = true;
        loaded = StoreLyrics(body);
        return false;
    });
    return found && loaded;
}

}  // namespace songdeck::tagengine
