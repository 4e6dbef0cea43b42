#include "library/TrackImport.h"

#include "common/Global.h"
#include "library/FileOrganiser.h"
#include "library/FolderScan.h"
#include "library/LibraryPlace.h"
#include "library/LibraryText.h"
#include "library/TrackLibrary.h"
#include "platform/FileDialogs.h"
#include "platform/FileMoves.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "platform/TemporaryFiles.h"
#include "tagengine/Id3Module.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace songdeck::library {
namespace {

using platform::FileMove;
using platform::MessageBox;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::Overwrite;

const QString ImportFailure = QStringLiteral("Import failure");
const QString ImportJob = QStringLiteral("importing tracks");

// The first row whose path is path; -1 for none.
int firstRowOf(const LibraryListModel& list, const QString& path)
{
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Row(i).Path() == path)
            return i;
    }
    return -1;
}

}  // namespace

struct TrackImporter::Run {
    JobPlacements Placements;
    QStringList Taken;
};

bool FolderInsideLibrary(const QString& folder, const QString& libraryFolder)
{
    if (folder.isEmpty() || libraryFolder.isEmpty())
        return false;
    const QString library = QDir::cleanPath(libraryFolder);
    QString current = QDir::cleanPath(folder);
    if (current == library || PathInsideFolder(current, library))
        return true;
    // The same folder under another name: every level up to the root is compared as a file.
    for (;;) {
        if (platform::SameFile(current, library))
            return true;
        if (current == QLatin1String("/") || !current.contains(QLatin1Char('/')))
            return false;
        const QString parent = GetFolderPart(current);
        current = parent.isEmpty() ? QStringLiteral("/") : parent;
    }
}

TrackImporter::TrackImporter(TrackLibrary& library, FileOrganiser& files, Global& global, tagengine::Id3Module& engine)
    : library_(library), files_(files), g_(global), engine_(engine)
{
}

bool TrackImporter::ready() const
{
    return library_.LibraryOpen() && !g_.LibraryFolder.isEmpty();
}

bool TrackImporter::askOverwrite(const QString& path, const QString& otherTrack)
{
    return MessageBox(QStringLiteral("Following track allready exists in the library:\n\r") + path
                          + QStringLiteral("\n\rOverwrite this file?") + otherTrack,
                      MsgButtons::YesNo, QStringLiteral("File exists"), MsgIcon::Question, platform::MsgDefault::Second)
           == MsgAnswer::Yes;
}

void TrackImporter::sortKeeping(qint64 select)
{
    LibraryListModel& list = library_.List();
    if (list.Count() == 0)
        return;
    if (select == 0) {
        const int at = library_.SelectedRow();
        select = at >= 0 ? list.Row(at).ID : 0;
    }
    library_.Sort_MP3_List();
    const int at = select != 0 ? list.FindID(select) : -1;
    if (at >= 0)
        library_.SelectRow(at);
}

// ---- the commands ----

TrackImporter::Next TrackImporter::ImportTrackCommand()
{
    if (!ready())
        return Next::Nothing;
    Next next = Next::Nothing;
    library_.Jobs().Run(ImportJob, [&] { next = importTrack(); });
    return next;
}

TrackImporter::Next TrackImporter::importTrack()
{
    if (library_.RefuseWhileFolderGone(ImportFailure))
        return Next::Nothing;
    if (LastImportFolder.isEmpty())
        LastImportFolder = GetSpecialFolderPath(FolderMusic);
    const QString path =
        platform::ShowFileDialog(owner_, platform::FileDialogOpen, QStringLiteral("Open"), QString(),
                                 QStringLiteral("MP3 File (*.mp3)"), LastImportFolder, QStringLiteral("mp3"), 0);
    if (path.isEmpty())
        return Next::Nothing;
    LastImportFolder = GetFolderPart(path);
    if (FolderInsideLibrary(LastImportFolder, g_.LibraryFolder)) {
        const MsgAnswer answer = MessageBox(
            QStringLiteral("The track you selected is located in a folder that belongs to the current library.\n\r"
                           "You should use the 'Refresh' function instead!\n\rRun 'Refresh' now?"),
            MsgButtons::YesNo, QStringLiteral("Selected Track belongs to the current Library!"));
        return answer == MsgAnswer::Yes ? Next::Refresh : Next::Nothing;
    }
    // A file that cannot be read is imported to say why it fails; one that is no audio is not.
    if (FileReadError(path) != 0 || engine_.IsMpegAudio(path)) {
        sortKeeping();
        const int at = ImportTrack(path);
        if (at >= 0)
            sortKeeping(library_.List().Row(at).ID);
        library_.SaveSearchCacheIfDirty();
    }
    if (host_) {
        host_->FocusList();
        host_->ShowSelectedTrack();
    }
    return Next::Nothing;
}

