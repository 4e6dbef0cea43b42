// Opening, creating, loading and clearing a library.
#include "library/TrackLibrary.h"

#include "common/Global.h"
#include "library/FileOrganiser.h"
#include "library/LibraryText.h"
#include "platform/FileDialogs.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace songdeck::library {
namespace {

using platform::MessageBox;
using platform::MsgButtons;
using platform::MsgIcon;

const QString Folders = QStringLiteral("Folders");
const QString LibraryKey = QStringLiteral("Library");
const QString LoadReport = QStringLiteral("Library load report");
const QString ScanReportTitle = QStringLiteral("MP3-scan report");
const QString OpeningALibrary = QStringLiteral("opening a library");

// What the user is told when the library database at path failed as db says.
QString databaseProblem(const QString& path, const LibraryDatabase& db)
{
    return LibraryDatabase::CauseText(db.LastFailure(), path) + QStringLiteral("\r\n") + db.LastError();
}

// Rows looked at to find where a library was made.
constexpr qsizetype PlaceSample = 64;

// Where a library whose rows lie outside its folder was made: the folder F for which the most
// rows looked at name an existing file at their place below F, taken to the same place inside
// folder (its copy, or the library moved there with its database). "" when no row lies outside
// or none is found inside.
QString formerFolder(const LibraryListModel& list, const QString& folder, const std::vector<int>& outside)
{
    QHash<QString, int> votes;
    const qsizetype step = std::max<qsizetype>(1, qsizetype(outside.size()) / PlaceSample);
    for (qsizetype k = 0; k < qsizetype(outside.size()); k += step) {
        const QString path = QDir::cleanPath(list.Row(outside[size_t(k)]).Path());
        // Every folder above the file, the deepest first.
        for (qsizetype slash = path.lastIndexOf(QLatin1Char('/')); slash > 0;
             slash = path.lastIndexOf(QLatin1Char('/'), slash - 1)) {
            if (QFileInfo(folder + path.mid(slash)).isFile())
                ++votes[path.left(slash)];
        }
    }
    QString best;
    int most = 0;
    for (auto it = votes.constBegin(); it != votes.constEnd(); ++it) {
        if (it.value() > most || (it.value() == most && it.key().size() > best.size())) {
            best = it.key();
            most = it.value();
        }
    }
    return best;
}

}  // namespace

QString TrackLibrary::placeRowsInFolder()
{
    const QString folder = QDir::cleanPath(g_.LibraryFolder);
    const QString below = AddBackslash(folder);
    std::vector<int> outside;
    for (int i = 0; i < list_.Count(); ++i) {
        // A folder text as the scan writes it is inside at a look; anything else gets the whole test.
        const QString& f = list_.Row(i).Folder;
        if (f.startsWith(below) && !f.contains(QLatin1String("/.")))
            continue;
        if (!PathInsideFolder(list_.Row(i).Path(), folder))
            outside.push_back(i);
    }
    if (outside.empty())
        return {};
    const QString former = formerFolder(list_, folder, outside);
    if (former.isEmpty())
        return {};
    // Every row of the former folder names the same place in this one; a row whose file is not
    // there is a missing file, as any other, and no command reaches the former folder's files.
    int placed = 0;
    {
        WriteBatch batch(*this);
        for (const int i : outside) {
            LibraryRow row = list_.Row(i);
            const QString from = QDir::cleanPath(row.Folder);
            if (from != former && !from.startsWith(AddBackslash(former)))
                continue;
            row.Folder = folder + from.mid(former.size());
            if (!UpdateTrack(i, row))
                break;  // a database that cannot be written: the rows stay where they were
            ++placed;
        }
        if (!batch.Finish())
            placed = 0;
    }
    if (placed == 0)
        return {};
    if (search_ && !search_->BuildSearchArrays())
        search_->SaveSearchCache(ChangeStamp());  // the same values, under the table's new state
    return QStringLiteral("The library was made in %1: %2 of its tracks now name their files in %3.")
        .arg(former)
        .arg(placed)
        .arg(folder);
}

