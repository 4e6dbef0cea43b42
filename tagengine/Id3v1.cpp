// The ID3v1.1 trailer: the last 128 bytes of the file, "TAG" and a fixed 125-byte record.
// It is read and overwritten where it stands (or appended when the file has none).
#include "common/SharedTables.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "tagengine/Id3Module.h"
#include "tagengine/ReaderCore.h"

#include <QFile>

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

QByteArray Field(const QString& text, int width)
{
    return text.toLatin1().left(width).leftJustified(width, ' ');
}

// The genre byte a trailer gets: the list's "Unknown" and "User Defined" are no genres, and
// other programs read their numbers as two that are, so they go as the byte of no genre, which
// this program reads back as "Unknown".
quint8 GenreByte(quint8 genre)
{
    return genre == GenreUnknown || genre == GenreUserDefined ? NoGenreByte : genre;
}

QByteArray RecordBytes(const Id3v1RawRecord& r)
{
    QByteArray out = r.Title.leftJustified(30, ' ', true) + r.Artist.leftJustified(30, ' ', true)
                     + r.Album.leftJustified(30, ' ', true) + r.Year.leftJustified(4, ' ', true)
                     + r.Comment.leftJustified(28, ' ', true);
    out += char(r.Zero);
    out += char(r.Track);
    out += char(GenreByte(r.Genre));
    return out;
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

void Id3Module::ReadTagV1(const QString& FileName)
{
    Id3v1Record = Id3v1RawRecord();
    QFile file(FileName);
    QByteArray marker;
    QString error;
    if (!OpenForTrailer(file, QIODevice::ReadOnly, &marker, &error)) {
        ShowError(FileName, error);
        return;
    }
    if (marker == "TAG") {
        const QByteArray b = file.read(RecordSize);
        if (b.size() != RecordSize) {
            ShowError(FileName, file.errorString());
            return;
        }
        Id3v1Record.Title = b.mid(0, 30);
        Id3v1Record.Artist = b.mid(30, 30);
        Id3v1Record.Album = b.mid(60, 30);
        Id3v1Record.Year = b.mid(90, 4);
        Id3v1Record.Comment = b.mid(94, 28);
        Id3v1Record.Zero = quint8(b[122]);
        Id3v1Record.Track = quint8(b[123]);
        Id3v1Record.Genre = quint8(b[124]);
    }
    // A field ends at its first zero byte: other programs pad with zeros where this one pads
    // with blanks, and the zeros are no part of the text.
    auto text = [](const QByteArray& field) {
        const qsizetype end = field.indexOf('\0');
        return id3v2::TrimBlanks(QString::fromLatin1(end < 0 ? field : field.left(end)));
    };
    Tag1Info.Artist = text(Id3v1Record.Artist);
    Tag1Info.Album = text(Id3v1Record.Album);
    Tag1Info.Year = text(Id3v1Record.Year);
    Tag1Info.Title = text(Id3v1Record.Title);
    Tag1Info.Comment = text(Id3v1Record.Comment);
    Tag1Info.Track = Id3v1Record.Track;
    Tag1Info.Genre = Id3v1Record.Genre < GenreList().size() ? Id3v1Record.Genre : quint8(GenreUnknown);
}

bool Id3Module::WriteTagV1(const QString& FileName)
{
    TakeTag1Info();
    return WriteTrailer(FileName, Id3v1Record);
}

void Id3Module::TakeTag1Info()
{
    Id3v1Record.Title = Field(Tag1Info.Title, 30);
    Id3v1Record.Artist = Field(Tag1Info.Artist, 30);
    Id3v1Record.Album = Field(Tag1Info.Album, 30);
    Id3v1Record.Year = Field(Tag1Info.Year, 4);
    Id3v1Record.Comment = Field(Tag1Info.Comment, 28);
    Id3v1Record.Zero = 0;
    Id3v1Record.Track = Tag1Info.Track;
    Id3v1Record.Genre = Tag1Info.Genre;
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
