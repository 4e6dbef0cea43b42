#include "library/FileOrganiser.h"

#include "common/Global.h"
#include "library/LibraryText.h"
#include "library/TrackLibrary.h"
#include "platform/FileDialogs.h"
#include "platform/FileMoves.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "platform/RealPlace.h"
#include "tagengine/Id3Module.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <array>
#include <optional>

namespace songdeck::library {
namespace {

using platform::FileMove;
using platform::MessageBox;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::Overwrite;

const QString VariousYes = QStringLiteral("Yes");
const QString UnknownAlbum = QStringLiteral("Unknown Album");
const QString UnknownArtist = QStringLiteral("Unknown Artist");

// The scratch folder of a rename that changes only the letter case of a name.
const QString ScratchFolder = QStringLiteral("zelwk");
const QString ScratchFile = QStringLiteral("Temp.mp3");

// Folder pictures travel with the tracks; the folder settings file that shows them goes.
const QString FolderPictures[] = {QStringLiteral("Folder.jpg"), QStringLiteral("AlbumArtSmall.jpg")};
const QString FolderSettings = QStringLiteral("desktop.ini");

// The refusal boxes of the Album commands end with these.
const QString RemoveSuffix = QStringLiteral(", please use 'Remove Track'");
const QString EraseSuffix = QStringLiteral(", please use 'Erase Track'");
const QString CopySuffix = QStringLiteral(", please use 'Copy Track to...'");

// Moves and erasures are noted a block at a time: one commit for the block instead of one for
// each file.
constexpr size_t NotedBlock = 64;

void showRefusal(const LibraryRow& key, const QString& suffix)
{
    const bool various = key.VA == VariousYes;
    MessageBox((various ? QStringLiteral("No Album known for this Track")
                        : QStringLiteral("No Artist/Album known for this Track"))
                   + suffix,
               MsgButtons::Ok, various ? QStringLiteral("Unknown Album") : QStringLiteral("Unknown Artist/Album"));
}

// The one box of a command the library database stopped.
void showTableRefusal(const QString& doing, const QString& cause)
{
    MessageBox(QStringLiteral("%1 stopped: the library database could not be changed.\r\n%2\r\n"
                              "Every track not yet handled keeps its file and its row as they were.")
                   .arg(doing, cause),
               MsgButtons::Ok, QStringLiteral("Library database error"), MsgIcon::Exclamation);
}

// A folder the clean-up may remove: it holds nothing, or nothing but its folder settings file.
bool holdsOnlySettings(const QString& folder, const QString& settings)
{
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        return false;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        if (entries.nextFileInfo().fileName() != settings)
            return false;
    }
    return true;
}

// The end report's part about the tracks left where they are, "" for none.
QString outsideReport(const QStringList& outside)
{
    if (outside.isEmpty())
        return {};
    return ProblemList(QStringLiteral("These tracks were left where they are: their files lie outside the library "
                                      "folder (a folder link may lead there):"),
                       outside);
}

// One line for each folder that cannot be read, however many of its tracks a command met.
QStringList folderLines(const QMap<QString, int>& folders)
{
    QStringList lines;
    for (auto it = folders.cbegin(); it != folders.cend(); ++it)
        lines.append(UnreadableFolderLine(it.key(), FolderTracks::KeepFilesAndRows, it.value()));
    return lines;
}

// What a rename or relocation left as it was, for its end report: a folder that keeps tracks
// from view is named once; a file that cannot be read or could not be moved each by its path
// with its cause, in the order met; a file that is gone by its path under its own heading.
// Unseen keeps the paths of the tracks it could not read or found gone, which the tag panels are
// not to show again afterwards: their boxes would only repeat the report.
struct Unhandled {
    QMap<QString, int> Folders;
    QStringList Files;  // "path: the file cannot be read (cause)", "path: cause of the failed move"
    QStringList Gone;
    QSet<QString> Unseen;

