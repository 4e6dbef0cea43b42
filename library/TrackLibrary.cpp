// The writers' protocol (database and list rows), loading the rows, sorting and finding.
#include "library/TrackLibrary.h"

#include "common/Global.h"
#include "library/LibraryText.h"
#include "platform/Helpers.h"
#include "platform/HugePages.h"
#include "tagengine/Id3Module.h"

#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <deque>
#include <future>
#include <vector>

namespace songdeck::library {

TrackLibrary::TrackLibrary(Global& global, tagengine::Id3Module& engine, SearchFeed* search)
    : g_(global), engine_(engine), search_(search), thumbnails_(global.CoverCacheFolder),
      list_(&thumbnails_), selection_(&list_)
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
    return db_.Open(g_.LibraryDatabasePath, error);
}

void TrackLibrary::CloseLibraryConnection()
{
    db_.Close();
    nextId_ = 0;
}

void TrackLibrary::ClipTagFieldsForLibrary() { library::ClipTagFieldsForLibrary(engine_.Tag2Info); }

qint64 TrackLibrary::GetNextID()
{
    if (nextId_ == 0) {
        const qint64 max = db_.MaxID();
        if (max < 0)
            return 0;
        nextId_ = max + 1;
    }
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
    if (nextId_ != 0)
        nextId_ = std::max(nextId_, row.ID + 1);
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
    if (id + 1 == nextId_)  // the highest ID is given out again
        nextId_ = 0;
    return true;
}

// ---- the list rows ----

int TrackLibrary::addEntry(const LibraryRow& row, int icon)
{
    if (search_)
        search_->OfferAddedTrack(row.Artist, row.Album, row.Title);
    const int at = list_.Append({row, icon, false});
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
    static constexpr bool Repeats[Texts::Count] = {true, true, true, false, true, true,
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

void TrackLibrary::LoadLibraryRows()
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
    const auto takeBlock = [&] {
        MadeBlock rows = made.front().get();
        made.pop_front();
        for (int i = 0; i < rows.entries.size(); ++i) {
            Entry& e = rows.entries[i];
            const LibraryRow& r = e.Row;
            if (search_)
                search_->OfferLoadedRow(r.Artist, r.Album, r.Title);
            const bool albumGoesOn = !entries.isEmpty() && sameAlbum(r, entries.constLast().Row);
            if (!albumGoesOn) {
                key = rows.keys[size_t(i)];
                thumbnails_.KnowBitmap(key, rows.stamps[size_t(i)]);
                iconStamp.clear();
            }
            if (!albumGoesOn || icon == ThumbnailCache::Tags || r.LastChanged > iconStamp) {
                icon = thumbnails_.IconForRow(engine_, key, r.LastChanged, r.Path(),
                                              ThumbnailCache::Extract::IfTrackExists);
                iconStamp = r.LastChanged;
            }
            e.Icon = icon;
            entries.append(std::move(e));
            if (entries.size() % 512 == 0)
                u.ProcessEvents();
        }
    };
    const auto sendBlock = [&] {
        made.push_back(std::async(std::launch::async, [b = std::move(block), this] { return makeRows(b, thumbnails_); }));
        block = RowBlock();
        if (made.size() > helpers)
            takeBlock();
    };
    db_.ReadAllTexts([&](const Texts& t) {
        block.Add(t);
        if (block.Rows() == BlockRows)
            sendBlock();
    });
    if (block.Rows() > 0)
        sendBlock();
    while (!made.empty())
        takeBlock();
    list_.SetRows(std::move(entries));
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
