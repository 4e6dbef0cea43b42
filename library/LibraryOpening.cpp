// Opening, creating, loading and clearing a library.
#include "library/TrackLibrary.h"

#include "common/Global.h"
#include "library/FileOrganiser.h"
#include "library/LibraryText.h"
#include "platform/FileDialogs.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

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
    // A database kept elsewhere through a link is named where it is: the files beside it are there.
    const QString cause =
        LibraryDatabase::CauseText(db.LastFailure(), db.File().isEmpty() ? path : db.File(), db.ReadOnly());
    // A folder of the database's name is all there is to say.
    if (db.LastFailure() == LibraryDatabase::Failure::Folder || db.LastError().isEmpty())
        return cause;
    return cause + QStringLiteral("\r\n") + db.LastError();
}

// Rows looked at to find where a library was made.
constexpr qsizetype PlaceSample = 64;

// The file the parts [first, end) name below the folder open as `below` is there (links
// followed). The walk stops at the first part that is not there, so that trying every level
// of a path costs what is there at each, not the path's length.
bool fileBelow(int below, const QList<QByteArray>& parts, qsizetype first)
{
    int at = below;
    bool found = false;
    for (qsizetype i = first; i < parts.size(); ++i) {
        if (i + 1 == parts.size()) {
            struct stat st {};
            found = ::fstatat(at, parts[i].constData(), &st, 0) == 0 && S_ISREG(st.st_mode);
            break;
        }
        const int next = ::openat(at, parts[i].constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (at != below)
            ::close(at);
        at = next;
        if (at < 0)
            return false;
    }
    if (at != below)
        ::close(at);
    return found;
}

// Where a library that keeps no record of its folder was made, when its rows lie outside
// folder (its copy, or the library moved there with its database): the folder F for which the
// most rows looked at name an existing file at their place below F taken to the same place
// inside folder. "" when no row lies outside or none is found inside. A path longer than the
// system lets a path be is no place of a file.
QString votedFolder(LibraryDatabase& db, const QString& folder)
{
    const QByteArray inside = QFile::encodeName(AddBackslash(folder));
    QStringList outside;
    db.ReadAllTexts([&](const LibraryDatabase::RowTexts& t) {
        const QByteArrayView rowFolder = t.Text[8];
        if (rowFolder.startsWith(inside) && !rowFolder.contains(QByteArrayView("/.")))
            return;
        const QString name = QString::fromUtf8(t.Text[9]);
        const QString path = QDir::cleanPath(QString::fromUtf8(rowFolder) + QLatin1Char('/') + name);
        if (PlainFileName(name) && path.startsWith(QLatin1Char('/')) && !PathInsideFolder(path, folder))
            outside.append(path);
    });
    if (outside.isEmpty())
        return {};
    const int below = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (below < 0)
        return {};
    QHash<QString, int> votes;
    const qsizetype step = std::max<qsizetype>(1, outside.size() / PlaceSample);
    for (qsizetype k = 0; k < outside.size(); k += step) {
        const QString& path = outside.at(k);
        const QByteArray bytes = QFile::encodeName(path);
        if (bytes.size() >= PATH_MAX)
            continue;
        const QList<QByteArray> parts = bytes.mid(1).split('/');
        std::vector<qsizetype> slashes;  // the "/" before each part
        for (qsizetype at = 0; at >= 0; at = bytes.indexOf('/', at + 1))
            slashes.push_back(at);
        // Every folder above the file, the deepest first.
        for (qsizetype first = parts.size() - 1; first > 0; --first) {
            if (fileBelow(below, parts, first))
                ++votes[QFile::decodeName(bytes.left(slashes[size_t(first)]))];
        }
    }
    ::close(below);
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

QString TrackLibrary::placeInFolder()
{
    folderToRecord_.clear();
    const QString folder = QDir::cleanPath(GetFolderPart(g_.LibraryDatabasePath));
    const QString recorded = db_.RowsFolder();
    // The rows' folder is what the library keeps; one made before libraries kept it has it
    // found from its rows.
    const QString former = recorded.isEmpty() ? votedFolder(db_, folder) : QDir::cleanPath(recorded);
    if (former.isEmpty() || former == folder) {
        // Recorded once the rows were read whole: a damaged file is left as it is.
        if (recorded != folder)
            folderToRecord_ = folder;
        return {};
    }
    // Every row and note of the former folder names the same place in this one; a row whose
    // file is not there is a missing file, as any other, and no command reaches the former
    // folder's files.
    const int placed = db_.PlaceRows(former, folder);
    if (placed <= 0)
        return {};
    return QStringLiteral("The library was made in %1: %2 of its tracks now name their files in %3.")
        .arg(former)
        .arg(placed)
        .arg(folder);
}

void TrackLibrary::recordRowsFolder()
{
    if (!folderToRecord_.isEmpty())
        db_.SetRowsFolder(std::exchange(folderToRecord_, QString()));  // a read-only library stays without
}

// A load's report: the track count, where rows were placed, what a killed run left behind and
// could not be removed, and the warning when not every track was found.
QString TrackLibrary::loadReport(bool allFound) const
{
    QString text = QString::number(g_.LibraryTrackCount) + QStringLiteral(" MP3 track(s) in current library.");
    if (!placedNote_.isEmpty())
        text += QStringLiteral("\r\n") + placedNote_;
    if (!separatedFrom_.isEmpty())
        text += QStringLiteral("\r\nIts database file %1 ").arg(g_.LibraryDatabasePath) + separatedFrom_;
    else if (separated_)
        text += QStringLiteral(
                    "\r\nIts database file %1 was one file with another library's (a copy made with hard "
                    "links): this library now has a file of its own, and the other is unchanged.")
                    .arg(g_.LibraryDatabasePath);
    if (db_.SharedWithLinks())
        text += QStringLiteral(
                    "\r\nIts database file %1 is one file with another library's (a copy made with hard links, as a "
                    "snapshot makes), and another program may have this library open: it is only read here, so "
                    "that no change reaches the other library. It gets a file of its own when it is opened "
                    "while no other program has it open.")
                    .arg(g_.LibraryDatabasePath);
    if (!useUntold_.isEmpty())
        text += QStringLiteral("\r\n") + useUntold_;
    if (outsideRows_ > 0)
        text += QStringLiteral(
                    "\r\n%1 of its tracks name files outside the library folder %2 and could not be "
                    "placed in it: they are taken for missing files.")
                    .arg(outsideRows_)
                    .arg(g_.LibraryFolder);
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
    outsideRows_ = 0;
    if (!loaded) {
        problem = databaseProblem(g_.LibraryDatabasePath, db_);
        CloseLibraryConnection();
        return false;
    }
    g_.LibraryTrackCount = list_.Count();
    const QString folder = QDir::cleanPath(g_.LibraryFolder);
    for (int i = 0; i < list_.Count(); ++i)
        outsideRows_ += RowInsideFolder(list_.Row(i), folder) ? 0 : 1;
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

bool TrackLibrary::openAlready(const QString& folder) const
{
    // A library that is only read while its database is one file with a snapshot's is opened
    // anew: its report and refused writes say it gets a file of its own at an open alone.
    return holdsOpenDatabase(folder) && !db_.SharedWithLinks();
}

void TrackLibrary::OpenLibraryFolder(const QString& folder)
{
    if (folder.isEmpty() || openAlready(folder))
        return;
    jobs_.Run(OpeningALibrary, [this, &folder] { openFolder(folder); });
}

void TrackLibrary::openFolder(const QString& folder)
{
    if (folder.isEmpty() || openAlready(folder))
        return;
    // A new library's section takes some sixty values: the settings file is written once.
    platform::SettingsStore::Batch settings(g_.Store);
    JobLock lock(ui());
    const Previous previous{g_.LibraryFolder, g_.LibraryDatabasePath, g_.LibraryTrackCount, g_.CurrentOptionIndex,
                            g_.CurrentOptionSection};
    g_.CurrentOptionSection.clear();
    g_.CurrentOptionIndex = 0;
    g_.LibraryDatabasePath = AddBackslash(folder) + LibraryDatabaseName;
    // A link that leads nowhere is a database the user keeps elsewhere and cannot be reached now
    // (its disk away): the open says so, and no new library takes the link's place.
    if (FileExists(g_.LibraryDatabasePath) || QFileInfo(g_.LibraryDatabasePath).isSymLink())
        openExisting(folder, previous, lock);
    else
        createNew(folder, previous, lock);
}

void TrackLibrary::openExisting(const QString& folder, const Previous& previous, JobLock& lock)
{
    // The open library stays as it is until the chosen one is known to be usable.
    bool separated = false;  // the probe gave the database a file of its own
    QString separatedFrom;
    {
        LibraryDatabase probe;
        // An open writes nothing until the rows were read (nor copies a -wal into the file when it
        // closes), so the open after the probe finds a killed run's -wal as the probe did.
        probe.Open(g_.LibraryDatabasePath);
        separated = probe.SeparatedFromLinks();
        separatedFrom = probe.SeparatedFromLink();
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
        // ... unless its name now names the file just refused (its folder made again).
        if (previous.folder.isEmpty() || previous.databasePath == g_.LibraryDatabasePath)
            forgetLibrary();
        else
            reopenPrevious(previous);
        lock.Release();
        MessageBox(problem, MsgButtons::Ok, LoadReport, MsgIcon::Exclamation);
        return;
    }
    separated_ = separated_ || separated;
    if (separatedFrom_.isEmpty())
        separatedFrom_ = separatedFrom;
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
    recordRowsFolder();  // the rows to come are written for this folder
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
    // Its rows were read whole when it was loaded: it writes as it did (and its -wal tells the
    // next open of a run killed meanwhile).
    db_.StartWriting();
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