    void Take(const QString& path, const FileOrganiser::RowResult& r)
    {
        if (r.FolderUnreadable)
            ++Folders[r.Unreadable];
        else if (!r.Unreadable.isEmpty())
            Files.append(path + QStringLiteral(": ") + r.Unreadable);
        else if (r.Missing)
            Gone.append(path);
        else if (!r.Failure.isEmpty())
            Files.append(path + QStringLiteral(": ") + r.Failure);
        if (r.Missing || !r.Unreadable.isEmpty())
            Unseen.insert(path);
    }
    bool Empty() const { return Folders.isEmpty() && Files.isEmpty() && Gone.isEmpty(); }
    // The report's parts; `done` is what was not done ("renamed", "relocated").
    QStringList Report(const QString& done) const
    {
        QStringList parts;
        if (!Folders.isEmpty() || !Files.isEmpty())
            parts.append(ProblemList(QStringLiteral("The following track(s) couldn't be %1:").arg(done),
                                     folderLines(Folders) + Files));
        if (!Gone.isEmpty())
            parts.append(ProblemList(QStringLiteral("The files of these tracks could not be found. Please refresh "
                                                    "your library first:"),
                                     Gone));
        return parts;
    }
};

// The one box at the end of a rename or relocation; a report of what could not be done is a
// warning, one of tracks only left as they are is not.
void showReport(const QStringList& parts, bool failures, const QString& title)
{
    if (!parts.isEmpty())
        MessageBox(parts.join(QStringLiteral("\r\n\r\n")), MsgButtons::Ok, title,
                   failures ? MsgIcon::Exclamation : MsgIcon::Information);
}

// A path as it is compared in any letter case: case-folded. Paths are mostly ASCII, whose folding
// is its lower case, taken here a character at a time; the full folding, many times slower (a
// walk folds each track's new path more than once), only for other text.
QString caseFolded(const QString& path)
{
    const auto ascii = [](QChar c) { return c.unicode() < 0x80; };
    if (!std::all_of(path.cbegin(), path.cend(), ascii))
        return path.toCaseFolded();
    QString folded = path;
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

// The first row other than except whose path is path; -1 for none.
int rowWithPath(const LibraryListModel& list, const QString& path, int except = -1)
{
    for (int i = 0; i < list.Count(); ++i) {
        if (i != except && list.Row(i).Path() == path)
            return i;
    }
    return -1;
}

// A track as the questions and reports name it: "artist - title".
QString trackName(const LibraryRow& row)
{
    return row.Artist + QStringLiteral(" - ") + row.Title;
}

// One box for the tracks a multi-row command could not handle.
void showProblems(const QStringList& problems, const QString& heading, const QString& title)
{
    if (!problems.isEmpty())
        MessageBox(ProblemList(heading, problems), MsgButtons::Ok, title, MsgIcon::Exclamation);
}

}  // namespace

void ShowRenameFailure(const QString& path, const QString& why)
{
    MessageBox(QStringLiteral("The following track couldn't be renamed:\n\r") + path + QStringLiteral("\n\r") + why,
               MsgButtons::Ok, QStringLiteral("Rename failure"), MsgIcon::Exclamation);
}

void ShowRelocateFailure(const QString& path, const QString& why)
{
    MessageBox(QStringLiteral("The following track couldn't be relocated:\n\r") + path + QStringLiteral("\n\r") + why,
               MsgButtons::Ok, QStringLiteral("Relocate failure"), MsgIcon::Exclamation);
}

// ---- helpers ----

bool AskReplacement(const QString& path, const QString& otherTrack)
{
    return MessageBox(path + QStringLiteral(" exists.\n\rDo you want to replace this file?") + otherTrack,
                      MsgButtons::YesNo, QStringLiteral("Confirm replacement"), MsgIcon::None,
                      platform::MsgDefault::Second)
           == MsgAnswer::Yes;
}

QString OtherTrackNote(const LibraryListModel& list, const QString& path, int except)
{
    const int other = rowWithPath(list, path, except);
    return other >= 0 ? QStringLiteral("\n\r\n\rThis file is another track of the library: ")
                            + trackName(list.Row(other)) + QLatin1Char('.')
                      : QString();
}

void JobPlacements::Placed(const QString& path, const QString& from)
{
    if (!from.isEmpty())
        Gone(from);
    if (!paths_.contains(path)) {
        paths_.insert(path);
        folded_.insert(caseFolded(path), path);
    }
}

void JobPlacements::Gone(const QString& path)
{
    if (paths_.remove(path))
        folded_.remove(caseFolded(path), path);
}

QString JobPlacements::At(const QString& path) const
{
    if (paths_.contains(path) && ExistsOrLink(path))
        return path;
    const QString folded = caseFolded(path);
    for (auto it = folded_.constFind(folded); it != folded_.cend() && it.key() == folded; ++it) {
        if (ExistsOrLink(it.value()))
            return it.value();
    }
    return {};
}

QString TakenLine(const LibraryListModel& list, const QString& path, const QString& taken)
{
    const int there = rowWithPath(list, taken);
    return path + QStringLiteral(": ") + taken + QStringLiteral(" was given to ")
           + (there >= 0 ? trackName(list.Row(there)) : QStringLiteral("another track")) + QLatin1Char('.');
}

bool AlbumFamilyRefused(const LibraryRow& key)
{
    if (key.Album.isEmpty() || key.Album == UnknownAlbum)
        return true;
    return key.VA != VariousYes && (key.Artist.isEmpty() || key.Artist == UnknownArtist);
}

std::vector<int> AlbumFamily(const LibraryListModel& list, int key)
{
    std::vector<int> family;
    if (key < 0 || key >= list.Count() || AlbumFamilyRefused(list.Row(key)))
        return family;
    const LibraryRow& k = list.Row(key);
    const bool various = k.VA == VariousYes;
    for (int i = 0; i < list.Count(); ++i) {
        const LibraryRow& r = list.Row(i);
        if (r.Album == k.Album && (various ? r.VA == VariousYes : r.Artist == k.Artist))
            family.push_back(i);
    }
    return family;
}

// ---- the organiser ----

FileOrganiser::FileOrganiser(TrackLibrary& library, Global& global, tagengine::Id3Module& engine,
                             const NamingPatterns& patterns)
    : library_(library), list_(library.List()), g_(global), engine_(engine), patterns_(patterns)
{
}

bool FileOrganiser::ready() const
{
    return library_.LibraryOpen() && !g_.LibraryFolder.isEmpty();
}

int FileOrganiser::keyRow() const
{
    return ready() ? library_.SelectedRow() : -1;
}

std::vector<int> FileOrganiser::SelectedPositions() const
{
    std::vector<char> marked(size_t(list_.Count()), 0);
    for (const QItemSelectionRange& range : library_.Selection().selection()) {
        for (int r = std::max(range.top(), 0); r <= range.bottom() && r < list_.Count(); ++r)
            marked[size_t(r)] = 1;
    }
    std::vector<int> positions;
    for (int i = 0; i < list_.Count(); ++i) {
        if (marked[size_t(i)])
            positions.push_back(i);
    }
    return positions;
}

bool FileOrganiser::collect(CommandScope rows, int key, const QString& refusalSuffix, std::vector<int>& out) const
{
    out.clear();
    switch (rows) {
    case CommandScope::Track:
        out.push_back(key);
        break;
    case CommandScope::Album:
        if (AlbumFamilyRefused(list_.Row(key))) {
            showRefusal(list_.Row(key), refusalSuffix);
            return false;
        }
        out = AlbumFamily(list_, key);
        break;
    case CommandScope::Selection:
        out = SelectedPositions();
        break;
    case CommandScope::All:
        out.resize(size_t(list_.Count()));
        for (int i = 0; i < list_.Count(); ++i)
            out[size_t(i)] = i;
        break;
    }
    return true;
}

void FileOrganiser::walk(std::vector<int> positions, const RowStep& step, const QString& doing, const QString& phase,
                         const QString& itemPrefix, const MoveTarget& target)
{
    JobUi& u = ui();
    const bool shown = !phase.isEmpty();
    std::optional<JobLock> lock;
    const qint64 total = qint64(positions.size());
    if (shown) {
        lock.emplace(u);
        u.SetPhase(phase);
        u.SetItem(QString());
        u.SetProgress(0, total);
        u.ShowProgressBar(true);
        u.ShowProgress(true);
        u.ProcessEvents();
    }
    bool refused = false;
    // The library folder is resolved once for the walk, and each folder of its tracks once.
    places_.emplace(g_.LibraryFolder);
    const auto forget = qScopeGuard([this] { places_.reset(); });
    TrackLibrary::WriteBatch batch(library_);
    // A move to a place another file holds, or will hold (an earlier row of the walk goes there,
    // in any letter case), is not noted with the block: it may never be made, and the note of a
    // move never made would name a place another file holds. Should it be made after all (the
    // user said Yes, the earlier row did not get there), it is noted on its own. The one look at
    // a place serves its step as well (free_).
    QSet<QString> goingTo;
    for (size_t k = 0; k < positions.size() && !refused; ++k) {
        if (target && k % NotedBlock == 0) {
            std::vector<std::pair<int, QString>> moves;
            for (size_t j = k; j < positions.size() && j < k + NotedBlock; ++j) {
                if (positions[j] < 0 || positions[j] >= list_.Count())
                    continue;
                QString to = target(positions[j]);
                const LibraryRow& row = list_.Row(positions[j]);
                if (!to.isEmpty()) {
                    const QString place = caseFolded(to);
                    const bool stays = to == row.Path();
                    const bool held = goingTo.contains(place) || (!stays && ExistsOrLink(to));
                    goingTo.insert(place);
                    if (held)
                        to.clear();
                    else if (!stays)
                        free_.insert(row.ID, to);  // the step moves there without looking again
                }
                moves.emplace_back(positions[j], to);
            }
            library_.ExpectMoves(moves);  // refused: each move then asks for itself
        }
        const int at = positions[k];
        if (at < 0 || at >= list_.Count())
            continue;
        if (shown) {
            u.SetProgress(qint64(k) + 1, total);
            u.SetItem(itemPrefix + list_.Row(at).FileName);
        }
        const RowResult result = step(at);
        refused = result.Refused;
        if (shown)
            u.ProcessEvents();
        if (result.Removed < 0)
            continue;
        // The rows after a removed one moved up a place; the removed one is not visited.
        std::vector<int> later;
        later.reserve(positions.size() - k - 1);
        for (size_t j = k + 1; j < positions.size(); ++j) {
            if (positions[j] != result.Removed)
                later.push_back(positions[j] > result.Removed ? positions[j] - 1 : positions[j]);
        }
        positions.resize(k + 1);
        positions.insert(positions.end(), later.begin(), later.end());
    }
    previewed_.clear();
    free_.clear();
    const QString cause = RowError();
    refused = !batch.Finish() || refused;
    lock.reset();
    if (refused)
        showTableRefusal(doing, cause.isEmpty() ? RowError() : cause);
}

QString FileOrganiser::RowError() const
{
    return library_.RowError();
}

bool FileOrganiser::readRow(int index, LibraryRow& row, tagengine::Tag2Record& tag, bool* previewed, RowResult& result,
                            const MoveRules& rules)
{
    *previewed = false;
    if (index < 0 || index >= list_.Count())
        return false;
    row = list_.Row(index);
    const QString path = row.Path();
    const auto unread = [&] {
        if (rules.Failures)
            rules.Failures->append(
                path + QStringLiteral(": ")
                + (result.Missing ? QStringLiteral("the file could not be found.") : result.Unreadable));
        return false;
    };
    switch (LookAt(path, &result.Unreadable)) {
    case Presence::Unknown:
        result.FolderUnreadable = true;
        return unread();
    case Presence::Missing:
        result.Missing = true;
        return unread();
    case Presence::There:
        if (!FileExists(path)) {  // a link that leads nowhere
            result.Missing = true;
            return unread();
        }
        break;
    }
    const auto read = previewed_.constFind(row.ID);
    if (read != previewed_.constEnd() && read->Path == row.Path()) {
        tag = read->Tag;  // read a moment ago, for the note of its move
        previewed_.erase(read);
        *previewed = true;
        return true;
    }
    engine_.Tag2Info.CoverExtractFile.clear();  // no cover is extracted
    if (!engine_.ReadTagV2(path)) {
        // Its placeholders would give it the name and folder of an untagged track.
        result.Unreadable = QStringLiteral("the file cannot be read (") + engine_.LastReadFailure + QLatin1Char(')');
        return unread();
    }
    tag = engine_.Tag2Info;
    return true;
}

QString FileOrganiser::renamedPath(const LibraryRow& row, const tagengine::Tag2Record& tag) const
{
    const int pattern = tag.VA == VariousYes ? 1 : 0;
    const int track = TrackNumberOf(tag.Track);
    // A tag that gives the pattern nothing but placeholders would give every such track the
    // same name: the track keeps its own.
    if (!FileNameHasOwnValues(patterns_, pattern, track, tag.Artist, tag.Album, tag.Title, tag.Genre, tag.Year))
        return QString();
    return AddBackslash(row.Folder)
           + BuildFileName(patterns_, pattern, track, tag.Artist, tag.Album, tag.Title, tag.Genre, tag.Year);
}

QString FileOrganiser::relocatedFolder(const tagengine::Tag2Record& tag, bool create, QString* notMade) const
{
    const int pattern = tag.VA == VariousYes ? 3 : 2;
    if (create || g_.LibraryFolder.isEmpty())
        return BuildLibraryFolder(patterns_, g_.LibraryFolder, pattern, tag.Artist, tag.Album, tag.Genre, tag.Year,
                                  notMade);
    QString folder = g_.LibraryFolder;
    for (const QString& level : LibraryFolderLevels(patterns_, pattern, tag.Artist, tag.Album, tag.Genre, tag.Year))
        folder += QLatin1Char('/') + level;
    return folder;
}

bool FileOrganiser::ours(const QString& path) const
{
    return places_ ? PathInsideFolder(path, g_.LibraryFolder) && places_->Inside(path)
                   : TrackInsideLibrary(path, g_.LibraryFolder);
}

bool FileOrganiser::leadsIntoLibrary(const QString& folder) const
{
    return places_ ? places_->InsideOrIs(folder) : RealPlaceCheck(g_.LibraryFolder).InsideOrIs(folder);
}

QString FileOrganiser::previewTarget(int at, bool relocate)
{
    const LibraryRow& row = list_.Row(at);
    const QString path = row.Path();
    bool there = false;
    // Runs inside a walk only: one look at the file tells whether it is there and is ours.
    if (!PathInsideFolder(path, g_.LibraryFolder) || !places_->Inside(path, &there) || !there)
        return QString();
    engine_.Tag2Info.CoverExtractFile.clear();
    if (!engine_.ReadTagV2(path))
        return QString();  // the step finds it cannot be read
    const tagengine::Tag2Record& tag = engine_.Tag2Info;
    previewed_.insert(row.ID, {path, tag});
    return relocate ? AddBackslash(relocatedFolder(tag, false)) + row.FileName : renamedPath(row, tag);
}

bool FileOrganiser::foundFree(qint64 id, const QString& path)
{
    const auto found = free_.constFind(id);
    if (found == free_.constEnd())
        return false;
    const bool free = *found == path;
    free_.erase(found);
    return free;
}

LibraryRow FileOrganiser::rowValues(tagengine::Tag2Record tag, const QString& newPath, const QString& oldPath)
{
    ClipTagFieldsForLibrary(tag);
    return RowFromTag(tag, newPath, StatFile(oldPath));
}

void FileOrganiser::StoreTrackCount()
{
    g_.LibraryTrackCount = list_.Count();
    if (!g_.CurrentOptionSection.isEmpty())
        g_.SaveLibraryTrackCount();
}

bool FileOrganiser::replacementAgreed(const QString& path, int index, const MoveRules& rules) const
{
    const QString other = OtherTrackNote(list_, path, index);
    return rules.ConfirmReplacement ? rules.ConfirmReplacement(path, other) : AskReplacement(path, other);
}

bool FileOrganiser::placedByJob(const QString& path, const QString& own, const MoveRules& rules,
                                RowResult& result) const
{
    const QString placed = rules.Placements ? rules.Placements->At(path) : QString();
    // The track's own file, placed by an earlier step (an import's copy), is no other file.
    if (placed.isEmpty() || placed == own || platform::SameFile(placed, own))
        return false;
    result.Taken = placed;
    result.Stopped = true;
    return true;
}

int FileOrganiser::dropReplacedRow(int row, const QString& path)
{
    if (!RemoveLibraryTrack(row))
        return -1;
    StoreTrackCount();
    if (Events.Replaced)
        Events.Replaced(path);
    return row;
}

// ---- renaming ----

bool FileOrganiser::renameLetterCase(const QString& folder, const QString& from, const QString& to, QString* error)
{
    // The file system takes both names for one file: the track goes by way of a scratch name.
    const QString scratch = AddBackslash(folder) + ScratchFolder;
    const bool made = QDir().mkdir(scratch);
    const QString temp = AddBackslash(scratch) + ScratchFile;
    bool done = platform::RenameNoReplace(from, temp, error) == FileMove::Done;
    if (done) {
        done = platform::RenameNoReplace(temp, to, error) == FileMove::Done;
        if (!done) {
            platform::RenameNoReplace(temp, from);
            if (error && error->isEmpty())
                *error = to + QStringLiteral(" exists.");
        }
    }
    if (made)
        QDir().rmdir(scratch);
    return done;
}

FileOrganiser::RowResult FileOrganiser::RenameLibraryTrack(int index, const MoveRules& rules)
{
    RowResult result;
    LibraryRow row;
    tagengine::Tag2Record tag;
    bool previewed = false;
    if (!readRow(index, row, tag, &previewed, result, rules)) {
        result.Stopped = true;
        return result;
    }
    const QString oldPath = row.Path();
    if (!previewed && !ours(oldPath)) {  // a previewed file was found to be ours then
        result.Outside = result.Stopped = true;
        return result;
    }
    const QString newPath = renamedPath(row, tag);
    if (newPath.isEmpty()) {
        result.KeptName = true;
        return result;
    }
    if (newPath == oldPath)
        return result;

    const auto failed = [&](const QString& why) {
        if (rules.Failures)
            rules.Failures->append(oldPath + QStringLiteral(": ") + why);
        result.Failure = why;
        result.Stopped = true;
        return result;
    };
    // The way there: a plain rename; the track's own file under another letter case, by way of
    // a scratch name; or, after the question, in the place of another file.
    enum class Route { Plain, LetterCase, Replace } route = Route::Plain;
    qint64 replacedId = 0;
    // Where the walk found the new path free, the rename (which never replaces) goes without a
    // second look, and looks only should it fail: a file there, one this job placed or another,
    // is met then as any file there is.
    for (bool look = !foundFree(row.ID, newPath);; look = true) {
        if (look && placedByJob(newPath, oldPath, rules, result))
            return result;
        if (look && ExistsOrLink(newPath)) {
            if (platform::SameFile(oldPath, newPath)) {
                route = Route::LetterCase;
            } else {
                const int replaced = rowWithPath(list_, newPath, index);
                // A file no row describes is not ours to replace, unless the caller asks about it.
                if (replaced < 0 && !rules.ReplaceUnlisted)
                    return failed(newPath + QStringLiteral(" exists and is no track of this library."));
                replacedId = replaced >= 0 ? list_.Row(replaced).ID : 0;
                if (!replacementAgreed(newPath, index, rules)) {
                    result.Stopped = true;
                    return result;
                }
                route = Route::Replace;
                index = list_.FindID(row.ID);  // the question let the window run
            }
        }
        QString error;
        const auto move = [&] {
            switch (route) {
            case Route::Plain: {
                const FileMove moved = platform::RenameNoReplace(oldPath, newPath, &error);
                if (moved == FileMove::TargetExists)
                    error = newPath + QStringLiteral(" exists.");
                return moved == FileMove::Done;
            }
            case Route::LetterCase:
                return renameLetterCase(row.Folder, oldPath, newPath, &error);
            case Route::Replace:
                // The track takes the other file's place in one step: that file is gone only once
                // the track is there.
                return platform::MoveTrackFile(oldPath, newPath, Overwrite::Yes, &error) == FileMove::Done;
            }
            return false;
        };
        const QString via = route == Route::LetterCase
                                ? AddBackslash(AddBackslash(row.Folder) + ScratchFolder) + ScratchFile
                                : QString();
        const auto moved =
            library_.MoveTrack(index, rowValues(tag, newPath, oldPath), move, via, route == Route::Replace);
        if (moved == TrackLibrary::MoveResult::Failed && !look && ExistsOrLink(newPath))
            continue;  // a file came there after the walk looked
        switch (moved) {
        case TrackLibrary::MoveResult::Refused:
            result.Stopped = result.Refused = true;
            return result;
        case TrackLibrary::MoveResult::Failed:
            return failed(error);
        case TrackLibrary::MoveResult::Done:
            break;
        }
        break;
    }
    if (rules.Placements)
        rules.Placements->Placed(newPath, oldPath);
    if (replacedId != 0) {
        const int replaced = list_.FindID(replacedId);
        result.Removed = dropReplacedRow(replaced, newPath);
        result.Refused = result.Removed < 0 && replaced >= 0;
    }
    if (Events.Moved)
        Events.Moved(oldPath, newPath);
    result.Changed = true;
    return result;
}

void FileOrganiser::Rename(CommandScope rows)
{
    const int key = keyRow();
    if (key < 0)
        return;
    library_.Jobs().Run(QStringLiteral("renaming tracks"), [&] { renameRows(rows, key); });
}

void FileOrganiser::renameRows(CommandScope rows, int key)
{
    if (library_.RefuseWhileFolderGone(QStringLiteral("Rename failure")))
        return;
    std::vector<int> positions;
    if (!collect(rows, key, QString(), positions))
        return;
    const QString phase = rows == CommandScope::All ? QStringLiteral("Renaming all Files...") : QString();
    QStringList kept, outside, taken;
    Unhandled unhandled;
    JobPlacements placements;
    MoveRules rules;
    rules.Placements = &placements;
    walk(
        positions,
        [this, rows, &rules, &kept, &outside, &taken, &unhandled](int at) {
            const QString path = list_.Row(at).Path();
            const RowResult result = RenameLibraryTrack(at, rules);
            if (result.KeptName)
                kept.append(path);
            if (result.Outside)
                outside.append(path);
            if (!result.Taken.isEmpty())
                taken.append(TakenLine(list_, path, result.Taken));
            // One track's failed move is its own box; a longer job's go into its one report.
            if (rows == CommandScope::Track && !result.Failure.isEmpty())
                ShowRenameFailure(path, result.Failure);
            else
                unhandled.Take(path, result);
            return result;
        },
        QStringLiteral("Renaming"), phase, QStringLiteral("Renaming "),
        [this](int at) { return previewTarget(at, false); });
    QStringList report = unhandled.Report(QStringLiteral("renamed"));
    if (!kept.isEmpty())
        report.append(
            ProblemList(QStringLiteral("These tracks keep their names: their tags give the rename pattern nothing "
                                       "but placeholders (such as \"Unknown Artist\"). Tag them first:"),
                        kept));
    if (!taken.isEmpty())
        report.append(ProblemList(
            QStringLiteral("These tracks keep their names: each would take a name this rename had given to another "
                           "track:"),
            taken));
    if (!outside.isEmpty())
        report.append(outsideReport(outside));
    showReport(report, !unhandled.Empty(), QStringLiteral("Rename report"));
    showSelectedTrackUnless(unhandled.Unseen);
}

void FileOrganiser::showSelectedTrackUnless(const QSet<QString>& named)
{
    const int selected = library_.SelectedRow();
    if (host_ && (selected < 0 || selected >= list_.Count() || !named.contains(list_.Row(selected).Path())))
        host_->ShowSelectedTrack();
}

// ---- relocating ----

bool FileOrganiser::renameFolderLetterCase(const QString& from, const QString& to)
{
    if (platform::SameFile(from, to)) {
        // One folder under both names: by way of a scratch name beside it.
        const QString scratch = AddBackslash(GetFolderPart(from)) + ScratchFolder;
        if (platform::RenameNoReplace(from, scratch) != FileMove::Done)
            return false;
        if (platform::RenameNoReplace(scratch, to) == FileMove::Done)
            return true;
        platform::RenameNoReplace(scratch, from);
        return false;
    }
    // Two folders here: the builder has just made the new one, empty. A folder that holds
    // anything stays, and the track then moves into it as a file.
    QDir().rmdir(to);
    return platform::RenameNoReplace(from, to) == FileMove::Done;
}

namespace {

// The names a folder holds the folder pictures under, one for each of FolderPictures ("" for
// none). Taggers and rippers write them in any letter case ("folder.jpg"); the name as written
// first, should a folder hold it in two cases, and found also where the folder may be entered
// but not listed. The folder is listed once, and only where a name as written is not there.
std::array<QString, std::size(FolderPictures)> folderPictureNames(const QString& folder)
{
    std::array<QString, std::size(FolderPictures)> names;
    std::optional<QStringList> listed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QString& picture = FolderPictures[i];
        if (QFileInfo::exists(AddBackslash(folder) + picture)) {
            names[i] = picture;
            continue;
        }
        if (!listed)
            listed = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : *listed) {
            if (name.compare(picture, Qt::CaseInsensitive) == 0) {
                names[i] = name;
                break;
            }
        }
    }
    return names;
}

}  // namespace

