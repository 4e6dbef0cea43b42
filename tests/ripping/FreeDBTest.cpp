// The CD-database client against a fake CDDB server on 127.0.0.1.
#include "CdFixtures.h"
#include "FakeCddbServer.h"
#include "ripping/FreeDB.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

using namespace songdeck::ripping;
using namespace songdeck::test;

namespace {

// The entry tests the parser on several cases. TTITLE1 is split over two lines, and the joined
// title must read "Part Two". The entry has a non-ASCII UTF-8 title and an EXTD line. It also has
// a line starting with a doubled dot, which must not be taken for the terminating ".".
const QByteArray PlainEntry = Entry(
    "# xmcd\r\nDISCID=0a0b0c03\r\nDTITLE=Some Artist / Some Album\r\nDYEAR=2001\r\nDGENRE=Pop\r\n"
    "TTITLE0=Opening\r\nTTITLE1=Caf\xc3\xa9 Song, Part\r\nTTITLE1= Two\r\nEXTD=Notes\r\n..dotted line\r\n");

// Every test gets a fresh fake server and a client pointed at its port, with a 3 s timeout. The
// fixture also holds the TOC built by MakeToc and spies on the result signals. SetUp reads the
// disc id, so Query has a disc to look up.
class LookupTest : public ::testing::Test {
protected:
    FakeCddbServer server;
    cFreeDB db;
    DiscToc toc = MakeToc({0, 150, 375}, 675);
    // The spies are members, so they are connected before SetUp runs and record every signal of
    // the test.
    QSignalSpy finished{&db, &cFreeDB::Finished};
    QSignalSpy errors{&db, &cFreeDB::Error};
    QSignalSpy titles{&db, &cFreeDB::AlbumTitle};
    QSignalSpy artists{&db, &cFreeDB::AlbumArtist};
    QSignalSpy tracks{&db, &cFreeDB::TrackInfo};

    void SetUp() override
    {
        db.ServerHost = "127.0.0.1";
        db.ServerPort = server.Port();
        db.TimeoutMs = 3000;
        db.Init();
        db.ReadDiscId(toc);
    }

    // Runs one lookup to its end; false when it never ended.
    bool Lookup()
    {
        db.Query();
        // Runs the event loop for up to 10 s until Finished arrives.
        return finished.wait(10000);
    }

    // Requires exactly one Error, carrying the given number and a non-empty text. It then waits 50
    // ms so that a late extra Finished or result signal would still be counted. Even on error,
    // Finished must come exactly once and no title or track may be reported.
    void ExpectOneError(int number)
    {
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors[0][0].toInt(), number);
        EXPECT_FALSE(errors[0][1].toString().isEmpty());
        QTest::qWait(50);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(titles.count(), 0);
        EXPECT_EQ(tracks.count(), 0);
    }
};

// Checks the command order: hello, proto 6, the query built from the TOC, and a read of the
// matched category and id. DTITLE is split at " / " into artist and album. TTITLEn is reported as
// track n+1 and "quit" follows the result.
TEST_F(LookupTest, MatchGreetsQueriesReadsAndReportsTheEntry)
{
    server.Respond = Knows("200 rock 0a0b0c03 Some Artist / Some Album\r\n", PlainEntry);
    QSignalSpy years(&db, &cFreeDB::AlbumYear);
    QSignalSpy genres(&db, &cFreeDB::AlbumGenre);
    QSignalSpy status(&db, &cFreeDB::Status);
    ASSERT_TRUE(Lookup());
    EXPECT_EQ(errors.count(), 0);

    // The check is at least four because "quit" may arrive after Finished; it is awaited at the
    // end.
    ASSERT_GE(server.Received.size(), 4);
    EXPECT_EQ(server.Received[0], "cddb hello clsCDDB localhost clsCDDB v0.5");
    EXPECT_EQ(server.Received[1], "proto 6");
    EXPECT_EQ(server.Received[2], cddb::QueryCommand(toc).toLatin1());
    EXPECT_EQ(server.Received[3], "cddb read rock 0a0b0c03");

    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles[0][0].toString(), "Some Album");
    ASSERT_EQ(artists.count(), 1);
    EXPECT_EQ(artists[0][0].toString(), "Some Artist");
    ASSERT_EQ(tracks.count(), 2);
    EXPECT_EQ(tracks[0], (QList<QVariant>{"Some Artist", 1, "Opening"}));
    EXPECT_EQ(tracks[1], (QList<QVariant>{"Some Artist", 2, QString::fromUtf8("Caf\xc3\xa9 Song, Part Two")}));
    ASSERT_EQ(years.count(), 1);
    EXPECT_EQ(years[0][0].toString(), "2001");
    ASSERT_EQ(genres.count(), 1);
    EXPECT_EQ(genres[0][0].toString(), "Pop");
    EXPECT_GE(status.count(), 1);
    EXPECT_FALSE(db.IsLookingUp());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.Received.contains("quit"); }, 2000));
}

