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

// One refresh in place, step by step: the steps share the working lists of the run.
class TrackLibrary::InPlaceRefresh {
public:
    // Remembers the selected track, locks the window, begins the batch and shows the analysis.
    explicit InPlaceRefresh(TrackLibrary& library);
    // The row of a file that a noted move took to its new name names it there; the row of a
    // noted copy whole beside its place, about to take it, is no missing file's.
    void FollowNotedMoves();
    // One look at each row's file, none at its contents: which rows stay, which go, which files
    // changed.
    void Analyse();
    // The rows of changed files read again.
    void ReadChanged();
    // The rows of missing files and duplicate rows removed, from the last to the first.
    void RemoveLeaving();
    // The folders of the tree that hold MP3 files, and how many.
    void WalkTree();
    // The files of the tree that no row names: no staying row of the list, nor a row of the
    // table as it stands now, nor the row of a noted move that brought the file there.
    QStringList NewFiles();
    void Add(const QStringList& paths);
    // The batch ended, the list sorted, the track selected again and the report shown.
    RefreshReport End();

private:
    // A folder that goes away while the refresh runs (renamed, its disk gone) makes every file
    // after it fail or look missing: asked when something failed, it is said once, in place of
    // a line for each file, and nothing more is read or removed.
    bool folderWent();
    // A file that cannot be looked at (its folder cannot be read) is not missing: its row stays
    // as it is, and the report names each such folder once, with the count of its rows.
    bool unseen(const QString& path, const FileFacts& file);
    // Of the files found, those the table names now, or that a noted move brought to the name
    // it is making or passing through: another program may have moved them since this list
    // was read and written their rows (a Relocate beside this refresh), or be moving them.
    QSet<QString> namedInTable(const QStringList& found);

    TrackLibrary& lib_;
    LibraryListModel& list_;
    JobUi& u_;
    RefreshReport report_;
    // The selected track is selected again at the end.
    const int selected_;
    const qint64 selectedId_;
    const QString selectedName_;
    JobLock lock_;
    // One batch for the whole refresh: should a commit fail, the list is read again from the
    // table only at its end, when no position is needed any more.
    WriteBatch writes_;
    const int n_;
    const QString libraryFolder_;
    std::vector<std::pair<qint64, QString>> refreshedRows_;  // ID and new last-changed text
    std::vector<qint64> removedIds_;
    QStringList paths_;              // of each row
    QHash<QString, int> lastRowOf_;  // of several rows of one path, the last stays
    std::vector<char> leaving_;
    std::vector<int> changed_;
    QHash<QString, int> rowsInFolder_;  // the rows that stay, by folder text (with its "/")
    QSet<FileId> listedFiles_;          // the files those rows name
    QHash<qint64, QString> arriving_;   // noted copies about to take their places: row ID, place
    QString gone_;
    bool goneBeforeRemoval_ = false;
    QMap<QString, int> unseenRows_;
    QHash<QString, QString> unseenIn_;  // a folder text and look's error, and what it tells
    bool selectedUnseen_ = false;
    QStringList newPaths_;
};

TrackLibrary::InPlaceRefresh::InPlaceRefresh(TrackLibrary& library)
    : lib_(library),
      list_(library.list_),
      u_(library.ui()),
      selected_(library.SelectedRow()),
      selectedId_(selected_ >= 0 ? list_.Row(selected_).ID : 0),
      selectedName_(selected_ >= 0 ? list_.Row(selected_).FileName : QString()),
      lock_(u_),
      writes_(library),
      n_(list_.Count()),
      libraryFolder_(QDir::cleanPath(library.g_.LibraryFolder))
{
    u_.SetPhase(QStringLiteral("Analysing Library Tracks"));
    u_.SetItem(QString());
    u_.SetProgress(0, n_);
    u_.ShowProgressBar(true);
    u_.ShowProgress(true);
    u_.ProcessEvents();
}

bool TrackLibrary::InPlaceRefresh::folderWent()
{
    if (gone_.isEmpty())
        gone_ = lib_.FolderGone();
    return !gone_.isEmpty();
}