void FileOrganiser::moveFolderPictures(const QString& from, const QString& to)
{
    // A picture goes under the name it has, unless the new folder has it already in some letter
    // case.
    const auto pictures = folderPictureNames(from);
    if (std::all_of(pictures.cbegin(), pictures.cend(), [](const QString& name) { return name.isEmpty(); }))
        return;
    const auto there = folderPictureNames(to);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (!pictures[i].isEmpty() && there[i].isEmpty())
            platform::MoveTrackFile(AddBackslash(from) + pictures[i], AddBackslash(to) + pictures[i], Overwrite::No);
    }
}

void FileOrganiser::removeEmptiedFolders(const QString& folder)
{
    // Upward from the folder the track left (or the folder that was renamed away), never to the
    // library folder or above it. Only a folder the run emptied goes (with its folder settings
    // file); the walk stops at the first folder that holds anything else, and that folder keeps
    // everything.
    QString current = QDir::cleanPath(folder);
    while (PathInsideFolder(current, g_.LibraryFolder)) {
        if (ExistsOrLink(current)) {
            if (!holdsOnlySettings(current, FolderSettings))
                return;
            QFile::remove(AddBackslash(current) + FolderSettings);
            if (!QDir().rmdir(current))
                return;
        }
        current = GetFolderPart(current);
    }
}

