#pragma once
// The texts a library row is made of: tag values cut to the widths the library shows, and the
// file's last-changed and length texts.
#include "library/LibraryRow.h"
#include "tagengine/Id3Records.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <vector>

namespace songdeck::library {

// The first n characters of s, counted in characters (a character beyond the 16-bit range is
// never cut in half).
QString CutToCharacters(const QString& s, int n);

// The library's width of a track text, in characters.
constexpr int TrackWidth = 4;

// Cuts the tag values a library row shows to the library's widths: artist and album 100, track
// TrackWidth, title 150, time 10, year 4, genre 50, VA flag 5.
void ClipTagFieldsForLibrary(tagengine::Tag2Record& tag);
// Whether the row's artist, album, title or genre is as long as the library keeps it, so that the
// file's own text may be longer.
bool MayHoldCutText(const LibraryRow& row);

// A tag's track text as a whole number: the value of the digits it begins with ("7", "07",
// "3/12" and "0000000001234" give 7, 7, 3 and 1234); 0 when it begins with none or when the
// value does not fit a 16-bit track number (above 32767), as a text that does not convert.
int TrackNumberOf(const QString& track);

// The number of a track text that is a whole number of at most 32767 (blanks around it allowed),
// alone or followed by the album's total after a "/": "03/12" gives 3. -1 for any other text
// ("A1", "3 of 12", "/12", "99999"). The editor panels show a track's number by this rule.
// Allocates nothing.
int WholeTrackNumber(QStringView track);

// A track text as the library list's Track column shows it: its whole number as the editor
// panels show it ("3" for "03/12", "7" for "07"), any other text as it stands ("A1"). The row and
// the table keep the text itself.
QString ShownTrack(const QString& track);

// The last-changed text of a modification time: ISO 8601 in UTC with seconds,
// "2024-05-01T12:03:07Z", the same at every run and in every locale, and ordered as the times.
QString LastChangedText(const QDateTime& modified);
// The same for seconds since 1970 (UTC), without a QDateTime: quick enough to run for every
// track of a large library.
QString LastChangedText(qint64 secondsSinceEpoch);

// What the library records of a file: its last-changed text and its length in bytes as decimal
// text ("" for both when the file is not there); and what tells one state of the file from the
// next (its modification and change times to the nanosecond) and one file from another (device
// and inode, the same for every name of the file).
struct FileFacts {
    bool Exists = false;
    QString LastChanged;
    QString FileLength;
    qint64 ModifiedNs = 0;
    qint64 ChangedNs = 0;
    quint64 Device = 0;
    quint64 Inode = 0;
    int Error = 0;  // why the look failed (errno), when it did

    // The same file in the same state: nothing was written to it between the two looks.
    bool SameState(const FileFacts& other) const
    {
        return Exists && other.Exists && ModifiedNs == other.ModifiedNs && ChangedNs == other.ChangedNs
               && FileLength == other.FileLength && Device == other.Device && Inode == other.Inode;
    }
};
// One look at the file (no time-zone work: safe and quick on any thread).
FileFacts StatFile(const QString& path);
// The same of what a look at a file gave.
FileFacts FileFactsOf(const struct stat& st);
// StatFile of paths[first, first + count) into facts[0, count), spread over a few threads: a
// large library's files are looked at many at once, which a cold disk or a network share rewards.
void StatFiles(const QStringList& paths, qsizetype first, qsizetype count, std::vector<FileFacts>& facts);

// A row for the track at path from the tag values and the file: folder and file name whole.
LibraryRow RowFromTag(const tagengine::Tag2Record& tag, const QString& path);
// The same with the file's texts from an earlier look.
LibraryRow RowFromTag(const tagengine::Tag2Record& tag, const QString& path, const FileFacts& file);

// A report's text: heading, then one line per problem, every one of them (the box moves a text
// too tall for the screen into its details area, where it scrolls). Lines are joined by CR LF.
QString ProblemList(const QString& heading, const QStringList& problems);

}  // namespace songdeck::library