bool TrackLibrary::InPlaceRefresh::unseen(const QString& path, const FileFacts& file)
{
    if (file.Exists)
        return false;
    const QString key = GetFolderPart(path) + QLatin1Char('\n') + QString::number(file.Error);
    auto known = unseenIn_.constFind(key);
    if (known == unseenIn_.constEnd())
        known = unseenIn_.insert(key, unseenWhy(path, file));
    if (known->isEmpty())
        return false;
    ++unseenRows_[*known];
    return true;
}

void TrackLibrary::InPlaceRefresh::FollowNotedMoves()
{
    // The file of a move noted and not yet settled (another program's that is being made, a
    // killed run's whose note waits until its old folder can be read) may be at its new name
    // while its row still names the old one. Found there (PendingMove::IsNoted), it is that
    // row's file, which names it there now: it would otherwise go as a missing file's (or stay
    // as one that cannot be looked at) while the file comes in again as a new track.
    QHash<qint64, LibraryDatabase::PendingMove> arrived;  // by the row's ID
    for (const LibraryDatabase::PendingMove& m : lib_.db_.NotedFileMoves()) {
        if (m.Device == 0 && m.Inode == 0)
            continue;  // a note placed in a copy: its file is known by no inode
        // A copy into the library (another program's import) has its row before it takes its
        // place: that row would otherwise go as a missing file's while the copy comes in.
        if (m.From.isEmpty()) {
            if (m.IsNoted(StatFile(m.Via)))
                arriving_.insert(m.Row, m.To);
            continue;
        }
        // At both names, it is there for a moment only (a link made, the old one not yet gone).
        if (m.IsNoted(StatFile(m.To)) && !m.IsNoted(StatFile(m.From)))
            arrived.insert(m.Row, m);
    }
    for (int i = 0; i < list_.Count() && !arrived.isEmpty(); ++i) {
        const auto it = arrived.constFind(list_.Row(i).ID);
        if (it == arrived.cend() || list_.Row(i).Path() != it->From)
            continue;
        LibraryRow row = list_.Row(i);
        row.Folder = GetFolderPart(it->To);
        row.FileName = GetFileNamePart(it->To);
        if (!RowInsideFolder(row, libraryFolder_) || !TrackInsideLibrary(it->To, libraryFolder_))
            continue;
        if (!lib_.UpdateTrack(i, row))
            report_.Problems.append(it->To + QStringLiteral(": the library database did not take its new place (")
                                    + lib_.rowError_ + QLatin1Char(')'));
    }
}

void TrackLibrary::InPlaceRefresh::Analyse()
{
    paths_.reserve(n_);
    lastRowOf_.reserve(n_);
    for (int i = 0; i < n_; ++i) {
        paths_.append(list_.Row(i).Path());
        lastRowOf_.insert(paths_.back(), i);
    }
    leaving_.assign(size_t(n_), 0);
    listedFiles_.reserve(n_);
    std::vector<FileFacts> facts;
    for (int i = 0; i < n_; ++i) {
        if (i % AnalysisBlock == 0)
            StatFiles(paths_, i, std::min(AnalysisBlock, n_ - i), facts);
        const LibraryRow& row = list_.Row(i);
        u_.SetProgress(i + 1, n_);
        if ((i + 1) % AnalysisItemEvery == 0 || i + 1 == n_)
            u_.SetItem(QStringLiteral("Track %1 from %2: %3").arg(i + 1).arg(n_).arg(row.FileName));
        u_.ProcessEvents();
        const FileFacts& file = facts[size_t(i % AnalysisBlock)];
        const bool last = lastRowOf_.value(paths_.at(i)) == i;
        const bool inside = RowInsideFolder(row, libraryFolder_);
        if (last && inside && unseen(paths_.at(i), file)) {
            selectedUnseen_ = selectedUnseen_ || i == selected_;
            ++rowsInFolder_[AddBackslash(row.Folder)];
            continue;
        }
        if (!file.Exists && arriving_.value(row.ID) == paths_.at(i))
            continue;  // its file is on its way: neither missing nor there to be counted
        // Of several rows of one file (one path, or two paths of one file), one stays. A row
        // that names a file outside the library folder (another library's, one the open could
        // not place) is a missing file: the walk below finds the library's own.
        if (!file.Exists || !last || listedFiles_.contains({file.Device, file.Inode}) || !inside) {
            leaving_[size_t(i)] = 1;
            continue;
        }
        if (file.LastChanged != row.LastChanged || file.FileLength != row.FileLength)
            changed_.push_back(i);
        listedFiles_.insert({file.Device, file.Inode});
        ++rowsInFolder_[AddBackslash(row.Folder)];
    }
    u_.SetPhase(QString());
    u_.SetItem(QString());
    u_.SetProgress(0, n_);
}

