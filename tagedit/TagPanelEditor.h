#pragma once
// The work of the main window's two tag editor panels apart from their controls: showing a
// library track in them, the ID3v2.3 Write with its cover choice, and the ID3v1.1 Write. The
// window fills its controls from what these return and hands their values in.
#include "library/JobGate.h"
#include "tagedit/TagPanels.h"

#include <QString>

class QObject;

namespace songdeck {
class Global;
}
namespace songdeck::tagengine {
class Id3Module;
}

namespace songdeck::tagedit {

class TrackRows;

// The scratch files in the data folder: the front cover of the track shown, and the copy of the
// picture chosen with Browse Cover Art.
inline const QString ShownCoverScratchName = QStringLiteral("Tagv2Cover.jpg");
inline const QString NewCoverScratchName = QStringLiteral("NewCover.jpg");

// A track as the panels show it.
struct ShownTrack {
    Tag1Panel Tag1;
    Tag2Panel Tag2;
    QString Cover;  // the picture file of its front cover; "" when it has none
};

class TagPanelEditor {
public:
    // jobs: the run's job gate; each Write is a job of it.
    TagPanelEditor(tagengine::Id3Module& engine, Global& settings, TagEditState& state, TrackRows& rows,
                   library::JobGate& jobs);

    // Shows the track at path, its library row at 1-based position index with that ID: both tags
    // are read (the front cover into the scratch picture) and the snapshot and the panel members
    // kept; a cover chosen for the track shown before is forgotten.
    ShownTrack ShowTrack(const QString& path, int index, qint64 id);
    // The track shown; "" before the first and after ForgetShownTrack.
    QString ShownPath() const;
    // The panels show no track any more (the library was cleared): the Writes have nothing to
    // write until the next track is shown.
    void ForgetShownTrack();

    enum class Outcome {
        Nothing,   // no track shown, nothing to write, or another job runs (the user was told)
        Declined,  // the user chose not to write
        Failed,    // the file stays as it was; the user was told
        Written,
    };
    struct Tag2Result {
        Outcome Result = Outcome::Nothing;
        // After a failure: the file as it still is, to show again. After a Write: Time is the
        // track's play time.
        ShownTrack Shown;
    };
    // The ID3v2.3 Write of the track shown (wherever its row has moved): when the panel differs
    // from the snapshot or a cover was chosen, the track file is rewritten with a new tag and its
    // rows follow (TrackRows). Both Writes write only a track whose real place lies inside the
    // open library's folder (links resolved); of any other the user is told. Neither writes while
    // that folder no longer holds the database the library has open (RefusedWhileFolderGone).
    Tag2Result WriteTag2(const Tag2Panel& panel);
    // The ID3v1.1 Write of the track shown, in place; asks first when characters would be lost.
    Outcome WriteTag1(const Tag1Panel& panel);

    // Browse Cover Art: the picture chosen (copied to the scratch file), to be embedded by the
    // next ID3v2.3 Write; "" when nothing was chosen.
    QString BrowseCover(QObject* owner);

private:
    // The Writes' work, on the job's stack.
    Tag2Result writeTag2(const Tag2Panel& panel, const QString& path, bool newCover);
    Outcome writeTag1(const Tag1Panel& panel, const QString& path);

    tagengine::Id3Module& engine_;
    Global& settings_;
    TagEditState& state_;
    TrackRows& rows_;
    library::JobGate& jobs_;
};

}  // namespace songdeck::tagedit
