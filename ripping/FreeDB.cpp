/*
 * Runs a CDDB lookup as a state machine on one QTcpSocket. Query opens the connection, and each
 * complete reply line moves step_ through banner, hello, proto, query, an optional match list,
 * read and the entry body. Every command restarts one single-shot timer. DropSocket stops that
 * timer and detaches the socket, so no handler acts after the outcome. A lookup ends in Fail,
 * which emits Error and then Finished, or in Succeed, which emits the entry's signals and then
 * Finished. Signals emitted straight from ReadDiscId and Query are queued through Later, which
 * skips them after a later Init or Close.
 */
#include "ripping/FreeDB.h"

#include <QNetworkInterface>
#include <QTcpSocket>

namespace songdeck::ripping {

namespace {

// A word of the greeting: printable ASCII without blanks, so that a setting cannot add words or
// commands to the line.
QString GreetingWord(const QString& text)
{
    // Each character outside 0x21..0x7e becomes '_', so "Jo Doe" becomes "Jo_Doe"; an empty
    // setting becomes "unknown", so the hello always has four words.
    QString word;
    for (QChar c : text)
        word += (c.unicode() > 0x20 && c.unicode() < 0x7f) ? c : QLatin1Char('_');
    return word.isEmpty() ? QStringLiteral("unknown") : word;
}

// A server's text as a message may show it: one line, not overly long.
QString ShownText(const QString& text)
{
    const QString clean = cddb::CleanText(text);
    // A 500-character text is shown as its first 200 characters followed by "...".
    return clean.size() > 200 ? clean.left(200) + QStringLiteral("...") : clean;
}

bool AnyNetworkUp()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : interfaces) {
        const auto flags = i.flags();
        // Only an interface that is up, running, not loopback and has at least one address counts.
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
            && !flags.testFlag(QNetworkInterface::IsLoopBack) && !i.addressEntries().isEmpty())
            return true;
    }
    return false;
}

}  // namespace

cFreeDB::cFreeDB(QObject* parent) : QObject(parent)
{
    // Single-shot and restarted at each step, so TimeoutMs bounds each step rather than the whole
    // lookup.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &cFreeDB::OnTimeout);
}

cFreeDB::~cFreeDB()
{
    DropSocket();
}

void cFreeDB::Init()
{
    Close();
}

void cFreeDB::Close()
{
    // Bumped first, so that callbacks already queued by Later skip their signals.
    ++generation_;
    DropSocket();
    toc_ = {};
    haveDisc_ = false;
}

void cFreeDB::ReadDiscId(const QString& drive)
{
    ReadDiscId(ReadDiscToc(drive));
}

void cFreeDB::ReadDiscId(const DiscToc& toc)
{
    // An empty table of contents changes nothing: no DiscId, and any disc examined before stays
    // the current one.
    if (toc.IsEmpty())
        return;
    toc_ = toc;
    haveDisc_ = true;
    const QString id = cddb::DiscIdText(cddb::DiscId(toc));
    // Queued, so that DiscId reaches its slots only after ReadDiscId has returned.
    Later([this, id] { emit DiscId(id); });
}

bool cFreeDB::IsOnline() const
{
    return OnlineCheck ? OnlineCheck() : AnyNetworkUp();
}

void cFreeDB::Query()
{
    // A running lookup is dropped without signals; entry_ keeps the last entry that succeeded.
    DropSocket();
    matches_.clear();
    if (!haveDisc_) {
        // Even without a disc, the caller gets Error and then Finished, from the event loop.
        Later([this] {
            emit Error(CddbNoDisc, tr("No audio CD was examined for the lookup."));
            emit Finished();
        });
        return;
    }
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, &cFreeDB::OnConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &cFreeDB::OnReadyRead);
    connect(socket_, &QTcpSocket::errorOccurred, this, &cFreeDB::OnSocketError);
    step_ = Step::Banner;
    buffer_.clear();
    replyBytes_ = 0;
    // Started before connecting, so a server that cannot be reached also times out.
    timer_.start(TimeoutMs);
    const QString host = ServerHost;
    Later([this, host] { emit Status(tr("Connecting to %1").arg(host)); });
    socket_->connectToHost(ServerHost, ServerPort);
}

void cFreeDB::OnConnected()
{
    // The connect took part of the first TimeoutMs; the banner gets a full TimeoutMs again.
    timer_.start(TimeoutMs);  // the banner gets a step of its own
}