void TrackLibrary::InPlaceRefresh::ReadChanged()
{
    if (changed_.empty())
        return;
    const auto idle = [this] { u_.ProcessEvents(); };
    const int m = int(changed_.size());
    u_.SetPhase(QStringLiteral("Refreshing existing Library tracks"));
    QStringList changedPaths;
    for (int r : changed_)
        changedPaths.append(paths_.at(r));
    // Read whole, or (when the file is still being written) left for the next refresh.
    ScanReader reader(changedPaths, lib_.thumbnails(), 0, false);
    for (int k = 0; k < m; ++k) {
        const int r = changed_[size_t(k)];
        u_.SetProgress(k + 1, m);
        u_.SetItem(QStringLiteral("Refreshing ") + list_.Row(r).FileName);
        u_.ProcessEvents();
        const ScannedTrack t = reader.Take(k, idle);
        if (t.kind != ScannedTrack::Kind::Track) {
            if (folderWent())
                break;
            const FileFacts now = StatFile(changedPaths.at(k));
            if (unseen(changedPaths.at(k), now)) {  // its folder cannot be read now
                selectedUnseen_ = selectedUnseen_ || r == selected_;
            } else if (!now.Exists) {  // gone since the analysis
                leaving_[size_t(r)] = 1;
                --rowsInFolder_[AddBackslash(list_.Row(r).Folder)];
            } else {
                report_.Problems.append(t.problem);
            }
            continue;
        }
        if (!t.problem.isEmpty())
            report_.Problems.append(t.problem);
        if (!lib_.UpdateTrack(r, t.row)) {
            report_.Problems.append(changedPaths.at(k)
                                    + QStringLiteral(": the library database did not take its new values (")
                                    + lib_.rowError_ + QLatin1Char(')'));
            continue;
        }
        list_.SetRowIcon(
            r, lib_.thumbnails_.IconForScannedRow(lib_.engine_, t.key, t.row.LastChanged, changedPaths.at(k), k, idle));
        refreshedRows_.emplace_back(list_.Row(r).ID, t.row.LastChanged);
        ++report_.Refreshed;
    }
    lib_.thumbnails_.EndScan();
    u_.SetPhase(QString());
    u_.SetItem(QString());
    u_.SetProgress(0, m);
}

void TrackLibrary::InPlaceRefresh::RemoveLeaving()
{
    // A folder that went away during the analysis made its files look missing: no row goes, and
    // its tree is not walked.
    goneBeforeRemoval_ = folderWent();
    std::vector<int> removals;
    for (int i = 0; i < n_ && gone_.isEmpty(); ++i) {
        if (leaving_[size_t(i)])
            removals.push_back(i);
    }
    if (removals.empty())
        return;
    const int m = int(removals.size());
    u_.SetPhase(QStringLiteral("Removing non-existing and duplicate tracks"));
    // From the last to the first, as the window shows them.
    std::vector<int> order(removals.rbegin(), removals.rend());
    int shown = 0;
    const std::vector<int> kept = lib_.RemoveTracks(order, [&](int r) {
        removedIds_.push_back(list_.Row(r).ID);
        u_.SetProgress(++shown, m);
        u_.SetItem(QStringLiteral("Removing ") + list_.Row(r).FileName);
        u_.ProcessEvents();
    });
    for (const int r : kept) {
        leaving_[size_t(r)] = 0;
        report_.Problems.append(paths_.at(r) + QStringLiteral(": the library database kept its row (") + lib_.rowError_
                                + QLatin1Char(')'));
    }
    report_.Removed = qint64(removals.size() - kept.size());
    if (list_.Count() > 0)
        lib_.SelectRow(0);
}