FileOrganiser::RowResult FileOrganiser::RelocateLibraryTrack(int index, const MoveRules& rules)
{
    RowResult result;
    LibraryRow row;
    tagengine::Tag2Record tag;
    bool previewed = false;
    if (!readRow(index, row, tag, &previewed, result, rules)) {
        result.Stopped = true;
        return result;
    }
    const QString oldPath = row.Path();
    if (!previewed && !ours(oldPath)) {  // a previewed file was found to be ours then
        result.Outside = result.Stopped = true;
        return result;
    }
    // A folder of the pattern may be a link that leads out of the library: nothing is made there.
    const auto failed = [&](const QString& why) {
        if (rules.Failures)
            rules.Failures->append(oldPath + QStringLiteral(": ") + why);
        result.Failure = why;
        result.Stopped = true;
        return result;
    };
    const QString patternFolder = relocatedFolder(tag, false);
    if (!leadsIntoLibrary(patternFolder))
        return failed(QStringLiteral("its new folder lies outside the library folder."));
    QString notMade;
    const QString newFolder = relocatedFolder(tag, true, &notMade);
    if (newFolder == row.Folder)
        return result;
    // The move would only say that the folder is not there.
    if (!notMade.isEmpty())
        return failed(notMade);
    const auto refused = [&] {
        result.Stopped = result.Refused = true;
        return result;
    };
    const QString newPath = AddBackslash(newFolder) + row.FileName;
    if (!PathInsideFolder(newPath, g_.LibraryFolder))
        return failed(QStringLiteral("no folder of the library was made for it."));
    const LibraryRow values = rowValues(tag, newPath, oldPath);

    bool folderRenamed = false;
    if (row.Folder.compare(newFolder, Qt::CaseInsensitive) == 0) {
        // Every track of the folder goes along with it, and so is put in place by the job.
        const QString via = AddBackslash(GetFolderPart(row.Folder)) + ScratchFolder;
        const auto moved = [&](const QString& from, const QString& to) {
            if (rules.Placements)
                rules.Placements->Placed(to, from);
            if (Events.Moved)
                Events.Moved(from, to);
        };
        switch (library_.MoveFolder(
            row.Folder, newFolder, [&] { return renameFolderLetterCase(row.Folder, newFolder); }, via, moved)) {
        case TrackLibrary::MoveResult::Refused:
            return refused();
        case TrackLibrary::MoveResult::Done:
            folderRenamed = true;
            break;
        case TrackLibrary::MoveResult::Failed:
            break;  // the track moves into the other folder as a file
        }
    }
    int replaced = -1;
    if (folderRenamed) {
        // The track's own values: its tag may say more than its folder.
        if (!library_.UpdateTrack(index, values))
            return refused();
    } else {
        Overwrite overwrite = Overwrite::No;
        bool sameFile = false;
        qint64 replacedId = 0;
        // Where the walk found the new path free, the move (which never replaces) goes without a
        // second look, and looks only should it fail: a file there, one this job placed or
        // another, is met then as any file there is.
        for (bool look = !foundFree(row.ID, newPath);; look = true) {
            if (look && placedByJob(newPath, oldPath, rules, result))
                return result;
            if (look && ExistsOrLink(newPath)) {
                // The track's own file, reached by another way of writing the path, is never replaced.
                sameFile = platform::SameFile(oldPath, newPath);
                if (!sameFile) {
                    if (!replacementAgreed(newPath, index, rules)) {
                        result.Stopped = true;
                        return result;
                    }
                    overwrite = Overwrite::Yes;
                    index = list_.FindID(row.ID);  // the question let the window run
                    const int otherRow = rowWithPath(list_, newPath, index);
                    replacedId = otherRow >= 0 ? list_.Row(otherRow).ID : 0;
                }
            }
            if (sameFile) {
                if (!library_.UpdateTrack(index, values))
                    return refused();
                break;
            }
            QString error;
            const auto move = [&] {
                return platform::MoveTrackFile(oldPath, newPath, overwrite, &error) == FileMove::Done;
            };
            const auto moved = library_.MoveTrack(index, values, move, QString(), overwrite == Overwrite::Yes);
            if (moved == TrackLibrary::MoveResult::Failed && !look && ExistsOrLink(newPath))
                continue;  // a file came there after the walk looked
            switch (moved) {
            case TrackLibrary::MoveResult::Refused:
                return refused();
            case TrackLibrary::MoveResult::Failed:
                return failed(error);
            case TrackLibrary::MoveResult::Done:
                break;
            }
            break;
        }
        if (rules.Placements)
            rules.Placements->Placed(newPath, oldPath);
        if (replacedId != 0)
            replaced = list_.FindID(replacedId);
    }

    // The replaced file's row would name the relocated track's file: it leaves the library.
    if (replaced >= 0) {
        result.Removed = dropReplacedRow(replaced, newPath);
        result.Refused = result.Removed < 0;
    }
    if (!folderRenamed && Events.Moved)
        Events.Moved(oldPath, newPath);
    if (rules.TidyOldFolder) {
        if (!folderRenamed)  // a renamed folder took its pictures along
            moveFolderPictures(row.Folder, newFolder);
        removeEmptiedFolders(row.Folder);
    }
    result.Changed = true;
    return result;
}