TrackImporter::Next TrackImporter::ImportFolderCommand(bool recurse)
{
    if (!ready())
        return Next::Nothing;
    Next next = Next::Nothing;
    library_.Jobs().Run(ImportJob, [&] { next = importFolder(recurse); });
    return next;
}

TrackImporter::Next TrackImporter::importFolder(bool recurse)
{
    if (library_.RefuseWhileFolderGone(ImportFailure))
        return Next::Nothing;
    const QString folder = platform::BrowseForFolder();
    if (folder.isEmpty())
        return Next::Nothing;
    if (FolderInsideLibrary(folder, g_.LibraryFolder)) {
        const QString first = recurse ? QStringLiteral("The tree you selected is part of the current library,")
                                      : QStringLiteral("The folder you selected is part of the current library,");
        const QString title = recurse ? QStringLiteral("You cannot 'Import' Library trees!")
                                      : QStringLiteral("You cannot 'Import' Library folders!");
        const MsgAnswer answer = MessageBox(
            first + QStringLiteral("\n\ryou should use the 'Refresh' function instead!\n\rRun 'Refresh' now?"),
            MsgButtons::YesNo, title);
        return answer == MsgAnswer::Yes ? Next::Refresh : Next::Nothing;
    }

    QStringList failures, taken;
    qint64 last = 0;
    {
        JobUi& u = ui();
        JobLock lock(u);
        u.ShowProgressBar(true);
        u.SetPhase(QString());
        u.SetItem(QString());
        u.ShowProgress(true);
        u.ProcessEvents();
        sortKeeping();
        last = ImportFolderScan(folder, recurse, failures, &taken);
        library_.SaveSearchCacheIfDirty();
    }
    if (host_)
        host_->FocusList();
    sortKeeping(last);
    if (host_)
        host_->ShowSelectedTrack();
    QStringList report;
    if (!failures.isEmpty())
        report.append(ProblemList(QStringLiteral("The following track(s) couldn't be imported:"), failures));
    if (!taken.isEmpty())
        report.append(ProblemList(
            QStringLiteral(
                "These tracks were left out: each would take a place this import had given to another track:"),
            taken));
    if (!report.isEmpty())
        MessageBox(report.join(QStringLiteral("\r\n\r\n")), MsgButtons::Ok,
                   failures.isEmpty() ? QStringLiteral("Import report") : ImportFailure,
                   failures.isEmpty() ? MsgIcon::Information : MsgIcon::Exclamation);
    return Next::Nothing;
}

// ---- importing ----

qint64 TrackImporter::ImportFolderScan(const QString& folder, bool recurse, QStringList& failures, QStringList* taken)
{
    JobUi& u = ui();
    Run run;
    run_ = &run;
    const auto done = qScopeGuard([&] {
        run_ = nullptr;
        (taken ? *taken : failures) += run.Taken;
    });
    QVector<Mp3Folder> folders;
    // A chosen tree that holds the library: its files are the library's already (Refresh).
    WalkMp3Folders(
        folder, recurse, [&](Mp3Folder&& f) { folders.append(std::move(f)); }, [&u] { u.ProcessEvents(); },
        g_.LibraryFolder, [&failures](const QString& line) { failures.append(line); });
    qint64 last = 0;
    TrackLibrary::WriteBatch batch(library_);
    TrackLibrary::RowBatch rows(library_);
    for (const Mp3Folder& f : folders) {
        const int count = int(f.Files.size());
        u.SetPhase(QStringLiteral("Importing from Folder: ") + f.Folder);
        for (int k = 0; k < count; ++k) {
            u.SetProgress(k, count - 1);
            u.SetItem(QStringLiteral("Importing Track %1 from %2: %3").arg(k + 1).arg(count).arg(f.Files[k]));
            u.ProcessEvents();
            const QString path = AddBackslash(f.Folder) + f.Files[k];
            if (FileReadError(path) == 0 && !engine_.IsMpegAudio(path))
                continue;  // no audio: not a track; one that cannot be read fails with its cause
            const int at = ImportTrack(path, &failures);
            if (at >= 0)
                last = library_.List().Row(at).ID;
        }
    }
    if (!batch.Finish())
        failures.append(QStringLiteral("The library database could not keep the last imported tracks: ")
                        + library_.RowError());
    return last;
}

