#pragma once
// What the main window's two tag editor panels hold, apart from their controls, and the rules
// between the panels and the engine's records: filling a panel from a tag, the ID3v2.3 panel's
// snapshot and change test, taking a panel into a record for a Write, and the copies from one
// panel into the other.
#include "common/TagOptions.h"
#include "tagedit/FilenameTagger.h"
#include "tagedit/TagEditState.h"
#include "tagengine/Id3Records.h"

#include <QString>

namespace songdeck::tagedit {

// The ID3v1.1 panel: Artist, Album, Track, Year, Title, the position of its genre list (-1 for
// none) and Comment, as the boxes hold them.
struct Tag1Panel {
    QString Artist;
    QString Album;
    QString Track;
    QString Year;
    QString Title;
    int Genre = -1;
    QString Comment;

    friend bool operator==(const Tag1Panel&, const Tag1Panel&) = default;
};

// The ID3v2.3 panel: the boxes' texts, the VA choice ("Yes" when true) and the genre controls.
struct Tag2Panel {
    QString Artist;
    QString Album;
    QString Track;
    QString Year;
    bool VA = false;
    QString Time;
    QString Title;
    GenreChoice Genre;
    QString Comment;

    friend bool operator==(const Tag2Panel&, const Tag2Panel&) = default;
};

// A tag's year text as the panel shows it: the number when the text is a whole number that fits
// 16 bits (a leading zero dropped), otherwise fallback (""). A track shows the number before its
// total by library::WholeTrackNumber ("3" for "03/12"), and "0" when it has none.
QString PanelNumber(const QString& text, const QString& fallback);

// The panels as they show a track read into the records (an empty ID3v2.3 comment as
// DefaultTagComment).
Tag1Panel Tag1PanelFrom(const tagengine::Tag1Record& tag);
Tag2Panel Tag2PanelFrom(const tagengine::Tag2Record& tag);

// Keeps the track just shown: the snapshot of its ID3v2.3 values and the panel members (its
// 1-based list position index, its library ID, its folder and file name).
void SnapshotTag2Record(const tagengine::Tag2Record& tag, const QString& path, int index, qint64 id,
                        TagEditState& state);

// Whether the ID3v2.3 Write has something to write: a new cover, or a panel value that differs
// from the snapshot (texts trimmed, compared exactly; the comment and the genre as TakeTag2Panel
// takes them), or a value the tag options always write.
bool Tag2PanelChanged(const Tag2Panel& panel, const Tag2SnapshotRecord& snapshot, bool newCover,
                      const TagOptionArray& options);

// The ID3v2.3 panel into the record for a Write: trimmed texts; the track as the tag held it when
// the box still shows what it showed (shown: the snapshot of the track shown), else a number
// typed without a leading zero and followed by the track total the tag held, "" for none, any
// other text as typed; the genre text as the tag held it while the chooser still shows what it
// showed, else trimmed, and its position; "Yes"/"No"; the comment as the tag held it
// while the box still shows what it showed (blanks at its ends included), else trimmed, an empty
// one as ProductTagComment (CommentToWrite). The record's other fields are left as they are.
void TakeTag2Panel(const Tag2Panel& panel, const Tag2SnapshotRecord& shown, tagengine::Tag2Record& tag);

// The ID3v1.1 panel into its record: artist, album and title trimmed, year and comment as they
// stand, the track as a byte (0 for none), the genre position (kept without one).
void TakeTag1Panel(const Tag1Panel& panel, tagengine::Tag1Record& tag);

// A track number as the copies show it: two digits ("07") up to 99, the number above, "" for 0.
QString CopiedTrack(int track);

// "Copy from Tag v2.3": the ID3v2.3 panel's values pass through the stored ID3v1.1 record (which
// keeps them) into the ID3v1.1 panel, cut to the record's widths; the comment returns to the one
// the record holds. Characters beyond Latin-1 stay in the panel; its Write asks about them.
Tag1Panel CopyToTag1(const Tag2Panel& from, const Tag1Panel& to, tagengine::Id3v1RawRecord& record);

// "Copy from Tag v1.1": artist, album, year, title, track and (unless it is "Other", "Unknown" or
// "User Defined") the genre of the ID3v1.1 panel, through the record, into the ID3v2.3 panel;
// its VA choice and comment stay.
Tag2Panel CopyToTag2(const Tag1Panel& from, const Tag2Panel& to, tagengine::Id3v1RawRecord& record);

}  // namespace songdeck::tagedit