// For a "Various" disc, track titles are reported whole, not split at " / " or " - ". TTITLE2
// becomes track 3, so gaps in the numbering are kept.
TEST_F(LookupTest, VariousArtistsDiscReportsTheTitlesWhole)
{
    server.Respond = Knows("200 misc 0a0b0c03 Various / Hits\r\n",
                           Entry("DTITLE=Various / Hits\r\nTTITLE0=Singer A / Song One\r\nTTITLE2=Band-C - Three\r\n"));
    ASSERT_TRUE(Lookup());
    EXPECT_EQ(artists[0][0].toString(), "Various");
    ASSERT_EQ(tracks.count(), 2);
    EXPECT_EQ(tracks[0], (QList<QVariant>{"Various", 1, "Singer A / Song One"}));
    EXPECT_EQ(tracks[1], (QList<QVariant>{"Various", 3, "Band-C - Three"}));
}

TEST_F(LookupTest, NoMatchIsReportedAsNotFound)
{
    // The entry is empty because a 202 reply must end the lookup before any read.
    server.Respond = Knows("202 No match for disc ID 0a0b0c03.\r\n", {});
    ASSERT_TRUE(Lookup());
    ExpectOneError(CddbNotFound);
}

// For a 211 list, the first match is read: jazz 0a0b0c10, since the id is 10 + i % 80 and i is 0.
// Matches() keeps at most cddb::MaxMatches entries.
TEST_F(LookupTest, SeveralMatchesReadTheFirstAndKeepABoundedList)
{
    for (int count : {3, 500}) {
        SCOPED_TRACE(count);
        QByteArray list = "211 Found inexact matches, list follows (until terminating `.')\r\n";
        for (int i = 0; i < count; ++i)
            list += QByteArray(i == 0 ? "jazz" : "rock") + " 0a0b0c" + QByteArray::number(10 + i % 80) + " Match "
                    + QByteArray::number(i) + "\r\n";
        list += ".\r\n";
        server.Received.clear();
        server.Respond = Knows(list, PlainEntry);
        // Only Received, the reply and finished are reset between rounds, so titles collects one
        // album per round, 2 in total.
        finished.clear();
        ASSERT_TRUE(Lookup());
        EXPECT_EQ(errors.count(), 0);
        EXPECT_TRUE(server.Received.contains("cddb read jazz 0a0b0c10"));
        EXPECT_EQ(int(db.Matches().size()), std::min(count, cddb::MaxMatches));
        EXPECT_EQ(db.Matches()[1].Title, "Match 1");
    }
    EXPECT_EQ(titles.count(), 2);
}

// Numeric refusals such as 433 and 401 are passed through as the error number. Replies with no
// code, a smuggled tab, a bad id, an empty list, oversized lines or binary noise give
// CddbBadReply. An entry that never gets its "." gives CddbTimedOut.
TEST_F(LookupTest, MalformedOrHostileRepliesEndInOneClearError)
{
    struct Case {
        const char* what;
        QByteArray banner;
        QByteArray queryReply;
        QByteArray entry;
        int number;
    };
    const QByteArray ok = "200 rock 0a0b0c03 A / B\r\n";
    const Case cases[] = {
        {"banner without a code", "hello there\r\n", ok, PlainEntry, CddbBadReply},
        {"server refuses connections", "433 No connections allowed: too many users\r\n", ok, PlainEntry, 433},
        {"category that would add a command", {}, "200 rock\tquit 0a0b0c03 A / B\r\n", PlainEntry, CddbBadReply},
        {"disc id that is not one", {}, "200 rock 0a0b0c03;x A / B\r\n", PlainEntry, CddbBadReply},
        {"empty match list", {}, "210 Found exact matches\r\n.\r\n", PlainEntry, CddbBadReply},
        {"endless line", {}, QByteArray(20000, 'x'), PlainEntry, CddbBadReply},
        {"endless entry",
         {},
         ok,
         "210 rock 0a0b0c03 entry\r\n" + QByteArray("# padding padding padding\r\n").repeated(20000),
         CddbBadReply},
        {"entry without titles", {}, ok, Entry("# nothing\r\nDYEAR=1990\r\n"), CddbBadReply},
        {"entry cut off", {}, ok, "210 rock 0a0b0c03 entry\r\nDTITLE=A / B\r\n", CddbTimedOut},
        {"read refused", {}, ok, "401 rock 0a0b0c03 No such CD entry in database.\r\n", 401},
        {"binary noise", {}, QByteArray("\x00\xff\x01\r\n", 5), PlainEntry, CddbBadReply},
    };
    // The short timeout keeps the cut-off entry case, which must time out, brief.
    db.TimeoutMs = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty banner in a row keeps the current one. After each row, the banner is reset from
        // a freshly built server's default.
        if (!c.banner.isEmpty())
            server.Banner = c.banner;
        server.Respond = Knows(c.queryReply, c.entry);
        finished.clear();
        errors.clear();
        ASSERT_TRUE(Lookup());
        ExpectOneError(c.number);
        server.Banner = FakeCddbServer().Banner;
    }
}