// A load's report: the track count, where rows were placed, what a killed run left behind and
// could not be removed, and the warning when not every track was found.
QString TrackLibrary::loadReport(bool allFound) const
{
    QString text = QString::number(g_.LibraryTrackCount) + QStringLiteral(" MP3 track(s) in current library.");
    if (!placedNote_.isEmpty())
        text += QStringLiteral("\r\n") + placedNote_;
    if (!allFound)
        text += QStringLiteral("\r\nSome tracks could not be found.");
    if (!leftoversKept_.isEmpty())
        text +=
            QStringLiteral("\r\n\r\n")
            + ProblemList(QStringLiteral("These partial files, left by an interrupted write, could not be removed:"),
                          leftoversKept_);
    return text;
}

QString TrackLibrary::withProblems(const QString& text, const QStringList& problems)
{
    if (problems.isEmpty())
        return text;
    return text + QStringLiteral("\r\n\r\n")
           + ProblemList(QStringLiteral("These files could not be read and were left out:"), problems);
}

// The open library as it was before Open started, to go back to.
struct TrackLibrary::Previous {
    QString folder;
    QString databasePath;
    int trackCount = 0;
    int optionIndex = 0;
    QString optionSection;
};

void TrackLibrary::saveSearchCacheIfBuilding()
{
    if (search_ && search_->BuildSearchArrays())
        search_->SaveSearchCache(ChangeStamp());
}

void TrackLibrary::SaveSearchCacheIfDirty()
{
    if (search_ && search_->SearchArraysDirty())
        search_->SaveSearchCache(ChangeStamp());
}

void TrackLibrary::showFirstRow()
{
    if (host_)
        host_->FocusList();
    if (list_.Count() == 0)
        return;
    SelectRow(0);
    if (host_)
        host_->ShowSelectedTrack();
}

void TrackLibrary::forgetLibrary()
{
    CloseLibraryConnection();
    g_.LibraryFolder.clear();
    g_.LibraryDatabasePath.clear();
    g_.LibraryTrackCount = 0;
    list_.Clear();
    if (search_)
        search_->ResetSearch();
    if (host_)
        host_->RequestMenuUpdate();
}

bool TrackLibrary::loadRows(QString& problem)
{
    // The list keeps its rows until the new ones have been read whole.
    CloseLibraryConnection();
    bool loaded = OpenLibraryConnection();
    if (loaded) {
        if (search_)
            search_->LoadSearchCache(ChangeStamp());
        loaded = LoadLibraryRows();
    }
    placedNote_ = loaded ? placeRowsInFolder() : QString();
    if (!loaded) {
        problem = databaseProblem(g_.LibraryDatabasePath, db_);
        CloseLibraryConnection();
        return false;
    }
    g_.LibraryTrackCount = list_.Count();
    saveSearchCacheIfBuilding();
    if (search_)
        search_->FilterSearchLevel1();
    g_.SaveLibraryTrackCount();
    g_.Store.Set(Folders, LibraryKey, g_.LibraryFolder);
    if (host_)
        host_->LoadLibraryOptions();
    return true;
}

void TrackLibrary::LoadLibrary()
{
    jobs_.Run(QStringLiteral("loading the library"), [this] { loadLibrary(); });
}

void TrackLibrary::loadLibrary()
{
    platform::SettingsStore::Batch settings(g_.Store);  // one write of the settings file
    const qint64 expected = g_.LibraryTrackCount;
    JobUi& u = ui();
    JobLock lock(u);
    u.SetPhase(QStringLiteral("Reading Library File: ") + g_.LibraryDatabasePath);
    u.SetItem(QString());
    u.ShowProgressBar(false);
    u.ShowProgress(true);
    u.ProcessEvents();

    QString problem;
    if (!loadRows(problem)) {
        forgetLibrary();  // for this run; the stored choice stays for the next start
        lock.Release();
        MessageBox(problem, MsgButtons::Ok, LoadReport, MsgIcon::Exclamation);
        return;
    }
    if (host_)
        host_->RequestMenuUpdate();
    lock.Release();
    Sort_MP3_List();
    showFirstRow();

    if (g_.LibraryTrackCount >= expected)
        MessageBox(loadReport(true), MsgButtons::Ok, LoadReport);
    else
        MessageBox(loadReport(false), MsgButtons::Ok, LoadReport, MsgIcon::Exclamation);
}

