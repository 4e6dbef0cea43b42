// Tags other programs wrote, through every road that writes a track's ID3v2.3 tag: the ID3v2.3
// panel's Write, Quick Retag, Tag Selection, the album dialog and the file-name tagger. Each
// file of the table is read as the program shows it and as mutagen reads it, written through each
// road and read back: the values shown are mutagen's, every frame the road does not write itself
// is carried as it was, and the audio is the same bytes.
//
// A file is one row of Files(): a name and how the file is made, by mutagen (statements that add
// frames to `tags`) or from frames built here as TagLib lays them out. What the program should show
// is derived from mutagen's reading, so a row needs no expectations of its own; `adjust` changes
// the derived expectations where a row needs it.
#include "TaggingFixture.h"
#include "support/ForeignTags.h"
#include "support/MutagenTags.h"
#include "tagengine/writer/TagLibOracle.h"

#include "common/SharedTables.h"
#include "library/FolderScan.h"
#include "library/LibraryText.h"
#include "library/Thumbnails.h"
#include "tagedit/FilenameTag.h"
#include "tagedit/SuperTagging.h"
#include "tagedit/TagPanelEditor.h"
#include "tagedit/TagPanels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

using namespace songdeck;
using namespace songdeck::test;
namespace MessageScript = platform::MessageScript;

namespace {

// What the program shows of a track: the values of the lists and the panels, and the lyrics as
// "time text" lines.
struct Shown {
    QString Artist, Album, Title, Track, Year, Genre, VA, Comment;
    QStringList Lyrics;

    friend bool operator==(const Shown&, const Shown&) = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    return os << "{" << s.Artist.toStdString() << " | " << s.Album.toStdString() << " | " << s.Title.toStdString()
              << " | track " << s.Track.toStdString() << " | year " << s.Year.toStdString() << " | "
              << s.Genre.toStdString() << " | VA " << s.VA.toStdString() << " | comment \"" << s.Comment.toStdString()
              << "\" | lyrics [" << s.Lyrics.join("; ").toStdString() << "]}";
}

// ---- mutagen's side ----------------------------------------------------------------------------

// The frames in tag order as mutagen reads them (ReadTagWithMutagen): a tag of version 3 as it
// stands, any other as mutagen turns it into version 3.
QJsonArray MutagenTagAsVersion3(const QString& mp3)
{
    QString error;
    const std::optional<QJsonArray> frames = ReadTagWithMutagen(mp3, &error, true);
    EXPECT_TRUE(frames.has_value()) << error.toStdString();
    return frames.value_or(QJsonArray());
}

QString Text(const QJsonValue& frame)
{
    return frame.toObject().value("text").toString();
}

// A comment's values as mutagen parts its text at their zero characters.
QStringList CommentValues(const QJsonValue& frame)
{
    QStringList values;
    for (const QJsonValue& v : frame.toObject().value("values").toArray())
        values.append(v.toString());
    return values;
}

// A comment's text as the program shows it: its values joined as a text frame's are, empty ones
// adding nothing.
QString CommentText(const QJsonValue& frame)
{
    QStringList values = CommentValues(frame);
    values.removeAll(QString());
    return values.join('/');
}

// The last frame with this ID (the reader takes a later one over an earlier one).
QJsonObject LastFrame(const QJsonArray& frames, const QString& id)
{
    QJsonObject last;
    for (const QJsonValue& f : frames)
        if (f.toObject().value("id").toString() == id)
            last = f.toObject();
    return last;
}

// The position of the COMM frame shown as the comment: the last one with an empty description,
// or the last one when none has one; -1 without a COMM frame.
qsizetype ShownCommentAt(const QJsonArray& frames)
{
    qsizetype shown = -1;
    bool plain = false;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QJsonObject f = frames[i].toObject();
        if (f.value("id").toString() != "COMM")
            continue;
        const bool thisPlain = f.value("desc").toString().isEmpty();
        if (thisPlain || !plain)
            shown = i;
        plain = plain || thisPlain;
    }
    return shown;
}

// The language and description of the COMM frame shown as the comment.
QString CommentForm(const QJsonArray& frames)
{
    const qsizetype at = ShownCommentAt(frames);
    if (at < 0)
        return {};
    const QJsonObject f = frames[at].toObject();
    return f.value("lang").toString() + " | " + f.value("desc").toString();
}

bool IsVariousArtistsMark(const QString& tpe2)
{
    return tpe2.isEmpty() || tpe2 == "Yes" || tpe2 == "No" || tpe2 == "Various Artists";
}

// The lyric lines of a SYLT frame's entries: line-feed entries open lines and the others continue
// them (a leading hyphen dropped); without any line feed each entry is a line.
QStringList LyricLines(const QJsonArray& entries)
{
    const bool byLine = std::none_of(entries.begin(), entries.end(),
                                     [](const QJsonValue& e) { return e.toArray()[0].toString().startsWith('\n'); });
    QStringList lines;
    QList<qint64> times;
    for (const QJsonValue& e : entries) {
        QString text = e.toArray()[0].toString();
        const qint64 time = e.toArray()[1].toInteger();
        if (byLine || text.startsWith('\n')) {
            lines.append(byLine ? text : text.mid(1));
            times.append(time);
        } else if (!lines.isEmpty()) {
            lines.last() += text.startsWith('-') ? text.mid(1) : text;
        }
    }
    QStringList timed;
    for (qsizetype i = 0; i < lines.size(); ++i)
        timed.append(QString("%1 %2").arg(times[i]).arg(lines[i]));
    return timed;
}

// What the program is to show of a tag mutagen reads so.
Shown ShownByMutagen(const QJsonArray& frames)
{
    const auto named = [&](const char* id, const char* fallback) {
        const QString text = Text(LastFrame(frames, id)).trimmed();
        return text.isEmpty() || text == "0" ? QString(fallback) : text;
    };
    Shown s;
    s.Artist = named("TPE1", "Unknown Artist");
    s.Album = named("TALB", "Unknown Album");
    s.Title = named("TIT2", "Unknown Title");
    const QString track = Text(LastFrame(frames, "TRCK"));
    s.Track = track.isEmpty() ? "0" : track;
    const QString year = Text(LastFrame(frames, "TYER"));
    const bool isYear = year.size() == 4 && (year.startsWith("19") || year.startsWith("20"))
                        && std::all_of(year.begin(), year.end(), [](QChar c) { return c.isDigit(); });
    s.Year = isYear ? year : QString();
    QStringList genres;
    for (const QJsonValue& g : LastFrame(frames, "TCON").value("genres").toArray())
        genres.append(g.toString());
    s.Genre = genres.isEmpty() ? "Unknown" : genres.join('/');
    const QString tpe2 = Text(LastFrame(frames, "TPE2"));
    s.VA = tpe2 == "Various Artists" || tpe2 == "Yes" ? "Yes" : "No";
    const qsizetype comment = ShownCommentAt(frames);
    s.Comment = comment < 0 ? QString() : CommentText(frames[comment]);
    if (s.Comment.trimmed().isEmpty())
        s.Comment = tagengine::DefaultTagComment;
    const QJsonObject sylt = [&] {
        for (const QJsonValue& f : frames)
            if (f.toObject().value("id").toString() == "SYLT")
                return f.toObject();
        return QJsonObject();
    }();
    if (sylt.value("format").toInt() == 2 && sylt.value("type").toInt() == 1)
        s.Lyrics = LyricLines(sylt.value("entries").toArray());
    return s;
}

// The frames a write carries as they were: all but those the roads write themselves (the text
// frames of the record, the various-artists mark and the comment shown), each in a comparable
// form (its fields but the text encoding, which a writer may choose), sorted.
QStringList CarriedFrames(const QJsonArray& frames)
{
    static const QStringList own = {"#version", "TPE1", "TALB", "TRCK", "TYER", "TIT2", "TLEN", "TCON", "TFRM"};
    const qsizetype shownComment = ShownCommentAt(frames);
    QStringList carried;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        QJsonObject f = frames[i].toObject();
        const QString id = f.value("id").toString();
        if (own.contains(id) || i == shownComment || (id == "TPE2" && IsVariousArtistsMark(Text(f))))
            continue;
        f.remove("encoding");
        carried.append(QString::fromUtf8(QJsonDocument(f).toJson(QJsonDocument::Compact)));
    }
    carried.sort();
    return carried;
}

// ---- TagLib's side ------------------------------------------------------------------------------

// The frames TagLib reads in a form to set beside mutagen's, where both decode the same fields:
// text frames (but TXXX, and the genre, which is set beside mutagen's genres on its own), comments,
// lyrics, pictures (by a digest of their data), private frames, chapters and tables of contents;
// the IDs of all others.
QStringList Comparable(const QList<QStringList>& frames)
{
    QStringList out;
    for (const QStringList& f : frames)
        out.append(f.join(" | "));
    out.sort();
    return out;
}

bool IsPlainText(const QString& id)
{
    // TagLib keeps the dates of version 3 (TDAT, TIME, TRDA) as frames it does not decode.
    static const QStringList others = {"TXXX", "TCON", "TDAT", "TIME", "TRDA"};
    return id.startsWith('T') && !others.contains(id);
}

