// Reading the ID3v2.3 tag into Tag2Info, and the single-frame readers it is built from.
#include "common/SharedTables.h"
#include "platform/RegularFile.h"
#include "platform/TemporaryFiles.h"
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"
#include "tagengine/Id3v2Text.h"
#include "tagengine/ReaderCore.h"

#include <algorithm>
#include <cerrno>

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

// A frame's values as they stand, joined by "/", without blanks at their ends: an empty frame
// holds nothing (DecodeTextFrame reads it as "0").
QString StoredText(Bytes body)
{
    return TrimBlanks(DecodeTextValues(body).replace(QChar(0), QLatin1Char('/')));
}

// Whether a text frame's values (as DecodeTextValues gives them) read as DecodeTextFrame reads an
// empty frame: no character but the zeros between them, or "0" alone.
bool ReadsAsZero(QStringView values)
{
    qsizetype shown = 0;
    for (QChar c : values)
        if (!c.isNull() && (++shown > 1 || c != QLatin1Char('0')))
            return false;
    return true;
}

}  // namespace

QString id3v2::OwnTextReading(QByteArrayView id, Bytes body)
{
    if (id == "TCON") {
        // References to the genre list ("(17)", "17", "RX") read as the names they refer to,
        // value by value as the frame stores them; the empty frame's "0" stays as it reads.
        const QString values = DecodeTextValues(body);
        return ReadsAsZero(values) ? QStringLiteral("0") : GenreNames(values, QChar(0));
    }
    const QString text = DecodeTextFrame(body);
    return id == "TPE1" || id == "TALB" || id == "TIT2" ? TrimBlanks(text) : text;
}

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
    if (!NoteRead(file) || StateOf(header) != TagState::Readable)
        return StateOf(header) == TagState::Unreadable;
    return StateOfTag(file.read(0, TagLength(header)), header) == TagState::Unreadable;
}

// The frames of a tag depend on its bytes alone, so the bytes are what the kept conversion is
// known by: a file rewritten by another program within one tick of a coarse clock, to the same
// size, is converted anew, and a copy of a file shares the conversion.
struct Id3Module::ConvertedTag {
    QByteArray Tag;
    std::shared_ptr<const std::vector<Frame3>> Frames;

    bool Describes(Bytes tag) const
    {
        return qsizetype(tag.size()) == Tag.size() && std::equal(tag.begin(), tag.end(), AsBytes(Tag).begin());
    }
};

