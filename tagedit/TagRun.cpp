#include "tagedit/TagRun.h"

#include "library/LibraryPlace.h"
#include "platform/MessageBox.h"

#include <unistd.h>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace songdeck::tagedit {

namespace {

// The lines of the end box that name the failed tracks; the rest are counted.
constexpr int ListedFailures = 20;

// The words of each failure: the box of a one-track run, and the track's entry in the box of a
// longer run, which uses the same words after the track's path. "%1" stands for the path, "%2"
// for the file name.
struct FailureTexts {
    const char* Title;  // the box of a one-track run
    const char* Text;   // its text
    const char* Entry;  // the track's entry in a longer run's box
    // The heading of the tracks of a longer run that failed so for one cause, each then named by
    // its path alone: the cause is said once, not once a track.
    const char* Group;
};

constexpr const char* UnreadableTagText =
    "The ID3v2 tag of %1 is of a version or form this program cannot read. Nothing was written to the "
    "track, so that tag is kept as it is.";

constexpr const char* OutsideText =
    "%1 lies outside the library folder, so nothing was written to it. Library > Refresh lists the "
    "library's own files.";

FailureTexts TextsOf(TagFailure why)
{
    switch (why) {
    case TagFailure::Missing:
        return {"File not found", "%1", "%1: File not found", "These tracks were not found"};
    case TagFailure::Unreadable:
        return {"Track cannot be read", "%1 cannot be read, so nothing was written to it.",
                "%1: it cannot be read, nothing was written",
                "These tracks cannot be read, nothing was written to them"};
    case TagFailure::Outside:
        return {"Outside the library", OutsideText, "%1: it lies outside the library folder, nothing was written",
                "These tracks lie outside the library folder, nothing was written to them"};
    case TagFailure::ReadOnly:
        return {"Tag update error", "The track is read-only, so nothing was written to it:\n%1",
                "%1: The track is read-only, so nothing was written to it.",
                "These tracks are read-only, so nothing was written to them"};
    case TagFailure::TagV1:
        return {"Tag Save Failure", "MP3 tag v1.1 could not been saved", "%1: MP3 tag v1.1 could not been saved",
                "MP3 tag v1.1 could not been saved for these tracks"};
    case TagFailure::TagV2:
        return {"Tag update error", "An error occured whilst trying updating Tag3v2, changes are discarded",
                "%1: An error occured whilst trying updating Tag3v2, changes are discarded",
                "An error occured whilst trying updating Tag3v2 of these tracks, changes are discarded"};
    case TagFailure::AlbumTagV2:  // it names the track itself
        return {"Tag update error",
                "An error occured whilst trying updating Tag3v2.\n\rTrack: %2\n\rChanges are discarded.",
                "An error occured whilst trying updating Tag3v2.\n\rTrack: %2\n\rChanges are discarded.",
                "An error occured whilst trying updating Tag3v2 of these tracks, changes are discarded"};
    case TagFailure::UnreadableTag:
        return {"Unreadable Tag", UnreadableTagText, "%1: its ID3v2 tag cannot be read, nothing was written",
                "The ID3v2 tags of these tracks cannot be read, nothing was written to them"};
    case TagFailure::Database:
        return {"Library update error", "The tag of %1 was written, but the library database could not be updated.",
                "%1: The tag was written, but the library database could not be updated.",
                "The tags of these tracks were written, but the library database could not be updated"};
    }
    return {"Tag update error", "%1", "%1", "These tracks failed"};
}

QString Filled(const char* text, const QString& path)
{
    QString t = QString::fromLatin1(text);
    t.replace(QLatin1String("%1"), path);
    t.replace(QLatin1String("%2"), QFileInfo(path).fileName());
    return t;
}

// The box of a one-track run that failed as why says.
void Tell(TagFailure why, const QString& path, const QString& cause = QString())
{
    const FailureTexts t = TextsOf(why);
    const QString text = Filled(t.Text, path);
    platform::MessageBox(cause.isEmpty() ? text : text + QLatin1Char('\n') + cause, platform::MsgButtons::Ok,
                         QString::fromLatin1(t.Title), platform::MsgIcon::Exclamation);
}

}  // namespace

void TellUnreadableTag(const QString& path)
{
    Tell(TagFailure::UnreadableTag, path);
}

void TellUnreadableTrack(const QString& path, const QString& cause)
{
    Tell(TagFailure::Unreadable, path, cause);
}

void TellOutsideLibrary(const QString& path)
{
    Tell(TagFailure::Outside, path);
}

bool WritableInLibrary(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || library::TrackInsideLibrary(path, folder))
        return true;
    TellOutsideLibrary(path);
    return false;
}

bool WriteProtected(const QString& path)
{
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
        return false;
    return errno != ENOENT && errno != ENOTDIR;
}

void TellReadOnlyTrack(const QString& path)
{
    Tell(TagFailure::ReadOnly, path);
}

bool RefusedWhileFolderGone(const library::TrackLibrary& library)
{
    return library.RefuseWhileFolderGone(QStringLiteral("Tag update error"));
}

TagRun::TagRun(library::JobUi& ui, TrackRows& rows, const QString& phase, qint64 total, bool showPanel)
    : ui_(ui), rows_(rows), total_(total), panel_(showPanel)
{
    lock_.emplace(ui_);
    batch_.emplace(rows);
    if (panel_) {
        ui_.SetPhase(phase);
        ui_.SetItem(QString());
        ui_.SetProgress(0, total_);
        ui_.ShowProgressBar(true);
        ui_.ShowProgress(true);
        ui_.ProcessEvents();
    }
}

TagRun::~TagRun()
{
    Finish();
}