void cFreeDB::OnReadyRead()
{
    if (!socket_)
        return;
    const QByteArray data = socket_->readAll();
    buffer_ += data;
    // replyBytes_ counts from the last Send, so MaxReplyBytes bounds each reply and not the whole
    // session.
    replyBytes_ += data.size();
    if (replyBytes_ > cddb::MaxReplyBytes) {
        Fail(CddbBadReply, tr("The CD database server %1 sent a reply that is too long.").arg(ServerName()));
        return;
    }
    // Tested on each pass because HandleLine may end the lookup, and Fail and Succeed both drop
    // the socket; any bytes still buffered are then ignored.
    while (socket_) {
        const qsizetype end = buffer_.indexOf('\n');
        if (end < 0) {
            // A line with no '\n' yet fails as soon as it outgrows MaxLineBytes, instead of
            // waiting for more data.
            if (buffer_.size() > cddb::MaxLineBytes)
                Fail(CddbBadReply, tr("The CD database server %1 sent a line that is too long.").arg(ServerName()));
            return;
        }
        // end is the line's length without the '\n': a 4096-byte line passes, and a 4097-byte one
        // fails.
        if (end > cddb::MaxLineBytes) {
            Fail(CddbBadReply, tr("The CD database server %1 sent a line that is too long.").arg(ServerName()));
            return;
        }
        QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        // Both CRLF and bare LF endings are taken.
        if (line.endsWith('\r'))
            line.chop(1);
        HandleLine(cddb::DecodeLine(line));
    }
}

void cFreeDB::HandleLine(const QString& line)
{
    const QString badReply = tr("The CD database server %1 sent a reply that cannot be read.").arg(ServerName());

    // Lines of a list or an entry, up to the "." that ends them.
    if (step_ == Step::QueryList || step_ == Step::ReadBody) {
        if (line == QLatin1String(".")) {
            if (step_ == Step::QueryList) {
                // A 210 or 211 list that ends without one match line counts as unreadable.
                if (matches_.empty())
                    return Fail(CddbBadReply, badReply);
                // Only the first match is read; the rest are only kept for Matches.
                const cddb::Match& m = matches_.front();
                emit Status(tr("Reading the entry of %1").arg(m.Title));
                Send(QStringLiteral("cddb read %1 %2").arg(m.Category, m.DiscId));
                step_ = Step::Read;
                return;
            }
            cddb::Entry entry;
            // Passing the table's track count makes ParseEntry drop TTITLE numbers the disc does
            // not have.
            if (!cddb::ParseEntry(body_, int(toc_.Tracks.size()), &entry))
                return Fail(CddbBadReply, tr("The CD database entry of this disc cannot be read."));
            entry_ = entry;
            Succeed();
            return;
        }
        // A line that begins with "." has that dot doubled.
        const QString text = line.startsWith(QLatin1String("..")) ? line.mid(1) : line;
        if (step_ == Step::ReadBody) {
            body_.append(text);
            return;
        }
        cddb::Match m;
        if (!cddb::ParseMatch(text, &m))
            return Fail(CddbBadReply, badReply);
        // Matches past MaxMatches are still checked, but they are not kept.
        if (int(matches_.size()) < cddb::MaxMatches)
            matches_.push_back(m);
        return;
    }

    cddb::StatusLine status;
    if (!cddb::ParseStatusLine(line, &status))
        return Fail(CddbBadReply, badReply);
    const auto refused = [&] {
        Fail(status.Code,
             tr("The CD database server %1 refused the request: %2").arg(ServerName(), ShownText(status.Text)));
    };

    switch (step_) {
    case Step::Banner:
        // The banner may be 200 or 201.
        if (status.Code != 200 && status.Code != 201)
            return refused();
        // Each setting goes through GreetingWord, so the line always carries exactly four words.
        Send(QStringLiteral("cddb hello %1 %2 %3 %4")
                 .arg(GreetingWord(UserName), GreetingWord(ClientHost), GreetingWord(ClientName),
                      GreetingWord(ClientVersion)));
        step_ = Step::Hello;
        return;
    case Step::Hello:
        if (status.Code != 200 && status.Code != 402)  // 402: greeted already
            return refused();
        // Level 6 sends UTF-8; a server that cannot goes on at its own level, in Latin-1.
        Send(QStringLiteral("proto 6"));
        step_ = Step::Proto;
        return;
    // The reply to proto is not checked beyond being a status line, so a server that refuses level
    // 6 still gets the query.
    case Step::Proto:
        emit Status(tr("Looking up disc %1").arg(cddb::DiscIdText(cddb::DiscId(toc_))));
        Send(cddb::QueryCommand(toc_));
        step_ = Step::Query;
        return;
    case Step::Query:
        if (status.Code == 200) {
            cddb::Match m;
            if (!cddb::ParseMatch(status.Text, &m))
                return Fail(CddbBadReply, badReply);
            // A 200 reply carries its one match on the status line itself; that match becomes the
            // only entry of Matches.
            matches_.push_back(m);
            emit Status(tr("Reading the entry of %1").arg(m.Title));
            Send(QStringLiteral("cddb read %1 %2").arg(m.Category, m.DiscId));
            step_ = Step::Read;
            return;
        }
        if (status.Code == 210 || status.Code == 211) {  // exact or close matches follow
            step_ = Step::QueryList;
            return;
        }
        // 202 gets its own message; any other code is reported as a refusal with the server's
        // text.
        if (status.Code == CddbNotFound)
            return Fail(CddbNotFound, tr("This disc was not found in the CD database."));
        return refused();
    case Step::Read:
        // Only 210 announces an entry body; body_ is cleared so no lines from an earlier lookup
        // remain.
        if (status.Code != 210)
            return refused();
        body_.clear();
        step_ = Step::ReadBody;
        return;
    default:
        return;
    }
}