void FileOrganiser::Relocate(CommandScope rows)
{
    const int key = keyRow();
    if (key < 0)
        return;
    library_.Jobs().Run(QStringLiteral("relocating tracks"), [&] { relocateRows(rows, key); });
}

void FileOrganiser::relocateRows(CommandScope rows, int key)
{
    if (library_.RefuseWhileFolderGone(QStringLiteral("Relocate failure")))
        return;
    const QString name = list_.Row(key).FileName;
    std::vector<int> positions;
    if (!collect(rows, key, QString(), positions))
        return;
    QStringList outside, taken;
    Unhandled unhandled;
    JobPlacements placements;
    MoveRules rules;
    rules.Placements = &placements;
    const auto relocate = [this, rows, &rules, &outside, &taken, &unhandled](int at) {
        const QString path = list_.Row(at).Path();
        const RowResult result = RelocateLibraryTrack(at, rules);
        if (result.Outside)
            outside.append(path);
        if (!result.Taken.isEmpty())
            taken.append(TakenLine(list_, path, result.Taken));
        // One track's failed move is its own box; a longer job's go into its one report.
        if (rows == CommandScope::Track && !result.Failure.isEmpty())
            ShowRelocateFailure(path, result.Failure);
        else
            unhandled.Take(path, result);
        return result;
    };
    if (rows == CommandScope::Track) {
        if (relocate(key).Refused)
            showTableRefusal(QStringLiteral("Relocating"), RowError());
        ui().ProcessEvents();
    } else {
        // Rows are walked with the window's events handled, so the window is locked meanwhile.
        walk(positions, relocate, QStringLiteral("Relocating"),
             rows == CommandScope::All ? QStringLiteral("Relocating all Files...")
                                       : QStringLiteral("Relocating Files..."),
             QStringLiteral("Relocating Track "), [this](int at) { return previewTarget(at, true); });
    }
    library_.Sort_MP3_List();
    library_.MP3Find(name, 0, 1, false);
    showSelectedTrackUnless(unhandled.Unseen);
    QStringList report = unhandled.Report(QStringLiteral("relocated"));
    if (!taken.isEmpty())
        report.append(ProblemList(QStringLiteral("These tracks were left where they are: each would take a place this "
                                                 "relocation had given to another track:"),
                                  taken));
    if (!outside.isEmpty())
        report.append(outsideReport(outside));
    showReport(report, !unhandled.Empty(), QStringLiteral("Relocate report"));
}

