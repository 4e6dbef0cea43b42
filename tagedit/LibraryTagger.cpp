#include "tagedit/LibraryTagger.h"

#include "common/Global.h"
#include "common/SharedTables.h"
#include "library/AlbumOrder.h"
#include "library/FileOrganiser.h"
#include "library/LibraryPlace.h"
#include "library/LibraryText.h"
#include "library/TrackLibrary.h"
#include "platform/Helpers.h"
#include "platform/InputBox.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "tagedit/CoverArt.h"
#include "tagedit/TagRun.h"
#include "tagedit/TagV1Text.h"
#include "tagedit/TrackNumber.h"
#include "tagedit/TrackRows.h"
#include "tagedit/frmGenre.h"
#include "tagengine/Id3Module.h"
#include "tagengine/ReaderCore.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace songdeck::tagedit {

using tagengine::id3v2::TrimBlanks;

namespace {

constexpr qint64 TrailerSize = 128;

const QString TagSelectionJob = QStringLiteral("tagging the selected tracks");

bool HasTrailer(const QString& path)
{
    QFile file(path);
    if (!platform::OpenRegularFile(file, QIODevice::ReadOnly) || file.size() < TrailerSize
        || !file.seek(file.size() - TrailerSize))
        return false;
    return file.read(3) == "TAG";
}

// A text as a new trailer repeats it: whole when the trailer can hold its characters, else "".
QString TrailerText(const QString& text, int width)
{
    return TagV1Losses(text, width).isEmpty() ? text : QString();
}

// The characters beyond Latin-1 that a trailer would lose of the album's texts.
QString AlbumLosses(const AlbumWrite& album)
{
    QString lost;
    if (!album.VariousArtists)
        lost = TagV1Losses(TrimBlanks(album.Artist), 30, lost);
    lost = TagV1Losses(TrimBlanks(album.Album), 30, lost);
    if (!album.OwnYears)
        lost = TagV1Losses(album.Year, 4, lost);
    if (album.Comment)
        lost = TagV1Losses(*album.Comment, 28, lost);
    for (const AlbumEntry& e : album.Entries) {
        if (!e.Included)
            continue;
        lost = TagV1Losses(TrimBlanks(e.Title), 30, lost);
        if (album.VariousArtists)
            lost = TagV1Losses(TrimBlanks(e.Artist), 30, lost);
    }
    return lost;
}

// A text the album gives a track. Where the dialog still shows the track's own text (left: a
// header the user did not change, or the track's own row), the same but for what a box does not
// show at its ends (a tab, a no-break space), the track keeps its text as read; any other text
// goes without blanks at its ends, as the panels write one.
QString AlbumText(const QString& given, bool left, const QString& own)
{
    return left && given.trimmed() == own.trimmed() ? own : TrimBlanks(given);
}

}  // namespace

bool ValidTagYear(const QString& year)
{
    return year.size() == 4 && std::all_of(year.begin(), year.end(), [](QChar c) {
               return c >= QLatin1Char('0') && c <= QLatin1Char('9');
           });
}

