// The writers' protocol (database and list rows), loading the rows, sorting and finding.
#include "library/TrackLibrary.h"

#include "common/Global.h"
#include "library/Leftovers.h"
#include "library/LibraryPlace.h"
#include "library/LibraryText.h"
#include "library/LibraryUse.h"
#include "platform/FileMoves.h"
#include "platform/Helpers.h"
#include "platform/HugePages.h"
#include "platform/MessageBox.h"
#include "platform/TemporaryFiles.h"
#include "tagengine/Id3Module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <deque>
#include <future>
#include <limits>
#include <utility>
#include <vector>

namespace songdeck::library {
namespace {

constexpr qint64 TopID = std::numeric_limits<qint64>::max();

// What a command refused while the library folder is gone says after FolderGone's words.
const QString NothingChanged = QStringLiteral(
    "Nothing was changed: every track keeps its file and its row. Open the folder again (Library > Open) to work on "
    "it as it is now.");

}  // namespace

TrackLibrary::TrackLibrary(Global& global, tagengine::Id3Module& engine, SearchFeed* search, JobGate* jobs)
    : g_(global),
      engine_(engine),
      search_(search),
      jobs_(jobs ? *jobs : ownJobs_),
      thumbnails_(global.CoverCacheFolder),
      list_(&thumbnails_),
      selection_(&list_)
{
}

TrackLibrary::~TrackLibrary() = default;

JobUi& TrackLibrary::ui()
{
    return ui_ ? *ui_ : quiet_;
}

ThumbnailCache& TrackLibrary::thumbnails()
{
    thumbnails_.SetFolder(g_.CoverCacheFolder);
    return thumbnails_;
}

QString TrackLibrary::TemplatePath() const
{
    return templatePath_.isEmpty() ? g_.AppFolder + QStringLiteral("Trackinfo.mdb") : templatePath_;
}

// ---- the database ----

bool TrackLibrary::OpenLibraryConnection(QString* error)
{
    nextId_ = 0;
    gapsFrom_ = 1;
    leftoversKept_.clear();
    placedNote_.clear();
    useUntold_.clear();
    databaseFile_ = {};
    // What the open takes for a killed run's (noted moves, partial files) it takes only when no
    // other program has the library open; the turn is held until it is settled, so that none
    // opens the library and begins writing meanwhile.
    const PlaceLock turn(QFileInfo(g_.LibraryDatabasePath).absolutePath());
    if (!db_.Open(g_.LibraryDatabasePath, error))
        return false;
    databaseFile_ = StatFile(g_.LibraryDatabasePath);
    separated_ = db_.SeparatedFromLinks();
    separatedFrom_ = db_.SeparatedFromLink();
    useUntold_ = db_.UseUntold();
    placedNote_ = placeInFolder();
    db_.SettlePendingMoves();
    // A run killed while it wrote leaves its partial files behind; the walk of the whole library
    // is made only after a run that did not close the library.
    leftoversKept_ = RemoveLeftovers(GetFolderPart(g_.LibraryDatabasePath), g_.CoverCacheFolder, db_.FoundUnclosed());
    if (db_.FoundUnclosed())
        db_.LeftoversSwept();
    for (const QString& kept : db_.LeftoversKept()) {
        if (!leftoversKept_.contains(kept))
            leftoversKept_.append(kept);
    }
    return true;
}

void TrackLibrary::CloseLibraryConnection()
{
    db_.Close();
    databaseFile_ = {};
    nextId_ = 0;
    gapsFrom_ = 1;
}

bool TrackLibrary::holdsOpenDatabase(const QString& folder) const
{
    if (folder != g_.LibraryFolder)
        return false;
    const FileFacts database = StatFile(g_.LibraryDatabasePath);
    return databaseFile_.Exists && database.Exists && database.Device == databaseFile_.Device
           && database.Inode == databaseFile_.Inode;
}

QString TrackLibrary::FolderGone() const
{
    const QString folder = g_.LibraryFolder;
    const QString why = QStringLiteral(
        ": it may have been renamed or moved while the library was open, or the disk it is on may be gone.");
    const int error = FolderReadError(folder);
    if (error != 0)
        return QStringLiteral("The library folder %1 cannot be read (%2)").arg(folder, platform::SystemErrorText(error))
               + why;
    // A folder in the library's place that is not the library's (an empty mount point, a new
    // folder of the old name) holds no database, or another one.
    if (databaseFile_.Exists && !holdsOpenDatabase(folder))
        return QStringLiteral("The library folder %1 no longer holds the library's database").arg(folder) + why;
    return {};
}

bool TrackLibrary::RefuseWhileFolderGone(const QString& title, const QString& nothingDone) const
{
    if (!db_.IsOpen() || g_.LibraryFolder.isEmpty())
        return false;
    const QString gone = FolderGone();
    if (gone.isEmpty())
        return false;
    platform::MessageBox(gone + QStringLiteral("\r\n") + (nothingDone.isEmpty() ? NothingChanged : nothingDone),
                         platform::MsgButtons::Ok, title, platform::MsgIcon::Exclamation);
    return true;
}

void TrackLibrary::ClipTagFieldsForLibrary()
{
    library::ClipTagFieldsForLibrary(engine_.Tag2Info);
}

qint64 TrackLibrary::GetNextID()
{
    if (nextId_ != 0)
        return nextId_;
    qint64 max = 0;
    if (!db_.MaxID(max))
        return 0;
    if (max < TopID) {
        nextId_ = std::max<qint64>(max, 0) + 1;  // a table of negative IDs only starts at 1
        nextIsGap_ = false;
        return nextId_;
    }
    // Another program (or damage) left the largest possible ID in use: new rows take free IDs
    // below it, the lowest from where the last one was found.
    nextId_ = db_.FirstFreeID(gapsFrom_);
    if (nextId_ == 0 && gapsFrom_ > 1) {  // none above: the ones below may have come free
        gapsFrom_ = 1;
        nextId_ = db_.FirstFreeID(gapsFrom_);
    }
    nextIsGap_ = true;
    return nextId_;
}

QString TrackLibrary::ChangeStamp()
{
    return db_.ChangeStamp();
}

// ---- the steps of the writers' protocol ----

bool TrackLibrary::insertRecord(const LibraryRow& row)
{
    if (row.ID <= 0 || !db_.Insert(row))
        return false;
    tookID(row.ID);
    return true;
}

void TrackLibrary::tookID(qint64 id)
{
    if (nextId_ == 0 || id < nextId_)
        return;
    if (nextIsGap_) {
        if (id == nextId_) {  // the gap is taken: look on from here for the next
            gapsFrom_ = id < TopID ? id + 1 : 1;
            nextId_ = 0;
        }
    } else {
        nextId_ = id < TopID ? id + 1 : 0;
    }
}

void TrackLibrary::gaveBackID(qint64 id)
{
    // The highest ID is given out again; after the largest possible one went, IDs follow the
    // highest again.
    if (nextId_ != 0 && (nextIsGap_ ? id == TopID : id == nextId_ - 1))
        nextId_ = 0;
}

bool TrackLibrary::AddRecord(const LibraryRow& row)
{
    return insertRecord(row);
}

LibraryRow TrackLibrary::storedValues(LibraryRow row)
{
    // A track is stored as a scan stores it, cut to the library's width: a total after the number
    // ("03/12") may be cut, the number the list shows stays.
    row.Track = CutToCharacters(row.Track, TrackWidth);
    if (row.Year.size() > 4)
        row.Year = QStringLiteral("0000");
    return row;
}

bool TrackLibrary::UpdateRecord(const LibraryRow& row)
{
    return db_.Update(storedValues(row));
}

bool TrackLibrary::DeleteRecord(qint64 id)
{
    if (!db_.Delete(id))
        return false;
    gaveBackID(id);
    return true;
}

// ---- the list rows ----

void TrackLibrary::feedSearch(const LibraryRow& row, bool added)
{
    if (!search_ || !search_->BuildSearchArrays())
        return;
    search_->AddSearchArtist(row.Artist);
    search_->AddSearchAlbum(row.Album);
    search_->AddSearchTitle(row.Title);
    if (added)
        search_->SetSearchArraysDirty();
}

int TrackLibrary::addEntry(LibraryRow row, int icon)
{
    feedSearch(row, true);
    const int at = list_.Append({std::move(row), icon});
    if (rowBatches_ > 0)
        batchLastRow_ = at;
    else
        SelectRow(at);
    return at;
}

int TrackLibrary::AddLibraryEntree(const LibraryRow& row, int icon)
{
    return addEntry(row, icon);
}

void TrackLibrary::UpdateLibraryEntree(const LibraryRow& row, int at)
{
    if (at >= 0 && at < list_.Count())
        list_.SetRowValues(at, row);
}

void TrackLibrary::RemoveLibraryEntree(int at)
{
    list_.Remove(at);
}

TrackLibrary::RowBatch::RowBatch(TrackLibrary& library) : library_(library)
{
    if (library_.rowBatches_++ == 0)
        library_.batchLastRow_ = -1;
}

TrackLibrary::RowBatch::~RowBatch()
{
    if (--library_.rowBatches_ == 0 && library_.batchLastRow_ >= 0)
        library_.SelectRow(library_.batchLastRow_);
}

// ---- changing rows ----

bool TrackLibrary::refused()
{
    rowError_ = db_.FailureCause();
    if (db_.TakeLostWrites()) {
        writesLost_ = true;
        moveBackLostMoves();
    }
    return false;
}

void TrackLibrary::moveBackLostMoves()
{
    if (madeAfter_ != db_.Commits())
        uncommitted_.clear();  // a later commit kept them
    for (auto it = uncommitted_.crbegin(); it != uncommitted_.crend(); ++it) {
        QDir().mkpath(GetFolderPart(it->From));  // the clean-up may have removed its emptied folder
        platform::MoveTrackFile(it->To, it->From, platform::Overwrite::No);
    }
    uncommitted_.clear();
}

bool TrackLibrary::stepped()
{
    return db_.Step() || refused();
}

int TrackLibrary::addTrack(LibraryRow values, const std::function<int()>& icon, bool feedSearch,
                           const std::function<void()>& stored)
{
    rowError_.clear();
    values.ID = GetNextID();
    if (values.ID <= 0 || !AddRecord(values) || !stepped()) {
        refused();
        return -1;
    }
    if (stored)
        stored();
    return listNewRow(std::move(values), icon, feedSearch);
}

int TrackLibrary::listNewRow(LibraryRow values, const std::function<int()>& icon, bool feedSearch)
{
    const int shown = icon
                          ? icon()
                          : thumbnails().IconForRow(engine_, CoverKey(values.Artist, values.Album, values.VA),
                                                    values.LastChanged, values.Path(), ThumbnailCache::Extract::Always);
    if (feedSearch && search_)
        search_->SetBuildSearchArrays(true);
    const int at = addEntry(std::move(values), shown);  // AddLibraryEntree, without a copy of the row
    if (feedSearch && search_)
        search_->SetBuildSearchArrays(false);
    return at;
}

int TrackLibrary::AddTrack(LibraryRow values, bool feedSearch)
{
    return addTrack(std::move(values), {}, feedSearch);
}

bool TrackLibrary::UpdateTrack(int at, LibraryRow values)
{
    rowError_.clear();
    if (at < 0 || at >= list_.Count()) {
        rowError_ = QStringLiteral("The track is no longer in the library list.");
        return false;
    }
    const LibraryRow before = list_.Row(at);
    values.ID = before.ID;
    values = storedValues(std::move(values));  // the list shows what the table holds
    UpdateLibraryEntree(values, at);
    if (UpdateRecord(values) && stepped())
        return true;
    refused();
    UpdateLibraryEntree(before, at);
    return false;
}

bool TrackLibrary::RemoveTrack(int at)
{
    rowError_.clear();
    if (at < 0 || at >= list_.Count()) {
        rowError_ = QStringLiteral("The track is no longer in the library list.");
        return false;
    }
    if (!DeleteRecord(list_.Row(at).ID) || !stepped())
        return refused();
    RemoveLibraryEntree(at);
    return true;
}

std::vector<int> TrackLibrary::RemoveTracks(const std::vector<int>& rows, const std::function<void(int)>& onEach,
                                            bool stopAtRefusal)
{
    rowError_.clear();
    std::vector<int> removed, kept;
    for (const int at : rows) {
        if (stopAtRefusal && !kept.empty())
            break;
        if (at < 0 || at >= list_.Count())
            continue;
        if (onEach)
            onEach(at);
        if (DeleteRecord(list_.Row(at).ID) && stepped()) {
            removed.push_back(at);
        } else {
            refused();
            kept.push_back(at);
        }
    }
    list_.RemoveRows(removed);  // in one pass, however scattered they are
    return kept;
}

namespace {

// The note of a file's move: what the file at `from` is, so that it is found again after a kill
// at whichever name it has, or as the copy a move onto another file system made.
LibraryDatabase::PendingMove fileMoveNote(qint64 id, const QString& from, const QString& to, const QString& via,
                                          const FileFacts& file)
{
    return {
        id, from, to, via, file.Device, file.Inode, file.Exists ? file.FileLength.toLongLong() : -1, file.ModifiedNs};
}

}  // namespace

bool TrackLibrary::EraseTrack(int at, const std::function<bool()>& deleteFile)
{
    rowError_.clear();
    if (at < 0 || at >= list_.Count()) {
        rowError_ = QStringLiteral("The track is no longer in the library list.");
        return false;
    }
    const LibraryRow row = list_.Row(at);
    // The row stays until its file is gone, and the note, committed before the file goes, lets
    // the next open take out the row of a file a killed run deleted.
    qint64 note = 0;
    const auto noted = erasing_.constFind(row.ID);
    if (noted != erasing_.constEnd() && noted->Path == row.Path() && db_.InBatch()) {
        note = noted->Note;
        erasing_.erase(noted);
    } else {
        QVector<qint64> numbers;
        if (!db_.NoteMoves({fileMoveNote(row.ID, row.Path(), QString(), QString(), StatFile(row.Path()))}, &numbers))
            return refused();
        note = numbers.front();
    }
    if (!deleteFile()) {
        db_.EndMove(note);  // the file stays, and so does its row
        return false;
    }
    // The note goes after the row, or in the same commit: never before it.
    if (!DeleteRecord(row.ID) || !stepped()) {
        refused();
        rowError_ =
            QStringLiteral("%1 Its file was erased; its row goes at the next open of the library.").arg(rowError_);
        return false;
    }
    db_.EndMove(note);
    RemoveLibraryEntree(at);
    return true;
}

int TrackLibrary::AddCopiedTrack(const QString& source, const QString& to, platform::Overwrite overwrite,
                                 const std::function<LibraryRow(const QString& whole)>& valuesOf,
                                 platform::FileMove* copied, QString* error)
{
    rowError_.clear();
    LibraryRow values;
    qint64 note = 0;
    bool noted = false;
    // The copy whole beside its place: its row and the note of it go in first, for good.
    const auto placing = [&](const QString& whole) {
        const FileFacts file = StatFile(whole);
        values = valuesOf(whole);
        values.Folder = GetFolderPart(to);
        values.FileName = GetFileNamePart(to);
        values.LastChanged = file.LastChanged;  // the copy's, which its place keeps
        values.FileLength = file.FileLength;
        values.ID = GetNextID();
        if (values.ID <= 0 || !db_.BeginCopy(fileMoveNote(values.ID, QString(), to, whole, file), values, &note))
            return refused();
        tookID(values.ID);
        noted = true;
        return true;
    };
    *copied = platform::CopyTrackFile(source, to, overwrite, error, placing);
    if (!noted)
        return -1;
    if (*copied != platform::FileMove::Done) {
        // It never took its place: neither does its row. Should that fail too, the note stays
        // and the next open takes the row out.
        if (db_.UndoCopy(note, values.ID))
            gaveBackID(values.ID);
        else
            refused();
        return -1;
    }
    // The rows of a file it replaced describe another file now: they go. Should the table keep
    // one, the note stays with it, and the next open takes it out.
    QString kept;
    const QString folder = GetFolderPart(to), name = GetFileNamePart(to);
    for (int i = overwrite == platform::Overwrite::Yes ? list_.Count() - 1 : -1; i >= 0; --i) {
        const LibraryRow& row = list_.Row(i);
        if (row.FileName == name && row.Folder == folder && !RemoveTrack(i))
            kept = rowError_;
    }
    if (kept.isEmpty())
        db_.EndMove(note);
    const int at = listNewRow(std::move(values), {}, true);
    rowError_ = kept;
    return at;
}

bool TrackLibrary::ExpectErasures(const std::vector<int>& rows)
{
    endExpected();
    QVector<LibraryDatabase::PendingMove> notes;
    for (const int at : rows) {
        if (at < 0 || at >= list_.Count())
            continue;
        const LibraryRow& row = list_.Row(at);
        notes.append(fileMoveNote(row.ID, row.Path(), QString(), QString(), StatFile(row.Path())));
    }
    if (notes.isEmpty())
        return true;
    QVector<qint64> numbers;
    if (!db_.NoteMoves(notes, &numbers))
        return refused();
    for (qsizetype k = 0; k < notes.size(); ++k)
        erasing_.insert(notes[k].Row, {notes[k].From, numbers[k]});
    return true;
}

void TrackLibrary::endExpected()
{
    for (const Expected& e : std::as_const(expected_))
        db_.EndMove(e.Note);
    expected_.clear();
    for (const Erasing& e : std::as_const(erasing_))
        db_.EndMove(e.Note);
    erasing_.clear();
}

TrackLibrary::MoveResult TrackLibrary::moveRows(const LibraryDatabase::PendingMove& note,
                                                const std::vector<int>& positions, const QVector<LibraryRow>& before,
                                                const QVector<LibraryRow>& after, const std::function<bool()>& move)
{
    qint64 number = 0;
    if (!db_.BeginMove(note, after, &number)) {
        refused();
        return MoveResult::Refused;
    }
    if (!move()) {
        if (!db_.UndoMove(number, before))
            refused();  // the note stays: the next open puts the rows right
        return MoveResult::Failed;
    }
    db_.EndMove(number);
    for (size_t k = 0; k < positions.size(); ++k)
        UpdateLibraryEntree(after[qsizetype(k)], positions[k]);
    return MoveResult::Done;
}

bool TrackLibrary::ExpectMoves(const std::vector<std::pair<int, QString>>& moves)
{
    // The moves noted before are over: their notes go with this commit.
    endExpected();
    QVector<LibraryDatabase::PendingMove> notes;
    QVector<qint64> ids;
    for (const auto& [at, to] : moves) {
        if (at < 0 || at >= list_.Count())
            continue;
        const LibraryRow& row = list_.Row(at);
        const FileFacts file = StatFile(row.Path());
        if (!file.Exists || to.isEmpty() || to == row.Path())
            continue;
        notes.append(fileMoveNote(row.ID, row.Path(), to, QString(), file));
        ids.append(row.ID);
    }
    QVector<qint64> numbers;
    if (notes.isEmpty())
        return true;
    if (!db_.NoteMoves(notes, &numbers))
        return refused();
    for (qsizetype k = 0; k < notes.size(); ++k)
        expected_.insert(ids[k], {notes[k].From, notes[k].To, numbers[k]});
    return true;
}

TrackLibrary::MoveResult TrackLibrary::MoveTrack(int at, LibraryRow values, const std::function<bool()>& move,
                                                 const QString& via, bool replacing)
{
    rowError_.clear();
    if (at < 0 || at >= list_.Count()) {
        rowError_ = QStringLiteral("The track is no longer in the library list.");
        return MoveResult::Refused;
    }
    const LibraryRow before = list_.Row(at);
    values.ID = before.ID;
    values = storedValues(std::move(values));
    const auto noted = expected_.constFind(before.ID);
    if (noted != expected_.constEnd() && noted->From == before.Path() && noted->To == values.Path() && via.isEmpty()
        && !replacing && db_.InBatch()) {
        // Noted already: the row goes with the batch, and back when the move fails.
        if (!UpdateRecord(values)) {
            refused();
            return MoveResult::Refused;
        }
        if (!move()) {
            if (!UpdateRecord(before))
                refused();
            return MoveResult::Failed;
        }
        if (madeAfter_ != db_.Commits()) {
            uncommitted_.clear();
            madeAfter_ = db_.Commits();
        }
        uncommitted_.append({before.Path(), values.Path()});
        UpdateLibraryEntree(values, at);
        return MoveResult::Done;
    }
    const FileFacts file = StatFile(before.Path());
    return moveRows(fileMoveNote(before.ID, before.Path(), values.Path(), via, file), {at}, {before}, {values}, move);
}

TrackLibrary::MoveResult TrackLibrary::MoveFolder(const QString& from, const QString& to,
                                                  const std::function<bool()>& move, const QString& via,
                                                  const std::function<void(const QString&, const QString&)>& moved)
{
    rowError_.clear();
    const QString inside = from + QLatin1Char('/');
    std::vector<int> positions;
    QVector<LibraryRow> before, after;
    for (int i = 0; i < list_.Count(); ++i) {
        const LibraryRow& r = list_.Row(i);
        if (r.Folder != from && !r.Folder.startsWith(inside))
            continue;
        positions.push_back(i);
        before.append(r);
        after.append(r);
        after.back().Folder = to + r.Folder.mid(from.size());
    }
    const FileFacts folder = StatFile(from);
    const MoveResult result = moveRows({0, from, to, via, folder.Device, folder.Inode}, positions, before, after, move);
    if (result == MoveResult::Done && moved) {
        for (qsizetype k = 0; k < before.size(); ++k)
            moved(before[k].Path(), after[k].Path());
    }
    return result;
}

TrackLibrary::WriteBatch::WriteBatch(TrackLibrary& library) : library_(library)
{
    if (library_.writeBatches_++ == 0)
        library_.writesLost_ = false;
    batch_.emplace(library_.db_);
}

TrackLibrary::WriteBatch::~WriteBatch()
{
    Finish();
}

bool TrackLibrary::WriteBatch::Finish()
{
    if (!batch_)
        return true;
    if (--library_.writeBatches_ > 0) {
        batch_.reset();
        return true;
    }
    // The notes of the last moves and erasures go with the last commit.
    library_.endExpected();
    batch_.reset();
    bool ok = true;
    if (library_.db_.TakeLostWrites()) {  // the last commit failed
        library_.rowError_ = library_.db_.FailureCause();
        library_.moveBackLostMoves();
        ok = false;
    }
    library_.uncommitted_.clear();
    if (!ok || std::exchange(library_.writesLost_, false))
        library_.showTableRows();
    return ok;
}

void TrackLibrary::showTableRows()
{
    const int selected = SelectedRow();
    const qint64 id = selected >= 0 ? list_.Row(selected).ID : 0;
    LoadLibraryRows();  // the list keeps its rows when the table cannot be read
    g_.LibraryTrackCount = list_.Count();
    Sort_MP3_List();
    const int again = id > 0 ? list_.FindID(id) : -1;
    if (again >= 0)
        SelectRow(again);
    else if (list_.Count() > 0)
        SelectRow(0);
}

namespace {

using Texts = LibraryDatabase::RowTexts;

// The texts of a block of table rows as SQLite gave them, one after the other.
struct RowBlock {
    QByteArray bytes;
    std::vector<qsizetype> ends;  // where each text ends, Texts::Count a row
    std::vector<char> nulls;      // 1 for a NULL text
    std::vector<qint64> ids;