// ---- removing and erasing ----

bool FileOrganiser::RemoveLibraryTrack(int index)
{
    if (!library_.RemoveTrack(index))
        return false;
    g_.LibraryTrackCount = list_.Count();
    return true;
}

bool FileOrganiser::EraseLibraryTrack(int index, QString* problem, QString* gone, QString* unreadable)
{
    if (index < 0 || index >= list_.Count())
        return false;
    const QString path = list_.Row(index).Path();
    QString away;    // the library folder went away
    QString unseen;  // the file cannot be looked at: its folder cannot be read
    auto refuse = [&](const QString& why) {
        if (!away.isEmpty()) {
            if (gone)
                *gone = away;
            return false;
        }
        if (!unseen.isEmpty()) {
            if (unreadable)
                *unreadable = unseen;
            else if (problem)
                *problem = path + QStringLiteral(": ") + unseen;
            return false;
        }
        if (problem)
            *problem = path + QStringLiteral(": ") + why;
        return false;
    };
    if (!ours(path)) {
        away = library_.FolderGone();
        return refuse(QStringLiteral("it lies outside the library folder."));
    }
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return refuse(QStringLiteral("it is a folder."));
    QString fileError;
    const auto deleteFile = [&] {
        switch (LookAt(path, &unseen)) {
        case Presence::Missing:
            // Erased already, unless the whole folder is away.
            away = library_.FolderGone();
            return away.isEmpty();
        case Presence::Unknown:
            // It may well be there: it keeps its row.
            away = library_.FolderGone();
            return false;
        case Presence::There:
            break;
        }
        QFile file(path);
        if (file.remove())
            return true;
        fileError = file.errorString();
        away = library_.FolderGone();
        return false;
    };
    if (!library_.EraseTrack(index, deleteFile)) {
        if (fileError.isEmpty() && away.isEmpty() && unseen.isEmpty())
            return false;  // the table refused
        return refuse(fileError);
    }
    g_.LibraryTrackCount = list_.Count();
    return true;
}

