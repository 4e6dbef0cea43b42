#pragma once
// The playlist file formats, read and written without touching the playlist.
//
// The program's own form:
//   #ZELM3U
//   #ZELINF:artist | album | title | time      (one info line and one path line per entry)
//   /full/path/of/the/track.mp3
// Every line ends in CR LF. A "|" inside a value is written doubled, so that " | " inside a tag
// value never shifts the fields after it; a single "|" between blanks always separates fields.
// Web streams kept from a file that held them follow the entries, each as the lines it had
// ("#EXTINF:" and the address), so other players still find them.
//
// The reader takes the own form (first line exactly "#ZELM3U"), extended m3u (first line exactly
// "#EXTM3U") and plain lists of paths. Text is written as UTF-8; each line is read as UTF-8 when
// its bytes are valid UTF-8 and as Latin-1 otherwise, so older files still open. Lines end at
// CR LF, CR or LF. A path that does not begin with "/" is relative to the playlist's folder;
// "." and ".." in a path are resolved.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace songdeck::playback {

struct PlaylistRow;

enum class PlaylistFormat { Own, Extended, Plain };

inline const QString OwnFormHeader = QStringLiteral("#ZELM3U");
inline const QString OwnFormInfo = QStringLiteral("#ZELINF:");
inline const QString ExtendedHeader = QStringLiteral("#EXTM3U");
inline const QString InfoSeparator = QStringLiteral(" | ");

// One entry as the file gives it, before anything is checked on disk.
struct PlaylistFileEntry {
    QString Path;          // made absolute against the playlist's folder
    bool HasInfo = false;  // an own-form entry: the four texts below come from its info line
    QString Info;          // the info line after "#ZELINF:"
    QString Artist, Album, Title, Time;
    bool InfoHasBackslash = false;  // the info text holds a "\" (the own form's warning)
    bool WindowsPath = false;       // the path line looks like a Windows path
    QString Line;                   // the path line as read
};

}  // namespace songdeck::playback
Q_DECLARE_TYPEINFO(songdeck::playback::PlaylistFileEntry, Q_RELOCATABLE_TYPE);
namespace songdeck::playback {

struct ParsedPlaylist {
    PlaylistFormat Format = PlaylistFormat::Plain;
    QVector<PlaylistFileEntry> Entries;
    QList<QStringList> Streams;  // addresses the player cannot play, with their "#EXTINF:" line
};

// The longest line a playlist may hold; a longer one is read past without being kept.
inline constexpr qsizetype MaxPlaylistLineBytes = 1 << 20;

// Splits bytes into lines as they arrive: CR LF, CR and LF all end a line (neither belongs to
// it). Only the line being read is kept; a line longer than MaxPlaylistLineBytes is handed on
// without its bytes, as too long.
class PlaylistLineReader {
public:
    using LineSink = std::function<void(QByteArrayView line, bool tooLong)>;

    explicit PlaylistLineReader(LineSink sink) : sink_(std::move(sink)) {}
    void Feed(QByteArrayView bytes);
    // The end of the bytes: a last line without a line end counts too.
    void Finish();

private:
    LineSink sink_;
    QByteArray partial_;
    bool tooLong_ = false;
    bool afterCr_ = false;  // the bytes so far ended in CR: a LF that follows ends no line
};

// Reads a playlist as its bytes arrive, so that a file is never held whole: each entry is handed
// on as soon as its lines are complete. A path line that holds a control character (a tab aside)
// or is too long names no file: it is passed over. The bytes are no playlist when a zero byte
// comes among the first BinaryProbeBytes (as it does in every picture or audio file, and in no
// text), or when, without a playlist header, no line could name a file but such lines were met.
class PlaylistParser {
public:
    using EntrySink = std::function<void(PlaylistFileEntry&&)>;

    // folder (without trailing "/") is the file's own folder; entries go to sink (without a
    // sink, only the format and the streams are read).
    PlaylistParser(const QString& folder, EntrySink sink);
    PlaylistParser(const PlaylistParser&) = delete;
    PlaylistParser& operator=(const PlaylistParser&) = delete;

    void Feed(QByteArrayView bytes);
    void Finish() { lines_.Finish(); }

    PlaylistFormat Format() const { return format_; }
    QList<QStringList> TakeStreams() { return std::move(streams_); }
    static constexpr qint64 BinaryProbeBytes = 8000;

    // The bytes so far are binary, or, in a file without a playlist header, nothing in them could
    // name a file or a stream while some line could name none.
    bool IsNotAPlaylist() const
    {
        return binary_ || (format_ == PlaylistFormat::Plain && candidates_ == 0 && streams_.isEmpty() && unusable_ > 0);
    }

private:
    void line(QByteArrayView bytes, bool tooLong);

    QString folder_;
    EntrySink sink_;
    PlaylistLineReader lines_;
    bool firstLine_ = true;
    PlaylistFormat format_ = PlaylistFormat::Plain;
    bool infoPending_ = false;  // own form: an info line waits for its path line
    bool infoUsable_ = false;
    QString info_;
    QString previousExtInf_;  // the line before, when it was an "#EXTINF:" line
    QList<QStringList> streams_;
    qint64 candidates_ = 0;  // lines taken as entries
    qint64 unusable_ = 0;    // lines that could name no file
    qint64 fed_ = 0;
    bool binary_ = false;
};

// Reads a whole playlist file's bytes; folder (without trailing "/") is the file's own folder.
ParsedPlaylist ParsePlaylist(const QByteArray& bytes, const QString& folder);

// The file's lines: CR LF, CR and LF all end a line; each line decoded as UTF-8 when valid,
// else as Latin-1; a UTF-8 byte-order mark before the first line is dropped.
QStringList PlaylistLines(const QByteArray& bytes);

// The own form of a playlist: the header, an info line and a path line per entry, then the kept
// streams; UTF-8 with CR LF line ends. rows and paths are parallel. An entry whose path holds a
// line break is left out (added to leftOut when given); a line break in a value of the info
// line is written as a blank.
QByteArray OwnFormText(const QVector<PlaylistRow>& rows, const QStringList& paths, const QList<QStringList>& streams,
                       QStringList* leftOut = nullptr);

// True when text holds a CR or an LF.
bool HasLineBreak(const QString& text);

// An info line's text after "#ZELINF:" from the four values, and back: always four fields (missing
// ones empty, further ones ignored).
QString JoinInfoFields(const QString& artist, const QString& album, const QString& title, const QString& time);
QStringList SplitInfoFields(const QString& info);

// An address the player cannot play: "www." or a scheme followed by "://" (http, https, rtsp,
// mms, ...); "file://" addresses are local files, not streams.
bool IsStreamLine(const QString& line);
// A line that names a Windows file: a drive letter ("C:") at its start or a backslash in it.
bool IsWindowsPath(const QString& line);
// A path line made absolute: "file://" addresses become local paths, a path that does not begin
// with "/" is taken relative to folder, and "." and ".." are resolved ("/music/./a.mp3" gives
// "/music/a.mp3"). A path with ".." is resolved only where the file system agrees: after a
// symbolic link ".." goes up from the link's target, so such a path stays as written when the
// resolved text would name another file. A Windows path is kept as it stands.
QString ResolvePlaylistPath(const QString& line, const QString& folder);

// Repairs what reading UTF-8 text as Latin-1 garbled: every run of characters that, taken as
// bytes, forms a valid UTF-8 sequence of two to four bytes becomes the character it encodes
// ("Ã©" becomes "é"). Every other character, a lone "Ã" included, is kept as it is.
QString FixUtf8Accents(const QString& path);

}  // namespace songdeck::playback