void TrackLibrary::InPlaceRefresh::WalkTree()
{
    u_.SetPhase(QString());
    u_.SetItem(QString());
    u_.SetProgress(0, 1);
    u_.ShowProgressBar(false);
    lib_.ScannedFolders.clear();
    lib_.ScannedFileCounts.clear();
    lib_.ScannedFolderCount = 0;
    if (gone_.isEmpty()) {
        // Every folder of a tree that goes during the walk would be a line of its own.
        const qsizetype walkLines = report_.Problems.size();
        lib_.RefreshScan(lib_.g_.LibraryFolder, true, &report_.Problems);
        if (report_.Problems.size() > walkLines && folderWent()) {
            report_.Problems.resize(walkLines);
            lib_.ScannedFolders.clear();
            lib_.ScannedFileCounts.clear();
            lib_.ScannedFolderCount = 0;
        }
    }
    if (gone_.isEmpty() && !unseenRows_.isEmpty()) {
        // The walk's line of a folder whose rows stay would say its tracks are left out: the
        // folder's one line says what became of them.
        report_.Problems.removeIf([&](const QString& line) {
            for (auto it = unseenRows_.cbegin(); it != unseenRows_.cend(); ++it) {
                if (line == UnreadableFolderLine(it.key(), FolderTracks::LeftOut))
                    return true;
            }
            return false;
        });
        QStringList lines;
        for (auto it = unseenRows_.cbegin(); it != unseenRows_.cend(); ++it)
            lines.append(UnreadableFolderLine(it.key(), FolderTracks::KeepRows, it.value()));
        report_.Problems = lines + report_.Problems;
    }
    u_.ShowProgressBar(true);
}

QStringList TrackLibrary::InPlaceRefresh::NewFiles()
{
    // A folder is read only when it holds more MP3 files than rows stay in it. Folders are
    // matched by their whole text, so a folder missing from the scan or spelt in another letter
    // case never shifts the others; a file is new only when no staying row names it, by its path
    // or as the same file.
    const QStringList& folders = lib_.ScannedFolders;
    const int scanned = lib_.ScannedFolderCount;
    u_.SetPhase(QStringLiteral("Sorting Library Folders"));
    std::vector<int> order(static_cast<size_t>(scanned));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&folders](int a, int b) { return folders.at(a) < folders.at(b); });
    const auto listed = [&](const QString& path) {
        const auto it = lastRowOf_.constFind(path);
        return it != lastRowOf_.constEnd() && !leaving_[size_t(it.value())];
    };
    QStringList found;
    for (int s = 0; s < scanned; ++s) {
        const int f = order[size_t(s)];
        const QString& folder = folders.at(f);
        u_.SetPhase(QStringLiteral("Scanning Library folders"));
        u_.SetProgress(s + 1, scanned);
        u_.ProcessEvents();
        if (lib_.ScannedFileCounts.at(f) <= rowsInFolder_.value(folder))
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
                report_.Problems.append(
                    UnreadableFolderLine(UnreadableFolder(folder.chopped(1), error), FolderTracks::NewLeftOut));
        }
        for (const QString& name : files.Entries()) {
            const QString path = folder + name;
            if (listed(path))
                continue;
            const FileFacts file = StatFile(path);
            if (!file.Exists || listedFiles_.contains({file.Device, file.Inode}))
                continue;
            listedFiles_.insert({file.Device, file.Inode});
            found.append(path);
        }
    }
    // A row this list takes for a missing file's (its removal perhaps refused while the other
    // program held the table) would otherwise get a second one at the file's new name.
    const QSet<QString> named = namedInTable(found);
    found.removeIf([&named](const QString& path) { return named.contains(path); });
    return found;
}

QSet<QString> TrackLibrary::InPlaceRefresh::namedInTable(const QStringList& found)
{
    QSet<QString> named;
    if (found.isEmpty())
        return named;
    const QSet<QString> paths(found.cbegin(), found.cend());
    lib_.db_.ReadAll([&](LibraryRow& row) {
        if (paths.contains(row.Path()))
            named.insert(row.Path());
    });
    for (const LibraryDatabase::PendingMove& m : lib_.db_.NotedFileMoves()) {
        for (const QString& to : {m.To, m.Via}) {
            if (paths.contains(to) && m.IsNoted(StatFile(to)))
                named.insert(to);
        }
    }
    return named;
}

