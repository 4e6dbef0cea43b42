// Folder scanning: the two walks over a library's tree.
#include "library/TrackLibrary.h"

#include "common/Global.h"
#include "platform/Helpers.h"

namespace songdeck::library {

ScanReport TrackLibrary::DirectoryScan(const QString& folder, bool recurse)
{
    ScanReport report;
    JobUi& u = ui();
    QVector<Mp3Folder> folders;
    QStringList paths;
    WalkMp3Folders(
        folder, recurse,
        [&](Mp3Folder&& f) {
            const QString prefix = AddBackslash(f.Folder);
            for (const QString& name : f.Files)
                paths.append(prefix + name);
            folders.append(std::move(f));
        },
        [&u] { u.ProcessEvents(); });
    if (paths.isEmpty())
        return report;

    // The readers go ahead on their threads; rows enter the table and the list here, in walk order.
    ScanReader reader(paths, thumbnails_);
    LibraryDatabase::Batch batch(db_);
    RowBatch rows(*this);
    const auto idle = [&u] { u.ProcessEvents(); };
    int i = 0;
    for (const Mp3Folder& f : folders) {
        u.SetPhase(QStringLiteral("Reading Folder: ") + f.Folder);
        const int count = int(f.Files.size());
        for (int j = 0; j < count; ++j, ++i) {
            u.SetProgress(j, count - 1);
            u.SetItem(QStringLiteral("Checking Track %1 from %2: %3").arg(j + 1).arg(count).arg(f.Files[j]));
            u.ProcessEvents();
            ScannedTrack t = reader.Take(i, idle);
            if (!t.problem.isEmpty())
                report.Problems.append(t.problem);
            if (t.kind != ScannedTrack::Kind::Track)
                continue;
            t.row.ID = GetNextID();
            if (!insertRecord(t.row)) {
                report.Problems.append(paths.at(i) + QStringLiteral(": the library database did not take it (")
                                       + db_.LastError() + QLatin1Char(')'));
                continue;
            }
            if (++g_.LibraryTrackCount == 1)
                list_.Clear();
            const int icon = thumbnails_.IconForScannedRow(engine_, t.key, t.row.LastChanged, paths.at(i), i, idle);
            addEntry(t.row, icon);
            ++report.Added;
            batch.Step();
        }
    }
    thumbnails_.EndScan();
    return report;
}

void TrackLibrary::RefreshScan(const QString& folder, bool recurse)
{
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
        [] {});
}

}  // namespace songdeck::library
