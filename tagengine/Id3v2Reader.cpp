// Reading the ID3v2.3 tag into Tag2Info, and the single-frame readers it is built from.
#include "common/SharedTables.h"
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"
#include "tagengine/Id3v2Text.h"
#include "tagengine/ReaderCore.h"

#include <algorithm>

namespace songdeck::tagengine {

using namespace id3v2;

namespace id3v2 {

QString TrimBlanks(const QString& s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s[first] == QLatin1Char(' '))
        ++first;
    while (last > first && s[last - 1] == QLatin1Char(' '))
        --last;
    return s.mid(first, last - first);
}

Bytes FrameBodyAt(FileBytes& file, qint64 pos, quint32 size)
{
    return pos < 0 ? Bytes() : file.read(pos + FrameHeaderSize, size);
}

Bytes ReadTagBytes(FileBytes& file, Id3v2HeaderRecord& header)
{
    header = ParseTagHeader(file.read(0, HeaderRecordSize));
    return IsReadableTag(header) ? file.read(0, TagLength(header)) : Bytes();
}

}  // namespace id3v2

bool ParseDecimal(const QString& text, qint64* value)
{
    const QString digits = TrimBlanks(text);
    if (digits.isEmpty() || digits.size() > 18)
        return false;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    *value = digits.toLongLong();
    return true;
}