void TrackLibrary::InPlaceRefresh::Add(const QStringList& paths)
{
    newPaths_ = paths;
    if (paths.isEmpty())
        return;
    QString shownFolder;
    const auto showing = [&](int i) {
        const QString folder = GetFolderPart(paths.at(i));
        if (folder != shownFolder) {
            shownFolder = folder;
            u_.SetPhase(QStringLiteral("Reading Folder: ") + AddBackslash(folder));
        }
        u_.SetItem(QStringLiteral("Adding Track ") + GetFileNamePart(paths.at(i)));
        u_.SetProgress(i + 1, paths.size());
    };
    ScanReport scan;
    lib_.addScannedTracks(paths, showing, true, false, scan, &gone_);
    report_.Added = scan.Added;
    report_.Problems += scan.Problems;
}

RefreshReport TrackLibrary::InPlaceRefresh::End()
{
    if (!gone_.isEmpty())
        report_.Problems.prepend(gone_
                                 + (goneBeforeRemoval_ ? QStringLiteral(" No row was removed.")
                                                       : QStringLiteral(" The files not read yet are left for "
                                                                        "the next refresh.")));
    if (!writes_.Finish()) {
        // A failed commit took the last changes back and the list shows the table again: the
        // report counts what the table kept and names the new files it did not.
        const QString why = lib_.rowError_;
        report_.Refreshed = std::count_if(refreshedRows_.begin(), refreshedRows_.end(), [this](const auto& row) {
            const int at = list_.FindID(row.first);
            return at >= 0 && list_.Row(at).LastChanged == row.second;
        });
        report_.Removed =
            std::count_if(removedIds_.begin(), removedIds_.end(), [this](qint64 id) { return list_.FindID(id) < 0; });
        QSet<QString> kept;
        for (int i = 0; i < list_.Count(); ++i)
            kept.insert(list_.Row(i).Path());
        report_.Added = 0;
        for (const QString& path : std::as_const(newPaths_)) {
            if (kept.contains(path))
                ++report_.Added;
            else
                report_.Problems.append(path + QStringLiteral(": the library database did not keep it (") + why
                                        + QLatin1Char(')'));
        }
        report_.Problems.append(QStringLiteral("The library database could not keep the last changes: ") + why);
    }
    lib_.SaveSearchCacheIfDirty();
    lib_.Sort_MP3_List();
    if (selected_ >= 0 && list_.Count() > 0) {
        const int again = list_.FindID(selectedId_);
        if (again >= 0) {
            lib_.SelectRow(again);
            // A track whose folder went or cannot be read would be "not found": the report
            // below says why.
            if (lib_.host_ && gone_.isEmpty() && !selectedUnseen_)
                lib_.host_->ShowSelectedTrack();
        } else {
            lib_.MP3Find(selectedName_, 0, 1, true);
        }
    }
    u_.ShowProgress(false);
    QString text = QStringLiteral("%1 tracks were removed.\n\r%2 tracks were refreshed.\n\r%3 tracks were added.")
                       .arg(report_.Removed)
                       .arg(report_.Refreshed)
                       .arg(report_.Added);
    if (!report_.Problems.isEmpty())
        text += QStringLiteral("\r\n\r\n")
                + ProblemList(QStringLiteral("These files could not be handled:"), report_.Problems);
    MessageBox(text, MsgButtons::Ok, RefreshReportTitle);
    lib_.g_.LibraryTrackCount = list_.Count();
    if (!lib_.g_.CurrentOptionSection.isEmpty())
        lib_.g_.SaveLibraryTrackCount();
    if (lib_.host_)
        lib_.host_->RequestMenuUpdate();
    return report_;
}

RefreshReport TrackLibrary::refreshInPlace()
{
    InPlaceRefresh run(*this);
    run.FollowNotedMoves();
    run.Analyse();
    run.ReadChanged();
    run.RemoveLeaving();
    run.WalkTree();
    run.Add(run.NewFiles());
    return run.End();
}

}  // namespace songdeck::library