QString Digest(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QStringList TagLibReading(const TagLibTag& tag)
{
    QList<QStringList> frames;
    for (const TagLibFrame& f : tag.frames) {
        // A written tag holds a compressed frame only where one was carried that does not unpack:
        // mutagen leaves it out of its reading, TagLib shows it empty.
        if (f.compressed)
            continue;
        // TagLib renders a version 3 year as the date frame of version 4, with the day and the
        // time of day of TDAT and TIME in it ("2004-05-06T07:08"), and the involved people of IPLS
        // as the TIPL frame of version 4.
        const QString id = f.id == "TDRC"   ? QString("TYER")
                           : f.id == "TIPL" ? QString("IPLS")
                                            : QString::fromLatin1(f.id);
        if (id == "IPLS")
            frames.append({id, f.fields.join('|')});
        else if (IsPlainText(id)) {
            // A frame's several values, joined as mutagen's reading joins them (TagLib's text
            // joins them by a blank).
            const QString text = f.fields.isEmpty() ? f.text : f.fields.join('/');
            frames.append({id, f.id == "TDRC" ? text.left(4) : text});
        } else if (id == "COMM" || id == "USLT")
            frames.append({id, QString::fromLatin1(f.language), id == "COMM" ? f.description : QString(), f.text});
        else if (id == "APIC")
            frames.append({id, QString::number(f.pictureType), f.description, Digest(f.data)});
        else if (id == "PRIV")
            frames.append({id, f.owner, QString::fromLatin1(f.data.toBase64())});
        else if (id == "CHAP" || id == "CTOC") {
            QStringList children;
            for (const QByteArray& child : f.children)
                children.append(QString::fromLatin1(child));
            frames.append(QStringList{id, QString::fromLatin1(f.elementId), QString::number(f.startMs),
                                      QString::number(f.endMs), children.join(',')}
                          + f.embedded);
        } else if (id == "SYLT") {
            QStringList entries{id};
            for (const auto& [text, time] : f.lyrics)
                entries.append(QString("%1 %2").arg(time).arg(text));
            frames.append(entries);
        } else
            frames.append({id});
    }
    return Comparable(frames);
}

QStringList MutagenReading(const QJsonArray& tag)
{
    QList<QStringList> frames;
    for (const QJsonValue& v : tag) {
        const QJsonObject f = v.toObject();
        const QString id = f.value("id").toString();
        if (id == "#version")
            continue;
        if (id == "IPLS") {
            QStringList people;
            for (const QJsonValue& pair : f.value("people").toArray())
                people << pair.toArray()[0].toString() << pair.toArray()[1].toString();
            frames.append({id, people.join('|')});
        } else if (IsPlainText(id))
            frames.append({id, Text(f)});
        else if (id == "COMM")  // TagLib ends a comment at its first zero character
            frames.append({id, f.value("lang").toString(), f.value("desc").toString(), CommentValues(f).value(0)});
        else if (id == "USLT")
            frames.append({id, f.value("lang").toString(), QString(), Text(f)});
        else if (id == "APIC")
            frames.append({id, QString::number(f.value("type").toInt()), f.value("desc").toString(),
                           Digest(QByteArray::fromBase64(f.value("data").toString().toLatin1()))});
        else if (id == "PRIV")
            frames.append({id, f.value("owner").toString(), f.value("data").toString()});
        else if (id == "CHAP" || id == "CTOC") {
            QStringList children, embedded;
            for (const QJsonValue& c : f.value("children").toArray())
                children.append(c.toString());
            for (const QJsonValue& e : f.value("embedded").toArray())
                embedded.append(e.toString());
            frames.append(QStringList{id, f.value("element_id").toString(),
                                      QString::number(f.value("start_time").toInteger()),
                                      QString::number(f.value("end_time").toInteger()), children.join(',')}
                          + embedded);
        } else if (id == "SYLT") {
            QStringList entries{id};
            for (const QJsonValue& e : f.value("entries").toArray())
                entries.append(QString("%1 %2").arg(e.toArray()[1].toInteger()).arg(e.toArray()[0].toString()));
            frames.append(entries);
        } else
            frames.append({id});
    }
    return Comparable(frames);
}

// What the ID3v2.3 panel and the file-name tagger show of a track, in one form: no placeholder
// where the tag holds nothing (the panel's "Unknown Artist", the comment of an empty comment),
// the track as its number.
struct Boxes {
    QString Artist, Album, Title, Track, Year;
    bool VA = false;
    tagedit::GenreChoice Genre;
    QString Comment;

    friend bool operator==(const Boxes&, const Boxes&) = default;
};

std::ostream& operator<<(std::ostream& os, const Boxes& b)
{
    return os << "{" << b.Artist.toStdString() << " | " << b.Album.toStdString() << " | " << b.Title.toStdString()
              << " | track " << b.Track.toStdString() << " | year " << b.Year.toStdString() << " | VA " << b.VA
              << " | genre " << b.Genre.Position << " " << b.Genre.Text.toStdString() << " " << b.Genre.TextEnabled
              << " | comment \"" << b.Comment.toStdString() << "\"}";
}

// What a road is to leave: the values shown and the frames carried.
struct Expected {
    Shown shown;
    QStringList carried;
};

// ---- the table of files -------------------------------------------------------------------------

// Makes the track file at path: a tag over the audio. picture: a JPEG file the maker may embed.
using Maker = std::function<bool(const QString& path, const QByteArray& audio, const QString& picture, QString* error)>;

struct FileRow {
    const char* name;
    Maker make;
    // Changes the expectations derived from mutagen where the program rightly differs.
    std::function<void(Expected&)> adjust = {};
    // What the program shows beyond what mutagen reads (before and after each write).
    std::function<void(Shown&)> programShows = {};
};

// A file tagged by mutagen: the statements add frames to `tags` (the frame classes of mutagen.id3
// are there; `picture` holds the JPEG's bytes); the tag is saved as the version given.
Maker ByMutagen(const QString& statements, int version = 3)
{
    return [=](const QString& path, const QByteArray& audio, const QString& picture, QString* error) {
        WriteAll(path, audio);
        return WriteTagWithMutagen(path, statements, version, picture, error);
    };
}

// A file of a tag built here (tag: the tag's bytes for the JPEG given).
Maker HandBuilt(const std::function<QByteArray(const QByteArray& picture)>& tag)
{
    return [=](const QString& path, const QByteArray& audio, const QString& picture, QString*) {
        WriteAll(path, tag(ReadAll(picture)) + audio);
        return true;
    };
}

// A file tagged by ffmpeg (its ID3v2.4 tag, UTF-8 texts, its own TSSE), copying the audio as it
// is: each argument pair is a key and value of -metadata.
Maker ByFfmpeg(const QStringList& metadata)
{
    return [=](const QString& path, const QByteArray& audio, const QString&, QString* error) {
        QTemporaryDir scratch;
        const QString plain = scratch.filePath("plain.mp3");
        WriteAll(plain, audio);
        QStringList args{"-v", "error", "-y", "-i", plain, "-c", "copy", "-write_xing", "0"};
        for (qsizetype i = 0; i + 1 < metadata.size(); i += 2)
            args << "-metadata" << metadata[i] + "=" + metadata[i + 1];
        return RunTool("ffmpeg", args << path, error).has_value();
    };
}

// A file encoded and tagged by lame (its ID3v2.3 tag and ID3v1.1 trailer, its Info frame): a
// second of tone from sox, then lame with these tag options.
Maker ByLame(const QStringList& tagOptions)
{
    return [=](const QString& path, const QByteArray&, const QString&, QString* error) {
        QTemporaryDir scratch;
        const QString wav = scratch.filePath("tone.wav");
        return RunTool("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "1", "sine", "440"}, error).has_value()
               && RunTool("lame", QStringList{"--quiet", "--cbr", "-b", "128"} + tagOptions + QStringList{wav, path},
                          error)
                      .has_value();
    };
}

// A file tagged by mutagen with an artist and this track text.
Maker TrackByMutagen(const QString& track)
{
    return ByMutagen(QString("tags.add(TPE1(encoding=0, text='Tracked'))\n"
                             "tags.add(TRCK(encoding=0, text='%1'))\n")
                         .arg(track));
}

// A file tagged by mutagen with two artists and two albums in this text encoding, each value
// ending in a zero, as kid3 and mutagen write several values into a version 3 frame.
Maker TwoValuesByMutagen(int encoding)
{
    return ByMutagen(QString("tags.add(TPE1(encoding=%1, text=['A1', 'A2']))\n"
                             "tags.add(TALB(encoding=%1, text=['Album One', 'Album Two']))\n"
                             "tags.add(TIT2(encoding=%1, text='Duet'))\n"
                             "tags.add(COMM(encoding=%1, lang='eng', desc='', text='Two of them'))\n"
                             "save_args.update(v23_sep=None)\n")
                         .arg(encoding));
}

// A file tagged by mutagen with a comment of two values in this text encoding, each ending in a
// zero, as mutagen and kid3 write a comment of two lines into version 3.
Maker TwoLineCommentByMutagen(int encoding)
{
    return ByMutagen(QString("tags.add(TPE1(encoding=%1, text='Singer'))\n"
                             "tags.add(TIT2(encoding=%1, text='Song'))\n"
                             "tags.add(COMM(encoding=%1, lang='eng', desc='', text=['First line', 'Second line']))\n"
                             "save_args.update(v23_sep=None)\n")
                         .arg(encoding));
}

// A tag of this version (2 or 3) whose texts and comment are in one of the encodings version 4
// added, as some taggers write them into the older versions too: 3 (UTF-8) or 2 (big-endian UTF-16
// without a byte-order mark).
Maker Version4EncodingIn(int version, int encoding)
{
    const auto encoded = [encoding](const QString& text, bool terminate) {
        if (encoding == 3)
            return text.toUtf8() + QByteArray(terminate ? 1 : 0, '\0');
        QByteArray out;
        for (const QChar c : text)
            out += char(c.unicode() >> 8), out += char(c.unicode() & 0xFF);
        return out + QByteArray(terminate ? 2 : 0, '\0');
    };
    const auto text = [=](const char* id, const QString& value) {
        return RawFrame(id, char(encoding) + encoded(value, false));
    };
    return HandBuilt([=](const QByteArray&) {
        const QByteArray comment = char(encoding) + QByteArray("eng") + encoded("", true) + encoded("Ísland", false);
        if (version == 2)
            return Id3v22Tag({text("TP1", "Björk"), text("TT2", "Jóga"), text("TAL", "Homogenic"), text("TYE", "1997"),
                              RawFrame("COM", comment)});
        return Id3v2Tag({text("TPE1", "Björk"), text("TIT2", "Jóga"), text("TALB", "Homogenic"), text("TYER", "1997"),
                         RawFrame("COMM", comment)});
    });
}

// A frame with the grouping flag: its body begins with the group's byte.
Id3Frame Grouped(Id3Frame frame, char group)
{
    frame.body.prepend(group);
    frame.flags2 |= 0x20;
    return frame;
}

// A 16-bit string as TagLib writes it in a version 3 tag: byte-order mark, little-endian units,
// with its terminator when asked.
QByteArray MarkedUtf16(const QString& text, bool terminate)
{
    return EncodeText(text, TextEnc::Utf16Le, terminate);
}

// A SYLT frame as TagLib writes it: milliseconds, lyrics, every string in the frame's encoding
// (16-bit ones behind their own byte-order mark).
Id3Frame TagLibSylt(const QList<SyltEntry>& entries, const QString& descriptor = {})
{
    QByteArray body = QByteArray(
                          "\x01"
                          "eng\x02\x01",
                          6)
                      + MarkedUtf16(descriptor, true);
    for (const SyltEntry& e : entries) {
        body += MarkedUtf16(e.text, true);
        body += char(e.timeMs >> 24), body += char(e.timeMs >> 16), body += char(e.timeMs >> 8);
        body += char(e.timeMs);
    }
    return RawFrame("SYLT", body);
}

const std::vector<FileRow>& Files()
{
    static const std::vector<FileRow> rows = {
        {"mutagen: a tagger's frames of every kind, three comments, an album artist, lyrics by the line", ByMutagen(R"(
tags.add(TPE1(encoding=1, text='Ärtist Øne'))
tags.add(TALB(encoding=0, text='Other Album'))
tags.add(TIT2(encoding=1, text='Τίτλος'))
tags.add(TRCK(encoding=0, text='07'))
tags.add(TYER(encoding=0, text='1987'))
tags.add(TCON(encoding=0, text='Rock'))
tags.add(TPE2(encoding=1, text='Band X'))
tags.add(COMM(encoding=0, lang='eng', desc='', text='Main comment'))
tags.add(COMM(encoding=1, lang='deu', desc='Notiz', text='Eine Notiz'))
tags.add(COMM(encoding=0, lang='eng', desc='iTunNORM', text=' 00000A1B 00000C2D 0000F1E2 0000D3C4'))
tags.add(SYLT(encoding=1, lang='eng', format=2, type=1, desc='', text=[('First line', 1000), ('Second line', 2500)]))
tags.add(USLT(encoding=1, lang='eng', desc='', text='First line\nSecond line'))
tags.add(APIC(encoding=0, mime='image/jpeg', type=3, desc='', data=picture))
tags.add(APIC(encoding=0, mime='image/jpeg', type=4, desc='back', data=picture[:200]))
tags.add(POPM(email='user@example.org', rating=196, count=12))
tags.add(PCNT(count=5))
tags.add(PRIV(owner='Other Player', data=b'\x01\x02\x03'))
tags.add(GEOB(encoding=0, mime='application/octet-stream', filename='x.bin', desc='blob', data=b'\x00\x01'))
tags.add(UFID(owner='http://musicbrainz.org', data=b'1234-5678'))
tags.add(WXXX(encoding=0, desc='home', url='https://example.org/'))
tags.add(WOAR(url='https://example.org/artist'))
tags.add(TXXX(encoding=1, desc='MusicBrainz Album Id', text='abcd-ef'))
tags.add(TPOS(encoding=0, text='1/2'))
tags.add(TCOM(encoding=1, text='Cömposer'))
tags.add(TBPM(encoding=0, text='120'))
)")},
        {"TagLib: UTF-16 frames, two comments without description, various artists, lyrics by the line",
         HandBuilt([](const QByteArray& picture) {
             return Id3v2Tag(
                 {TextFrame("TPE1", "Singer B", TextEnc::Utf16Le), TextFrame("TALB", "Sampler", TextEnc::Utf16Le),
                  TextFrame("TIT2", "Song B"), TextFrame("TRCK", "03"), TextFrame("TYER", "2004"),
                  TextFrame("TCON", "Synthwave"), TextFrame("TPE2", "Various Artists"), TextFrame("TSOP", "B, Singer"),
                  CommFrame("English note", "", "eng", TextEnc::Utf16Le),
                  CommFrame("Deutsche Notiz", "", "deu", TextEnc::Latin1),
                  CommFrame(" 0000027A 0000028B", "iTunNORM", "eng", TextEnc::Utf16Le),
                  TagLibSylt({{"Eins", 500}, {"Zwei", 1500}, {"-Drei", 2500}}),
                  ApicFrame(picture, 3, "image/jpeg", "front", TextEnc::Utf16Le),
                  RawFrame("PRIV", QByteArray("WM/Provider\0AMG", 15))},
                 32);
         })},
        // lame writes the comment in UTF-16 with an empty description that is its terminator alone,
        // without a byte-order mark.
        {"lame: a comment, an artist and a title",
         ByLame({"--tc", "my comment", "--ta", "Lame Artist", "--tt", QString::fromUtf8("Tïtle")})},
        {"mutagen: only a comment with a description", ByMutagen(R"(
tags.add(TPE1(encoding=0, text='Solo'))
tags.add(TIT2(encoding=0, text='Alone'))
tags.add(TRCK(encoding=0, text='01'))
tags.add(COMM(encoding=1, lang='eng', desc='iTunNORM', text=' 00000100 00000200'))
)")},
        {"as this program writes: the VA mark, one comment, lyrics by line feeds",
         HandBuilt([](const QByteArray& picture) {
             return Id3v2Tag({TextFrame("TPE1", "Artist One"), TextFrame("TALB", "First"), TextFrame("TRCK", "05"),
                              TextFrame("TYER", "2001"), TextFrame("TIT2", "Own"), TextFrame("TPE2", "No"),
                              TextFrame("TLEN", "1044"), TextFrame("TCON", "Jazz"), TextFrame("TFRM", "40"),
                              CommFrame("own comment"), ApicFrame(picture),
                              SyltFrame({{"\nHello", 100}, {" world", 600}, {"\nSing", 900}, {"-ing", 950}})});
         })},
        {"hand-built: a chapter frame before the year, the comment, the track and the cover",
         HandBuilt([](const QByteArray& picture) { return TagWithUnknownFrame(picture); })},
        {"hand-built: a relative volume frame before the year, the comment, the track and the cover",
         HandBuilt([](const QByteArray& picture) {
             return TagWithUnknownFrame(picture, RawFrame("RVA2", QByteArray("track\0\x01\x00\x40\x00", 10)));
         })},
        {"mutagen 2.4: chapters, a table of contents, a work and a movement", ByMutagen(R"(
tags.add(TPE1(encoding=3, text='Podcaster'))
tags.add(TALB(encoding=3, text='Show'))
tags.add(TIT2(encoding=3, text='Episode'))
tags.add(TRCK(encoding=3, text='4'))
tags.add(TDRC(encoding=3, text='2015'))
tags.add(GRP1(encoding=3, text='Work Group'))
tags.add(MVNM(encoding=3, text='Movement'))
tags.add(CHAP(element_id='ch0', start_time=0, end_time=500, sub_frames=[TIT2(encoding=3, text='Chapter One')]))
tags.add(CHAP(element_id='ch1', start_time=500, end_time=1000, sub_frames=[TIT2(encoding=3, text='Chapter Two')]))
tags.add(CTOC(element_id='toc', flags=3, child_element_ids=['ch0', 'ch1'], sub_frames=[TIT2(encoding=3, text='Contents')]))
tags.add(COMM(encoding=3, lang='eng', desc='', text='Show notes'))
)",
                                                                                        4)},
        {"hand-built 2.2: compilation and sort frames", HandBuilt([](const QByteArray&) {
             return Id3v22Tag({TextFrame("TP1", "Old Artist"), TextFrame("TAL", "Old Album"),
                               TextFrame("TT2", "Old Title"), TextFrame("TRK", "2"), TextFrame("TYE", "1994"),
                               TextFrame("TCP", "1"), TextFrame("TS2", "Band, The"), TextFrame("TSA", "Album, An"),
                               TextFrame("TSP", "Artist, Old"), TextFrame("TST", "Title, Old"),
                               TextFrame("TSC", "Composer, A")});
         }),
         // mutagen's version 3 has no sort frames of album, artist and title; ID3v2.3 holds them
         // as other taggers write them there.
         [](Expected& e) {
             e.carried << R"({"id":"TSOA","text":"Album, An"})"
                       << R"({"id":"TSOP","text":"Artist, Old"})"
                       << R"({"id":"TSOT","text":"Title, Old"})";
             e.carried.sort();
         }},
        {"hand-built: a compressed artist", HandBuilt([](const QByteArray&) {
             return Id3v2Tag({Compressed3Frame("TPE1", TextFrame("TPE1", "Zip3 Artist").body),
                              TextFrame("TALB", "Plain Album"), TextFrame("TIT2", "Plain Title"),
                              Compressed3Frame("TCOM", TextFrame("TCOM", "Zip Composer").body)});
         })},
        {"TagLib: two artists in UTF-16", HandBuilt([](const QByteArray&) {
             return Id3v2Tag({TagLibMultiValueFrame("TPE1", {"Ärtist One", "Artist Two"}),
                              TextFrame("TIT2", "Duet", TextEnc::Utf16Le), TextFrame("TRCK", "9")});
         })},
        {"mutagen: two artists and two albums in Latin-1, each ending in zero", TwoValuesByMutagen(0)},
        {"mutagen: two artists and two albums in UTF-16, each ending in zero", TwoValuesByMutagen(1)},
        {"mutagen: a comment of two lines in Latin-1", TwoLineCommentByMutagen(0)},
        {"mutagen: a comment of two lines in UTF-16", TwoLineCommentByMutagen(1)},
        {"hand-built: UTF-8 texts in a version 3 tag", Version4EncodingIn(3, 3)},
        {"hand-built: big-endian UTF-16 texts in a version 3 tag", Version4EncodingIn(3, 2)},
        {"hand-built 2.2: UTF-8 texts", Version4EncodingIn(2, 3)},
        {"mutagen 2.4: involved people and musicians", ByMutagen(R"(
tags.add(TPE1(encoding=3, text='Band'))
tags.add(TIT2(encoding=3, text='Session'))
tags.add(TMCL(encoding=1, people=[['guitar', 'Gïtarist'], ['drums', 'Drummer']]))
tags.add(TALB(encoding=3, text='Live'))
tags.add(TIPL(encoding=3, people=[['producer', 'Pröducer'], ['mix', 'Μίξερ']]))
)",
                                                                 4)},
        {"mutagen: involved people of a version 3 tag", ByMutagen(R"(
tags.add(TPE1(encoding=0, text='Band'))
tags.add(IPLS(encoding=1, people=[['producer', 'Prödücer'], ['engineer', 'Ëngineer']]))
tags.add(TIT2(encoding=0, text='Take'))
)")},
        {"hand-built: a compressed composer whose data does not unpack", HandBuilt([](const QByteArray&) {
             Id3Frame damaged = Compressed3Frame("TCOM", TextFrame("TCOM", "Lost Composer").body);
             damaged.body[damaged.body.size() - 3] = char(damaged.body[damaged.body.size() - 3] ^ 0x55);
             return Id3v2Tag({TextFrame("TPE1", "Kept Artist"), damaged, TextFrame("TIT2", "Kept Title")});
         })},
        {"hand-built 2.4: a genre reference with its name", HandBuilt([](const QByteArray&) {
             return Id3v24TagOf({TextFrame("TPE1", "Genre One"), TextFrame("TCON", "(17)Rock")});
         })},
        {"hand-built 2.4: the remix reference", HandBuilt([](const QByteArray&) {
             return Id3v24TagOf({TextFrame("TPE1", "Genre Two"), TextFrame("TCON", "RX")});
         })},
        {"hand-built 2.4: a genre number and its name as two values", HandBuilt([](const QByteArray&) {
             return Id3v24TagOf(
                 {TextFrame("TPE1", "Genre Three"), TextFrame("TCON", QString("17") + QChar(0) + "Rock")});
         }),
         // mutagen lists the genre twice, once for each value; it is one genre.
         [](Expected& e) { e.shown.Genre = "Rock"; }},
        // Track numbers with the album's total, as the common taggers write them.
        {"eyeD3-style 2.4: a track with its total", ByMutagen(R"(
tags.add(TPE1(encoding=3, text='Counted'))
tags.add(TALB(encoding=3, text='Twelve Songs'))
tags.add(TIT2(encoding=3, text='Third'))
tags.add(TRCK(encoding=3, text='3/12'))
tags.add(TPOS(encoding=3, text='1/2'))
tags.add(TDRC(encoding=3, text='2004'))
)",
                                                              4)},
        {"id3lib-style: a track with its total, a day and recording dates", HandBuilt([](const QByteArray&) {
             return Id3v2Tag({TextFrame("TPE1", "Old School"), TextFrame("TALB", "Dated"),
                              TextFrame("TIT2", "Numbered"), TextFrame("TRCK", "03/12"), TextFrame("TYER", "1998"),
                              TextFrame("TDAT", "0605"), TextFrame("TRDA", "May 6-7, 1998"), CommFrame("id3lib note")},
                             256);
         })},
        {"ffmpeg: a track with its total", ByFfmpeg({"artist", "Encoder", "album", "Muxed", "title", "Copied", "track",
                                                     "3/12", "date", "2004", "genre", "Rock"})},
        {"mutagen 2.4: a date with a day and a time of day", ByMutagen(R"(
tags.add(TPE1(encoding=3, text='Timed'))
tags.add(TIT2(encoding=3, text='At Seven'))
tags.add(TDRC(encoding=3, text='2004-05-06T07:08'))
)",
                                                                       4)},
        {"mutagen: comments that all have a description, iTunes' last", ByMutagen(R"(
tags.add(TPE1(encoding=0, text='Noted'))
tags.add(COMM(encoding=0, lang='eng', desc='Liner', text='A described note'))
tags.add(COMM(encoding=0, lang='eng', desc='iTunNORM', text=' 00000A1B 00000C2D'))
)")},
        // A comment's text ends at its terminator: zero units after it are padding.
        {"hand-built: a comment with zero bytes after its terminator", HandBuilt([](const QByteArray&) {
             return Id3v2Tag(
                 {TextFrame("TPE1", "Zeroed"), RawFrame("COMM", QByteArray("\0eng\0Ends in zero\0\0\0", 20))});
         })},
        {"hand-built: a 16-bit comment with zero units after its terminator", HandBuilt([](const QByteArray&) {
             return Id3v2Tag({TextFrame("TPE1", "Zeroed"),
                              RawFrame("COMM", QByteArray("\1eng\xFF\xFE\0\0\xFF\xFEx\0\0\0\0\0\0\0", 18))});
         })},
        {"hand-built: a genre of the same name twice", HandBuilt([](const QByteArray&) {
             return Id3v2Tag({TextFrame("TPE1", "Twice"), TextFrame("TCON", "Rock/Rock")});
         })},
        {"hand-built: grouped frames", HandBuilt([](const QByteArray&) {
             return Id3v2Tag({RawFrame("GRID", QByteArray("http://example.org/groups\0\x80", 27)),
                              Grouped(TextFrame("TPE1", "Grouped Artist"), '\x80'),
                              Grouped(TextFrame("TIT2", "Grouped Title"), '\x80'), TextFrame("TALB", "Plain Album")});
         }),
         // mutagen and TagLib take the group's byte for the text's encoding; it stands before it.
         [](Expected& e) {
             e.shown.Artist = "Grouped Artist";
             e.shown.Title = "Grouped Title";
         }},
        // Track texts that are no number the editors show: a write that leaves the track keeps them.
        {"mutagen: a record's side as the track", TrackByMutagen("A1")},
        {"mutagen: a track of its total in words", TrackByMutagen("3 of 12")},
        {"mutagen: a total without a number", TrackByMutagen("/12")},
        {"mutagen: a track beyond the editors' numbers", TrackByMutagen("99999")},
        {"mutagen: only a described comment in French", ByMutagen(R"(
tags.add(TPE1(encoding=0, text='Chanteuse'))
tags.add(COMM(encoding=1, lang='fra', desc='note', text='Une note écrite'))
)")},
        // A box set's texts, longer than the library's columns keep them (118, 160, 120, 60).
        {"mutagen: an album, a title, an artist and a genre longer than the list shows", ByMutagen(R"(
tags.add(TPE1(encoding=0, text='Wiener Philharmoniker, ' + 'a' * 97))
tags.add(TALB(encoding=0, text='Beethoven: The Nine Symphonies, Complete Recordings Live from the Musikverein Vienna, Remastered Edition (Disc 5 of 6)'))
tags.add(TIT2(encoding=1, text='Symphonie Nr. 5 c-Moll op. 67: I. Allegro con brio ' + 'b' * 109))
tags.add(TRCK(encoding=0, text='1'))
tags.add(TCON(encoding=0, text='Classical ' + 'c' * 50))
)")},
    };
    return rows;
}

// ---- the roads ----------------------------------------------------------------------------------

class RoundTrip;

// The values of a library row that come from the track's tag.
QString TagValues(const library::LibraryRow& r)
{
    return QStringList{r.Artist, r.Album, r.Track, r.Title, r.Time, r.Year, r.Genre, r.VA}.join(" | ");
}

// A track of the library: its file and its row.
struct Track {
    QString path;
    int row = -1;
    qint64 id = 0;
};

struct Road {
    const char* name;
    // Writes the track through the road, changing what the road changes; true when written.
    std::function<bool(RoundTrip&, const Track&)> write;
    // What the road's write changes in the values shown.
    std::function<void(Shown&)> edit;
};

const QString NewYear = QStringLiteral("1999");
// A track number no file of the table shows: typing it changes the track.
const QString NewTrack = QStringLiteral("11");
const QString NewTitle = QStringLiteral("Retitled");

// The album's total that follows a track text's number after a "/" ("/12" of "3/12" and of
// "/12"); "" when there is none or text stands before the "/".
QString TotalOf(const QString& track)
{
    const qsizetype slash = track.indexOf('/');
    if (slash < 0)
        return {};
    const QString number = track.left(slash).trimmed();
    bool isNumber = false;
    number.toInt(&isNumber);
    return number.isEmpty() || isNumber ? track.mid(slash) : QString();
}

// The frames that date a day of the year; they go with the year when a road sets another one.
bool IsDateFrame(const QString& carried)
{
    const QString id = QJsonDocument::fromJson(carried.toUtf8()).object().value("id").toString();
    return id == "TDAT" || id == "TIME" || id == "TRDA";
}

class RoundTrip : public TaggingFixture {
protected:
    void SetUp() override
    {
        TaggingFixture::SetUp();
        QDir().mkpath(g.DataFolder);
        if (!lib.LibraryOpen())
            openNewLibrary(root);
        picture = dir.path() + "/cover.jpg";
        WriteAll(picture, cover);
    }

    // The file of a row at a place of its own, scanned into the library.
    Track AddTrack(const FileRow& file, const QString& folder)
    {
        const QString path = root + "/" + folder + "/track.mp3";
        QDir().mkpath(root + "/" + folder);
        QString error;
        EXPECT_TRUE(file.make(path, audio, picture, &error)) << error.toStdString();
        lib.DirectoryScan(root + "/" + folder);
        MessageScript::Stop();  // the scan's report
        MessageScript::Start();
        Track t{path};
        for (int i = 0; i < lib.List().Count(); ++i)
            if (lib.List().Row(i).Path() == path)
                t = {path, i, lib.List().Row(i).ID};
        EXPECT_GE(t.row, 0) << path.toStdString();
        return t;
    }

    // The values as the lists and panels show them, and the lyrics as the player shows them.
    Shown ShownByProgram(const QString& path)
    {
        engine.Tag2Info.CoverExtractFile.clear();
        engine.ReadTagV2(path);
        const tagengine::Tag2Record& r = engine.Tag2Info;
        Shown s{r.Artist, r.Album, r.Title, r.Track, r.Year, r.Genre, r.VA, r.Comment, {}};
        engine.LyricLines.clear();
        engine.LyricLineTimes.clear();
        if (engine.LoadSyncedLyrics(path))
            for (qsizetype i = 0; i < engine.LyricLines.size(); ++i)
                s.Lyrics.append(QString("%1 %2").arg(engine.LyricLineTimes[i]).arg(engine.LyricLines[i]));
        return s;
    }

    // The ID3v2.3 panel showing the track.
    Boxes ShownByPanel(const Track& t)
    {
        tagedit::TagPanelEditor editor(engine, g, state, rows, lib.Jobs());
        const tagedit::Tag2Panel p = editor.ShowTrack(t.path, t.row + 1, t.id).Tag2;
        const auto orNone = [](const QString& text, const char* placeholder) {
            return text == placeholder ? QString() : text;
        };
        return {orNone(p.Artist, "Unknown Artist"),
                orNone(p.Album, "Unknown Album"),
                orNone(p.Title, "Unknown Title"),
                p.Track,
                p.Year,
                p.VA,
                p.Genre,
                orNone(p.Comment, tagengine::DefaultTagComment.toUtf8().constData())};
    }

    // The file-name tagger's window showing the track. Without a genre it shows its own text for
    // the user's genre where the panel shows "Unknown".
    Boxes ShownByFileNameTagger(const Track& t)
    {
        tagedit::FilenameTag window{engine, g, state};
        window.FT_Tag2_Combo_Genre->addItems(GenreList());
        window.Open();
        window.InitFilenameTag(t.path, QFileInfo(t.path).path(), QFileInfo(t.path).fileName(), false, 0);
        tagedit::GenreChoice genre{window.FT_Tag2_Combo_Genre->currentIndex(), window.FT_Tag2_Text_Genre->text(),
                                   window.FT_Tag2_Text_Genre->isEnabled()};
        if (genre == tagedit::GenreChoice{GenreUserDefined, "User defined", true})
            genre = {GenreUnknown, "Unknown", false};
        const QString comment = window.FT_Tag2_Text_Comment->text();
        Boxes b{window.FT_Tag2_Combo_Artist->currentText(),
                window.FT_Tag2_Combo_Album->currentText(),
                window.FT_Tag2_Combo_Title->currentText(),
                tagedit::PanelNumber(window.FT_Tag2_Text_Track->text(), "0"),
                window.FT_Tag2_Text_Year->text(),
                window.FT_Tag2_VA->isChecked(),
                genre,
                comment == tagedit::ProductTagComment ? QString() : comment};
        window.close();
        return b;
    }

    // The tag's values of the track's list row and of its table row.
    std::string RowValues(const Track& t)
    {
        const int at = rows.FindRow(t.path, t.id);
        if (at < 0)
            return "no row";
        library::LibraryRow stored;
        lib.Database().ReadAll([&](library::LibraryRow& r) {
            if (r.ID == t.id)
                stored = r;
        });
        return (TagValues(lib.List().Row(at)) + "\n" + TagValues(stored)).toStdString();
    }

    // The same values as a scan of the file makes its row (list and table alike).
    static std::string ScannedRowValues(const QString& path)
    {
        library::ThumbnailCache noThumbnails{QString()};
        library::ScanReader reader({path}, noThumbnails, 1);
        const library::ScannedTrack scanned = reader.Take(0, [] {});
        return (TagValues(scanned.row) + "\n" + TagValues(scanned.row)).toStdString();
    }

    // The audio of a file: what follows its ID3v2 tag, without an ID3v1 trailer.
    static QByteArray AudioOf(const QByteArray& file)
    {
        qint64 start = 0;
        if (file.startsWith("ID3") && file.size() >= 10) {
            start = 10
                    + ((qint64(file[6] & 0x7F) << 21) | (qint64(file[7] & 0x7F) << 14) | (qint64(file[8] & 0x7F) << 7)
                       | qint64(file[9] & 0x7F));
            if (file[3] == 4 && (file[5] & 0x10))
                start += 10;  // footer
        }
        QByteArray rest = file.mid(start);
        if (rest.size() >= 128 && rest.mid(rest.size() - 128, 3) == "TAG")
            rest.chop(128);
        return rest;
    }

    // The three windows' roads: the track shown, the window's values changed by edit, then Write
    // (OK in the album dialog).
    static bool ThroughPanel(RoundTrip& f, const Track& t, const std::function<void(tagedit::Tag2Panel&)>& edit)
    {
        tagedit::TagPanelEditor editor(f.engine, f.g, f.state, f.rows, f.lib.Jobs());
        tagedit::Tag2Panel panel = editor.ShowTrack(t.path, t.row + 1, t.id).Tag2;
        edit(panel);
        return editor.WriteTag2(panel).Result == tagedit::TagPanelEditor::Outcome::Written;
    }

    static bool ThroughAlbumDialog(RoundTrip& f, const Track& t,
                                   const std::function<void(tagedit::SuperTagging&)>& edit)
    {
        tagedit::SuperTagging window{f.engine, f.g, f.state, f.tagger};
        window.Combo_Genre->addItems(GenreList());  // as start-up fills it
        f.selectRows({t.row});
        window.Form_Activate();
        edit(window);
        window.CommandOK->click();
        return window.Written == QStringList{t.path};
    }

    static bool ThroughFileNameTagger(RoundTrip& f, const Track& t,
                                      const std::function<void(tagedit::FilenameTag&)>& edit)
    {
        tagedit::FilenameTag window{f.engine, f.g, f.state};
        window.FT_Tag2_Combo_Genre->addItems(GenreList());  // as start-up fills it
        // The library's rows follow the write, as the main window has them follow.
        window.Tagger.TrackWritten = [&f](const tagedit::WrittenTrack& track) { f.rows.TrackWritten(track); };
        window.Open();
        window.InitFilenameTag(t.path, QFileInfo(t.path).path(), QFileInfo(t.path).fileName(), false, 0);
        edit(window);
        const QByteArray before = ReadAll(t.path);
        window.FT_Command_Write_Tag->click();
        window.close();
        return ReadAll(t.path) != before;
    }

    static bool PanelWrite(RoundTrip& f, const Track& t)
    {
        return ThroughPanel(f, t, [](tagedit::Tag2Panel& panel) {
            panel.Year = NewYear;
            panel.Track = NewTrack;
        });
    }

    static bool PanelTitleWrite(RoundTrip& f, const Track& t)
    {
        return ThroughPanel(f, t, [](tagedit::Tag2Panel& panel) { panel.Title = NewTitle; });
    }

    static bool QuickRetag(RoundTrip& f, const Track& t) { return !f.tagger.QuickRetag({t.row}, {}, {}).isEmpty(); }

    static bool SelectionWrite(RoundTrip& f, const Track& t)
    {
        return !f.tagger.TagSelectionValue(tagedit::TagField::Year, NewYear, {t.row}).isEmpty();
    }

    static bool AlbumDialogWrite(RoundTrip& f, const Track& t)
    {
        return ThroughAlbumDialog(f, t, [](tagedit::SuperTagging& window) { window.TextYear->setText(NewYear); });
    }

    static bool FileNameTaggerWrite(RoundTrip& f, const Track& t)
    {
        return ThroughFileNameTagger(f, t,
                                     [](tagedit::FilenameTag& window) { window.FT_Tag2_Text_Year->setText(NewYear); });
    }

    static const std::vector<Road>& Roads()
    {
        static const std::vector<Road> roads = {
            // A number typed is written as the panel shows it and keeps the total.
            {"ID3v2.3 panel", PanelWrite,
             [](Shown& s) {
                 s.Year = NewYear;
                 s.Track = NewTrack + TotalOf(s.Track);
             }},
            // The track box left as shown: the track stays as it was, whatever the box shows of it;
            // so does the comment (blanks at its ends included) with the comment box.
            {"ID3v2.3 panel, the title only", PanelTitleWrite, [](Shown& s) { s.Title = NewTitle; }},
            {"Quick Retag", QuickRetag, [](Shown&) {}},
            {"Tag Selection", SelectionWrite, [](Shown& s) { s.Year = NewYear; }},
            // The track keeps its text as read; one without a number (shown "0") takes its
            // place's, 1.
            {"album dialog", AlbumDialogWrite,
             [](Shown& s) {
                 s.Year = NewYear;
                 if (s.Track == "0" || s.Track.left(s.Track.indexOf('/')).trimmed().isEmpty())
                     s.Track = "01" + TotalOf(s.Track);
             }},
            {"file-name tagger", FileNameTaggerWrite,
             [](Shown& s) {
                 s.Year = NewYear;
                 if (s.Comment == tagengine::DefaultTagComment)
                     s.Comment = tagedit::ProductTagComment;
                 // Without a genre the window shows its own text for the user's genre.
                 if (s.Genre == "Unknown")
                     s.Genre = "User defined";
             }},
        };
        return roads;
    }

    // Roads that leave the genre: the artist by Tag Selection, the title in the ID3v1.1 panel.
    static bool ArtistBySelection(RoundTrip& f, const Track& t)
    {
        return !f.tagger.TagSelectionValue(tagedit::TagField::Artist, "Selected Artist", {t.row}).isEmpty();
    }

    static bool V1PanelTitleWrite(RoundTrip& f, const Track& t)
    {
        tagedit::TagPanelEditor editor(f.engine, f.g, f.state, f.rows, f.lib.Jobs());
        tagedit::Tag1Panel panel = editor.ShowTrack(t.path, t.row + 1, t.id).Tag1;
        panel.Title = NewTitle;
        return editor.WriteTag1(panel) == tagedit::TagPanelEditor::Outcome::Written;
    }

    // The roads that set the various-artists mark.
    static bool MarkByPanel(RoundTrip& f, const Track& t)
    {
        return ThroughPanel(f, t, [](tagedit::Tag2Panel& panel) { panel.VA = true; });
    }

    static bool MarkBySelection(RoundTrip& f, const Track& t)
    {
        return !f.tagger.TagSelectionValue(tagedit::TagField::VA, "On", {t.row}).isEmpty();
    }

    static bool MarkByAlbumDialog(RoundTrip& f, const Track& t)
    {
        return ThroughAlbumDialog(f, t, [](tagedit::SuperTagging& window) { window.CheckVA->setChecked(true); });
    }

    static bool MarkByFileNameTagger(RoundTrip& f, const Track& t)
    {
        return ThroughFileNameTagger(f, t, [](tagedit::FilenameTag& window) {
            EXPECT_FALSE(window.FT_Tag2_VA->isChecked());
            window.FT_Tag2_VA->setChecked(true);
        });
    }

    // The roads that take the mark off, and one that writes the comment alone.
    static bool UnmarkByPanel(RoundTrip& f, const Track& t)
    {
        return ThroughPanel(f, t, [](tagedit::Tag2Panel& panel) {
            EXPECT_TRUE(panel.VA);
            panel.VA = false;
        });
    }

    static bool UnmarkBySelection(RoundTrip& f, const Track& t)
    {
        return !f.tagger.TagSelectionValue(tagedit::TagField::VA, "Off", {t.row}).isEmpty();
    }

    static bool UnmarkByFileNameTagger(RoundTrip& f, const Track& t)
    {
        return ThroughFileNameTagger(f, t, [](tagedit::FilenameTag& window) {
            EXPECT_TRUE(window.FT_Tag2_VA->isChecked());
            window.FT_Tag2_VA->setChecked(false);
        });
    }

    static bool CommentByPanel(RoundTrip& f, const Track& t)
    {
        return ThroughPanel(f, t, [](tagedit::Tag2Panel& panel) { panel.Comment = "Another note"; });
    }

    // The file through each road, each time a track of its own (in a folder named by prefix and
    // a number): check writes it through the road and looks at it before and after.
    void ThroughEachRoad(const FileRow& file, const QString& prefix,
                         const std::function<void(const FileRow&, const Road&, const Track&)>& check)
    {
        int n = 0;
        for (const Road& road : Roads()) {
            SCOPED_TRACE(std::string(file.name) + " / " + road.name);
            const Track t = AddTrack(file, prefix + QString::number(++n));
            ASSERT_GE(t.row, 0);
            check(file, road, t);
        }
    }

    // A file of the table through each road.
    void RunRow(const FileRow& row)
    {
        ThroughEachRoad(row, "rt", [this](const FileRow& file, const Road& road, const Track& t) {
            const QByteArray source = ReadAll(t.path);
            const QJsonArray sourceFrames = MutagenTagAsVersion3(t.path);
            Expected expected{ShownByMutagen(sourceFrames), CarriedFrames(sourceFrames)};
            if (file.adjust)
                file.adjust(expected);
            Shown byProgram = expected.shown;
            if (file.programShows)
                file.programShows(byProgram);
            EXPECT_EQ(ShownByProgram(t.path), byProgram) << "as read";
            EXPECT_EQ(ShownByFileNameTagger(t), ShownByPanel(t)) << "the file-name tagger shows what the panel shows";

            ASSERT_TRUE(road.write(*this, t));
            EXPECT_EQ(RowValues(t), ScannedRowValues(t.path)) << "the list's and the table's row as a scan's";
            // Only the question before characters beyond Latin-1 go into an ID3v1.1 trailer.
            for (const auto& box : MessageScript::Shown())
                EXPECT_EQ(box.title.toStdString(), "Tag v1.1") << box.text.toStdString();
            const QJsonArray written = MutagenTagAsVersion3(t.path);
            EXPECT_EQ(Text(LastFrame(written, "#version")).toStdString(), "2.3.0");
            const QString yearRead = expected.shown.Year;
            const QString commentRead = expected.shown.Comment;
            road.edit(expected.shown);
            road.edit(byProgram);
            if (expected.shown.Year != yearRead)
                expected.carried.removeIf(IsDateFrame);  // a day of the old year, in the new one
            EXPECT_EQ(ShownByMutagen(written), expected.shown) << "as mutagen reads the write";
            // The comment shown keeps its language and description while the road keeps its text.
            const qsizetype commentAt = ShownCommentAt(sourceFrames);
            if (commentAt >= 0 && !CommentText(sourceFrames[commentAt]).trimmed().isEmpty()
                && expected.shown.Comment == commentRead) {
                EXPECT_EQ(CommentForm(written).toStdString(), CommentForm(sourceFrames).toStdString());
            }
            EXPECT_EQ(ShownByProgram(t.path), byProgram) << "as the program reads the write";
            EXPECT_EQ(CarriedFrames(written).join('\n').toStdString(), expected.carried.join('\n').toStdString());
            EXPECT_TRUE(AudioOf(ReadAll(t.path)) == AudioOf(source)) << "audio changed";

            // TagLib reads the same version 3 tag: the same frames, with the same values.
            const std::optional<TagLibTag> byTagLib = ReadTagWithTagLib(t.path);
            ASSERT_TRUE(byTagLib.has_value()) << "TagLib finds no ID3v2 tag";
            EXPECT_EQ(byTagLib->majorVersion, 3);
            EXPECT_EQ(TagLibReading(*byTagLib).join('\n').toStdString(),
                      MutagenReading(written).join('\n').toStdString());
            QStringList genres;
            for (const QJsonValue& g : LastFrame(written, "TCON").value("genres").toArray())
                genres.append(g.toString());
            EXPECT_EQ(byTagLib->genre.toStdString(), genres.join(' ').toStdString()) << "the genre";
        });
    }

    QString picture;
    QByteArray audio = CbrStream(FrameSpec{}, 40);
};

// A table of files, each row a test of its own (so that the rows run side by side), named by
// the row's name in letters, digits and underscores.
class RoundTripRows : public RoundTrip, public ::testing::WithParamInterface<FileRow> {};

void PrintTo(const FileRow& row, std::ostream* os)
{
    *os << row.name;
}

// A test's name for a row or road name: its letters, digits and underscores.
std::string TestNameOf(const char* rowName)
{
    std::string name;
    for (const char c : std::string(rowName)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

std::string RowTestName(const ::testing::TestParamInfo<FileRow>& info)
{
    return TestNameOf(info.param.name);
}

class EveryRoadKeepsWhatOtherTaggersWrote : public RoundTripRows {};

}  // namespace

TEST_P(EveryRoadKeepsWhatOtherTaggersWrote, AsTheyWroteIt)
{
    SONGDECK_REQUIRE_TOOLS("mutagen", "ffmpeg", "sox", "lame");
    RunRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(RoundTrip, EveryRoadKeepsWhatOtherTaggersWrote, ::testing::ValuesIn(Files()), RowTestName);

namespace {

// The bytes of the frames with these IDs of a file's version 2.3 tag (headers and bodies), in the
// order of their IDs, frames of one ID in tag order.
QByteArray FrameBytes(const QByteArray& file, const QStringList& ids)
{
    if (!file.startsWith("ID3") || file.size() < 10)
        return {};
    const qint64 end = 10
                       + ((qint64(file[6] & 0x7F) << 21) | (qint64(file[7] & 0x7F) << 14)
                          | (qint64(file[8] & 0x7F) << 7) | qint64(file[9] & 0x7F));
    QList<QByteArray> kept;
    for (qint64 at = 10; at + 10 <= std::min(end, qint64(file.size())) && file[at] != 0;) {
        const qint64 size = (qint64(uchar(file[at + 4])) << 24) | (qint64(uchar(file[at + 5])) << 16)
                            | (qint64(uchar(file[at + 6])) << 8) | qint64(uchar(file[at + 7]));
        if (ids.contains(QString::fromLatin1(file.mid(at, 4))))
            kept.append(file.mid(at, 10 + size));
        at += 10 + size;
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const QByteArray& a, const QByteArray& b) { return a.left(4) < b.left(4); });
    return kept.join();
}

// The frames of the values the roads below leave as the boxes show them: the artist, the
// comments and the various-artists mark (none stays none), and the genre where the file has one
// (without one the file-name tagger shows a text of its own).
QStringList KeptIds(const QByteArray& file)
{
    QStringList ids = {"TPE1", "COMM", "TPE2"};
    if (!FrameBytes(file, {"TCON"}).isEmpty())
        ids.append("TCON");
    return ids;
}

// Those frames as mutagen reads them, every field (the text's encoding included), in the same
// order.
std::string MutagenKeptFrames(const QJsonArray& frames, const QStringList& ids)
{
    QList<QJsonObject> kept;
    for (const QJsonValue& f : frames)
        if (ids.contains(f.toObject().value("id").toString()))
            kept.append(f.toObject());
    std::stable_sort(kept.begin(), kept.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value("id").toString() < b.value("id").toString();
    });
    QStringList texts;
    for (const QJsonObject& f : kept)
        texts.append(QString::fromUtf8(QJsonDocument(f).toJson(QJsonDocument::Compact)));
    return texts.join('\n').toStdString();
}

// A text to compare and show: a long one by its start, its length and its hash, so that a failure
// says what differs without pages of it.
std::string Brief(const std::string& text)
{
    if (text.size() <= 600)
        return text;
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha1);
    return text.substr(0, 300) + "... (" + std::to_string(text.size()) + " characters, SHA-1 "
           + hash.toHex().toStdString() + ")";
}

// A write that leaves the comment, the artist, the album, the genre and the various-artists mark
// as the boxes show them keeps their frames as they were, byte for byte, through every road: also
// when the comment shown is another program's data under a description (iTunes' normalisation and
// gapless data, a blank before its figures) or a comment that begins with a blank, which the boxes
// show as they were given it, when a frame holds two values, each ending in a zero, as kid3 and
// mutagen write them (a comment of two lines too), when the texts are in UTF-8 or big-endian
// UTF-16 in a version 3 tag, when the genre ends in blanks, and when the artist begins and ends in
// a no-break space. The mark stays as other taggers write it ("Various Artists", which players
// take for the album artist), and a track without it gets none.
const std::vector<FileRow>& KeptFiles()
{
    static const std::vector<FileRow> files = {
        {"iTunes' normalisation and gapless data alone", ByMutagen(R"(
tags.add(TPE1(encoding=0, text='Singer'))
tags.add(TIT2(encoding=0, text='Song'))
tags.add(COMM(encoding=0, lang='eng', desc='iTunSMPB',
              text=' 00000000 00000210 000007E0 0000000000A96F10 00000000 006E2A40 00000000 00000000'))
tags.add(COMM(encoding=0, lang='eng', desc='iTunNORM',
              text=' 00000A1B 00000C2D 0000F1E2 0000D3C4 00024CA8 00024CA8 00007FFF 00007FFF 00019E1A 0001A5F2'))
)")},
        {"a 16-bit comment that begins with a blank", ByMutagen(R"(
tags.add(TPE1(encoding=0, text='Singer'))
tags.add(COMM(encoding=1, lang='deu', desc='', text=' leading blank'))
)")},
        {"the various-artists mark in UTF-16 and a genre ending in blanks", ByMutagen(R"(
tags.add(TPE1(encoding=0, text='Singer'))
tags.add(TPE2(encoding=1, text='Various Artists'))
tags.add(TCON(encoding=0, text='Rock  '))
tags.add(COMM(encoding=0, lang='eng', desc='', text='Sampler track'))
)")},
        {"the various-artists mark as this program writes it", ByMutagen(R"(
tags.add(TPE1(encoding=0, text='Singer'))
tags.add(TPE2(encoding=0, text='Yes'))
tags.add(COMM(encoding=0, lang='eng', desc='', text='Sampler track'))
)")},
        // Longer than a text box holds unless told otherwise.
        {"a comment of 40,000 characters", ByMutagen(R"(
tags.add(TPE1(encoding=0, text='Singer'))
tags.add(COMM(encoding=0, lang='eng', desc='', text=''.join(chr(97 + i % 26) for i in range(40000))))
)")},
        // A box shows no tab or no-break space at a text's end, and the roads trim blanks alone.
        {"an artist between no-break spaces", ByMutagen(R"(
tags.add(TPE1(encoding=0, text='\u00a0Singer\u00a0'))
tags.add(COMM(encoding=0, lang='eng', desc='', text='Note'))
)")},
        {"two artists and two albums in Latin-1", TwoValuesByMutagen(0)},
        {"two artists and two albums in UTF-16", TwoValuesByMutagen(1)},
        {"a comment of two lines in Latin-1", TwoLineCommentByMutagen(0)},
        {"a comment of two lines in UTF-16", TwoLineCommentByMutagen(1)},
        {"UTF-8 texts in a version 3 tag", Version4EncodingIn(3, 3)},
        {"big-endian UTF-16 texts in a version 3 tag", Version4EncodingIn(3, 2)},
    };
    return files;
}

class ValuesLeftAsShownKeepTheirFramesByteForByte : public RoundTripRows {};

}  // namespace

TEST_P(ValuesLeftAsShownKeepTheirFramesByteForByte, ThroughEveryRoad)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    ThroughEachRoad(GetParam(), "kept", [this](const FileRow&, const Road& road, const Track& t) {
        const QStringList ids = KeptIds(ReadAll(t.path));
        const QByteArray frames = FrameBytes(ReadAll(t.path), ids);
        const std::string byMutagen = MutagenKeptFrames(MutagenTagAsVersion3(t.path), ids);
        ASSERT_FALSE(frames.isEmpty());
        ASSERT_TRUE(road.write(*this, t));
        EXPECT_EQ(Brief(FrameBytes(ReadAll(t.path), ids).toHex(' ').toStdString()),
                  Brief(frames.toHex(' ').toStdString()));
        EXPECT_EQ(Brief(MutagenKeptFrames(MutagenTagAsVersion3(t.path), ids)), Brief(byMutagen));
    });
}

INSTANTIATE_TEST_SUITE_P(RoundTrip, ValuesLeftAsShownKeepTheirFramesByteForByte, ::testing::ValuesIn(KeptFiles()),
                         RowTestName);

namespace {

// An ID3v1 trailer's genre byte stays through every road that writes the trailer and leaves the
// genre (the various-artists mark's too, which sets no field of it): no genre (255, as lame
// writes it, which the program reads as "Unknown") and the genres of another program's longer
// list (148 "Abstract", 149 "Art Rock", 191 "Psybient", as mutagen writes them). An ID3v1.0
// trailer whose comment lame pads with blanks up to its end has no track: a road that sets none
// writes none, into either tag, and keeps the comment. Each road is a test of its own (named by
// the road's name), so that the roads run side by side.
class AnIdV1TrailerKeepsItsGenreByteAndATracklessComment : public RoundTrip,
                                                           public ::testing::WithParamInterface<Road> {
public:
    // The table's roads, those that set the various-artists mark, and two that leave the genre.
    static const std::vector<Road>& TrailerRoads()
    {
        static const std::vector<Road> roads = [] {
            std::vector<Road> all = Roads();
            all.insert(all.end(), {{"Tag Selection, VA On", MarkBySelection, {}},
                                   {"album dialog, VA", MarkByAlbumDialog, [](Shown& s) { s.Track = "01"; }},
                                   {"file-name tagger, VA", MarkByFileNameTagger, {}},
                                   {"Tag Selection, artist", ArtistBySelection, {}},
                                   {"ID3v1.1 panel, the title only", V1PanelTitleWrite, {}}});
            return all;
        }();
        return roads;
    }
};

// A file of mutagen's with the genre in both tags, the trailer's byte by mutagen's longer list.
Maker ByMutagenWithGenre(const char* genre)
{
    return ByMutagen(QString("tags.add(TPE1(encoding=0, text='Singer'))\n"
                             "tags.add(TCON(encoding=0, text='%1'))\n"
                             "save_args.update(v1=2)\n")
                         .arg(genre));
}

void PrintTo(const Road& road, std::ostream* os)
{
    *os << road.name;
}

std::string RoadTestName(const ::testing::TestParamInfo<Road>& info)
{
    return TestNameOf(info.param.name);
}

}  // namespace

TEST_P(AnIdV1TrailerKeepsItsGenreByteAndATracklessComment, ThroughTheRoad)
{
    SONGDECK_REQUIRE_TOOLS("mutagen", "sox", "lame");
    const Road& road = GetParam();
    const std::vector<FileRow> files{
        {"lame: no genre", ByLame({"--ta", "Lame Artist", "--tt", "Song", "--tl", "Record"})},
        {"mutagen: Abstract", ByMutagenWithGenre("Abstract")},
        {"mutagen: Art Rock", ByMutagenWithGenre("Art Rock")},
        {"mutagen: Psybient", ByMutagenWithGenre("Psybient")},
        {"lame: ID3v1.0 only, its comment padded with blanks",
         ByLame({"--id3v1-only", "--space-id3v1", "--ta", "Lame Artist", "--tt", "Song", "--tc", "lame comment"})},
    };
    Shown edited;
    if (road.edit)
        road.edit(edited);
    const bool setsTrack = !edited.Track.isEmpty();
    const auto genreByte = [](const Track& t) { return quint8(ReadAll(t.path).back()); };
    const auto v2Track = [](const Track& t) {  // "" also without an ID3v2 tag
        return ReadAll(t.path).startsWith("ID3") ? FrameText(MutagenFrames(t.path), "TRCK") : QString();
    };
    int n = 0;
    for (const FileRow& file : files) {
        SCOPED_TRACE(std::string(file.name) + " / " + road.name);
        const Track t = AddTrack(file, QString("v1trailer%1").arg(++n));
        ASSERT_GE(t.row, 0);
        const quint8 byte = genreByte(t);
        engine.ReadTagV1(t.path);
        const tagengine::Tag1Record before = engine.Tag1Info;
        const QHash<QString, QString> v1Before = MutagenV1(t.path);
        const QString trackBefore = v2Track(t);
        ASSERT_TRUE(road.write(*this, t));

        EXPECT_EQ(genreByte(t), byte);
        engine.ReadTagV1(t.path);
        EXPECT_EQ(engine.Tag1Info.Genre, before.Genre);
        EXPECT_EQ(MutagenV1(t.path).value("TCON"), v1Before.value("TCON"));
        if (setsTrack)
            continue;
        EXPECT_EQ(engine.Tag1Info.Track, before.Track);
        EXPECT_EQ(MutagenV1(t.path).value("TRCK"), v1Before.value("TRCK"));
        // None stays none ("0" as the writers write it), "32" of the blanks above all.
        const QString trackAfter = v2Track(t);
        EXPECT_TRUE(trackAfter == trackBefore || (trackBefore.isEmpty() && trackAfter == "0"))
            << trackAfter.toStdString();
        // The file-name tagger writes the trailer's comment from the ID3v2.3 tag's.
        if (QString(road.name).startsWith("file-name tagger"))
            continue;
        EXPECT_EQ(engine.Tag1Info.Comment, before.Comment);
        EXPECT_EQ(MutagenV1(t.path).value("COMM"), v1Before.value("COMM"));
    }
}

INSTANTIATE_TEST_SUITE_P(RoundTrip, AnIdV1TrailerKeepsItsGenreByteAndATracklessComment,
                         ::testing::ValuesIn(AnIdV1TrailerKeepsItsGenreByteAndATracklessComment::TrailerRoads()),
                         RoadTestName);

// A genre picked goes as picked: "Unknown" as no genre, also over a byte read as "Unknown" (148
// "Abstract" and 191 "Psybient" of another program's longer list).
TEST_F(RoundTrip, AGenrePickedAsUnknownGoesAsNoGenreOverAByteReadSo)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    int n = 0;
    for (const char* genre : {"Abstract", "Psybient"}) {
        SCOPED_TRACE(genre);
        const Track t = AddTrack({"mutagen", ByMutagenWithGenre(genre)}, QString("v1trailer%1").arg(++n));
        ASSERT_FALSE(tagger.TagSelectionValue(tagedit::TagField::Genre, "148Unknown", {t.row}).isEmpty());
        EXPECT_EQ(quint8(ReadAll(t.path).back()), 255);
        EXPECT_FALSE(MutagenV1(t.path).contains("TCON"));
    }
}

// A track without a comment, shown after one with a described comment in another language: a
// comment typed for it is new, in English without description, nothing of the other track's.
TEST_F(RoundTrip, ATrackWithoutACommentTakesNothingOfTheCommentReadBefore)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const Track noted = AddTrack({"noted", ByMutagen(R"(
tags.add(TPE1(encoding=0, text='Noted'))
tags.add(COMM(encoding=0, lang='deu', desc='Notiz', text='Live'))
)")},
                                 "noted");
    const Track bare = AddTrack({"bare", ByMutagen("tags.add(TPE1(encoding=0, text='Bare'))")}, "bare");
    EXPECT_EQ(ShownByPanel(noted).Comment, "Live");
    ASSERT_TRUE(ThroughPanel(*this, bare, [](tagedit::Tag2Panel& panel) { panel.Comment = "Live"; }));
    const QJsonObject comment = LastFrame(MutagenTagAsVersion3(bare.path), "COMM");
    EXPECT_EQ(comment.value("text").toString().toStdString(), "Live");
    EXPECT_EQ(comment.value("lang").toString().toStdString(), "eng");
    EXPECT_EQ(comment.value("desc").toString().toStdString(), "");
}

// Another tagger's album artist reads as VA "No" and stays through every write that leaves the
// mark so (above), as the mark "Various Artists" and no mark at all stay through a write of the
// comment alone: a road that changes the mark writes it as that road writes it, and with the
// mark's switch off no road writes a mark and only an album artist stays.
TEST_F(RoundTrip, AnAlbumArtistGivesWayOnlyToTheVariousArtistsMark)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const auto tagged = [](const QString& tpe2) {
        return FileRow{
            "album artist",
            ByMutagen(QString("tags.add(TPE1(encoding=0, text='Singer'))\n"
                              "tags.add(TALB(encoding=0, text='Songs'))\n"
                              "tags.add(COMM(encoding=0, lang='eng', desc='', text='Note'))\n")
                      + (tpe2.isEmpty() ? QString() : QString("tags.add(TPE2(encoding=1, text='%1'))\n").arg(tpe2)))};
    };
    const struct {
        const char* read;  // the file's TPE2, "" for none
        const char* name;
        bool (*write)(RoundTrip&, const Track&);
        std::string written;  // the TPE2 after the write ("" for none)
        std::string writtenWithoutSwitch;
    } roads[] = {
        {"Band X", "ID3v2.3 panel", MarkByPanel, "Yes", "Band X"},
        {"Band X", "Tag Selection", MarkBySelection, "Yes", "Band X"},
        {"Band X", "album dialog", MarkByAlbumDialog, "Yes", "Band X"},
        {"Band X", "file-name tagger", MarkByFileNameTagger, "Various Artists", "Band X"},
        {"Various Artists", "ID3v2.3 panel, the comment only", CommentByPanel, "Various Artists", ""},
        {"", "ID3v2.3 panel, the comment only", CommentByPanel, "", ""},
        {"Various Artists", "ID3v2.3 panel, the mark off", UnmarkByPanel, "No", ""},
        {"Various Artists", "Tag Selection, VA Off", UnmarkBySelection, "No", ""},
        {"Various Artists", "file-name tagger, the mark off", UnmarkByFileNameTagger, "", ""},
    };
    int n = 0;
    for (const bool markSwitch : {true, false}) {
        g.TagOption[6] = markSwitch;
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(road.read) + " / " + road.name + (markSwitch ? "" : ", the mark's switch off"));
            const Track t = AddTrack(tagged(road.read), QString("va%1").arg(++n));
            ASSERT_TRUE(road.write(*this, t));
            const QJsonArray written = MutagenTagAsVersion3(t.path);
            EXPECT_EQ(Text(LastFrame(written, "TPE2")).toStdString(),
                      markSwitch ? road.written : road.writtenWithoutSwitch);
            EXPECT_EQ(Text(LastFrame(written, "TPE1")).toStdString(), "Singer");
        }
    }
}
