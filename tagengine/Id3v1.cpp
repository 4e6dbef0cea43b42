// The ID3v1.1 trailer: the last 128 bytes of the file, "TAG" and a fixed 125-byte record.
// It is read and overwritten where it stands (or appended when the file has none).
#include "common/SharedTables.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"
#include "tagengine/ReaderCore.h"

#include <QFile>
#include <algorithm>

namespace songdeck::tagengine {

namespace {

constexpr qint64 TrailerSize = 128;
constexpr qint64 RecordSize = 125;
constexpr quint8 NoGenreByte = 255;

// The box names the file: it may come up while a job walks many (the tag panel shows the
// track a command left selected).
void ShowError(const QString& fileName, const QString& description)
{
    platform::MessageBox(fileName + QStringLiteral(": ") + description, platform::MsgButtons::Ok,
                         QStringLiteral(" Error"));
}

// Opens an existing file (never creates one) that is long enough to hold a trailer and reads
// the three bytes where its marker would stand.
bool OpenForTrailer(QFile& file, QIODevice::OpenMode mode, QByteArray* marker, QString* error)
{
    if (!platform::OpenRegularFile(file, mode | QIODevice::ExistingOnly, error))
        return false;
    if (file.size() < TrailerSize) {
        *error = QStringLiteral("The file is shorter than an ID3v1 tag (128 bytes)");
        return false;
    }
    if (!file.seek(file.size() - TrailerSize) || (*marker = file.read(3)).size() != 3) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// A text as a field of width bytes: Latin-1, cut, padded with blanks. A trailer holds one line of
// text: a control character (a zero ends the field for other readers; the line breaks of a
// comment) goes as a blank. Bytes 0x80 to 0x9F stay: other programs keep the typographic quotes
// and dashes of their code page there, and a field read so is written back as it was.
QByteArray Field(const QString& text, int width)
{
    QByteArray field = text.toLatin1().left(width);
    std::replace_if(
        field.begin(), field.end(), [](char c) { return uchar(c) < 0x20 || uchar(c) == 0x7F; }, ' ');
    return field.leftJustified(width, ' ');
}

QByteArray RecordBytes(const Id3v1RawRecord& r)
{
    QByteArray out = r.Title.leftJustified(30, ' ', true) + r.Artist.leftJustified(30, ' ', true)
                     + r.Album.leftJustified(30, ' ', true) + r.Year.leftJustified(4, ' ', true)
                     + r.Comment.leftJustified(28, ' ', true);
    out += char(r.Zero);
    out += char(r.Track);
    out += char(r.Genre);
    return out;
}

// The record of the 125 bytes after a trailer's marker.
Id3v1RawRecord RecordOf(QByteArrayView b)
{
    Id3v1RawRecord record;
    record.Title = b.sliced(0, 30).toByteArray();
    record.Artist = b.sliced(30, 30).toByteArray();
    record.Album = b.sliced(60, 30).toByteArray();
    record.Year = b.sliced(90, 4).toByteArray();
    record.Comment = b.sliced(94, 28).toByteArray();
    record.Zero = quint8(b[122]);
    record.Track = quint8(b[123]);
    record.Genre = quint8(b[124]);
    return record;
}

// The 125 bytes after the marker of the file's trailer into *record, which stays as it is when
// the file has none; false, with why into *error, when the file cannot be read.
bool ReadTrailerRecord(const QString& fileName, Id3v1RawRecord* record, bool* found, QString* error)
{
    QFile file(fileName);
    QByteArray marker;
    *found = false;
    if (!OpenForTrailer(file, QIODevice::ReadOnly, &marker, error))
        return false;
    if (marker != "TAG")
        return true;
    const QByteArray b = file.read(RecordSize);
    if (b.size() != RecordSize) {
        *error = file.errorString();
        return false;
    }
    *record = RecordOf(b);
    *found = true;
    return true;
}

// Writes "TAG" and the record over the file's trailer, or after its end when it has none; why it
// could not into *error.
bool WriteTrailerOnly(const QString& fileName, const Id3v1RawRecord& record, QString* error)
{
    QFile file(fileName);
    QByteArray marker;
    bool ok = OpenForTrailer(file, QIODevice::ReadWrite, &marker, error);
    if (ok) {
        const QByteArray bytes = RecordBytes(record);
        ok =
            marker == "TAG" ? file.seek(file.size() - RecordSize) : file.seek(file.size()) && file.write("TAG", 3) == 3;
        ok = ok && file.write(bytes) == bytes.size() && file.flush();
        if (!ok)
            *error = file.errorString();
    }
    return ok;
}

bool WriteTrailer(const QString& fileName, const Id3v1RawRecord& record)
{
    QString error;
    const bool ok = WriteTrailerOnly(fileName, record, &error);
    if (!ok)
        ShowError(fileName, error);
    return ok;
}

}  // namespace

int TrailerGenre(quint8 byte)
{
    return byte < GenreList().size() ? byte : GenreUnknown;
}

quint8 TrailerGenreByte(int genre, std::optional<quint8> read)
{
    if (read && TrailerGenre(*read) == genre)
        return *read;
    return genre == GenreUnknown || genre == GenreUserDefined ? NoGenreByte : quint8(genre);
}

QByteArray TrailerComment(const Id3v1RawRecord& record)
{
    QByteArray comment = record.Comment.leftJustified(28, ' ', true);
    if (record.Zero != 0) {
        comment += char(record.Zero);
        comment += char(record.Track);
    }
    return comment;
}

QString TrailerText(const QByteArray& field)
{
    const qsizetype end = field.indexOf('\0');
    return id3v2::TrimBlanks(QString::fromLatin1(end < 0 ? field : field.left(end)));
}

Id3v1RawRecord TrailerRecord(const Tag1Record& values)
{
    Id3v1RawRecord r;
    r.Title = Field(values.Title, 30);
    r.Artist = Field(values.Artist, 30);
    r.Album = Field(values.Album, 30);
    r.Year = Field(values.Year, 4);
    const std::optional<QByteArray>& v10 = values.AsRead.Version10Comment;
    if (values.Track == 0 && v10 && values.Comment == TrailerText(*v10)) {
        r.Comment = v10->left(28);
        r.Zero = quint8(v10->at(28));
        r.Track = quint8(v10->at(29));
    } else {
        r.Comment = Field(values.Comment, 28);
        r.Zero = 0;
        r.Track = values.Track;
    }
    r.Genre = TrailerGenreByte(values.Genre, values.AsRead.Genre);
    return r;
}

Tag1Record TrailerValues(const Id3v1RawRecord& record)
{
    Tag1Record values;
    values.Artist = TrailerText(record.Artist);
    values.Album = TrailerText(record.Album);
    values.Year = TrailerText(record.Year);
    values.Title = TrailerText(record.Title);
    // The byte before the track's is 0 only in an ID3v1.1 trailer; in an ID3v1.0 one (lame's
    // --space-id3v1 pads the comment with blanks) both belong to the comment, and there is no
    // track.
    values.Comment = TrailerText(TrailerComment(record));
    values.Track = record.Zero == 0 ? record.Track : quint8(0);
    values.Genre = quint8(TrailerGenre(record.Genre));
    values.AsRead.Genre = record.Genre;
    if (record.Zero != 0)
        values.AsRead.Version10Comment = TrailerComment(record);
    return values;
}

void Id3Module::ReadTagV1(const QString& FileName)
{
    Id3v1Record = Id3v1RawRecord();
    Tag1Info.AsRead = {};  // it belongs to the trailer read, whatever the values keep
    bool found = false;
    QString error;
    if (!ReadTrailerRecord(FileName, &Id3v1Record, &found, &error)) {
        Id3v1Record = Id3v1RawRecord();
        ShowError(FileName, error);
        return;
    }
    Tag1Info = TrailerValues(Id3v1Record);
    if (!found)
        Tag1Info.AsRead = {};  // the cleared record's values are no trailer's
}

std::optional<Id3v1RawRecord> Id3Module::ReadTrailer(const QString& FileName)
{
    Id3v1RawRecord record;
    bool found = false;
    QString error;
    if (!ReadTrailerRecord(FileName, &record, &found, &error) || !found)
        return std::nullopt;
    return record;
}

std::optional<Id3v1RawRecord> Id3Module::ReadTrailer(FileBytes& File)
{
    if (File.size() < TrailerSize)
        return std::nullopt;
    const std::span<const uchar> b = File.read(File.size() - TrailerSize, TrailerSize);
    const QByteArrayView trailer(b.data(), qsizetype(b.size()));
    if (trailer.size() != TrailerSize || !trailer.startsWith("TAG"))
        return std::nullopt;
    return RecordOf(trailer.sliced(3));
}

void TakeTrailerValues(Tag2Reading& reading, const Tag1Record& trailer)
{
    for (auto [text, held] : {std::pair{&reading.Artist, &trailer.Artist}, std::pair{&reading.Album, &trailer.Album},
                              std::pair{&reading.Title, &trailer.Title}}) {
        if (text->isEmpty())
            *text = *held;
    }
    if (!reading.HoldsTrack && trailer.Track > 0) {
        reading.Track = QString::number(trailer.Track);
        reading.HoldsTrack = true;
    }
    const bool year = trailer.Year.size() == 4 && std::all_of(trailer.Year.begin(), trailer.Year.end(), [](QChar c) {
                          return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                      });
    if (reading.Year.isEmpty() && year)
        reading.Year = trailer.Year;
    const quint8 genre = trailer.AsRead.Genre.value_or(trailer.Genre);
    if (reading.Genre.isEmpty() && genre != NoGenreByte) {
        const bool named = genre < GenreUnknown;
        reading.Genre = named ? GenreList().at(genre) : QStringLiteral("(%1)").arg(genre);
        reading.GenreIndex = named ? genre : GenreUserDefined;
    }
}

bool Id3Module::WriteTagV1(const QString& FileName)
{
    TakeTag1Info();
    return WriteTrailer(FileName, Id3v1Record);
}

void Id3Module::TakeTag1Info()
{
    Id3v1Record = TrailerRecord(Tag1Info);
}

bool Id3Module::WriteTagV1Raw(const QString& FileName)
{
    return WriteTrailer(FileName, Id3v1Record);
}

bool Id3Module::TrailerIntoNewFile(const QString& TrackPath, const QString& NewFile)
{
    QString error;
    if (WriteTrailerOnly(NewFile, Id3v1Record, &error))
        return true;
    LastWriteFailure =
        QStringLiteral("The ID3v1 tag of %1 could not be written (%2); the track is unchanged.").arg(TrackPath, error);
    return false;
}

}  // namespace songdeck::tagengine