void FileOrganiser::storeCountWithout(qsizetype going)
{
    if (g_.CurrentOptionSection.isEmpty())
        return;
    const int now = g_.LibraryTrackCount;
    g_.LibraryTrackCount = int(std::max<qsizetype>(list_.Count() - going, 0));
    g_.SaveLibraryTrackCount();
    g_.LibraryTrackCount = now;
}

void FileOrganiser::afterRemoval(int first, bool showTrack)
{
    const int n = list_.Count();
    if (n == 0) {
        library_.Selection().clear();
        library_.Selection().setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        library_.SelectRow(std::min(first, n - 1));
    }
    if (host_) {
        host_->RequestMenuUpdate();
        if (showTrack)
            host_->ShowSelectedTrack();
    }
}

void FileOrganiser::removeRows(CommandScope rows, bool erase)
{
    const int key = keyRow();
    if (key < 0 || rows == CommandScope::All)
        return;
    library_.Jobs().Run(erase ? QStringLiteral("erasing tracks") : QStringLiteral("removing tracks"),
                        [&] { removeRowsAt(rows, key, erase); });
}

void FileOrganiser::removeRowsAt(CommandScope rows, int key, bool erase)
{
    // Erasing takes out the row of a missing file: with the library folder away every file would
    // look missing. A removal would take the rows out of a database the folder no longer holds.
    const QString nothingErased = QStringLiteral("Nothing was erased: every track keeps its file and its row.");
    if (erase ? library_.RefuseWhileFolderGone(QStringLiteral("Erase failure"), nothingErased)
              : library_.RefuseWhileFolderGone(QStringLiteral("Remove failure")))
        return;
    std::vector<int> positions;
    if (!collect(rows, key, erase ? EraseSuffix : RemoveSuffix, positions) || positions.empty())
        return;
    // More than one row: the window is locked, the progress panel names each track as it goes
    // and the window handles its events between them.
    JobUi& u = ui();
    const bool shown = rows != CommandScope::Track;
    const qint64 total = qint64(positions.size());
    std::optional<JobLock> lock;
    if (shown) {
        lock.emplace(u);
        u.SetPhase(erase ? QStringLiteral("Erasing Files...") : QStringLiteral("Removing Tracks..."));
        u.SetItem(QString());
        u.SetProgress(0, total);
        u.ShowProgressBar(true);
        u.ShowProgress(true);
    }
    qint64 done = 0;
    const QString itemPrefix = erase ? QStringLiteral("Erasing ") : QStringLiteral("Removing ");
    const auto next = [&](int at) {
        if (!shown)
            return;
        u.SetProgress(++done, total);
        u.SetItem(itemPrefix + list_.Row(at).FileName);
        u.ProcessEvents();
    };
    QStringList problems;
    bool refused = false;
    QString cause;
    QString gone;                   // the library folder went away during the run
    QMap<QString, int> unreadable;  // a folder that cannot be read, and its tracks met
    qint64 erased = 0;
    storeCountWithout(qsizetype(positions.size()));
    {
        TrackLibrary::WriteBatch batch(library_);
        // From the last to the first: the positions still to come stay valid.
        if (erase) {
            auto noted = positions.rbegin();
            for (auto it = positions.rbegin(); it != positions.rend() && !refused && gone.isEmpty(); ++it) {
                // The erasures of the next rows are noted a block at a time, in one commit.
                if (it == noted) {
                    noted = it + std::min<std::ptrdiff_t>(std::ptrdiff_t(NotedBlock), positions.rend() - it);
                    if (!library_.ExpectErasures(std::vector<int>(it, noted))) {
                        refused = true;
                        break;
                    }
                }
                next(*it);
                QString problem, folder;
                if (EraseLibraryTrack(*it, &problem, &gone, &folder))
                    ++erased;
                else if (!folder.isEmpty())
                    ++unreadable[folder];
                else if (!problem.isEmpty())
                    problems.prepend(problem);
                else if (gone.isEmpty())
                    refused = true;
            }
        } else {
            // The list gives up the rows in one pass at the end, however many they are.
            refused = !library_.RemoveTracks({positions.rbegin(), positions.rend()}, next, true).empty();
        }
        cause = RowError();
        refused = !batch.Finish() || refused;
    }
    lock.reset();
    StoreTrackCount();
    // A track whose folder went or cannot be read would be "not found": the box below says why.
    afterRemoval(positions.front(), gone.isEmpty() && unreadable.isEmpty());
    if (refused)
        showTableRefusal(erase ? QStringLiteral("Erasing") : QStringLiteral("Removing"),
                         cause.isEmpty() ? RowError() : cause);
    if (!gone.isEmpty())
        MessageBox(gone
                       + QStringLiteral("\r\nErasing stopped after %1 of %2 track(s): every other track keeps its "
                                        "file and its row.")
                             .arg(erased)
                             .arg(positions.size()),
                   MsgButtons::Ok, QStringLiteral("Erase failure"), MsgIcon::Exclamation);
    showProblems(folderLines(unreadable) + problems, QStringLiteral("The following track(s) couldn't be erased:"),
                 QStringLiteral("Erase failure"));
}

