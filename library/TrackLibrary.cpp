// The writers' protocol (database and list rows), loading the rows, sorting and finding.
#include "library/TrackLibrary.h"

#include "common/Global.h"
#include "library/LibraryText.h"
#include "platform/Helpers.h"
#include "tagengine/Id3Module.h"

#include <QFileInfo>
#include <QHash>
#include <limits>

namespace songdeck::library {
namespace {

constexpr qint64 TopID = std::numeric_limits<qint64>::max();

}  // namespace

TrackLibrary::TrackLibrary(Global& global, tagengine::Id3Module& engine, SearchFeed* search, JobGate* jobs)
    : g_(global), engine_(engine), search_(search), jobs_(jobs ? *jobs : ownJobs_),
      thumbnails_(global.CoverCacheFolder), list_(&thumbnails_), selection_(&list_)
{
}

TrackLibrary::~TrackLibrary() = default;

JobUi& TrackLibrary::ui() { return ui_ ? *ui_ : quiet_; }

QString TrackLibrary::TemplatePath() const
{
    return templatePath_.isEmpty() ? g_.AppFolder + QStringLiteral("Trackinfo.mdb") : templatePath_;
}

// ---- the database ----

bool TrackLibrary::OpenLibraryConnection(QString* error)
{
    nextId_ = 0;
    gapsFrom_ = 1;
    return db_.Open(g_.LibraryDatabasePath, error);
}

void TrackLibrary::CloseLibraryConnection()
{
    db_.Close();
    nextId_ = 0;
    gapsFrom_ = 1;
}

void TrackLibrary::ClipTagFieldsForLibrary() { library::ClipTagFieldsForLibrary(engine_.Tag2Info); }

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

QString TrackLibrary::ChangeStamp() { return db_.ChangeStamp(); }

LibraryRow TrackLibrary::rowForPath(const QString& path, qint64 id) const
{
    LibraryRow row = RowFromTag(engine_.Tag2Info, path);
    row.ID = id;
    return row;
}

bool TrackLibrary::insertRecord(const LibraryRow& row)
{
    if (row.ID <= 0 || !db_.Insert(row))
        return false;
    if (nextId_ == 0 || row.ID < nextId_)
        return true;
    if (nextIsGap_) {
        if (row.ID == nextId_) {  // the gap is taken: look on from here for the next
            gapsFrom_ = row.ID < TopID ? row.ID + 1 : 1;
            nextId_ = 0;
        }
    } else {
        nextId_ = row.ID < TopID ? row.ID + 1 : 0;
    }
    return true;
}

bool TrackLibrary::AddRecord(const QString& path, qint64 id) { return insertRecord(rowForPath(path, id)); }

bool TrackLibrary::UpdateRecord(const QString& path, qint64 id) { return updateRecord(rowForPath(path, id)); }

bool TrackLibrary::updateRecord(LibraryRow row)
{
    const qint64 id = row.ID;
    const bool cut = row.Track.size() > 2 || row.Year.size() > 4;
    if (row.Track.size() > 2)
        row.Track = QStringLiteral("00");
    if (row.Year.size() > 4)
        row.Year = QStringLiteral("0000");
    if (!db_.Update(row))
        return false;
    // The list shows what the table holds.
    const int at = cut ? list_.FindID(id) : -1;
    if (at >= 0) {
        const LibraryRow& shown = list_.Row(at);
        if (shown.Track != row.Track || shown.Year != row.Year) {
            LibraryRow values = shown;
            values.Track = row.Track;
            values.Year = row.Year;
            list_.SetRowValues(at, values);
        }
    }
    return true;
}

bool TrackLibrary::DeleteRecord(qint64 id)
{
    if (!db_.Delete(id))
        return false;
    // The highest ID is given out again; after the largest possible one went, IDs follow the
    // highest again.
    if (nextId_ != 0 && (nextIsGap_ ? id == TopID : id == nextId_ - 1))
        nextId_ = 0;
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

int TrackLibrary::addEntry(const LibraryRow& row, int icon)
{
    feedSearch(row, true);
    const int at = list_.Append({row, icon});
    if (rowBatches_ > 0)
        batchLastRow_ = at;
    else
        SelectRow(at);
    return at;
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

int TrackLibrary::AddLibraryEntree(const QString& path, qint64 id)
{
    const LibraryRow row = rowForPath(path, id);
    const int icon = thumbnails_.IconForRow(engine_, CoverKey(row.Artist, row.Album, row.VA), row.LastChanged,
                                            path, ThumbnailCache::Extract::Always);
    return addEntry(row, icon);
}

void TrackLibrary::UpdateLibraryEntree(const QString& path, int row)
{
    if (row < 0 || row >= list_.Count())
        return;
    list_.SetRowValues(row, rowForPath(path, list_.Row(row).ID));
}

void TrackLibrary::RemoveLibraryEntree(int row) { list_.Remove(row); }

bool TrackLibrary::rewriteRow(int at, const LibraryRow& values)
{
    if (at < 0 || at >= list_.Count())
        return false;
    const LibraryRow before = list_.Row(at);
    list_.SetRowValues(at, values);
    if (updateRecord(values))
        return true;
    list_.SetRowValues(at, before);
    return false;
}

bool TrackLibrary::LoadLibraryRows()
{
    QVector<LibraryListModel::Entry> entries;
    entries.reserve(db_.RowCount());
    // Rows repeat their artists, albums, folders and other short texts, mostly row after row:
    // one copy of each is kept.
    QHash<QString, QString> texts;
    LibraryRow previous;
    auto share = [&texts](QString& s, const QString& before) {
        if (s == before) {
            s = before;
            return;
        }
        const auto it = texts.constFind(s);
        if (it != texts.constEnd())
            s = it.value();
        else
            texts.insert(s, s);
    };
    // Rows of one album follow each other: their key and thumbnail are looked up once.
    QString key;
    int icon = ThumbnailCache::Tags;
    QString iconStamp;  // the newest row the icon was found current for
    JobUi& u = ui();
    const bool whole = db_.ReadAll([&](LibraryRow& r) {
        feedSearch(r, false);
        share(r.Artist, previous.Artist);
        share(r.Album, previous.Album);
        share(r.Track, previous.Track);
        share(r.Time, previous.Time);
        share(r.Year, previous.Year);
        share(r.Genre, previous.Genre);
        share(r.VA, previous.VA);
        share(r.Folder, previous.Folder);
        const bool sameAlbum = !entries.isEmpty() && r.Artist == previous.Artist && r.Album == previous.Album
                               && r.VA == previous.VA;
        if (!sameAlbum) {
            key = CoverKey(r.Artist, r.Album, r.VA);
            iconStamp.clear();
        }
        if (!sameAlbum || icon == ThumbnailCache::Tags || r.LastChanged > iconStamp) {
            icon = thumbnails_.IconForRow(engine_, key, r.LastChanged, r.Path(),
                                          ThumbnailCache::Extract::IfTrackExists);
            iconStamp = r.LastChanged;
        }
        entries.append({r, icon});
        previous = r;
        if (entries.size() % 512 == 0)
            u.ProcessEvents();
    });
    if (!whole)
        return false;
    list_.SetRows(std::move(entries));
    return true;
}

// ---- sorting and finding ----

void TrackLibrary::Sort_MP3_List() { list_.SortFolderOrder(); }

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
    selection_.setCurrentIndex(list_.index(row, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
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