namespace {

bool IsYear(const QString& y)
{
    if (y.size() != 4 || !(y.startsWith(QLatin1String("19")) || y.startsWith(QLatin1String("20"))))
        return false;
    return std::all_of(y.begin(), y.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

}  // namespace

bool Id3Module::IsTagV2(const QString& FileName)
{
    FileBytes file(FileName);
    Id3v2Header = ParseTagHeader(file.read(0, HeaderRecordSize));
    return file.isOpen() && IsReadableTag(Id3v2Header);
}

bool Id3Module::HasUnreadableTagV2(const QString& FileName)
{
    FileBytes file(FileName);
    const Id3v2HeaderRecord header = ParseTagHeader(file.read(0, HeaderRecordSize));
    if (StateOf(header) != TagState::Readable)
        return StateOf(header) == TagState::Unreadable;
    return StateOfTag(file.read(0, TagLength(header)), header) == TagState::Unreadable;
}

struct Id3Module::ConvertedTag {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{}, Changed{};
    std::shared_ptr<const std::vector<Frame3>> Frames;

    bool Describes(const struct stat& facts) const
    {
        return Device == facts.st_dev && Inode == facts.st_ino && Size == facts.st_size
               && Modified.tv_sec == facts.st_mtim.tv_sec && Modified.tv_nsec == facts.st_mtim.tv_nsec
               && Changed.tv_sec == facts.st_ctim.tv_sec && Changed.tv_nsec == facts.st_ctim.tv_nsec;
    }
};

TagFrames Id3Module::ReadTagFrames(FileBytes& File)
{
    TagFrames tag;
    tag.TagBytes = ReadTagBytes(File, Id3v2Header);
    if (!File.isOpen() || !IsReadableTag(Id3v2Header))
        return tag;
    const struct stat& facts = File.facts();
    if (convertedTag_ && convertedTag_->Describes(facts)) {
        tag.Readable = true;
        tag.Converted = convertedTag_->Frames;
        return tag;
    }
    int compressed = 0;
    if (StatedInflation(tag.TagBytes, Id3v2Header, &compressed) > TagInflateLimit)
        return tag;
    tag.Readable = true;
    if (Id3v2Header.Version == 3 && compressed == 0)
        return tag;
    auto converted = std::make_shared<ConvertedTag>();
    converted->Device = facts.st_dev;
    converted->Inode = facts.st_ino;
    converted->Size = facts.st_size;
    converted->Modified = facts.st_mtim;
    converted->Changed = facts.st_ctim;
    converted->Frames = std::make_shared<const std::vector<Frame3>>(
        Id3v2Header.Version == 3 ? Version3FramesCopied(tag.TagBytes, Id3v2Header)
                                 : FramesAsVersion3(tag.TagBytes, Id3v2Header));
    tag.Converted = converted->Frames;
    convertedTag_ = std::move(converted);
    return tag;
}

bool Id3Module::ReadFrameHeader(const QString& FileName, qint64 Pos)
{
    FileBytes file(FileName);
    const Bytes header = file.read(Pos, FrameHeaderSize);
    if (qint64(header.size()) < FrameHeaderSize)
        return false;
    Id3v2FrameHeader = ParseFrameHeader(header.data());
    return true;
}

QString Id3Module::ReadTextFrame(const QString& FileName, qint64 Pos)
{
    FileBytes file(FileName);
    if (!file.isOpen())
        return {};
    return DecodeTextFrame(FrameBodyAt(file, Pos, Id3v2FrameHeader.Size));
}

namespace {

// Stores a decoded comment into the three variables of a reader; the result is the text, or ""
// when the comment could not be read (the text variable then keeps its value).
QString StoreComment(const CommentBody& c, QString& language, QString& description, QString& text)
{
    description.clear();
    if (c.HasLanguage)
        language = c.Language;
    if (!c.Ok)
        return {};
    description = c.Description;
    text = c.Text;
    return c.Text;
}

}  // namespace

QString Id3Module::ReadCommentFrame(const QString& FileName, qint64 Pos)
{
    FileBytes file(FileName);
    if (!file.isOpen()) {
        CommDescription.clear();
        return {};
    }
    return StoreComment(DecodeCommentFrame(FrameBodyAt(file, Pos, Id3v2FrameHeader.Size), Zeros::Keep), CommLanguage,
                        CommDescription, CommText);
}

QString Id3Module::ReadCommentFrameFt(const QString& FileName, qint64 Pos)
{
    FileBytes file(FileName);
    if (!file.isOpen()) {
        FtTagInfo.CommDescription.clear();
        return {};
    }
    return StoreComment(DecodeCommentFrame(FrameBodyAt(file, Pos, Id3v2FrameHeader.Size), Zeros::Keep),
                        FtTagInfo.CommLanguage, FtTagInfo.CommDescription, FtTagInfo.CommOld);
}

bool Id3Module::WalkTagV2Frames(const QString& FileName, const std::function<bool(const QByteArray& Body)>& Visit)
{
    FileBytes file(FileName);
    const TagFrames tag = ReadTagFrames(file);
    if (!tag.Readable)
        return false;
    // The walk hands each body already free of unsynchronisation and compression, in whichever
    // stored layout the tag has.
    WalkFrames(tag, Id3v2Header, Id3v2FrameHeader, [&](Bytes body) {
        return Visit(QByteArray(reinterpret_cast<const char*>(body.data()), qsizetype(body.size())));
    });
    return true;
}

QString Id3Module::FormatTime(qint64 Seconds)
{
    if (Seconds < 0)
        Seconds = 0;
    const qint64 hours = Seconds / 3600;
    const QString minSec = QStringLiteral("%1:%2")
                               .arg((Seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                               .arg(Seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:").arg(hours, 2, 10, QLatin1Char('0')) + minSec;
    return minSec;
}

void Id3Module::ReadTagV2(const QString& FileName)
{
    FileBytes file(FileName);
    ReadTagV2(file);
}

Tag2Reading Id3Module::ReadTagValues(const QString& FileName, const QString& CoverFile)
{
    FileBytes file(FileName);
    return ReadTagValues(file, CoverFile);
}

Tag2Reading Id3Module::ReadTagValues(FileBytes& file, const QString& coverFile)
{
    const TagFrames tag = ReadTagFrames(file);
    Tag2Reading t;
    QString genre;
    ShownCommentPick shownComment;

    // A file without a readable tag reads as an empty one, so that no value of the file read
    // before stays.
    WalkFrames(tag, Id3v2Header, Id3v2FrameHeader, [&](Bytes body) {
        const QByteArray& id = Id3v2FrameHeader.Id;
        if (id == "TPE1")
            t.Artist = TrimBlanks(DecodeTextFrame(body));
        else if (id == "TALB")
            t.Album = TrimBlanks(DecodeTextFrame(body));
        else if (id == "TIT2")
            t.Title = TrimBlanks(DecodeTextFrame(body));
        else if (id == "TRCK")
            t.Track = DecodeTextFrame(body);
        else if (id == "TLEN")
            t.Length = DecodeTextFrame(body);
        else if (id == "TYER")
            t.Year = DecodeTextFrame(body);
        else if (id == "TCON") {
            // References to the genre list ("(17)", "17", "RX") read as the names they refer to,
            // value by value as the frame stores them; the empty frame's "0" stays as it reads.
            genre = DecodeTextFrame(body);
            t.Genre = genre == QLatin1String("0") ? genre : GenreNames(DecodeTextValues(body));
        } else if (id == "TPE2")
            t.AlbumArtistMark = DecodeTextFrame(body);
        else if (id == "TFRM")
            t.Frames = DecodeTextFrame(body);
        else if (id == "COMM") {
            const CommentBody comment = DecodeCommentFrame(body, Zeros::Keep);
            if (shownComment.Take(comment)) {
                t.CommentLanguage = comment.HasLanguage ? comment.Language : QString();
                t.CommentDescription = comment.Ok ? comment.Description : QString();
                t.Comment = comment.Ok ? comment.Text : QString();
            }
        } else if (id == "APIC" && !coverFile.isEmpty() && !t.Cover)
            t.Cover = WriteFrontCover(body, false, coverFile);
        return true;
    });

    for (QString* text : {&t.Artist, &t.Album, &t.Title})
        if (*text == QLatin1String("0"))
            text->clear();
    if (!IsYear(t.Year))
        t.Year.clear();
    if (!genre.isEmpty()) {
        if (t.Genre.isEmpty())
            t.Genre = genre;
        const qsizetype i = GenreList().indexOf(t.Genre);
        t.GenreIndex = i >= 0 && i <= GenreUnknown ? int(i) : GenreUserDefined;
    }
    t.VariousArtists =
        t.AlbumArtistMark == QLatin1String("Various Artists") || t.AlbumArtistMark == QLatin1String("Yes");
    return t;
}

void Id3Module::ReadTagV2(FileBytes& file)
{
    const Tag2Reading t = ReadTagValues(file, Tag2Info.CoverExtractFile);
    // Each reading starts from an empty comment: a write compares its comment with this one and
    // takes over its language and description.
    CommLanguage = t.CommentLanguage;
    CommDescription = t.CommentDescription;
    CommText = t.Comment;

    Tag2Record& r = Tag2Info;
    const auto orDefault = [](const QString& s, const char* fallback) {
        return s.isEmpty() ? QString::fromLatin1(fallback) : s;
    };
    r.Artist = orDefault(t.Artist, "Unknown Artist");
    r.Album = orDefault(t.Album, "Unknown Album");
    r.Track = t.Track.isEmpty() ? QStringLiteral("0") : t.Track;
    r.Title = orDefault(t.Title, "Unknown Title");

    r.Time.clear();
    r.Milliseconds.clear();
    if (!t.Length.isEmpty()) {
        qint64 ms = 0;
        r.Milliseconds = t.Length;
        if (t.Length.size() < 4 || !ParseDecimal(t.Length, &ms)) {
            // Too short to be a play time, or not a number: the audio's own, as the writers time it.
            ms = tagengine::MeasureAudio(file).Milliseconds;
            r.Milliseconds = QString::number(ms);
        }
        r.Time = FormatMilliseconds(ms);
    }

    r.Year = t.Year;
    r.Genre = t.Genre.isEmpty() ? QStringLiteral("Unknown") : t.Genre;
    r.GenreIndex = t.Genre.isEmpty() ? GenreUnknown : t.GenreIndex;
    r.VA = t.VariousArtists ? QStringLiteral("Yes") : QStringLiteral("No");
    r.Comment = TrimBlanks(t.Comment).isEmpty() ? DefaultTagComment : t.Comment;

    // A TLEN without a TFRM keeps its milliseconds: a rewrite writes them back as they were and
    // completes only the frame count, instead of dropping the play time the file had.
    r.Frames = t.Frames;
    r.CoverFlag = t.Cover;
    r.NewCover = false;
}

}  // namespace songdeck::tagengine