void TagRun::Next(const QString& item, bool track)
{
    ++done_;
    if (track)
        ++tracks_;
    if (panel_) {
        ui_.SetProgress(done_, total_);
        ui_.SetItem(item);
    }
    ui_.ProcessEvents();
}

void TagRun::Failed(const QString& path, TagFailure why, const QString& cause)
{
    failures_.append({path, why, cause});
    if (!failedPaths_.contains(path))
        failedPaths_.append(path);
}

QStringList TagRun::failureLines() const
{
    // The failures of one kind and one cause go together, in the order each first failed: a
    // cause shared by many tracks (a read-only library database) is said once above their paths.
    struct Group {
        TagFailure Why;
        QString Cause;
        QStringList Paths;
    };
    QVector<Group> groups;
    for (const Failure& f : failures_) {
        auto same = std::find_if(groups.begin(), groups.end(),
                                 [&](const Group& g) { return g.Why == f.Why && g.Cause == f.Cause; });
        if (same == groups.end())
            groups.append({f.Why, f.Cause, {f.Path}});
        else
            same->Paths.append(f.Path);
    }
    // Twenty paths in all: each kind of failure gets one first, the first kinds then the rest.
    std::vector<qsizetype> shown(size_t(groups.size()), 0);
    qsizetype budget = ListedFailures;
    for (size_t g = 0; g < shown.size() && budget > 0; ++g, --budget)
        shown[g] = 1;
    for (size_t g = 0; g < shown.size() && budget > 0; ++g) {
        const qsizetype more = std::min(budget, groups[qsizetype(g)].Paths.size() - shown[g]);
        shown[g] += more;
        budget -= more;
    }
    QStringList lines;
    qsizetype unlisted = 0;
    bool afterList = false;  // the last lines were a heading's paths
    for (size_t k = 0; k < shown.size(); ++k) {
        const Group& g = groups[qsizetype(k)];
        if (shown[k] == 0) {
            unlisted += g.Paths.size();
            continue;
        }
        const FailureTexts t = TextsOf(g.Why);
        const QString cause = g.Cause.isEmpty() ? QString() : QStringLiteral(" (") + g.Cause + QLatin1Char(')');
        const bool many = g.Paths.size() > 1;
        if (!lines.isEmpty() && (many || afterList))
            lines.append(QString());
        afterList = many;
        if (!many) {
            lines.append(Filled(t.Entry, g.Paths.first()) + cause);
            continue;
        }
        lines.append(QString::fromLatin1(t.Group) + cause + QLatin1Char(':'));
        lines.append(g.Paths.mid(0, shown[k]));
        if (g.Paths.size() > shown[k])
            lines.append(QStringLiteral("... and %1 more.").arg(g.Paths.size() - shown[k]));
    }
    if (unlisted > 0) {
        if (afterList)
            lines.append(QString());
        lines.append(QStringLiteral("... and %1 more.").arg(unlisted));
    }
    return lines;
}

void TagRun::Finish(const std::function<void()>& beforeReport)
{
    if (!lock_)
        return;
    if (panel_)
        ui_.SetProgress(0, total_);
    const bool kept = batch_->Finish();
    batch_.reset();
    lock_.reset();
    if (beforeReport)
        beforeReport();
    // The rows of the last tracks written were taken back with a failed commit: the list shows
    // what the table holds, and the tracks' files have their new tags.
    const QString lost = kept ? QString()
                              : QStringLiteral(
                                    "The library database could not keep the rows of the tracks written "
                                    "last, so the library shows their old values; Refresh reads them "
                                    "again.\n%1")
                                    .arg(rows_.RowError());
    if (failures_.isEmpty()) {
        if (!lost.isEmpty())
            platform::MessageBox(lost, platform::MsgButtons::Ok, QStringLiteral("Library update error"),
                                 platform::MsgIcon::Exclamation);
        return;
    }
    const QString tail = lost.isEmpty() ? QString() : QStringLiteral("\n\n") + lost;
    if (tracks_ <= 1) {
        for (const Failure& f : failures_) {
            const FailureTexts t = TextsOf(f.Why);
            const QString text = Filled(t.Text, f.Path);
            platform::MessageBox((f.Cause.isEmpty() ? text : text + QLatin1Char('\n') + f.Cause) + tail,
                                 platform::MsgButtons::Ok, QString::fromLatin1(t.Title));
        }
        return;
    }
    const QStringList lines = failureLines();
    // A track whose tag was written and only its row not updated was tagged: the head counts
    // it apart from the tracks that were not.
    QStringList untagged;
    for (const Failure& f : failures_) {
        if (f.Why != TagFailure::Database && !untagged.contains(f.Path))
            untagged.append(f.Path);
    }
    const qsizetype notTagged = untagged.size();
    const qsizetype unlisted = FailedTracks() - notTagged;
    QStringList head;
    if (notTagged > 0)
        head.append(QStringLiteral("%1 of %2 tracks could not be tagged as asked").arg(notTagged).arg(tracks_));
    if (unlisted > 0)
        head.append(
            QStringLiteral("%1 of %2 tracks were tagged, but the library database could not be updated for them")
                .arg(unlisted)
                .arg(tracks_));
    const QString end = FailedTracks() < tracks_ ? QStringLiteral("; the others were written.") : QStringLiteral(".");
    platform::MessageBox(
        head.join(QStringLiteral("; ")) + end + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')) + tail,
        platform::MsgButtons::Ok,
        notTagged > 0 ? QStringLiteral("Tag update error") : QStringLiteral("Library update error"),
        platform::MsgIcon::Exclamation);
}

}  // namespace songdeck::tagedit
