// Refreshing the library: table and list brought back in step with the files of its tree.
#include "library/TrackLibrary.h"

#include "common/Global.h"
#include "library/LibraryPlace.h"
#include "library/LibraryText.h"
#include "platform/FileListBox.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <numeric>

namespace songdeck::library {
namespace {

using platform::MessageBox;
using platform::MsgButtons;
using platform::MsgIcon;

const QString ScanReportTitle = QStringLiteral("MP3-scan report");
const QString RefreshReportTitle = QStringLiteral("Refresh Report");
const QString NothingChanged = QStringLiteral("Nothing was changed: every track keeps its row in the library.");

// The analysis rewrites its item line only this often.
constexpr int AnalysisItemEvery = 25;
// Files looked at together, between two turns of the progress display.
constexpr int AnalysisBlock = 2048;

// One file, whatever path names it.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};
size_t qHash(const FileId& id, size_t seed = 0)
{
    return qHashMulti(seed, id.device, id.inode);
}

// "" when the look at path (file) found the file or found it missing; otherwise the folder that
// keeps it from view and why (WhyNotMissing): such a file may well be there, and keeps its row.
QString unseenWhy(const QString& path, const FileFacts& file)
{
    return file.Exists ? QString() : WhyNotMissing(path, file.Error);
}

}  // namespace

RefreshReport TrackLibrary::RefreshLibrary()
{
    if (!LibraryOpen() || g_.LibraryFolder.isEmpty())
        return {};
    RefreshReport report;
    jobs_.Run(QStringLiteral("refreshing the library"), [&] {
        // Every file would look missing: the rows stay as they are until the folder is back.
        const QString gone = FolderGone();
        if (!gone.isEmpty()) {
            report.Problems.append(gone);
            MessageBox(gone + QStringLiteral("\r\n") + NothingChanged, MsgButtons::Ok, RefreshReportTitle,
                       MsgIcon::Exclamation);
            return;
        }
        // The scan anew takes a library's one row out: not the row of a file that cannot be
        // looked at, which the scan would not find again.
        const bool rebuild =
            list_.Count() == 0
            || (list_.Count() == 1 && unseenWhy(list_.Row(0).Path(), StatFile(list_.Row(0).Path())).isEmpty());
        report = rebuild ? rebuildLibrary() : refreshInPlace();
    });
    return report;
}

RefreshReport TrackLibrary::rebuildLibrary()
{
    RefreshReport report;
    report.Rebuilt = true;
    if (list_.Count() == 1) {
        // Its file stays; the scan below lists it again under a new ID.
        if (!RemoveTrack(0)) {
            MessageBox(QStringLiteral("The library database cannot be changed:\r\n") + rowError_, MsgButtons::Ok,
                       RefreshReportTitle, MsgIcon::Exclamation);
            return report;
        }
        selection_.clear();
        selection_.setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        // Stored at once, as removing a track stores it: a scan that finds nothing must not
        // leave the removed row counted for the next start.
        g_.LibraryTrackCount = 0;
        if (!g_.CurrentOptionSection.isEmpty())
            g_.SaveLibraryTrackCount();
    }
    g_.LibraryTrackCount = 0;

    JobUi& u = ui();
    JobLock lock(u);
    u.SetPhase(QStringLiteral("Collecting of MP3 tracks in Library tree busy!"));
    u.SetItem(QStringLiteral("Depending on the number of MP3 tracks present, this can take a while..."));
    u.ShowProgressBar(true);
    u.ShowProgress(true);
    u.ProcessEvents();
    if (search_)
        search_->LoadSearchCache(ChangeStamp());
    const ScanReport scan = DirectoryScan(g_.LibraryFolder, true);
    report.Added = scan.Added;
    report.Problems = scan.Problems;
    saveSearchCacheIfBuilding();
    if (search_)
        search_->FilterSearchLevel1();
    if (host_)
        host_->RequestMenuUpdate();

    if (g_.LibraryTrackCount == 0) {
        MessageBox(withProblems(QStringLiteral("No valid MP3 tracks found in the selected tree."), scan.Problems),
                   MsgButtons::Ok, ScanReportTitle);
        return report;
    }
    MessageBox(withProblems(
                   QString::number(g_.LibraryTrackCount) + QStringLiteral(" MP3 track(s) found in the selected tree."),
                   scan.Problems),
               MsgButtons::Ok, ScanReportTitle);
    if (!g_.CurrentOptionSection.isEmpty())
        g_.SaveLibraryTrackCount();
    lock.Release();
    Sort_MP3_List();
    showFirstRow();
    return report;
}

void TrackLibrary::followNotedMoves(const QString& libraryFolder, QStringList& problems)
{
    // The file of a move noted and not yet settled (another program's that is being made, a
    // killed run's whose note waits until its old folder can be read) may be at its new name
    // while its row still names the old one. Found there (the same device and inode), it is
    // that row's file, which names it there now: it would otherwise go as a missing file's (or
    // stay as one that cannot be looked at) while the file comes in again as a new track.
    QHash<qint64, LibraryDatabase::PendingMove> arrived;  // by the row's ID
    for (const LibraryDatabase::PendingMove& m : db_.NotedFileMoves()) {
        if (m.Device == 0 && m.Inode == 0)
            continue;  // a note placed in a copy: its file is known by no inode
        const FileFacts at = StatFile(m.To);
        if (!at.Exists || at.Device != m.Device || at.Inode != m.Inode)
            continue;
        const FileFacts from = StatFile(m.From);
        if (from.Exists && from.Device == m.Device && from.Inode == m.Inode)
            continue;  // at both names for a moment (a link made, the old one not yet gone)
        arrived.insert(m.Row, m);
    }
    for (int i = 0; i < list_.Count() && !arrived.isEmpty(); ++i) {
        const auto it = arrived.constFind(list_.Row(i).ID);
        if (it == arrived.cend() || list_.Row(i).Path() != it->From)
            continue;
        LibraryRow row = list_.Row(i);
        row.Folder = GetFolderPart(it->To);
        row.FileName = GetFileNamePart(it->To);
        if (!RowInsideFolder(row, libraryFolder) || !TrackInsideLibrary(it->To, libraryFolder))
            continue;
        if (!UpdateTrack(i, row))
            problems.append(it->To + QStringLiteral(": the library database did not take its new place (") + rowError_
                            + QLatin1Char(')'));
    }
}

RefreshReport TrackLibrary::refreshInPlace()
{
    RefreshReport report;
    JobUi& u = ui();
    const auto idle = [&u] { u.ProcessEvents(); };
    // The selected track is selected again at the end.
    const int selected = SelectedRow();
    const qint64 selectedId = selected >= 0 ? list_.Row(selected).ID : 0;
    const QString selectedName = selected >= 0 ? list_.Row(selected).FileName : QString();

    JobLock lock(u);
    // One batch for the whole refresh: should a commit fail, the list is read again from the
    // table only at its end, when no position is needed any more.
    WriteBatch writes(*this);
    std::vector<std::pair<qint64, QString>> refreshedRows;  // ID and new last-changed text
    std::vector<qint64> removedIds;
    const int n = list_.Count();
    u.SetPhase(QStringLiteral("Analysing Library Tracks"));
    u.SetItem(QString());
    u.SetProgress(0, n);
    u.ShowProgressBar(true);
    u.ShowProgress(true);
    u.ProcessEvents();

    const QString libraryFolder = QDir::cleanPath(g_.LibraryFolder);
    followNotedMoves(libraryFolder, report.Problems);

    // ---- analysis: one look at each row's file, none at its contents ----
    QStringList paths;
    paths.reserve(n);
    QHash<QString, int> lastRowOf;  // of several rows of one path, the last stays
    lastRowOf.reserve(n);
    for (int i = 0; i < n; ++i) {
        paths.append(list_.Row(i).Path());
        lastRowOf.insert(paths.back(), i);
    }
    std::vector<char> leaving(size_t(n), 0);
    std::vector<int> changed;
    QHash<QString, int> rowsInFolder;  // the rows that stay, by folder text (with its "/")
    QSet<FileId> listedFiles;          // the files those rows name
    listedFiles.reserve(n);
    std::vector<FileFacts> facts;
    // A folder that goes away while the refresh runs (renamed, its disk gone) makes every file
    // after it fail or look missing: asked when something failed, it is said once, in place of
    // a line for each file, and nothing more is read or removed.
    QString gone;
    const auto folderWent = [&] {
        if (gone.isEmpty())
            gone = FolderGone();
        return !gone.isEmpty();
    };
    // A file that cannot be looked at (its folder cannot be read) is not missing: its row stays
    // as it is, and the report names each such folder once, with the count of its rows.
    QMap<QString, int> unseenRows;
    QHash<QString, QString> unseenIn;  // a folder text and look's error, and what it tells
    const auto unseen = [&](const QString& path, const FileFacts& file) {
        if (file.Exists)
            return false;
        const QString key = GetFolderPart(path) + QLatin1Char('\n') + QString::number(file.Error);
        auto known = unseenIn.constFind(key);
        if (known == unseenIn.constEnd())
            known = unseenIn.insert(key, unseenWhy(path, file));
        if (known->isEmpty())
            return false;
        ++unseenRows[*known];
        return true;
    };
    bool selectedUnseen = false;
    for (int i = 0; i < n; ++i) {
        if (i % AnalysisBlock == 0)
            StatFiles(paths, i, std::min(AnalysisBlock, n - i), facts);
        const LibraryRow& row = list_.Row(i);
        u.SetProgress(i + 1, n);
        if ((i + 1) % AnalysisItemEvery == 0 || i + 1 == n)
            u.SetItem(QStringLiteral("Track %1 from %2: %3").arg(i + 1).arg(n).arg(row.FileName));
        u.ProcessEvents();
        const FileFacts& file = facts[size_t(i % AnalysisBlock)];
        if (lastRowOf.value(paths.at(i)) == i && RowInsideFolder(row, libraryFolder) && unseen(paths.at(i), file)) {
            selectedUnseen = selectedUnseen || i == selected;
            ++rowsInFolder[AddBackslash(row.Folder)];
            continue;
        }
        // Of several rows of one file (one path, or two paths of one file), one stays. A row
        // that names a file outside the library folder (another library's, one the open could
        // not place) is a missing file: the walk below finds the library's own.
        if (!file.Exists || lastRowOf.value(paths.at(i)) != i || listedFiles.contains({file.Device, file.Inode})
            || !RowInsideFolder(row, libraryFolder)) {
            leaving[size_t(i)] = 1;
            continue;
        }
        if (file.LastChanged != row.LastChanged || file.FileLength != row.FileLength)
            changed.push_back(i);
        listedFiles.insert({file.Device, file.Inode});
        ++rowsInFolder[AddBackslash(row.Folder)];
    }
    u.SetPhase(QString());
    u.SetItem(QString());
    u.SetProgress(0, n);

    // ---- re-reading the rows of changed files ----
    if (!changed.empty()) {
        const int m = int(changed.size());
        u.SetPhase(QStringLiteral("Refreshing existing Library tracks"));
        QStringList changedPaths;
        for (int r : changed)
            changedPaths.append(paths.at(r));
        // Read whole, or (when the file is still being written) left for the next refresh.
        ScanReader reader(changedPaths, thumbnails(), 0, false);
        for (int k = 0; k < m; ++k) {
            const int r = changed[size_t(k)];
            u.SetProgress(k + 1, m);
            u.SetItem(QStringLiteral("Refreshing ") + list_.Row(r).FileName);
            u.ProcessEvents();
            const ScannedTrack t = reader.Take(k, idle);
            if (t.kind != ScannedTrack::Kind::Track) {
                if (folderWent())
                    break;
                const FileFacts now = StatFile(changedPaths.at(k));
                if (unseen(changedPaths.at(k), now)) {  // its folder cannot be read now
                    selectedUnseen = selectedUnseen || r == selected;
                } else if (!now.Exists) {  // gone since the analysis
                    leaving[size_t(r)] = 1;
                    --rowsInFolder[AddBackslash(list_.Row(r).Folder)];
                } else {
                    report.Problems.append(t.problem);
                }
                continue;
            }
            if (!t.problem.isEmpty())
                report.Problems.append(t.problem);
            if (!UpdateTrack(r, t.row)) {
                report.Problems.append(changedPaths.at(k)
                                       + QStringLiteral(": the library database did not take its new values (")
                                       + rowError_ + QLatin1Char(')'));
                continue;
            }
            list_.SetRowIcon(
                r, thumbnails_.IconForScannedRow(engine_, t.key, t.row.LastChanged, changedPaths.at(k), k, idle));
            refreshedRows.emplace_back(list_.Row(r).ID, t.row.LastChanged);
            ++report.Refreshed;
        }
        thumbnails_.EndScan();
        u.SetPhase(QString());
        u.SetItem(QString());
        u.SetProgress(0, m);
    }

    // ---- removing rows of missing files and duplicate rows, from the last to the first ----
    // A folder that went away during the analysis made its files look missing: no row goes, and
    // its tree is not walked.
    const bool goneBeforeRemoval = folderWent();
    std::vector<int> removals;
    for (int i = 0; i < n && gone.isEmpty(); ++i) {
        if (leaving[size_t(i)])
            removals.push_back(i);
    }
    if (!removals.empty()) {
        const int m = int(removals.size());
        u.SetPhase(QStringLiteral("Removing non-existing and duplicate tracks"));
        // From the last to the first, as the window shows them.
        std::vector<int> order(removals.rbegin(), removals.rend());
        int shown = 0;
        const std::vector<int> kept = RemoveTracks(order, [&](int r) {
            removedIds.push_back(list_.Row(r).ID);
            u.SetProgress(++shown, m);
            u.SetItem(QStringLiteral("Removing ") + list_.Row(r).FileName);
            u.ProcessEvents();
        });
        for (const int r : kept) {
            leaving[size_t(r)] = 0;
            report.Problems.append(paths.at(r) + QStringLiteral(": the library database kept its row (") + rowError_
                                   + QLatin1Char(')'));
        }
        const size_t removed = removals.size() - kept.size();
        report.Removed = qint64(removed);
        if (list_.Count() > 0)
            SelectRow(0);
    }

    // ---- scanning the tree: the folders that hold MP3 files, and how many ----
    u.SetPhase(QString());
    u.SetItem(QString());
    u.SetProgress(0, 1);
    u.ShowProgressBar(false);
    ScannedFolders.clear();
    ScannedFileCounts.clear();
    ScannedFolderCount = 0;
    if (gone.isEmpty()) {
        // Every folder of a tree that goes during the walk would be a line of its own.
        const qsizetype walkLines = report.Problems.size();
        RefreshScan(g_.LibraryFolder, true, &report.Problems);
        if (report.Problems.size() > walkLines && folderWent()) {
            report.Problems.resize(walkLines);
            ScannedFolders.clear();
            ScannedFileCounts.clear();
            ScannedFolderCount = 0;
        }
    }
    if (gone.isEmpty() && !unseenRows.isEmpty()) {
        // The walk's line of a folder whose rows stay would say its tracks are left out: the
        // folder's one line says what became of them.
        report.Problems.removeIf([&](const QString& line) {
            for (auto it = unseenRows.cbegin(); it != unseenRows.cend(); ++it) {
                if (line == UnreadableFolderLine(it.key(), FolderTracks::LeftOut))
                    return true;
            }
            return false;
        });
        QStringList lines;
        for (auto it = unseenRows.cbegin(); it != unseenRows.cend(); ++it)
            lines.append(UnreadableFolderLine(it.key(), FolderTracks::KeepRows, it.value()));
        report.Problems = lines + report.Problems;
    }
    u.ShowProgressBar(true);

    // ---- merging: a folder is read only when it holds more MP3 files than rows stay in it ----
    // Folders are matched by their whole text, so a folder missing from the scan or spelt in
    // another letter case never shifts the others; a file is new only when no staying row names
    // it, by its path or as the same file.
    const int scanned = ScannedFolderCount;
    u.SetPhase(QStringLiteral("Sorting Library Folders"));
    std::vector<int> order(static_cast<size_t>(scanned));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [this](int a, int b) { return ScannedFolders.at(a) < ScannedFolders.at(b); });
    const auto listed = [&](const QString& path) {
        const auto it = lastRowOf.constFind(path);
        return it != lastRowOf.constEnd() && !leaving[size_t(it.value())];
    };
    QStringList newPaths;
    for (int s = 0; s < scanned; ++s) {
        const int f = order[size_t(s)];
        const QString& folder = ScannedFolders.at(f);
        u.SetPhase(QStringLiteral("Scanning Library folders"));
        u.SetProgress(s + 1, scanned);
        u.ProcessEvents();
        if (ScannedFileCounts.at(f) <= rowsInFolder.value(folder))
            continue;
        platform::FileListBox files;
        files.Path = folder;
        files.Pattern = QStringLiteral("*.mp3");
        files.Refresh();
        // Shut since the walk listed it: the files it counted are left out, and said so once
        // (the folder text ends in its "/"). One gone since has no files to leave out.
        if (files.Entries().isEmpty()) {
            const int error = FolderReadError(folder);
            if (error != 0 && error != ENOENT && error != ENOTDIR && !folderWent())
                report.Problems.append(
                    UnreadableFolderLine(UnreadableFolder(folder.chopped(1), error), FolderTracks::NewLeftOut));
        }
        for (const QString& name : files.Entries()) {
            const QString path = folder + name;
            if (listed(path))
                continue;
            const FileFacts file = StatFile(path);
            if (!file.Exists || listedFiles.contains({file.Device, file.Inode}))
                continue;
            listedFiles.insert({file.Device, file.Inode});
            newPaths.append(path);
        }
    }

