#pragma once
// cFreeDB: looks a disc up in a CD database server over the CDDB protocol (port 8880).
//
// ReadDiscId examines a disc and reports its id; Query then starts a lookup and returns at once.
// The results arrive afterwards, from the event loop, as signals: the album title and artist,
// one TrackInfo per track the entry names, the year, genre and extended data, and at the end
// always exactly one Finished (after an Error too). Everything runs on the thread that owns the
// object; nothing blocks.
//
// Track numbers in TrackInfo are the disc's own table-of-contents numbers (the entry counts every
// track, data tracks included), so they match the ripper's rows by their Track column.
#include "ripping/CdDisc.h"
#include "ripping/Cddb.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QTcpSocket;

namespace songdeck::ripping {

// Error numbers of the component's own failures; a refusal by the server carries the server's
// three-digit reply code instead (202: the disc is not in the database).
enum CddbError : int {
    CddbNoDisc = 1,            // no disc was examined before the query
    CddbConnectFailed = 2,     // the server could not be reached
    CddbTimedOut = 3,          // a step took longer than TimeoutMs
    CddbBadReply = 4,          // malformed, oversized or unexpected reply
    CddbConnectionClosed = 5,  // the server hung up before the lookup ended
};
inline constexpr int CddbNotFound = 202;

class cFreeDB : public QObject {
    Q_OBJECT
public:
    explicit cFreeDB(QObject* parent = nullptr);
    ~cFreeDB() override;

    // Connection settings, read when a query starts. The four client strings are what the
    // client announces in its greeting.
    QString ServerHost = QStringLiteral("gnudb.gnudb.org");
    quint16 ServerPort = 8880;
    QString ClientName = QStringLiteral("clsCDDB");
    QString ClientHost = QStringLiteral("localhost");
    QString UserName = QStringLiteral("clsCDDB");
    QString ClientVersion = QStringLiteral("v0.5");
    // The longest one step may take: connecting, or one reply of the server.
    int TimeoutMs = 20000;
    // Whether the computer has a network connection; a test may put its own answer in place.
    std::function<bool()> OnlineCheck;

    // Prepares the component; forgets the examined disc.
    void Init();
    // Ends a running lookup without further signals and forgets the examined disc.
    void Close();
    // Examines the disc in the drive (a device or a ".cue" image); its id follows as DiscId,
    // unless the drive holds no readable disc.
    void ReadDiscId(const QString& drive);
    // The same for a table of contents already read.
    void ReadDiscId(const DiscToc& toc);
    bool IsOnline() const;
    // Starts looking up the examined disc; a lookup already running is dropped.
    void Query();

    bool IsLookingUp() const { return socket_ != nullptr; }
    // The matches of the last query (at most cddb::MaxMatches); the first one is read.
    const std::vector<cddb::Match>& Matches() const { return matches_; }
    // The disc entry of the last lookup that succeeded.
    const cddb::Entry& Result() const { return entry_; }

signals:
    void DiscId(const QString& id);
    void AlbumTitle(const QString& title);
    void AlbumArtist(const QString& artist);
    void TrackInfo(const QString& artist, int trackNumber, const QString& title);
    void AlbumYear(const QString& year);
    void AlbumGenre(const QString& genre);
    void AlbumExtra(const QString& text);
    void Status(const QString& text);
    void Finished();
    void Error(int number, const QString& text);

private:
    enum class Step { Idle, Banner, Hello, Proto, Query, QueryList, Read, ReadBody };

    void OnConnected();
    void OnReadyRead();
    void OnSocketError();
    void OnTimeout();
    void HandleLine(const QString& line);
    void Send(const QString& command);
    void Fail(int number, const QString& text);
    void Succeed();
    void DropSocket();
    void Later(std::function<void()> f);
    QString ServerName() const;

    DiscToc toc_;
    bool haveDisc_ = false;
    quint64 generation_ = 0;  // bumped by Init and Close, so late queued signals are dropped
    QTcpSocket* socket_ = nullptr;
    QTimer timer_;
    Step step_ = Step::Idle;
    QByteArray buffer_;
    qint64 replyBytes_ = 0;
    std::vector<cddb::Match> matches_;
    QStringList body_;
    cddb::Entry entry_;
};

}  // namespace songdeck::ripping
