#pragma once
// The CD database's side of a lookup without the network: the disc id of a table of contents,
// the commands a client sends, and the reading of the server's replies and disc entries. Replies
// are outside input: every reader here checks what it takes and bounds what it keeps.
#include "ripping/CdDisc.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace songdeck::ripping::cddb {

// Bounds on what a server may send: one line, one reply (a match list or a disc entry), the
// matches kept from a list.
inline constexpr int MaxLineBytes = 4096;
inline constexpr int MaxReplyBytes = 256 * 1024;
inline constexpr int MaxMatches = 20;
// Tracks a disc entry may name (TTITLE0 .. TTITLE98).
inline constexpr int MaxTracks = 99;

// The standard disc id of a table of contents (all tracks, data tracks included).
quint32 DiscId(const DiscToc& toc);
// A disc id as the protocol writes it: eight lower-case hex digits.
QString DiscIdText(quint32 id);
// "cddb query <id> <tracks> <frame offset of each track> <disc seconds>".
QString QueryCommand(const DiscToc& toc);

// A reply's status line: a three-digit code, a blank and a text.
struct StatusLine {
    int Code = 0;
    QString Text;
};
bool ParseStatusLine(const QString& line, StatusLine* status);

// One match of a query: category, disc id and the disc's title ("Artist / Album").
struct Match {
    QString Category;
    QString DiscId;
    QString Title;
};
// "<category> <disc id> <title>"; false unless the category is a lower-case word and the id
// eight hex digits, so that neither can change the command they are sent back in.
bool ParseMatch(const QString& text, Match* match);

// A disc entry as the server sends it after "cddb read" (the xmcd form).
struct Entry {
    QString DiscTitle;                // DTITLE as it stands
    QString Artist;                   // DTITLE before " / ", or all of it
    QString Album;                    // DTITLE after " / ", or all of it
    QString Year;                     // DYEAR
    QString Genre;                    // DGENRE
    QString Extended;                 // EXTD, line breaks kept
    QStringList TrackTitles;          // TTITLEn by n, "" where the entry names none
    std::vector<bool> HasTrackTitle;  // by n
};
// Reads an entry's lines (the body between the status line and the "." line). Keys may repeat:
// their values are joined. Track numbers outside 0 .. trackCount - 1 are left out. False when
// the body holds neither a disc title nor any track title.
bool ParseEntry(const QStringList& lines, int trackCount, Entry* entry);

// A received line as text: UTF-8 when it is valid UTF-8, Latin-1 otherwise (servers below
// protocol level 6 send Latin-1).
QString DecodeLine(const QByteArray& line);
// A value with its control characters made blanks and its ends trimmed, for titles and names.
QString CleanText(const QString& text);

}  // namespace songdeck::ripping::cddb