    // ---- adding the new files ----
    if (!newPaths.isEmpty()) {
        QString shownFolder;
        const auto showing = [&](int i) {
            const QString folder = GetFolderPart(newPaths.at(i));
            if (folder != shownFolder) {
                shownFolder = folder;
                u.SetPhase(QStringLiteral("Reading Folder: ") + AddBackslash(folder));
            }
            u.SetItem(QStringLiteral("Adding Track ") + GetFileNamePart(newPaths.at(i)));
            u.SetProgress(i + 1, newPaths.size());
        };
        ScanReport scan;
        addScannedTracks(newPaths, showing, true, false, scan, &gone);
        report.Added = scan.Added;
        report.Problems += scan.Problems;
    }
    if (!gone.isEmpty())
        report.Problems.prepend(gone
                                + (goneBeforeRemoval ? QStringLiteral(" No row was removed.")
                                                     : QStringLiteral(" The files not read yet are left for "
                                                                      "the next refresh.")));

    // ---- ending ----
    if (!writes.Finish()) {
        // A failed commit took the last changes back and the list shows the table again: the
        // report counts what the table kept and names the new files it did not.
        const QString why = rowError_;
        report.Refreshed = std::count_if(refreshedRows.begin(), refreshedRows.end(), [this](const auto& row) {
            const int at = list_.FindID(row.first);
            return at >= 0 && list_.Row(at).LastChanged == row.second;
        });
        report.Removed =
            std::count_if(removedIds.begin(), removedIds.end(), [this](qint64 id) { return list_.FindID(id) < 0; });
        QSet<QString> kept;
        for (int i = 0; i < list_.Count(); ++i)
            kept.insert(list_.Row(i).Path());
        report.Added = 0;
        for (const QString& path : newPaths) {
            if (kept.contains(path))
                ++report.Added;
            else
                report.Problems.append(path + QStringLiteral(": the library database did not keep it (") + why
                                       + QLatin1Char(')'));
        }
        report.Problems.append(QStringLiteral("The library database could not keep the last changes: ") + why);
    }
    SaveSearchCacheIfDirty();
    Sort_MP3_List();
    if (selected >= 0 && list_.Count() > 0) {
        const int again = list_.FindID(selectedId);
        if (again >= 0) {
            SelectRow(again);
            // A track whose folder went or cannot be read would be "not found": the report
            // below says why.
            if (host_ && gone.isEmpty() && !selectedUnseen)
                host_->ShowSelectedTrack();
        } else {
            MP3Find(selectedName, 0, 1, true);
        }
    }
    u.ShowProgress(false);
    QString text = QStringLiteral("%1 tracks were removed.\n\r%2 tracks were refreshed.\n\r%3 tracks were added.")
                       .arg(report.Removed)
                       .arg(report.Refreshed)
                       .arg(report.Added);
    if (!report.Problems.isEmpty())
        text += QStringLiteral("\r\n\r\n")
                + ProblemList(QStringLiteral("These files could not be handled:"), report.Problems);
    MessageBox(text, MsgButtons::Ok, RefreshReportTitle);
    g_.LibraryTrackCount = list_.Count();
    if (!g_.CurrentOptionSection.isEmpty())
        g_.SaveLibraryTrackCount();
    if (host_)
        host_->RequestMenuUpdate();
    return report;
}

}  // namespace songdeck::library