void TrackLibrary::OpenLibrary()
{
    // The job is claimed before the folder is asked for: while another runs, nothing is asked.
    jobs_.Run(OpeningALibrary, [this] { openFolder(platform::BrowseForFolder()); });
}

void TrackLibrary::OpenLibraryFolder(const QString& folder)
{
    if (folder.isEmpty() || folder == g_.LibraryFolder)
        return;
    jobs_.Run(OpeningALibrary, [this, &folder] { openFolder(folder); });
}

void TrackLibrary::openFolder(const QString& folder)
{
    if (folder.isEmpty() || folder == g_.LibraryFolder)
        return;
    // A new library's section takes some sixty values: the settings file is written once.
    platform::SettingsStore::Batch settings(g_.Store);
    JobLock lock(ui());
    const Previous previous{g_.LibraryFolder, g_.LibraryDatabasePath, g_.LibraryTrackCount, g_.CurrentOptionIndex,
                            g_.CurrentOptionSection};
    g_.CurrentOptionSection.clear();
    g_.CurrentOptionIndex = 0;
    g_.LibraryDatabasePath = AddBackslash(folder) + LibraryDatabaseName;
    if (FileExists(g_.LibraryDatabasePath))
        openExisting(folder, previous, lock);
    else
        createNew(folder, previous, lock);
}

void TrackLibrary::openExisting(const QString& folder, const Previous& previous, JobLock& lock)
{
    // The open library stays as it is until the chosen one is known to be usable.
    {
        LibraryDatabase probe;
        if (probe.Open(g_.LibraryDatabasePath) && probe.FoundUnclosed())
            probe.KeepFilesOnClose();  // the open after it finds a killed run's -wal as this one did
        if (!probe.IsOpen()) {
            const QString problem = databaseProblem(g_.LibraryDatabasePath, probe);
            g_.LibraryDatabasePath = previous.databasePath;
            g_.CurrentOptionIndex = previous.optionIndex;
            g_.CurrentOptionSection = previous.optionSection;
            MessageBox(problem, MsgButtons::Ok, LoadReport, MsgIcon::Exclamation);
            return;
        }
    }
    JobUi& u = ui();
    g_.LibraryFolder = folder;
    g_.BindLibraryOptionSection();
    g_.LoadLibraryTrackCount();
    g_.Store.Set(Folders, LibraryKey, g_.LibraryFolder);
    u.SetPhase(QStringLiteral("Preparing Search Arrays - this can take a while..."));
    u.SetItem(QString());
    u.ShowProgressBar(false);
    u.ShowProgress(true);
    u.ProcessEvents();

    QString problem;
    if (!loadRows(problem)) {  // its rows cannot be read: the library that was open stays
        g_.Store.Set(Folders, LibraryKey, previous.folder);
        if (previous.folder.isEmpty())
            forgetLibrary();
        else
            reopenPrevious(previous);
        lock.Release();
        MessageBox(problem, MsgButtons::Ok, LoadReport, MsgIcon::Exclamation);
        return;
    }
    lock.Release();
    u.ShowProgressBar(true);
    Sort_MP3_List();
    showFirstRow();
    u.ProcessEvents();
    MessageBox(loadReport(true), MsgButtons::Ok, LoadReport);
    if (host_)
        host_->RequestMenuUpdate();
}

