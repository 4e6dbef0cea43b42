#include "tagedit/FilenameTagger.h"

#include "library/LibraryPlace.h"
#include "library/LibraryRow.h"
#include "library/LibraryText.h"
#include "platform/FileListBox.h"
#include "platform/Helpers.h"
#include "platform/JobFiber.h"
#include "platform/MessageBox.h"
#include "tagedit/CommentBox.h"
#include "tagedit/TagRun.h"
#include "tagedit/TagV1Text.h"
#include "tagedit/TrackNumber.h"
#include "tagengine/Id3Module.h"
#include "tagengine/ReaderCore.h"

#include <QAbstractItemModel>
#include <QFile>

namespace songdeck::tagedit {

using platform::MessageBox;
using platform::MsgButtons;

namespace {

const QString Mp3Pattern = QStringLiteral("*.mp3");
const QString VariousArtists = QStringLiteral("Various Artists");

using tagengine::ParseDecimal;
using tagengine::id3v2::TrimBlanks;

void ShowTagV1Failure()
{
    MessageBox(QStringLiteral("MP3 tag v1.1 could not been saved"), MsgButtons::Ok, QStringLiteral("Tag Save Failure"));
}

GenreChoice ListGenre(int position)
{
    return {position, GenreList().at(position), false};
}

// A tag's track as the window shows it: the two digits of its number ("03" of "3/12"), "00" when
// it has no number below 100, "" for none.
QString ShownFtTrack(const QString& track)
{
    if (track.isEmpty())
        return {};
    const int n = library::WholeTrackNumber(track);
    return TwoDigits(n >= 0 && n < 100 ? n : 0);
}

// A track number typed, as the tagger writes it: two digits below 100.
QString FtTrackForm(qint64 number)
{
    return number < 100 ? TwoDigits(int(number)) : QString::number(number);
}

}  // namespace

// ---- genre and time --------------------------------------------------------------------------

GenreChoice ApplyGenreRule(int position, const GenreChoice& current)
{
    if (position >= 0 && position <= GenreUnknown)
        return ListGenre(position);
    if (position == GenreUserDefined)
        return {GenreUserDefined, current.Text, true};
    return current;
}

GenreChoice ShownGenre(const QString& genre, int genreIndex)
{
    if (genreIndex >= 0 && genreIndex < GenreUserDefined)
        return ListGenre(genreIndex);
    const bool own = genreIndex == GenreUserDefined;
    return {own ? GenreUserDefined : -1, genre, own};
}

QString TimeFromMilliseconds(const QString& milliseconds)
{
    qint64 ms = 0;
    if (!ParseDecimal(milliseconds, &ms))
        return {};
    return tagengine::Id3Module::FormatMilliseconds(ms);
}

// ---- the tagger ------------------------------------------------------------------------------

FilenameTagger::FilenameTagger(tagengine::Id3Module& engine, const QString& dataFolder)
    : engine_(engine), dataFolder_(dataFolder)
{
}

void FilenameTagger::ClearRecordForOpening()
{
    tagengine::FtTagRecord& r = engine_.FtTagInfo;
    for (QString* field : {&r.Artist, &r.Album, &r.Title, &r.Track, &r.Year, &r.VA, &r.Genre, &r.Comment,
                           &r.Milliseconds, &r.Frames, &r.Time})
        field->clear();
}

FtShownTags FilenameTagger::TakeTrack(const FtTrack& track)
{
    FtPath = track.Path;
    FtFolder = track.Folder;
    FtFileName = track.FileName;
    FtLibraryMode = track.FromLibrary;
    return ReadFilenameTagTags(FtPath);
}

FtShownTags FilenameTagger::ReadFilenameTagTags(const QString& path)
{
    tagengine::FtTagRecord& r = engine_.FtTagInfo;
    ClearRecordForOpening();
    // Nothing of the track read before carries over: its comment's language and description
    // would otherwise be written into this track's comment (the reading sets them from this
    // track's own comment, or empties them), and its cover choice ("none" or a new picture) would
    // drop or replace this track's own cover.
    r.CoverChoice = 1;
    r.CoverFiles[1] = dataFolder_.isEmpty() ? QString() : dataFolder_ + FtCoverScratchName;
    if (!r.CoverFiles[1].isEmpty())
        QFile::remove(r.CoverFiles[1]);
    FtTagArtist.clear();
    FtTagAlbum.clear();
    FtTagTitle.clear();

    // The one reading of the editor panels, shown in the tagger's forms: nothing where the panel
    // shows a placeholder, the track number as two digits.
    const tagengine::Tag2Reading t = engine_.ReadTagValues(path, r.CoverFiles[1]);
    FtShownTags shown;
    if (!t.Artist.isEmpty())
        shown.Artist = r.Artist = FtTagArtist = t.Artist;
    if (!t.Album.isEmpty())
        shown.Album = r.Album = FtTagAlbum = t.Album;
    if (!t.Title.isEmpty())
        shown.Title = r.Title = FtTagTitle = t.Title;
    FtTrackRead = t.Track;
    shown.Track = r.Track = ShownFtTrack(t.Track);
    if (!t.Year.isEmpty())
        shown.Year = r.Year = t.Year;
    if (!t.AlbumArtistMark.isEmpty()) {
        r.VA = t.AlbumArtistMark;
        shown.VariousArtists = t.VariousArtists;
    }
    if (!t.Genre.isEmpty()) {
        r.Genre = t.Genre;
        shown.Genre = ShownGenre(t.Genre, t.GenreIndex);
    }
    r.CommOld = t.Comment;
    r.CommLanguage = t.CommentLanguage;
    r.CommDescription = t.CommentDescription;
    if (!t.Comment.isEmpty())
        shown.Comment = r.Comment = TrimBlanks(t.Comment).isEmpty() ? ProductTagComment : t.Comment;
    FtCommentShown = shown.Comment;
    FtGenreShown = shown.Genre;
    const std::optional<tagengine::Id3v1RawRecord> trailer = tagengine::Id3Module::ReadTrailer(path);
    FtGenreRead = trailer ? std::optional<quint8>(trailer->Genre) : std::nullopt;
    shown.CoverRead = t.Cover;
    if (!t.Length.isEmpty()) {
        // A length of fewer than four digits is no play time; neither is a text that is no number.
        r.Time = t.Length.size() >= 4 ? TimeFromMilliseconds(t.Length) : QString();
        r.Milliseconds = r.Time.isEmpty() ? QString() : t.Length;
    }
    if (!t.Frames.isEmpty()) {
        r.Frames = t.Frames;
        if (r.Milliseconds.isEmpty() || r.Frames == QLatin1String("0"))
            r.Frames.clear();
    }
    return shown;
}

// ---- Write -------------------------------------------------------------------------------------

FtWriteResult FilenameTagger::Write(const FtFields& fields, FtTagVersions versions)
{
    if (!HasTrack()) {
        MessageBox(QStringLiteral("There is no track to tag yet: double-click the file name to choose a folder, "
                                  "or select a track in the library list."),
                   MsgButtons::Ok, QStringLiteral("Filename Tagging"));
        return FtWriteResult::Failed;
    }
    FtWriteResult result = FtWriteResult::Refused;
    const auto job = [&] { result = write(fields, versions); };
    if (Jobs)
        Jobs->Run(QStringLiteral("writing a tag"), job);
    else
        platform::JobFiber::Run(job);
    return result;
}

FtWriteResult FilenameTagger::write(const FtFields& fields, FtTagVersions versions)
{
    const QString path = AddBackslash(FtFolder) + FtFileName;
    // A library track's row would follow into a database the library folder no longer holds.
    const bool ofLibrary = FtLibraryMode || (LibraryFolder && library::PathInsideFolder(path, *LibraryFolder));
    if (Library && ofLibrary && RefusedWhileFolderGone(*Library))
        return FtWriteResult::Failed;
    // A track that cannot be read showed an empty tag that is none of its own: the fields would
    // go over a tag nobody saw.
    QString folderWhy;
    if (library::LookAt(path, &folderWhy) == library::Presence::Unknown) {
        TellUnreadableTrack(path, folderWhy);
        return FtWriteResult::Failed;
    }
    // A track of the library list is written only where the library may write.
    if (FtLibraryMode && LibraryFolder && !WritableInLibrary(path, *LibraryFolder))
        return FtWriteResult::Failed;
    const bool unreadableTag = engine_.HasUnreadableTagV2(path);
    if (!engine_.LastReadFailure.isEmpty() && FileExists(path)) {
        TellUnreadableTrack(path, engine_.LastReadFailure);
        return FtWriteResult::Failed;
    }
    if (WriteProtected(path)) {
        TellReadOnlyTrack(path);
        return FtWriteResult::Failed;
    }
    if (versions != FtTagVersions::V1Only && unreadableTag) {
        TellUnreadableTag(path);
        return FtWriteResult::Failed;
    }
    tagengine::FtTagRecord& r = engine_.FtTagInfo;
    r.Artist = TrimBlanks(fields.Artist);
    r.Album = TrimBlanks(fields.Album);
    r.Title = TrimBlanks(fields.Title);
    r.Track = TrackToWrite(fields.Track, ShownFtTrack(FtTrackRead), FtTrackRead, FtTrackForm);
    r.Year = TrimBlanks(fields.Year);
    r.VA = fields.VariousArtists ? VariousArtists : QString();
    // The genre left as shown stays as the tag held it, blanks at its ends included.
    const bool genreAsShown = fields.GenrePosition == FtGenreShown.Position && fields.Genre == FtGenreShown.Text;
    r.Genre = genreAsShown ? fields.Genre : TrimBlanks(fields.Genre);
    if (r.Frames.isEmpty()) {
        const qint64 n = engine_.CountFrames(path);
        if (n > 0)
            r.Frames = QString::number(n);
    }
    r.Comment = CommentToWrite(fields.Comment, FtCommentShown, r.CommOld);
    if (r.Time.isEmpty()) {
        engine_.FillFtTimeAndFrames(path);
        r.Time = TimeFromMilliseconds(r.Milliseconds);
    }

    bool failed = false;
    bool declined = false;
    if (versions != FtTagVersions::V2Only) {
        tagengine::Tag1Record v1{r.Artist, r.Album, TagV1Track(r.Track), r.Title, r.Year, 0, r.Comment};
        const QString lost = TagV1Losses(
            r.Comment, 28,
            TagV1Losses(r.Year, 4, TagV1Losses(r.Album, 30, TagV1Losses(r.Artist, 30, TagV1Losses(r.Title, 30)))));
        declined = !ConfirmTagV1Losses(lost);
        if (!declined) {
            // The genre controls show the ID3v2.3 genre: left as they showed it, the trailer's
            // own genre stays, whatever the ID3v2.3 genre is.
            if (FtGenreRead && fields.GenrePosition == FtGenreShown.Position
                && TrimBlanks(fields.Genre) == TrimBlanks(FtGenreShown.Text)) {
                v1.Genre = quint8(tagengine::TrailerGenre(*FtGenreRead));
                v1.AsRead.Genre = FtGenreRead;
            } else {
                v1.Genre = quint8(fields.GenrePosition >= 0 ? fields.GenrePosition : GenreUnknown);
            }
            engine_.Id3v1Record = tagengine::TrailerRecord(v1);
            // With the ID3v2 tag, the trailer goes into the same new copy of the track below.
            if (versions == FtTagVersions::V1Only && !engine_.WriteTagV1Raw(path)) {
                ShowTagV1Failure();
                failed = true;
            }
        }
    }
    const bool withV1 = versions == FtTagVersions::Both && !declined;

    WrittenTrack written;
    written.Path = path;
    if (versions == FtTagVersions::V1Only) {
        if (TrackWritten && !declined)
            TrackWritten(written);  // the file's date and length, even after a failed write
    } else if (withV1 ? engine_.WriteTagV2FtAndV1RawInPlace(path) : engine_.WriteTagV2FtInPlace(path)) {
        written.Values = ScannedRowValues(engine_, path);
        if (TrackWritten)
            TrackWritten(written);
    } else {
        // The track was not touched: the new file is written beside it and only renamed over it
        // when it is complete.
        MessageBox(
            QStringLiteral("An error occured whilst trying updating Tag3v2, changes are discarded")
                + (engine_.LastWriteFailure.isEmpty() ? QString() : QLatin1Char('\n') + engine_.LastWriteFailure),
            MsgButtons::Ok, QStringLiteral("Tag update error"));
        failed = true;
    }
    return failed ? FtWriteResult::Failed : declined ? FtWriteResult::Declined : FtWriteResult::Written;
}

// ---- walking the folder or the library list ----------------------------------------------------

namespace {

std::optional<FtTrack> FolderNeighbour(const QString& folder, const QString& fileName, int step)
{
    platform::FileListBox files;
    files.Path = folder;
    files.Pattern = Mp3Pattern;
    files.Refresh();
    const int m = files.ListCount();
    // Next looks from the first entry to the one before the last, Previous from the second on.
    const int from = step > 0 ? 0 : 1;
    const int to = step > 0 ? m - 2 : m - 1;
    for (int p = from; p <= to; ++p) {
        if (files.List(p) == fileName) {
            const QString entry = files.List(p + step);
            return FtTrack{AddBackslash(folder) + entry, folder, entry, false, p + step};
        }
    }
    return std::nullopt;
}

QString RowText(const QAbstractItemModel& list, int row, int column)
{
    return list.data(list.index(row, column)).toString();
}

std::optional<FtTrack> LibraryNeighbour(const QAbstractItemModel* list, const QString& path, int step)
{
    if (!list)
        return std::nullopt;
    const int m = list->rowCount();
    const int from = step > 0 ? 0 : 1;
    const int to = step > 0 ? m - 2 : m - 1;
    for (int r = from; r <= to; ++r) {
        if (AddBackslash(RowText(*list, r, library::ColFolder)) + RowText(*list, r, library::ColFileName) == path) {
            const int n = r + step;
            const QString folder = RowText(*list, n, library::ColFolder);
            const QString file = RowText(*list, n, library::ColFileName);
            return FtTrack{AddBackslash(folder) + file, folder, file, true, n + 1};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<FtTrack> FilenameTagger::Neighbour(int step, const QAbstractItemModel* libraryList) const
{
    if (!HasTrack())
        return std::nullopt;
    if (FtLibraryMode)
        return LibraryNeighbour(libraryList, AddBackslash(FtFolder) + FtFileName, step);
    return FolderNeighbour(FtFolder, FtFileName, step);
}

std::optional<FtTrack> FilenameTagger::FirstInFolder(const QString& folder)
{
    platform::FileListBox files;
    files.Path = folder;
    files.Pattern = Mp3Pattern;
    files.Refresh();
    if (files.ListCount() == 0)
        return std::nullopt;
    return FtTrack{AddBackslash(folder) + files.List(0), folder, files.List(0), false, 0};
}

// ---- cover choice ------------------------------------------------------------------------------

int FilenameTagger::CoverChoice() const
{
    return engine_.FtTagInfo.CoverChoice;
}

void FilenameTagger::CycleCoverChoice()
{
    int& choice = engine_.FtTagInfo.CoverChoice;
    choice = (choice + 1) % 3;
}

void FilenameTagger::ChooseNewCover(const QString& picture)
{
    engine_.FtTagInfo.CoverFiles[2] = picture;
    engine_.FtTagInfo.CoverChoice = 2;
}

QString FilenameTagger::CoverPicture() const
{
    const tagengine::FtTagRecord& r = engine_.FtTagInfo;
    return r.CoverChoice >= 0 && r.CoverChoice < 3 ? r.CoverFiles[size_t(r.CoverChoice)] : QString();
}

}  // namespace songdeck::tagedit