int TrackImporter::ImportTrack(const QString& path, QStringList* failures)
{
    const auto failed = [&](const QString& why) {
        if (failures)
            failures->append(path + QStringLiteral(": ") + why);
        else
            MessageBox(
                QStringLiteral("The following track couldn't be imported:\n\r") + path + QStringLiteral("\n\r") + why,
                MsgButtons::Ok, ImportFailure, MsgIcon::Exclamation);
        return -1;
    };

    // A source that cannot be read (its mode 000, copied in by another account) is named with the
    // cause, never passed over as a file that is no audio.
    if (const int error = FileReadError(path); error != 0)
        return failed(QStringLiteral("the file cannot be read (") + platform::SystemErrorText(error)
                      + QStringLiteral(")."));

    // Into the library folder under its own name.
    const QString copy = AddBackslash(g_.LibraryFolder) + GetFileNamePart(path);
    Overwrite overwrite = Overwrite::No;
    // A file this import put there (or there in other letter case) stays: this one is left out.
    if (const QString placed = run_ ? run_->Placements.At(copy) : QString(); !placed.isEmpty()) {
        run_->Taken.append(TakenLine(library_.List(), path, placed));
        return -1;
    }
    const QFileInfo there(copy);
    if (there.exists() || there.isSymLink()) {
        if (platform::SameFile(path, copy))
            return failed(QStringLiteral("it is the library's own file ") + copy + QLatin1Char('.'));
        if (!askOverwrite(copy, OtherTrackNote(library_.List(), copy)))
            return -1;
        overwrite = Overwrite::Yes;
    }
    // Its row, with values cut as every writer cuts them, is in the table with a note of the copy
    // before the copy takes its place: a run killed on the way leaves the copy with its row or
    // neither of them. The row of a file it replaced leaves the library.
    const bool replacing = overwrite == Overwrite::Yes && firstRowOf(library_.List(), copy) >= 0;
    QString error;
    FileMove copied = FileMove::Failed;
    const int at = library_.AddCopiedTrack(
        path, copy, overwrite,
        [this](const QString& whole) {
            engine_.Tag2Info.CoverExtractFile.clear();
            engine_.ReadTagV2(whole);
            tagengine::Tag2Record tag = engine_.Tag2Info;
            ClipTagFieldsForLibrary(tag);
            return RowFromTag(tag, whole, {});
        },
        &copied, &error);
    if (copied == FileMove::TargetExists)
        return failed(copy + QStringLiteral(" exists."));
    if (at < 0 && !error.isEmpty())
        return failed(error);
    if (at < 0)
        return failed(QStringLiteral("the library database did not take it (") + library_.RowError()
                      + QStringLiteral(")."));
    if (run_)
        run_->Placements.Placed(copy);
    if (replacing) {
        g_.LibraryTrackCount = library_.List().Count();
        if (files_.Events.Replaced)
            files_.Events.Replaced(copy);
    }
    if (!library_.RowError().isEmpty())
        failed(QStringLiteral("the library database kept the row of the file it replaced (") + library_.RowError()
               + QStringLiteral("); it goes at the next open."));
    const qint64 id = library_.List().Row(at).ID;

    // Its pattern name, then its pattern folder. A file in the way is replaced only after the
    // import's question; the track's own file under another letter case is never in the way.
    MoveRules rules;
    rules.ConfirmReplacement = askOverwrite;
    rules.ReplaceUnlisted = true;
    rules.TidyOldFolder = false;  // the library folder's own pictures stay
    rules.Failures = failures;
    rules.Placements = run_ ? &run_->Placements : nullptr;
    // Without a report to name it in, a rename or move that failed is its own box, as it is
    // for the Tracks menu's Rename Track and Relocate Track.
    const auto file = [&](bool relocate) {
        const int position = library_.List().FindID(id);
        const QString was = position >= 0 ? library_.List().Row(position).Path() : QString();
        const FileOrganiser::RowResult result =
            relocate ? files_.RelocateLibraryTrack(position, rules) : files_.RenameLibraryTrack(position, rules);
        if (!failures && !result.Failure.isEmpty())
            (relocate ? ShowRelocateFailure : ShowRenameFailure)(was, result.Failure);
        return result;
    };
    FileOrganiser::RowResult filed = file(false);
    if (!filed.Stopped)
        filed = file(true);
    const int row = library_.List().FindID(id);
    if (!filed.Taken.isEmpty() && run_ && row >= 0) {
        // The track this import put at its place keeps it. The copy goes again (the source is
        // untouched), unless it replaced a file on its way in after the user's Yes: it then stays
        // where it got.
        const QString reached = library_.List().Row(row).Path();
        const QString line = TakenLine(library_.List(), path, filed.Taken);
        const bool erased =
            overwrite == Overwrite::No && library_.EraseTrack(row, [&reached] { return QFile::remove(reached); });
        if (erased || !ExistsOrLink(reached)) {
            run_->Placements.Gone(reached);
            run_->Taken.append(line);
            if (!erased)
                failed(QStringLiteral("the library database kept the row of its copy ") + reached + QStringLiteral(" (")
                       + library_.RowError() + QStringLiteral("); it goes at the next open."));
            return -1;
        }
        run_->Taken.append(line + QStringLiteral(" Its copy stays as ") + reached + QLatin1Char('.'));
        return row;
    }
    if (filed.Refused && row >= 0) {
        failed(QStringLiteral("it stays as ") + library_.List().Row(row).Path() + QStringLiteral(" (")
               + library_.RowError() + QStringLiteral(")."));
    }
    return row;
}

}  // namespace songdeck::library