void FileOrganiser::Remove(CommandScope rows)
{
    removeRows(rows, false);
}

void FileOrganiser::Erase(CommandScope rows)
{
    removeRows(rows, true);
}

// ---- copying ----

void FileOrganiser::Copy(CommandScope rows)
{
    const int key = keyRow();
    if (key < 0 || rows == CommandScope::All)
        return;
    library_.Jobs().Run(QStringLiteral("copying tracks"), [&] { copyRows(rows, key); });
}

void FileOrganiser::copyRows(CommandScope rows, int key)
{
    if (library_.RefuseWhileFolderGone(QStringLiteral("Copy failure")))
        return;
    const QString target = platform::BrowseForFolder();
    if (target.isEmpty())
        return;
    std::vector<int> positions;
    if (!collect(rows, key, CopySuffix, positions))
        return;
    QStringList problems;
    QSet<QString> failed;  // the sources named in the report
    auto copyOne = [&](int at) {
        const LibraryRow& row = list_.Row(at);
        const QString source = row.Path();
        const QString copy = AddBackslash(target) + row.FileName;
        if (platform::SameFile(source, copy))
            return RowResult{};  // the file is there already
        Overwrite overwrite = Overwrite::No;
        if (ExistsOrLink(copy)) {
            if (!AskReplacement(copy, OtherTrackNote(list_, copy, at)))
                return RowResult{};
            overwrite = Overwrite::Yes;
        }
        QString error;
        const FileMove copied = platform::CopyTrackFile(source, copy, overwrite, &error);
        if (copied == FileMove::TargetExists)
            problems.append(source + QStringLiteral(": ") + copy + QStringLiteral(" exists."));
        else if (copied == FileMove::Failed)
            problems.append(source + QStringLiteral(": ") + error);
        if (copied != FileMove::Done)
            failed.insert(source);
        return RowResult{};
    };
    if (rows == CommandScope::Track)
        copyOne(key);
    else
        walk(positions, copyOne, QStringLiteral("Copying"), QStringLiteral("Copying Files..."),
             QStringLiteral("Copying "));
    showProblems(problems,
                 QStringLiteral("The following track(s) couldn't be copied to ") + target + QStringLiteral(":"),
                 QStringLiteral("Copy failure"));
    // A track the report names may be one that cannot be read or is gone: the panels' boxes
    // would only say so again.
    if (rows != CommandScope::Track)
        showSelectedTrackUnless(failed);
}

}  // namespace songdeck::library