TrackTags ReadTrackTags(tagengine::Id3Module& engine, const QString& path)
{
    TrackTags had;
    had.HasV1 = HasTrailer(path);
    engine.ReadTagV1(path);
    had.HasV2 = engine.IsTagV2(path);
    tagengine::Tag2Record& v2 = engine.Tag2Info;
    tagengine::Tag1Record& v1 = engine.Tag1Info;
    v2.CoverExtractFile.clear();
    // A file without a tag reads as the defaults; one that cannot be read says so. What the ID3v2
    // tag lacks, value by value, is the trailer's, as the album dialog shows it: a write that
    // leaves it keeps it in both tags.
    if (!(had.HasV1 ? engine.ReadTagV2(path, v1) : engine.ReadTagV2(path)))
        had.ReadFailure = engine.LastReadFailure;

    if (!had.HasV2 && had.HasV1 && !v1.Comment.isEmpty())
        v2.Comment = v1.Comment;
    if (!had.HasV1) {
        v1.Artist = TrailerText(v2.Artist, 30);
        v1.Album = TrailerText(v2.Album, 30);
        v1.Title = TrailerText(v2.Title, 30);
        v1.Year = ValidTagYear(v2.Year) ? v2.Year : QString();
        v1.Track = TagV1Track(v2.Track);
        v1.Genre = quint8(v2.GenreIndex >= 0 && v2.GenreIndex < GenreUnknown ? v2.GenreIndex : GenreUnknown);
        v1.Comment.clear();
    }

    if (v2.Comment.trimmed().isEmpty())
        v2.Comment = tagengine::DefaultTagComment;
    if (v2.Frames.isEmpty() || v2.Time.isEmpty()) {
        const tagengine::AudioLength audio = engine.MeasureAudio(path);
        if (v2.Frames.isEmpty() && audio.Frames > 0)
            v2.Frames = QString::number(audio.Frames);
        if (v2.Time.isEmpty()) {
            v2.Milliseconds = QString::number(audio.Milliseconds);
            v2.Time = tagengine::Id3Module::FormatMilliseconds(audio.Milliseconds);
        }
    }
    return had;
}

LibraryTagger::LibraryTagger(tagengine::Id3Module& engine, Global& settings, TagEditState& state, TrackRows& rows,
                             library::TrackLibrary& library)
    : engine_(engine), settings_(settings), state_(state), rows_(rows), library_(library)
{
}

library::JobGate& LibraryTagger::Jobs()
{
    return library_.Jobs();
}

QStringList LibraryTagger::runJob(const QString& what, const std::function<QStringList()>& work)
{
    QStringList done;
    Jobs().Run(what, [&] {
        if (!RefusedWhileFolderGone(library_))
            done = work();
    });
    return done;
}

std::vector<int> LibraryTagger::CollectSelectedTracks() const
{
    if (!library_.Selection().currentIndex().isValid())
        return {};
    return SelectedRows();
}