void TrackLibrary::createNew(const QString& folder, const Previous& previous, JobLock& lock)
{
    JobUi& u = ui();
    g_.LibraryTrackCount = 0;
    const QString path = g_.LibraryDatabasePath;
    QString error;
    if (!LibraryDatabase::CreateFromTemplate(TemplatePath(), path, &error)) {
        g_.LibraryDatabasePath = previous.databasePath;
        g_.LibraryTrackCount = previous.trackCount;
        g_.CurrentOptionIndex = previous.optionIndex;
        g_.CurrentOptionSection = previous.optionSection;
        MessageBox(QStringLiteral("The library database %1 cannot be created.\r\n%2").arg(path, error), MsgButtons::Ok,
                   ScanReportTitle, MsgIcon::Exclamation);
        return;
    }
    CloseLibraryConnection();
    if (!OpenLibraryConnection()) {
        MessageBox(databaseProblem(path, db_), MsgButtons::Ok, ScanReportTitle, MsgIcon::Exclamation);
        LibraryDatabase::RemoveFiles(path);
        restorePrevious(previous);
        return;
    }
    u.SetPhase(QStringLiteral("Collecting of MP3 tracks in selected tree busy, this can take a while..."));
    u.SetItem(QString());
    u.ShowProgressBar(true);  // the scan moves it, whatever an earlier load left
    u.ShowProgress(true);
    u.ProcessEvents();
    g_.LibraryFolder = folder;
    if (search_)
        search_->LoadSearchCache(ChangeStamp());

    const ScanReport report = DirectoryScan(folder, true);
    if (g_.LibraryTrackCount > 0)  // a folder that does not become a library gets no cache files
        saveSearchCacheIfBuilding();
    if (search_)
        search_->FilterSearchLevel1();

    if (g_.LibraryTrackCount == 0) {
        MessageBox(withProblems(QStringLiteral("No valid MP3 tracks found in the selected tree."), report.Problems),
                   MsgButtons::Ok, ScanReportTitle);
        CloseLibraryConnection();
        LibraryDatabase::RemoveFiles(path);
        restorePrevious(previous);
        return;
    }
    MessageBox(withProblems(
                   QString::number(g_.LibraryTrackCount) + QStringLiteral(" MP3 track(s) found in the selected tree."),
                   report.Problems),
               MsgButtons::Ok, ScanReportTitle);
    g_.BindLibraryOptionSection();
    g_.SaveLibraryTrackCount();
    g_.Store.Set(Folders, LibraryKey, g_.LibraryFolder);
    if (host_)
        host_->SetFactoryLibraryOptions();
    if (host_)
        host_->RequestMenuUpdate();
    lock.Release();
    Sort_MP3_List();
    showFirstRow();
}

void TrackLibrary::restorePrevious(const Previous& previous)
{
    if (!FileExists(previous.databasePath) || previous.trackCount <= 0) {
        // No library to go back to: nothing stays open behind a set library folder.
        forgetLibrary();
        return;
    }
    reopenPrevious(previous);
}

void TrackLibrary::reopenPrevious(const Previous& previous)
{
    g_.LibraryTrackCount = previous.trackCount;
    g_.LibraryDatabasePath = previous.databasePath;
    g_.LibraryFolder = GetFolderPart(previous.databasePath);
    g_.BindLibraryOptionSection();
    if (!OpenLibraryConnection()) {
        forgetLibrary();
        return;
    }
    if (search_) {
        search_->LoadSearchCache(ChangeStamp());
        if (search_->BuildSearchArrays()) {
            // The list still holds the library's rows: they give the values a stale cache lacked.
            for (int i = 0; i < list_.Count(); ++i)
                feedSearch(list_.Row(i), false);
            saveSearchCacheIfBuilding();
        }
        search_->FilterSearchLevel1();
    }
    if (host_)
        host_->RequestMenuUpdate();
}

bool TrackLibrary::ClearLibrary()
{
    // A running job may be working on this library (a rip enters its tracks).
    if (!jobs_.Free())
        return false;
    CloseLibraryConnection();
    g_.LibraryFolder.clear();
    g_.LibraryTrackCount = 0;
    g_.Store.Set(Folders, LibraryKey, QString());
    if (search_)
        search_->ResetSearch();
    list_.Clear();
    if (host_) {
        host_->RequestMenuUpdate();
        host_->FocusList();
    }
    return true;
}

}  // namespace songdeck::library
