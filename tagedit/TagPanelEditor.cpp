/*
 * Carries out the main window's tag panel work. ShowTrack reads both tags of a track and keeps the
 * snapshot, the ID3v1 trailer as read and the track's position, ID and path in the shared
 * TagEditState. It returns the values the panels show. Each Write starts from ShownPath, runs as a
 * job of the gate, and rebuilds the engine's shared record from the panel plus what the state
 * kept, because other readers overwrite Tag1Info and Tag2Info in between. A successful Write hands
 * the track to TrackRows. A failed ID3v2.3 Write reads the file again so the panels show it as it
 * stays.
 */
#include "tagedit/TagPanelEditor.h"

#include "common/Global.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "tagedit/CoverArt.h"
#include "tagedit/TagRun.h"
#include "tagedit/TagV1Text.h"
#include "tagedit/TrackRows.h"
#include "tagengine/Id3Module.h"

#include <QFile>
#include <QFileInfo>

namespace songdeck::tagedit {

using platform::MessageBox;
using platform::MsgButtons;

namespace {
const QString WriteJob = QStringLiteral("writing a tag");
}  // namespace

TagPanelEditor::TagPanelEditor(tagengine::Id3Module& engine, Global& settings, TagEditState& state, TrackRows& rows,
                               library::JobGate& jobs)
    : engine_(engine), settings_(settings), state_(state), rows_(rows), jobs_(jobs)
{
}

QString TagPanelEditor::ShownPath() const
{
    // An empty file name means no track is shown; otherwise the folder, kept without a trailing
    // separator, is joined to the file name.
    return state_.TagPanelFile.isEmpty() ? QString() : AddBackslash(state_.TagPanelFolder) + state_.TagPanelFile;
}

void TagPanelEditor::ForgetShownTrack()
{
    // Clearing the file name is what makes ShownPath return "", so both Writes stop at their
    // empty-path check; a chosen cover is dropped too.
    state_.Tag2Snapshot = {};
    state_.Tag1AsRead = {};
    state_.TagPanelIndex = 0;
    state_.TagPanelID = 0;
    state_.TagPanelFolder.clear();
    state_.TagPanelFile.clear();
    state_.PanelNewCover.clear();
}

ShownTrack TagPanelEditor::ShowTrack(const QString& path, int index, qint64 id)
{
    ShownTrack shown;
    engine_.ReadTagV1(path);
    shown.Tag1 = Tag1PanelFrom(engine_.Tag1Info);
    state_.Tag1AsRead = engine_.Tag1Info.AsRead;

    tagengine::Tag2Record& tag = engine_.Tag2Info;
    // With no data folder no cover is extracted; otherwise the previous track's scratch picture is
    // removed first, so it cannot stand in for this track's cover.
    tag.CoverExtractFile = settings_.DataFolder.isEmpty() ? QString() : settings_.DataFolder + ShownCoverScratchName;
    if (!tag.CoverExtractFile.isEmpty())
        QFile::remove(tag.CoverExtractFile);
    engine_.ReadTagV2(path);

    // The snapshot is taken after both reads; WriteTag2 later compares the panel with it and
    // rebuilds the record from it.
    SnapshotTag2Record(tag, path, index, id, state_);
    state_.PanelNewCover.clear();

    shown.Tag2 = Tag2PanelFrom(tag);  // an empty comment shows as the default; the snapshot keeps it empty
    if (tag.CoverFlag)
        shown.Cover = tag.CoverExtractFile;
    return shown;
}

TagPanelEditor::Tag2Result TagPanelEditor::WriteTag2(const Tag2Panel& panel)
{
    const QString path = ShownPath();
    const bool newCover = !state_.PanelNewCover.isEmpty();
    // When no track is shown, or the panel equals the snapshot and no cover was chosen, the
    // default result (Nothing) returns without a job.
    if (path.isEmpty() || !Tag2PanelChanged(panel, state_.Tag2Snapshot, newCover, settings_.TagOption))
        return {};
    Tag2Result result;
    // The result is filled by reference inside the job; if the gate does not run it, the result
    // stays Nothing.
    jobs_.Run(WriteJob, [&] { result = writeTag2(panel, path, newCover); });
    return result;
}

TagPanelEditor::Tag2Result TagPanelEditor::writeTag2(const Tag2Panel& panel, const QString& path, bool newCover)
{
    Tag2Result result;
    // A write that did not happen shows the track as it stays.
    const auto failed = [&] {
        result.Result = Outcome::Failed;
        // ShowTrack also clears PanelNewCover, so a chosen cover is forgotten after a failed
        // write.
        result.Shown = ShowTrack(path, state_.TagPanelIndex, state_.TagPanelID);
        return result;
    };
    if (RefusedWhileFolderGone(rows_.Library()) || !WritableInLibrary(path, settings_.LibraryFolder))
        return failed();
    if (WriteProtected(path)) {
        TellReadOnlyTrack(path);
        return failed();
    }
    if (engine_.HasUnreadableTagV2(path)) {
        TellUnreadableTag(path);
        return failed();
    }

    // The record is made whole from the panel and the snapshot: other readers may have used it
    // since the track was shown.
    tagengine::Tag2Record& tag = engine_.Tag2Info;
    const Tag2SnapshotRecord& shown = state_.Tag2Snapshot;
    TakeTag2Panel(panel, shown, tag);
    // The cover fields come from the snapshot, not from Tag2Info, whose values a reading since may
    // have replaced.
    tag.CoverFlag = shown.CoverFlag;
    tag.CoverExtractFile = shown.CoverExtractFile;
    tag.NewCover = newCover;
    tag.NewCoverFile = newCover ? state_.PanelNewCover : shown.NewCoverFile;
    engine_.Tag2LengthFromAudio(path);

    const QString time = tag.Time;  // taken now: the writer lets the window run meanwhile
    if (!engine_.WriteTagV2InPlace(path)) {
        MessageBox(
            QStringLiteral("An error occured whilst trying updating Tag3v2, changes are discarded")
                + (engine_.LastWriteFailure.isEmpty() ? QString() : QLatin1Char('\n') + engine_.LastWriteFailure),
            MsgButtons::Ok, QStringLiteral("Tag update error"));
        return failed();
    }
    result.Result = Outcome::Written;
    // After a write only Time is filled in Shown; the other panel values stay as the user left
    // them.
    result.Shown.Tag2.Time = time;
    WrittenTrack written{path, state_.TagPanelID, ScannedRowValues(engine_, path), newCover};
    rows_.TrackWritten(written);
    return result;
}

TagPanelEditor::Outcome TagPanelEditor::WriteTag1(const Tag1Panel& panel)
{
    const QString path = ShownPath();
    if (path.isEmpty())
        return Outcome::Nothing;
    Outcome outcome = Outcome::Nothing;
    jobs_.Run(WriteJob, [&] { outcome = writeTag1(panel, path); });
    return outcome;
}

TagPanelEditor::Outcome TagPanelEditor::writeTag1(const Tag1Panel& panel, const QString& path)
{
    if (RefusedWhileFolderGone(rows_.Library()) || !WritableInLibrary(path, settings_.LibraryFolder))
        return Outcome::Failed;
    if (WriteProtected(path)) {
        TellReadOnlyTrack(path);
        return Outcome::Failed;
    }
    tagengine::Tag1Record& tag = engine_.Tag1Info;
    TakeTag1Panel(panel, tag);
    tag.AsRead = state_.Tag1AsRead;  // other readers may have used the record since
    // Gathers the characters each field would lose at its ID3v1.1 size: title, artist and album
    // 30, year 4, comment 28.
    const QString lost = TagV1Losses(
        tag.Comment, 28,
        TagV1Losses(tag.Year, 4, TagV1Losses(tag.Album, 30, TagV1Losses(tag.Artist, 30, TagV1Losses(tag.Title, 30)))));
    if (!ConfirmTagV1Losses(lost))
        return Outcome::Declined;
    if (!engine_.WriteTagV1(path)) {
        MessageBox(QStringLiteral("MP3 tag v1.1 could not been saved"), MsgButtons::Ok,
                   QStringLiteral("Tag Save Failure"));
        return Outcome::Failed;
    }
    // The library lists ID3v2.3 values: the rows keep theirs and take the file's date and length.
    rows_.TrackWritten({path, state_.TagPanelID, std::nullopt, false});
    return Outcome::Written;
}

QString TagPanelEditor::BrowseCover(QObject* owner)
{
    const QString chosen = BrowseCoverArt(owner, settings_, state_);
    if (chosen.isEmpty())
        return {};
    // A copy of its own, so that the picture may be moved or changed before the Write.
    QString picture = chosen;
    if (!settings_.DataFolder.isEmpty()) {
        const QString copy = settings_.DataFolder + NewCoverScratchName;
        // If the chosen picture already is the scratch copy, removing the copy would delete it, so
        // it is used as is; a failed copy also falls back to the chosen file.
        if (QFileInfo(copy) != QFileInfo(chosen)) {
            QFile::remove(copy);
            if (QFile::copy(chosen, copy))
                picture = copy;
        }
    }
    // Set in the engine for the current record and in state, which outlives later readings of
    // Tag2Info.
    engine_.Tag2Info.NewCoverFile = picture;
    engine_.Tag2Info.NewCover = true;
    state_.PanelNewCover = picture;
    return picture;
}

}  // namespace songdeck::tagedit