TagFrames Id3Module::ReadTagFrames(FileBytes& File)
{
    TagFrames tag;
    tag.TagBytes = ReadTagBytes(File, Id3v2Header);
    if (!NoteRead(File) || !IsReadableTag(Id3v2Header))
        return tag;
    if (convertedTag_ && convertedTag_->Describes(tag.TagBytes)) {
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
    converted->Frames = std::make_shared<const std::vector<Frame3>>(Id3v2Header.Version == 3
                                                                        ? Version3Frames(tag.TagBytes, Id3v2Header)
                                                                        : FramesAsVersion3(tag.TagBytes, Id3v2Header));
    // The block just read, shared rather than copied where it is the tag alone.
    converted->Tag = File.readShared(0, qint64(tag.TagBytes.size()));
    tag.TagBytes = AsBytes(converted->Tag);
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
    return StoreComment(DecodeCommentFrame(FrameBodyAt(file, Pos, Id3v2FrameHeader.Size)), CommLanguage,
                        CommDescription, CommText);
}

QString Id3Module::ReadCommentFrameFt(const QString& FileName, qint64 Pos)
{
    FileBytes file(FileName);
    if (!file.isOpen()) {
        FtTagInfo.CommDescription.clear();
        return {};
    }
    return StoreComment(DecodeCommentFrame(FrameBodyAt(file, Pos, Id3v2FrameHeader.Size)), FtTagInfo.CommLanguage,
                        FtTagInfo.CommDescription, FtTagInfo.CommOld);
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

bool Id3Module::ReadTagV2(const QString& FileName)
{
    FileBytes file(FileName);
    return ReadTagV2(file);
}

bool Id3Module::NoteRead(const FileBytes& File)
{
    const int error = File.error();
    if (error == 0)
        LastReadFailure.clear();
    else
        LastReadFailure = error == ENODEV ? platform::NotAFileReason() : platform::SystemErrorText(error);
    return error == 0;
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
    bool hasGenre = false;
    ShownCommentPick shownComment;

    // A file without a readable tag reads as an empty one, so that no value of the file read
    // before stays.
    WalkFrames(tag, Id3v2Header, Id3v2FrameHeader, [&](Bytes body) {
        const QByteArray& id = Id3v2FrameHeader.Id;
        QString* text = id == "TPE1"   ? &t.Artist
                        : id == "TALB" ? &t.Album
                        : id == "TIT2" ? &t.Title
                        : id == "TRCK" ? &t.Track
                        : id == "TLEN" ? &t.Length
                        : id == "TYER" ? &t.Year
                        : id == "TCON" ? &t.Genre
                        : id == "TPE2" ? &t.AlbumArtistMark
                        : id == "TFRM" ? &t.Frames
                                       : nullptr;
        if (text) {
            *text = OwnTextReading(id, body);
            hasGenre = hasGenre || id == "TCON";
            if (id == "TRCK")
                t.HoldsTrack = !StoredText(body).isEmpty();
        } else if (id == "TPOS") {
            t.Disc = StoredText(body);
        } else if (id == "COMM") {
            const CommentBody comment = DecodeCommentFrame(body);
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
    if (hasGenre) {
        const qsizetype i = GenreList().indexOf(t.Genre);
        t.GenreIndex = i >= 0 && i <= GenreUnknown ? int(i) : GenreUserDefined;
    }
    t.VariousArtists = MarksVariousArtists(t.AlbumArtistMark);
    return t;
}

namespace {

// A reading as ReadTagV2 puts it into Tag2Info: placeholders for what the tag lacks, the play
// time of the audio where the tag's length is no use. The record's cover file fields are left.
void FillTagRecord(const Tag2Reading& t, FileBytes& file, Tag2Record& r)
{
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
        r.Time = Id3Module::FormatMilliseconds(ms);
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

}  // namespace

bool Id3Module::ReadTagV2(FileBytes& file)
{
    return readTagV2(file, nullptr);
}

bool Id3Module::ReadTagV2(const QString& FileName, const Tag1Record& Trailer)
{
    FileBytes file(FileName);
    return readTagV2(file, &Trailer);
}

bool Id3Module::readTagV2(FileBytes& file, const Tag1Record* trailer)
{
    Tag2Reading t = ReadTagValues(file, Tag2Info.CoverExtractFile);
    const bool read = LastReadFailure.isEmpty();
    if (trailer)
        TakeTrailerValues(t, *trailer);
    // Each reading starts from an empty comment: a write compares its comment with this one and
    // takes over its language and description.
    CommLanguage = t.CommentLanguage;
    CommDescription = t.CommentDescription;
    CommText = t.Comment;
    FillTagRecord(t, file, Tag2Info);
    return read;
}

Tag2Record Id3Module::ReadTagRecord(const QString& FileName)
{
    FileBytes file(FileName);
    Tag2Record r;
    FillTagRecord(ReadTagValues(file, QString()), file, r);
    return r;
}

std::optional<Tag2Reading> Id3Module::ReadAlbumTrack(const QString& FileName)
{
    FileBytes file(FileName);
    Tag2Reading t = ReadTagValues(file, QString());
    if (!LastReadFailure.isEmpty())
        return std::nullopt;
    // The trailer after the tag: in a small file both lie in the one block read.
    if (const std::optional<Id3v1RawRecord> trailer = ReadTrailer(file))
        TakeTrailerValues(t, TrailerValues(*trailer));
    return t;
}

}  // namespace songdeck::tagengine
