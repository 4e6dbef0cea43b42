#include "tagedit/TagPanels.h"

#include "common/SharedTables.h"
#include "library/LibraryText.h"
#include "platform/Helpers.h"
#include "tagedit/CommentBox.h"
#include "tagedit/TagV1Text.h"
#include "tagedit/TrackNumber.h"
#include "tagengine/ReaderCore.h"

namespace songdeck::tagedit {

using tagengine::ParseDecimal;
using tagengine::id3v2::TrimBlanks;

namespace {

// A whole number of 0 to max, or -1.
int NumberUpTo(const QString& text, qint64 max)
{
    qint64 n = 0;
    return ParseDecimal(text, &n) && n <= max ? int(n) : -1;
}

// A track copied into the record: an ID3v1.0 record without one keeps its comment's last two
// characters where a track would stand.
void PutTrack(tagengine::Id3v1RawRecord& record, quint8 track)
{
    if (track == 0 && record.Zero != 0)
        return;
    record.Zero = 0;
    record.Track = track;
}

// A track text as the record's byte: 0 for none and for a number a byte cannot hold.
quint8 TrackByte(const QString& text)
{
    return quint8(std::max(NumberUpTo(text, 255), 0));
}

// The tag's track as the panel shows it: its number ("3" for "03/12"), "0" when it has none.
QString PanelTrack(const QString& track)
{
    const int n = library::WholeTrackNumber(track);
    return n < 0 ? QStringLiteral("0") : QString::number(n);
}

// A track number typed, as the panel writes it: without a leading zero.
QString PanelTrackForm(qint64 number)
{
    return QString::number(number);
}

// The tag's comment as the panel's Comment box shows it: DefaultTagComment for none.
QString PanelComment(const QString& comment)
{
    return comment.isEmpty() ? tagengine::DefaultTagComment : comment;
}

// The comment a Write puts in the tag: the comment shown as it was read while the box still shows
// it (shown: the snapshot of the track shown).
QString PanelCommentToWrite(const QString& box, const Tag2SnapshotRecord& shown)
{
    return CommentToWrite(box, PanelComment(shown.Comment), shown.Comment);
}

// The genre a Write puts in the tag: the genre as it was read while the chooser still shows it as
// it showed it (blanks at the text's ends included, so that its frame stays as it was), else the
// text trimmed.
QString PanelGenreToWrite(const GenreChoice& chooser, const Tag2SnapshotRecord& shown)
{
    return chooser == ShownGenre(shown.Genre, shown.GenreIndex) ? shown.Genre : TrimBlanks(chooser.Text);
}

}  // namespace

QString PanelNumber(const QString& text, const QString& fallback)
{
    const int n = NumberUpTo(text, 32767);
    return n < 0 ? fallback : QString::number(n);
}

Tag1Panel Tag1PanelFrom(const tagengine::Tag1Record& tag)
{
    Tag1Panel p;
    p.Artist = tag.Artist;
    p.Album = tag.Album;
    p.Track = QString::number(tag.Track);
    p.Year = tag.Year;
    p.Title = tag.Title;
    p.Genre = tag.Genre < GenreList().size() ? tag.Genre : GenreUnknown;
    p.Comment = tag.Comment;
    return p;
}

Tag2Panel Tag2PanelFrom(const tagengine::Tag2Record& tag)
{
    Tag2Panel p;
    p.Artist = tag.Artist;
    p.Album = tag.Album;
    p.Track = PanelTrack(tag.Track);
    p.Year = PanelNumber(tag.Year, QString());
    p.VA = tag.VA == QLatin1String("Yes");
    p.Time = tag.Time;
    p.Title = tag.Title;
    p.Genre = ShownGenre(tag.Genre, tag.GenreIndex);
    p.Comment = PanelComment(tag.Comment);
    return p;
}

void SnapshotTag2Record(const tagengine::Tag2Record& tag, const QString& path, int index, qint64 id,
                        TagEditState& state)
{
    Tag2SnapshotRecord& s = state.Tag2Snapshot;
    s.Artist = tag.Artist;
    s.Album = tag.Album;
    s.Track = PanelTrack(tag.Track);
    s.TrackRead = tag.Track;
    s.Title = tag.Title;
    s.Time = tag.Time;
    s.Milliseconds = tag.Milliseconds;
    s.Year = PanelNumber(tag.Year, QString());
    s.Genre = tag.Genre;
    s.GenreIndex = tag.GenreIndex;
    s.VA = tag.VA;
    s.Comment = tag.Comment;
    s.Frames = tag.Frames;
    s.CoverFlag = tag.CoverFlag;
    s.CoverExtractFile = tag.CoverExtractFile;
    s.NewCoverFile = tag.NewCoverFile;
    state.TagPanelIndex = index;
    state.TagPanelID = id;
    state.TagPanelFolder = GetFolderPart(path);
    state.TagPanelFile = GetFileNamePart(path);
}

bool Tag2PanelChanged(const Tag2Panel& panel, const Tag2SnapshotRecord& snapshot, bool newCover,
                      const TagOptionArray& options)
{
    if (newCover)
        return true;
    // A value whose option is on is written whatever it is, so it always counts.
    const auto differs = [](const QString& box, const QString& kept, bool written) {
        return TrimBlanks(box) != kept || (written && !kept.isEmpty());
    };
    const bool vaDiffers = panel.VA ? snapshot.VA != QLatin1String("Yes") : snapshot.VA != QLatin1String("No");
    return TrimBlanks(panel.Artist) != snapshot.Artist || TrimBlanks(panel.Album) != snapshot.Album
           || TrimBlanks(panel.Title) != snapshot.Title || differs(panel.Track, snapshot.Track, options[3])
           || differs(panel.Year, snapshot.Year, options[4])
           || PanelGenreToWrite(panel.Genre, snapshot) != snapshot.Genre || panel.Genre.Position != snapshot.GenreIndex
           || vaDiffers || (!snapshot.VA.isEmpty() && options[6])
           || PanelCommentToWrite(panel.Comment, snapshot) != snapshot.Comment
           || (options[7] && !snapshot.Comment.isEmpty());
}

void TakeTag2Panel(const Tag2Panel& panel, const Tag2SnapshotRecord& shown, tagengine::Tag2Record& tag)
{
    tag.Artist = TrimBlanks(panel.Artist);
    tag.Album = TrimBlanks(panel.Album);
    tag.Title = TrimBlanks(panel.Title);
    tag.Year = TrimBlanks(panel.Year);
    tag.Genre = PanelGenreToWrite(panel.Genre, shown);
    tag.Comment = PanelCommentToWrite(panel.Comment, shown);
    tag.Track = TrackToWrite(panel.Track, shown.Track, shown.TrackRead, PanelTrackForm);
    tag.GenreIndex = panel.Genre.Position;
    tag.VA = panel.VA ? QStringLiteral("Yes") : QStringLiteral("No");
}

void TakeTag1Panel(const Tag1Panel& panel, tagengine::Tag1Record& tag)
{
    tag.Artist = TrimBlanks(panel.Artist);
    tag.Album = TrimBlanks(panel.Album);
    tag.Title = TrimBlanks(panel.Title);
    tag.Year = panel.Year;
    tag.Comment = panel.Comment;
    tag.Track = TrackByte(panel.Track);
    if (panel.Genre >= 0 && panel.Genre < GenreList().size())
        tag.Genre = quint8(panel.Genre);
}

QString CopiedTrack(int track)
{
    if (track <= 0)
        return {};
    return track < 100 ? TwoDigits(track) : QString::number(track);
}

Tag1Panel CopyToTag1(const Tag2Panel& from, const Tag1Panel& to, tagengine::Id3v1RawRecord& record)
{
    Tag1Panel p = to;
    p.Artist = TrimBlanks(TrimBlanks(from.Artist).left(30));
    p.Album = TrimBlanks(TrimBlanks(from.Album).left(30));
    p.Title = TrimBlanks(TrimBlanks(from.Title).left(30));
    p.Year = TrimBlanks(from.Year.left(4));
    const quint8 track = TrackByte(from.Track);
    p.Track = CopiedTrack(track);
    p.Genre = from.Genre.Position >= 0 ? from.Genre.Position : GenreUnknown;
    p.Comment = tagengine::TrailerText(tagengine::TrailerComment(record));

    record.Artist = TagV1Field(p.Artist, 30);
    record.Album = TagV1Field(p.Album, 30);
    record.Title = TagV1Field(p.Title, 30);
    record.Year = TagV1Field(p.Year, 4);
    PutTrack(record, track);
    record.Genre = quint8(p.Genre);
    return p;
}

Tag2Panel CopyToTag2(const Tag1Panel& from, const Tag2Panel& to, tagengine::Id3v1RawRecord& record)
{
    Tag2Panel p = to;
    p.Artist = TrimBlanks(from.Artist.left(30));
    p.Album = TrimBlanks(from.Album.left(30));
    p.Title = TrimBlanks(from.Title.left(30));
    p.Year = TrimBlanks(from.Year.left(4));
    const quint8 track = TrackByte(from.Track);
    p.Track = CopiedTrack(track);
    const int genre = from.Genre >= 0 ? from.Genre : GenreUnknown;
    // "Other", "Unknown" and "User Defined" say nothing the ID3v2.3 genre could take.
    constexpr int GenreOther = 12;
    if (genre != GenreOther && genre != GenreUnknown && genre != GenreUserDefined && genre < GenreList().size())
        p.Genre = ApplyGenreRule(genre, p.Genre);

    record.Artist = TagV1Field(from.Artist, 30);
    record.Album = TagV1Field(from.Album, 30);
    record.Title = TagV1Field(from.Title, 30);
    record.Year = TagV1Field(from.Year, 4);
    PutTrack(record, track);
    record.Genre = quint8(genre);
    return p;
}

}  // namespace songdeck::tagedit
