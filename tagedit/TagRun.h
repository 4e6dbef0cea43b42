#pragma once
// One run of a tag writer over library tracks (Tag Selection, quick re-tagging, writing an
// album). For its length the window is locked and, when asked, the progress panel shows the
// track at hand; the tracks' rows go through one TrackRows::Batch. A track that cannot be
// written does not stop the run: it is noted, and the end tells in one box which tracks failed
// and why. However the run ends, the window is unlocked again.
//
//   TagRun run(ui, rows, QStringLiteral("Retagging all Files..."), tracks.size(), true);
//   for (...) { run.Next(QStringLiteral("Retagging Track ") + name); ... run.Failed(path, TagFailure::TagV2); }
//   run.Finish();
#include "library/JobUi.h"
#include "tagedit/TrackRows.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace songdeck::tagedit {

// Why a track of a run was not written as asked.
enum class TagFailure {
    Missing,        // the track file is gone
    Unreadable,     // the track file cannot be read (the cause names its folder when that keeps it from view)
    Outside,        // the track file lies outside the library folder (links resolved): nothing was written
    ReadOnly,       // the track file may not be changed: nothing was written to it
    TagV1,          // the ID3v1.1 trailer of a write of it alone could not be written
    TagV2,          // the ID3v2.3 write failed: the file is as it was
    AlbumTagV2,     // the same in an album write, which words it its own way
    UnreadableTag,  // the track's ID3v2 tag cannot be read: nothing was written to the track
    Database,       // the file was written, but its library database row could not be updated
};

// Tells the user that the ID3v2 tag of the track at path cannot be read (another major version
// or a damaged header), so nothing was written to it: a write would have replaced that tag.
void TellUnreadableTag(const QString& path);
// Tells the user that the track at path cannot be read (cause: the system's words, or the folder
// that keeps it from view), so nothing was written to it.
void TellUnreadableTrack(const QString& path, const QString& cause);
// Tells the user that the library track at path lies outside the open library's folder (where
// it really is, links resolved: a row of another library, a file reached through a folder
// link that leads out), so nothing was written to it.
void TellOutsideLibrary(const QString& path);
// Whether the track at path may be written by the library whose folder is given (any track when
// no library is open); if not, the user is told that it lies outside the library.
bool WritableInLibrary(const QString& path, const QString& folder);
// Whether the track at path is write-protected for this user (its mode, another account's file,
// a read-only mount): every writer then leaves it as it is, although its folder would let the
// swap put a new file in its place. A path that names nothing is not: the writer says so itself.
bool WriteProtected(const QString& path);
// Tells the user that the track at path is read-only, so nothing was written to it.
void TellReadOnlyTrack(const QString& path);
// Whether a writer must leave the library's tracks alone, asked once at the start of its command:
// the library folder no longer holds the database the library has open (a folder restored
// behind the program's back), and the user was told so (TrackLibrary::RefuseWhileFolderGone).
// False with no library open.
bool RefusedWhileFolderGone(const library::TrackLibrary& library);

class TagRun {
public:
    // phase: the progress panel's first line. showPanel: the panel shows the run's progress;
    // otherwise the window is only locked.
    TagRun(library::JobUi& ui, TrackRows& rows, const QString& phase, qint64 total, bool showPanel);
    ~TagRun();
    TagRun(const TagRun&) = delete;
    TagRun& operator=(const TagRun&) = delete;

    // The next item of the run, a track unless said otherwise: the panel's item line and bar
    // follow, and the window handles its events.
    void Next(const QString& item, bool track = true);
    // The track at path was not written as asked; cause, when known, says why (the engine's
    // LastWriteFailure: a full disk, a name too long, no permission; or the library database's
    // cause).
    void Failed(const QString& path, TagFailure why, const QString& cause = QString());
    // The number of tracks that failed so far.
    int FailedTracks() const { return int(failedPaths_.size()); }

    // The end of the run: the rows are committed and the window unlocked, then one box names the
    // tracks that failed and says when the library database could not keep the last rows (none
    // when everything was written). Runs at destruction when not called. beforeReport runs
    // between the two: the window shows what was written before the box speaks of it.
    void Finish(const std::function<void()>& beforeReport = {});

private:
    library::JobUi& ui_;
    std::optional<library::JobLock> lock_;
    std::optional<TrackRows::Batch> batch_;
    TrackRows& rows_;
    qint64 total_;
    qint64 done_ = 0;
    qint64 tracks_ = 0;  // the items that were tracks
    bool panel_;
    struct Failure {
        QString Path;
        TagFailure Why;
        QString Cause;
    };
    QVector<Failure> failures_;
    // The end box's lines that name the failed tracks, the cause of many said once.
    QStringList failureLines() const;
    QStringList failedPaths_;
};

}  // namespace songdeck::tagedit
