// Folder scanning: the two walks over a library's tree.
#include "library/TrackLibrary.h"

#include "common/Global.h"
#include "platform/Helpers.h"

#include <QSet>
#include <QStringBuilder>

namespace songdeck::library {

ScanReport TrackLibrary::DirectoryScan(const QString& folder, bool recurse)
{
    ScanReport report;
    JobUi& u = ui();
    QVector<Mp3Folder> folders;
    QStringList paths;
    // The readers start on a folder's files as soon as the walk lists them.
    ScanReader reader(thumbnails());
    WalkMp3Folders(
        folder, recurse,
        [&](Mp3Folder&& f) {
            const QString prefix = AddBackslash(f.Folder);
            QStringList listed;
            listed.reserve(f.Files.size());
            for (const QString& name : f.Files)
                listed.append(prefix + name);
            reader.Add(listed);
            paths.append(listed);
            folders.append(std::move(f));
        },
        [&u] { u.ProcessEvents(); }, QString(), [&report](const QString& line) { report.Problems.append(line); });
    reader.Finish();
    if (paths.isEmpty())
        return report;

    // The window follows the walk: folder by folder, the files of each counted from 1.
    int f = -1, first = 0, next = 0;
    const auto showing = [&](int i) {
        while (i >= next) {
            first = next;
            next += int(folders[++f].Files.size());
            u.SetPhase(QStringLiteral("Reading Folder: ") + folders[f].Folder);
        }
        const int count = next - first;
        u.SetProgress(i - first, count - 1);
        // Once a file: built in one allocation.
        u.SetItem(QStringView(u"Checking Track ") % QString::number(i - first + 1) % QStringView(u" from ")
                  % QString::number(count) % QStringView(u": ") % folders[f].Files[i - first]);
    };
    addScannedTracks(reader, paths, showing, false, true, report);
    return report;
}

void TrackLibrary::addScannedTracks(const QStringList& paths, const std::function<void(int)>& showing, bool feedSearch,
                                    bool firstClears, ScanReport& report, QString* gone)
{
    ScanReader reader(paths, thumbnails());
    addScannedTracks(reader, paths, showing, feedSearch, firstClears, report, gone);
}

void TrackLibrary::addScannedTracks(ScanReader& reader, const QStringList& paths,
                                    const std::function<void(int)>& showing, bool feedSearch, bool firstClears,
                                    ScanReport& report, QString* gone)
{
    JobUi& u = ui();
    // The readers go ahead on their threads; rows enter the table and the list here, in order.
    WriteBatch batch(*this);
    RowBatch rows(*this);
    list_.Reserve(list_.Count() + int(paths.size()));
    const auto idle = [&u] { u.ProcessEvents(); };
    // A file reached by two paths (a hard link, a second link to it) is one track: the first
    // path the walk met names it.
    QSet<std::pair<quint64, quint64>> files;
    files.reserve(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        showing(i);
        u.ProcessEvents();
        ScannedTrack t = reader.Take(i, idle);
        if (gone && t.kind == ScannedTrack::Kind::Unreadable) {
            *gone = FolderGone();
            if (!gone->isEmpty())
                break;
        }
        if (!t.problem.isEmpty())
            report.Problems.append(t.problem);
        if (t.kind != ScannedTrack::Kind::Track)
            continue;
        if (files.contains({t.Device, t.Inode}))
            continue;
        files.insert({t.Device, t.Inode});
        const auto firstOne = [&] {
            if (++g_.LibraryTrackCount == 1 && firstClears)
                list_.Clear();
        };
        const QString lastChanged = t.row.LastChanged;  // the row itself moves into the list
        const auto icon = [&] {
            return thumbnails_.IconForScannedRow(engine_, t.key, lastChanged, paths.at(i), i, idle);
        };
        if (addTrack(std::move(t.row), icon, feedSearch, firstOne) < 0) {
            report.Problems.append(paths.at(i) + QStringLiteral(": the library database did not take it (") + rowError_
                                   + QLatin1Char(')'));
            continue;
        }
        ++report.Added;
    }
    thumbnails_.EndScan();
}

void TrackLibrary::RefreshScan(const QString& folder, bool recurse, QStringList* problems)
{
    // Only folders that hold MP3 names matter here: the walk lists each folder once and reads
    // no file.
    JobUi& u = ui();
    WalkMp3Folders(
        folder, recurse,
        [&](Mp3Folder&& f) {
            ++ScannedFolderCount;
            ScannedFolders.append(AddBackslash(f.Folder));
            ScannedFileCounts.append(int(f.Files.size()));
            u.SetPhase(QStringLiteral("Scanning Library Folder: ") + f.Folder);
            u.ProcessEvents();
        },
        [] {}, QString(),
        [problems](const QString& line) {
            if (problems)
                problems->append(line);
        });
}

}  // namespace songdeck::library