// With no banner at all, the client waits for a greeting that never comes and must give up after
// 300 ms.
TEST_F(LookupTest, ServerThatNeverAnswersTimesOut)
{
    server.Banner.clear();
    db.TimeoutMs = 300;
    ASSERT_TRUE(Lookup());
    ExpectOneError(CddbTimedOut);
}

TEST_F(LookupTest, ServerThatHangsUpOrIsNotThere)
{
    server.Respond = [](const QByteArray&) { return QByteArray(); };
    server.Banner = "201 ready\r\n";
    // This listener accepts and at once closes each connection, so the client is pointed at it
    // instead of the fake server.
    QTcpServer closing;
    closing.listen(QHostAddress::LocalHost);
    QObject::connect(&closing, &QTcpServer::newConnection, [&] { closing.nextPendingConnection()->close(); });
    db.ServerPort = closing.serverPort();
    ASSERT_TRUE(Lookup());
    ExpectOneError(CddbConnectionClosed);

    finished.clear();
    errors.clear();
    db.ServerPort = closing.serverPort();
    // Once the listener is closed, nothing accepts on that port, so connecting fails with
    // CddbConnectFailed rather than being closed.
    closing.close();
    ASSERT_TRUE(Lookup());
    ExpectOneError(CddbConnectFailed);
}

TEST_F(LookupTest, ServerThatResetsTheConnectionRightAfterTheEntryStillGivesIt)
{
    // The "quit" that follows the entry meets a reset connection: the entry arrived whole, so it
    // is the one outcome, without an error.
    server.Respond = Knows("200 rock 0a0b0c03 Some Artist / Some Album\r\n", PlainEntry);
    // The reset comes after the entry has been written and flushed, so the client has the whole
    // entry before its quit fails.
    server.ResetAfter = [](const QByteArray& line) { return line.startsWith("cddb read"); };
    ASSERT_TRUE(Lookup());
    // The extra 200 ms lets any Error caused by the reset arrive before the count is checked.
    QTest::qWait(200);
    EXPECT_EQ(errors.count(), 0) << errors.value(0).value(1).toString().toStdString();
    EXPECT_EQ(finished.count(), 1);
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles[0][0].toString(), "Some Album");
    EXPECT_EQ(tracks.count(), 2);
    EXPECT_FALSE(db.IsLookingUp());
}

TEST_F(LookupTest, QueryWithoutADiscAndCloseDuringALookup)
{
    // After Close there is no disc id, so Query must report CddbNoDisc and still emit Finished.
    db.Close();
    ASSERT_TRUE(Lookup());
    ExpectOneError(CddbNoDisc);

    // Close ends a running lookup without another signal.
    finished.clear();
    errors.clear();
    // With no banner the lookup stays waiting for the greeting, so Close is sure to arrive
    // mid-lookup.
    server.Banner.clear();
    db.ReadDiscId(toc);
    db.Query();
    QTest::qWait(100);
    db.Close();
    EXPECT_FALSE(db.IsLookingUp());
    // Waiting 200 ms more shows that neither a late Finished nor an Error follows the Close.
    QTest::qWait(200);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(errors.count(), 0);
}

}  // namespace