    int Rows() const { return int(ids.size()); }
    void Add(const Texts& t)
    {
        for (const QByteArrayView text : t.Text) {
            bytes.append(text);
            ends.push_back(bytes.size());
            nulls.push_back(text.isNull() ? 1 : 0);
        }
        ids.push_back(t.ID);
    }
    QByteArrayView Text(int row, int column) const
    {
        const size_t k = size_t(row) * Texts::Count + size_t(column);
        const qsizetype begin = k == 0 ? 0 : ends[k - 1];
        return nulls[k] ? QByteArrayView() : QByteArrayView(bytes).sliced(begin, ends[k] - begin);
    }
};

// The list rows of a block, and for each row that begins an album (of the block) the album's
// thumbnail key with its bitmap's last-changed text ("" when it has none).
struct MadeBlock {
    QVector<LibraryListModel::Entry> entries;
    std::vector<QString> keys;
    std::vector<QString> stamps;
};

bool sameAlbum(const LibraryRow& a, const LibraryRow& b)
{
    return a.Artist == b.Artist && a.Album == b.Album && a.VA == b.VA;
}

// Rows repeat their artists, albums, folders and other short texts, mostly row after row: a text
// with the same bytes as the row before is that row's text, and of the columns that repeat
// across the library (all but the title and the file's own texts) one copy of each value is
// kept.
MadeBlock makeRows(const RowBlock& block, const ThumbnailCache& thumbnails)
{
    static constexpr bool Repeats[Texts::Count] = {true, true, true, false, true,  true,
                                                   true, true, true, false, false, false};
    MadeBlock made;
    made.keys.resize(size_t(block.Rows()));
    made.stamps.resize(size_t(block.Rows()));
    QVector<LibraryListModel::Entry>& entries = made.entries;
    entries.resize(block.Rows());
    QHash<QString, QString> shared;
    for (int row = 0; row < block.Rows(); ++row) {
        LibraryRow& r = entries[row].Row;
        for (int c = 0; c < Texts::Count; ++c) {
            QString LibraryRow::*const field = LibraryDatabase::TextFields[c];
            const QByteArrayView bytes = block.Text(row, c);
            if (row > 0) {
                const QByteArrayView before = block.Text(row - 1, c);
                if (bytes.isNull() == before.isNull() && bytes == before) {
                    r.*field = entries[row - 1].Row.*field;
                    continue;
                }
            }
            QString text = bytes.isNull() ? QString() : QString::fromUtf8(bytes);
            if (Repeats[c]) {
                const auto it = shared.constFind(text);
                if (it != shared.constEnd())
                    text = it.value();
                else
                    shared.insert(text, text);
            }
            r.*field = std::move(text);
        }
        r.ID = block.ids[size_t(row)];
        if (row == 0 || !sameAlbum(r, entries[row - 1].Row)) {
            made.keys[size_t(row)] = CoverKey(r.Artist, r.Album, r.VA);
            made.stamps[size_t(row)] = thumbnails.BitmapStamp(made.keys[size_t(row)]);
        }
    }
    return made;
}

}  // namespace

bool TrackLibrary::LoadLibraryRows()
{
    using Entry = LibraryListModel::Entry;
    QVector<Entry> entries;
    entries.reserve(db_.RowCount());
    platform::PreferHugePages(entries.constData(), size_t(entries.capacity()) * sizeof(Entry));
    // The table is read on this thread, while helper threads make the rows' texts a block at a
    // time: that is most of a load's work (and, where fresh memory is dear, its page faults,
    // which threads take side by side). The blocks' rows join the list here, in order.
    constexpr int BlockRows = 1024;
    const size_t helpers = size_t(std::clamp(QThread::idealThreadCount(), 1, 4));
    std::deque<std::future<MadeBlock>> made;
    RowBlock block;
    // Rows of one album follow each other: their key and thumbnail are looked up once.
    QString key;
    int icon = ThumbnailCache::Tags;
    QString iconStamp;  // the newest row the icon was found current for
    JobUi& u = ui();
    ThumbnailCache& thumbs = thumbnails();
    const auto takeBlock = [&] {
        MadeBlock rows = made.front().get();
        made.pop_front();
        for (int i = 0; i < rows.entries.size(); ++i) {
            Entry& e = rows.entries[i];
            const LibraryRow& r = e.Row;
            feedSearch(r, false);
            const bool albumGoesOn = !entries.isEmpty() && sameAlbum(r, entries.constLast().Row);
            if (!albumGoesOn) {
                key = rows.keys[size_t(i)];
                thumbs.KnowBitmap(key, rows.stamps[size_t(i)]);
                iconStamp.clear();
            }
            if (!albumGoesOn || icon == ThumbnailCache::Tags || r.LastChanged > iconStamp) {
                icon = thumbs.IconForRow(engine_, key, r.LastChanged, r.Path(), ThumbnailCache::Extract::IfTrackExists);
                iconStamp = r.LastChanged;
            }
            e.Icon = icon;
            entries.append(std::move(e));
            if (entries.size() % 512 == 0)
                u.ProcessEvents();
        }
    };
    const auto sendBlock = [&] {
        made.push_back(std::async(std::launch::async, [b = std::move(block), &thumbs] { return makeRows(b, thumbs); }));
        block = RowBlock();
        if (made.size() > helpers)
            takeBlock();
    };
    const bool whole = db_.ReadAllTexts([&](const Texts& t) {
        block.Add(t);
        if (block.Rows() == BlockRows)
            sendBlock();
    });
    if (block.Rows() > 0)
        sendBlock();
    while (!made.empty())
        takeBlock();
    if (!whole)
        return false;
    list_.SetRows(std::move(entries));
    // Read to its end, the file is sound: the open may write what it waited with. A library that
    // cannot be written loads all the same, for reading.
    db_.StartWriting();
    recordRowsFolder();
    return true;
}

// ---- sorting and finding ----

void TrackLibrary::Sort_MP3_List()
{
    list_.SortFolderOrder();
}

void TrackLibrary::SortLibraryIfNotEmpty()
{
    if (list_.Count() > 0)
        Sort_MP3_List();
}

void TrackLibrary::MP3_List_ColumnClick(int column)
{
    if (column < 0 || column >= LibraryColumnCount)
        return;
    Qt::SortOrder order = list_.SortOrder();
    if (column == lastSortColumn_)
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    lastSortColumn_ = column;
    list_.SortByColumn(column, order);
}

int TrackLibrary::SelectedRow() const
{
    const QModelIndex current = selection_.currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TrackLibrary::SelectRow(int row)
{
    if (row < 0 || row >= list_.Count())
        return;
    selection_.setCurrentIndex(list_.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (host_)
        host_->ScrollToRow(row);
}

int TrackLibrary::MP3Find(const QString& text, int where, int mode, bool showTags)
{
    if (list_.Count() == 0)
        return -1;
    const bool inSubItems = where == 1;
    const int start = mode == 1 ? 0 : std::max(SelectedRow(), 0);
    int found = list_.Find(text, inSubItems, start);
    if (found < 0 && mode == 2)
        found = list_.Find(text, inSubItems, 0);
    const int row = found >= 0 ? found : 0;
    SelectRow(row);
    if (showTags && host_)
        host_->ShowSelectedTrack();
    return row;
}

}  // namespace songdeck::library
