#pragma once
// The tag editors' state of one run, shared by the editor panels and the taggers, and the texts
// they write.
#include "tagengine/Id3Records.h"

#include <QString>
#include <QtGlobal>

namespace songdeck::tagedit {

// The comment that the ID3v2.3 panel's Write and the file-name tagger write when the comment is
// empty.
inline const QString ProductTagComment = QStringLiteral("Tagged with Tunewell (https://songdeck.example.org)");

// The engine's Tag2Info as it was when the editor panels showed a track (less NewCover): the
// ID3v2.3 Write compares the panel with it. Track and Year hold the forms the panel shows
// ("0" and "" when the tag's text is no whole number); TrackRead the tag's track text ("03/12",
// "A1"), which a Write keeps when the track box is left as shown, and whose total it keeps
// behind a number typed.
struct Tag2SnapshotRecord {
    QString Artist;
    QString Album;
    QString Track;
    QString TrackRead;
    QString Title;
    QString Time;
    QString Milliseconds;
    QString Year;
    QString Genre;
    int GenreIndex = 0;
    QString VA;
    QString Comment;
    QString Frames;
    bool CoverFlag = false;
    QString CoverExtractFile;
    QString NewCoverFile;
};

struct TagEditState {
    // The cover picture chosen last in a cover dialog: its full path and its file-name part.
    QString LastCoverFile;
    QString LastCoverFileName;
    // True while the file-name tagging window is open: a click in the library list then hands
    // the clicked track to it.
    bool FilenameTagActive = false;

    // The track the editor panels show, kept from one display to the next: its snapshot, its
    // 1-based position in the library list when it was shown (rows may have moved since), its
    // library ID (which follows it through every re-sort), its folder without trailing "/" and
    // its file name ("" before the first display).
    Tag2SnapshotRecord Tag2Snapshot;
    // What the ID3v1.1 Write keeps of its trailer while the panel shows it so: the genre byte,
    // an ID3v1.0 comment.
    tagengine::TrailerAsRead Tag1AsRead;
    int TagPanelIndex = 0;
    qint64 TagPanelID = 0;
    QString TagPanelFolder;
    QString TagPanelFile;
    // The picture chosen with Browse Cover Art for the track shown, embedded by its next ID3v2.3
    // Write; "" for none. Kept here as well as in Tag2Info, which every tag reading (the playlist's,
    // a scan's) overwrites in between.
    QString PanelNewCover;
};

}  // namespace songdeck::tagedit