void cFreeDB::Send(const QString& command)
{
    // Reset to the bytes already buffered, so that leftovers count against the next reply's limit.
    replyBytes_ = buffer_.size();
    timer_.start(TimeoutMs);
    socket_->write(command.toLatin1() + "\r\n");
}

void cFreeDB::OnSocketError()
{
    if (!socket_)
        return;
    const auto error = socket_->error();
    // A closed connection is reported as such, whatever the step.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return Fail(CddbConnectionClosed,
                    tr("The CD database server %1 closed the connection before the lookup ended.").arg(ServerName()));
    // A failure while still in the banner step and not connected is a connect failure; later
    // failures count as a broken connection.
    if (step_ == Step::Banner && socket_->state() != QAbstractSocket::ConnectedState)
        return Fail(CddbConnectFailed,
                    tr("Could not connect to the CD database server %1: %2").arg(ServerName(), socket_->errorString()));
    Fail(CddbConnectionClosed,
         tr("The connection to the CD database server %1 failed: %2").arg(ServerName(), socket_->errorString()));
}

void cFreeDB::OnTimeout()
{
    // The guard covers a timeout that was queued before the socket was dropped.
    if (socket_)
        Fail(CddbTimedOut, tr("The CD database server %1 did not answer in time.").arg(ServerName()));
}

void cFreeDB::Fail(int number, const QString& text)
{
    // Dropped before the signals, so that a slot that starts a new Query does not have its socket
    // torn down afterwards.
    DropSocket();
    emit Error(number, text);
    emit Finished();
}

void cFreeDB::Succeed()
{
    // The entry arrived whole: that is the lookup's outcome. The connection is let go before the
    // "quit" goes out, so that a server that resets it meanwhile cannot add a second one.
    QTcpSocket* s = socket_;
    // Detached first, so that nothing the socket reports from here on reaches the handlers.
    s->disconnect(this);
    if (s->state() == QAbstractSocket::ConnectedState)
        s->write("quit\r\n");
    DropSocket();
    const cddb::Entry& e = entry_;
    emit AlbumTitle(e.Album);
    emit AlbumArtist(e.Artist);
    // With FirstTrack 1, index 0 is reported as track 1; indexes the entry named no title for are
    // skipped.
    for (int n = 0; n < int(e.TrackTitles.size()); ++n)
        if (e.HasTrackTitle[size_t(n)])
            emit TrackInfo(e.Artist, toc_.FirstTrack + n, e.TrackTitles[n]);
    if (!e.Year.isEmpty())
        emit AlbumYear(e.Year);
    if (!e.Genre.isEmpty())
        emit AlbumGenre(e.Genre);
    if (!e.Extended.isEmpty())
        emit AlbumExtra(e.Extended);
    emit Finished();
}

void cFreeDB::DropSocket()
{
    timer_.stop();
    // Idle even when there was no socket, so a late line finds no step to act on.
    step_ = Step::Idle;
    if (!socket_)
        return;
    QTcpSocket* s = socket_;
    socket_ = nullptr;
    s->disconnect(this);
    // A socket that never connected has nothing to send and is deleted at once.
    if (s->state() == QAbstractSocket::UnconnectedState) {
        s->deleteLater();
        return;
    }
    // Let a last "quit" go out; a peer that never lets the connection close is given a second.
    connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
    // Whichever comes first, the disconnect or the one-second timer, deletes the socket.
    QTimer::singleShot(1000, s, &QObject::deleteLater);
    s->disconnectFromHost();
}

void cFreeDB::Later(std::function<void()> f)
{
    // Captured now and compared when the call runs; a differing generation means Init or Close
    // came in between.
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, f = std::move(f)] {
            if (generation == generation_)
                f();
        },
        Qt::QueuedConnection);
}

QString cFreeDB::ServerName() const
{
    // The message names the host only, without the port.
    return ServerHost;
}

}  // namespace songdeck::ripping