std::vector<int> LibraryTagger::SelectedRows() const
{
    std::vector<int> rows;
    const int count = library_.List().Count();
    for (const QItemSelectionRange& range : library_.Selection().selection()) {
        for (int r = std::max(range.top(), 0); r <= range.bottom() && r < count; ++r)
            rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

const library::LibraryRow& LibraryTagger::Row(int row) const
{
    return library_.List().Row(row);
}

LibraryTagger::Track LibraryTagger::trackAt(int row) const
{
    const library::LibraryRow& r = Row(row);
    return {r.Path(), r.FileName, r.ID, row};
}

bool LibraryTagger::readForWrite(const QString& path, TagRun& run, TrackTags& had) const
{
    QString folderWhy;
    switch (library::LookAt(path, &folderWhy)) {
    case library::Presence::Missing:
        run.Failed(path, TagFailure::Missing);
        return false;
    case library::Presence::Unknown:  // its folder keeps it from view: it may well be there
        run.Failed(path, TagFailure::Unreadable, folderWhy);
        return false;
    case library::Presence::There:
        break;
    }
    if (!QFileInfo(path).isFile()) {
        run.Failed(path, TagFailure::Missing);
        return false;
    }
    // A row that names a place outside the library folder (one the open could not take into
    // the folder), or a file whose real place is outside it: the library never rewrites another
    // folder's tracks.
    if (!settings_.LibraryFolder.isEmpty() && !library::TrackInsideLibrary(path, settings_.LibraryFolder)) {
        run.Failed(path, TagFailure::Outside);
        return false;
    }
    // A track that cannot be read (mode 000, or 200: copied in by another account) gives no
    // values to start from, and its tag would read as an empty one.
    const bool unreadableTag = engine_.HasUnreadableTagV2(path);
    if (!engine_.LastReadFailure.isEmpty()) {
        run.Failed(path, TagFailure::Unreadable, engine_.LastReadFailure);
        return false;
    }
    // A write-protected track stays as it is, although its folder would let the swap replace it.
    if (WriteProtected(path)) {
        run.Failed(path, TagFailure::ReadOnly);
        return false;
    }
    // A tag the engine cannot read would be lost to the new one: the track stays as it is.
    if (unreadableTag) {
        run.Failed(path, TagFailure::UnreadableTag);
        return false;
    }
    had = ReadTrackTags(engine_, path);
    if (!had.ReadFailure.isEmpty()) {  // it became unreadable since
        run.Failed(path, TagFailure::Unreadable, had.ReadFailure);
        return false;
    }
    return true;
}

void LibraryTagger::written(const QString& path, qint64 id, int row, bool newCover, TagRun& run)
{
    const WrittenTrack track{path, id, ScannedRowValues(engine_, path), newCover, row};
    if (!rows_.TrackWritten(track))
        run.Failed(path, TagFailure::Database, rows_.RowError());
}

// ---- Tag Selection ----

QStringList LibraryTagger::TagSelection(TagField field, const std::vector<int>& rows, QWidget* owner, frmGenre& genres)
{
    if (rows.empty())
        return {};
    // Refused before the question, so that nobody types a value for nothing.
    return runJob(TagSelectionJob, [&] { return askAndTagSelection(field, rows, owner, genres); });
}

QStringList LibraryTagger::askAndTagSelection(TagField field, const std::vector<int>& rows, QWidget* owner,
                                              frmGenre& genres)
{
    QString value;
    switch (field) {
    case TagField::Artist:
        value =
            platform::InputBox(QStringLiteral("Please fill in the name of the artist"), QStringLiteral("Tag Artist"));
        break;
    case TagField::Album:
        value = platform::InputBox(QStringLiteral("Please fill in the name of the album"), QStringLiteral("Tag Album"));
        break;
    case TagField::Year:
        do {
            value =
                platform::InputBox(QStringLiteral("Please fill in the year of the album"), QStringLiteral("Tag Year"));
        } while (!value.isEmpty() && !ValidTagYear(value));
        break;
    case TagField::Genre: {
        genres.exec();
        value = genres.Tag;
        bool number = false;
        const int position = value.left(3).toInt(&number);
        // "Cancel", or OK before any genre was chosen ("999"): nothing to set.
        if (!number || position < 0 || position > GenreUserDefined)
            return {};
        break;
    }
    case TagField::VA:
        return {};  // the two menu entries give their values themselves
    case TagField::Cover:
        value = BrowseCoverArt(owner, settings_, state_);
        break;
    }
    if (value.isEmpty())
        return {};
    return tagSelection(field, value, rows);
}

QStringList LibraryTagger::TagSelectionValue(TagField field, const QString& value, const std::vector<int>& rows)
{
    if (rows.empty())
        return {};
    return runJob(TagSelectionJob, [&] { return tagSelection(field, value, rows); });
}

QStringList LibraryTagger::tagSelection(TagField field, const QString& value, const std::vector<int>& rows)
{
    bool writeV1 = true;
    if (field == TagField::Artist || field == TagField::Album)
        writeV1 = ConfirmTagV1Losses(TagV1Losses(value.trimmed(), 30));
    std::vector<Track> tracks;
    for (int row : rows)
        tracks.push_back(trackAt(row));

    QStringList done;
    TagRun run(ui(), rows_, QStringLiteral("Tagging selected Files..."), qint64(tracks.size()), tracks.size() > 1);
    for (const Track& t : tracks) {
        run.Next(QStringLiteral("Tagging Track ") + t.FileName);
        if (tagLibraryTrack(t, field, value, writeV1, run))
            done.append(t.Path);
    }
    run.Finish([&] {
        if (ShowWritten)
            ShowWritten(done);
    });
    return done;
}

bool LibraryTagger::tagLibraryTrack(const Track& track, TagField field, const QString& value, bool writeV1, TagRun& run)
{
    // The engine's own boxes would stop the run at every track: what failed is told at its end.
    platform::MessageCapture quiet;
    const QString& path = track.Path;
    TrackTags had;
    if (!readForWrite(path, run, had))
        return false;
    tagengine::Tag1Record& v1 = engine_.Tag1Info;
    tagengine::Tag2Record& v2 = engine_.Tag2Info;

    bool writeTag1 = writeV1;
    bool writeTag2 = true;
    const QString text = value.trimmed();
    // A tag that holds the value already is not written again.
    const auto take = [&](QString& tag1, QString& tag2) {
        if (had.HasV1 && tag1 == text)
            writeTag1 = false;
        else
            tag1 = text;
        if (had.HasV2 && tag2 == text)
            writeTag2 = false;
        else
            tag2 = text;
    };
    switch (field) {
    case TagField::Artist:
        take(v1.Artist, v2.Artist);
        break;
    case TagField::Album:
        take(v1.Album, v2.Album);
        break;
    case TagField::Year:
        take(v1.Year, v2.Year);
        break;
    case TagField::Genre: {
        const int position = value.left(3).toInt();
        v2.GenreIndex = position;
        v1.Genre = quint8(position);
        v1.AsRead.Genre.reset();  // picked: "Unknown" goes as no genre even over a byte that reads so
        v2.Genre = position < GenreUserDefined ? GenreList().at(position) : value.mid(3);
        break;
    }
    case TagField::VA:
        v2.VA = value == QLatin1String("On") ? QStringLiteral("Yes") : QStringLiteral("No");
        break;
    case TagField::Cover:
        v2.NewCoverFile = value;
        v2.NewCover = FileExists(value);
        break;
    }

    const bool newCover = writeTag2 && v2.NewCover;
    // Both tags go into one new copy of the track: a failed write leaves it as it was.
    if (writeTag1 && !writeTag2 && !engine_.WriteTagV1(path))
        run.Failed(path, TagFailure::TagV1);
    if (writeTag2 && !(writeTag1 ? engine_.WriteTagV2AndV1InPlace(path) : engine_.WriteTagV2InPlace(path))) {
        run.Failed(path, TagFailure::TagV2, engine_.LastWriteFailure);
        return false;
    }
    written(path, track.ID, track.Row, newCover, run);
    return writeTag1 || writeTag2;
}

// ---- quick re-tagging ----

QStringList LibraryTagger::QuickRetag(const std::vector<int>& rows, const QString& phase, const QString& itemPrefix)
{
    if (rows.empty())
        return {};
    return runJob(QStringLiteral("re-tagging tracks"), [&] { return quickRetag(rows, phase, itemPrefix); });
}

QStringList LibraryTagger::quickRetag(const std::vector<int>& rows, const QString& phase, const QString& itemPrefix)
{
    std::vector<Track> tracks;
    for (int row : rows)
        tracks.push_back(trackAt(row));
    QStringList done;
    const bool panel = !phase.isEmpty() || tracks.size() > 1;
    TagRun run(ui(), rows_, phase.isEmpty() ? QStringLiteral("Retagging selected Files...") : phase,
               qint64(tracks.size()), panel);
    const QString prefix = itemPrefix.isEmpty() ? QStringLiteral("Retagging Track ") : itemPrefix;
    for (const Track& t : tracks) {
        run.Next(prefix + t.FileName);
        if (quickRetagTrack(t, run))
            done.append(t.Path);
    }
    run.Finish();
    return done;
}

bool LibraryTagger::quickRetagTrack(const Track& track, TagRun& run)
{
    platform::MessageCapture quiet;
    TrackTags had;
    if (!readForWrite(track.Path, run, had))
        return false;
    engine_.Tag2Info.NewCover = false;
    engine_.Tag2Info.NewCoverFile.clear();
    if (!engine_.RewriteTagV2KeepPicturesInPlace(track.Path)) {
        run.Failed(track.Path, TagFailure::TagV2, engine_.LastWriteFailure);
        return false;
    }
    written(track.Path, track.ID, track.Row, false, run);
    return true;
}

// ---- albums ----

AlbumEntry LibraryTagger::AlbumEntryOf(int at)
{
    const library::LibraryRow& row = Row(at);
    // The file, read once, gives each value from the tag that holds it, whole however much of it
    // the row keeps; the row's stands where neither tag holds one (the placeholders a scan stores,
    // "Unknown Artist") or the file cannot be read.
    const std::optional<tagengine::Tag2Reading> file = engine_.ReadAlbumTrack(row.Path());
    const auto held = [&](QString tagengine::Tag2Reading::*value, const QString& rowValue) {
        return file && !((*file).*value).isEmpty() ? (*file).*value : rowValue;
    };
    const library::AlbumTrack track = library::AlbumTrackOf(file, row.Folder, row.Track, row.Title);
    AlbumEntry e;
    e.ListRow = at;
    e.ID = row.ID;
    e.Artist = held(&tagengine::Tag2Reading::Artist, row.Artist);
    e.Album = held(&tagengine::Tag2Reading::Album, row.Album);
    e.Track = track.Track;
    e.Title = track.Title;
    e.Year = held(&tagengine::Tag2Reading::Year, row.Year);
    e.Genre = held(&tagengine::Tag2Reading::Genre, row.Genre);
    e.VA = file ? (file->VariousArtists ? QStringLiteral("Yes") : QStringLiteral("No")) : row.VA;
    e.Folder = row.Folder;
    e.Disc = track.Disc;
    e.FileName = row.FileName;
    return e;
}

bool LibraryTagger::SelectAlbum(int row)
{
    const library::LibraryListModel& list = library_.List();
    if (row < 0 || row >= list.Count())
        return false;
    const library::LibraryRow& key = list.Row(row);
    if (library::AlbumFamilyRefused(key)) {
        if (key.VA == QLatin1String("Yes"))
            platform::MessageBox(QStringLiteral("No Album known for this Track"), platform::MsgButtons::Ok,
                                 QStringLiteral("Unknown Album"));
        else
            platform::MessageBox(QStringLiteral("No Artist/Album known for this Track"), platform::MsgButtons::Ok,
                                 QStringLiteral("Unknown Artist/Album"));
        return false;
    }
    std::vector<int> family = library::AlbumFamily(list, row);
    if (family.empty())
        return false;
    // The rows hold albums and artists cut to the list's width: the discs of a box set whose names
    // differ only beyond it are one family there, and OK would give them all one disc's name. The
    // files' whole texts tell them apart.
    if (library::MayHoldCutText(key)) {
        const bool various = key.VA == QLatin1String("Yes");
        const auto album = [&](int r) {
            const tagengine::Tag2Record tag = engine_.ReadTagRecord(list.Row(r).Path());
            return various ? tag.Album : tag.Artist + QChar(0) + tag.Album;
        };
        const QString own = album(row);
        std::erase_if(family, [&](int r) { return r != row && album(r) != own; });
    }
    QItemSelection rows;
    for (int r : family)
        rows.select(list.index(r, 0), list.index(r, library::LibraryColumnCount - 1));
    QItemSelectionModel& selection = library_.Selection();
    selection.setCurrentIndex(list.index(family.front(), 0), QItemSelectionModel::NoUpdate);
    selection.select(rows, QItemSelectionModel::ClearAndSelect);
    return true;
}

QStringList LibraryTagger::WriteAlbumTags(const AlbumWrite& album, library::JobUi& ui)
{
    if (album.Entries.isEmpty())
        return {};
    return runJob(QStringLiteral("tagging an album"), [&] { return writeAlbum(album, ui); });
}

QStringList LibraryTagger::writeAlbum(const AlbumWrite& album, library::JobUi& ui)
{
    QStringList done;
    const bool writeV1 = ConfirmTagV1Losses(AlbumLosses(album));
    TagRun run(ui, rows_, QString(), qint64(album.Entries.size()), true);
    for (const AlbumEntry& e : album.Entries) {
        if (!e.Included) {
            run.Next(QStringLiteral("Skipping empty track entree"), false);
            continue;
        }
        run.Next(QStringLiteral("Updating ") + e.FileName);
        if (writeAlbumTrack(e, album, writeV1, run))
            done.append(e.Path());
    }
    run.Finish();
    return done;
}

bool LibraryTagger::writeAlbumTrack(const AlbumEntry& entry, const AlbumWrite& album, bool writeV1, TagRun& run)
{
    platform::MessageCapture quiet;
    const QString path = entry.Path();
    // The track's own tags first: what the album does not set (its comment unless the user gave
    // one, the frames the writer keeps) stays the track's.
    TrackTags had;
    if (!readForWrite(path, run, had))
        return false;
    tagengine::Tag1Record& v1 = engine_.Tag1Info;
    tagengine::Tag2Record& v2 = engine_.Tag2Info;

    v2.VA = album.VariousArtists ? QStringLiteral("Yes") : QStringLiteral("No");
    v2.Artist = album.VariousArtists ? AlbumText(entry.Artist, true, v2.Artist)
                                     : AlbumText(album.Artist, album.ArtistLeft, v2.Artist);
    v1.Artist = v2.Artist;
    v2.Album = AlbumText(album.Album, album.AlbumLeft, v2.Album);
    v1.Album = v2.Album;
    // Where the tracks' years or genres differed and the dialog left them so, each keeps its own
    // as read, in both tags.
    if (!album.OwnYears) {
        v2.Year = album.Year;
        v1.Year = album.Year;
    }
    if (!album.OwnGenres) {
        const int genre = album.GenreIndex >= 0 ? album.GenreIndex : GenreUnknown;
        // The track's own genre left as shown keeps the trailer's genre as read, whatever byte it
        // is (17 "Rock" beside the ID3v2.3 genre "Indie Rock", another program's 148 "Abstract" or
        // 191), as the writes that leave the genre keep it. A genre picked goes as picked:
        // "Unknown" as no genre even over a byte that reads so.
        if (!album.GenreLeft || album.Genre != v2.Genre) {
            v1.Genre = quint8(genre);
            if (!album.GenreLeft)
                v1.AsRead.Genre.reset();
        }
        v2.Genre = album.Genre;
        v2.GenreIndex = genre;
    }
    if (album.Comment) {
        v2.Comment = *album.Comment;
        v1.Comment = *album.Comment;
    }
    v2.NewCover = !album.CoverFile.isEmpty();
    v2.NewCoverFile = album.CoverFile;
    // A track the dialog left keeps its track as read, in both tags; one whose file has none
    // gets none (the reading's "0" for no track is no number of the file's). One it numbered by
    // its position takes that number with the total another tagger wrote after it, unless it has
    // it already: then its text stays as read ("2/10").
    if (entry.Renumbered) {
        if (library::WholeTrackNumber(v2.Track) != library::WholeTrackNumber(entry.Number))
            v2.Track = WithTotal(entry.Number, SplitTrack(v2.Track).Total);
        v1.Track = TagV1Track(v2.Track);
    } else if (entry.Track.isEmpty()) {
        v2.Track.clear();
    }
    v2.Title = AlbumText(entry.Title, true, v2.Title);
    v1.Title = v2.Title;
    // Counted afresh: a frame count or play time stored in the tag may be stale.
    engine_.Tag2LengthFromAudio(path);

    const bool newCover = v2.NewCover;
    if (!(writeV1 ? engine_.WriteTagV2AndV1InPlace(path) : engine_.WriteTagV2InPlace(path))) {
        run.Failed(path, TagFailure::AlbumTagV2, engine_.LastWriteFailure);
        return false;
    }
    written(path, entry.ID, entry.ListRow, newCover, run);
    return true;
}

}  // namespace songdeck::tagedit
