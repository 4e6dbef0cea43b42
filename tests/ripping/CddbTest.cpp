// The CD database's disc id and the reading of server replies, without a network.
#include "CdFixtures.h"
#include "ripping/Cddb.h"
#include "ripping/FreeDB.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

using namespace songdeck::ripping;
using namespace songdeck::test;

namespace {

TEST(CddbDiscId, AgreesWithLibcddb)
{
    struct Case {
        const char* what;
        DiscToc toc;
    };
    // Four tracks with the last one marked as data, so the id is also compared over a table with a
    // non-audio track.
    DiscToc enhanced = MakeToc({0, 17000, 34500, 60000}, 80000);
    enhanced.Tracks.back().Audio = false;
    const Case cases[] = {
        {"one track", MakeToc({0}, 150)},
        {"short disc", MakeToc({0, 150, 375}, 675)},
        {"twelve tracks with a pregap",
         MakeToc({32, 15570, 29455, 45200, 61032, 77777, 92050, 110000, 126543, 140001, 158765, 171234}, 190000)},
        {"audio then a data session", enhanced},
        {"seventy-nine minutes", MakeToc({0, 100000, 200000, 300000}, 355000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The program's id must equal libcddb's for each shape, from one short track up to a long
        // disc.
        EXPECT_EQ(cddb::DiscId(c.toc), LibcddbDiscId(c.toc));
    }
    const DiscToc shortDisc = MakeToc({0, 150, 375}, 675);
    // DiscIdText is the id in lower-case hex, padded to 8 digits.
    EXPECT_EQ(cddb::DiscIdText(cddb::DiscId(shortDisc)),
              QString::number(LibcddbDiscId(shortDisc), 16).rightJustified(8, '0'));
    // The query gives the track count, each start shifted by 150 (0, 150, 375 become 150, 300,
    // 525), and the length in seconds: (675 + 150) / 75 = 11.
    EXPECT_EQ(cddb::QueryCommand(shortDisc),
              QStringLiteral("cddb query %1 3 150 300 525 11").arg(cddb::DiscIdText(cddb::DiscId(shortDisc))));
}

TEST(CddbDiscId, ReadFromAnImageArrivesAsAnEvent)
{
    ScratchDir dir;
    const CueImage image = MakeCueImage(dir.path(), "disc", {{true, 150}, {true, 225}, {false, 300}});
    const DiscToc toc = ReadDiscToc(image.CuePath);
    ASSERT_EQ(toc.Tracks.size(), 3u);

    cFreeDB db;
    QSignalSpy id(&db, &cFreeDB::DiscId);
    // The id arrives as a signal after ReadDiscId returns, never synchronously.
    db.ReadDiscId(image.CuePath);
    EXPECT_EQ(id.count(), 0);
    ASSERT_TRUE(id.wait(5000));
    EXPECT_EQ(id[0][0].toString(), QString::number(LibcddbDiscId(toc), 16).rightJustified(8, '0'));

    // A reset before the event is delivered drops it; a drive without a disc reports nothing.
    db.ReadDiscId(image.CuePath);
    // Close before the event loop runs drops the pending id, and the absent cue yields nothing, so
    // only the first id was ever seen.
    db.Close();
    db.ReadDiscId(dir.file("none.cue"));
    QTest::qWait(50);
    EXPECT_EQ(id.count(), 1);
}

TEST(CddbReplies, StatusAndMatchLines)
{
    cddb::StatusLine s;
    EXPECT_TRUE(cddb::ParseStatusLine("200 rock 0a0b0c0d Artist / Album", &s));
    EXPECT_EQ(s.Code, 200);
    EXPECT_EQ(s.Text, "rock 0a0b0c0d Artist / Album");
    EXPECT_TRUE(cddb::ParseStatusLine("202", &s));
    // These are refused: empty text, a code under three digits, non-digits in the code, no space
    // after the code, a code below 100, HTML, and lines that do not start with a plain three-digit
    // code.
    for (const char* bad : {"", "20", "2x0 text", "200text", "099 low", "<html>", "\xd9\xa0\xd9\xa0\xd9\xa0 x"})
        EXPECT_FALSE(cddb::ParseStatusLine(QString::fromUtf8(bad), &s)) << bad;

    cddb::Match m;
    EXPECT_TRUE(cddb::ParseMatch("misc 0A0B0C0D Artist / Album", &m));
    EXPECT_EQ(m.Category, "misc");
    // The disc id is lowered even when the server sends it in upper case.
    EXPECT_EQ(m.DiscId, "0a0b0c0d");
    EXPECT_EQ(m.Title, "Artist / Album");
    // Whatever could add words or commands to the "cddb read" that follows is refused.
    for (const char* bad : {"rock 0a0b0c0", "rock 0a0b0c0dd x", "ro ck 0a0b0c0d x", "rock;quit 0a0b0c0d x",
                            "Rock 0a0b0c0d x", "rock\tquit 0a0b0c0d", "0a0b0c0d rock x", ""})
        EXPECT_FALSE(cddb::ParseMatch(QString::fromLatin1(bad), &m)) << bad;
}

TEST(CddbReplies, EntryJoinsRepeatedKeysAndKeepsTrackNumbersInBounds)
{
    const QStringList body = {
        "# xmcd",
        "# Track frame offsets:",
        "DISCID=0a0b0c03",
        "DTITLE=The Long Named Art",
        "DTITLE=ist / Album\\tOne",
        "DYEAR=1999",
        "DGENRE=Rock",
        "TTITLE0=First \\\\ Song",
        "TTITLE1=Second ",
        "TTITLE1=Song\\nPart",
        "TTITLE3=beyond the disc",
        "TTITLE99999=far beyond",
        "TTITLEx=not a number",
        "EXTD=line one\\nline two",
        "EXTT0=ignored",
        "no equals sign here",
        "PLAYORDER=",
    };
    cddb::Entry e;
    // With three tracks, TTITLE3 and TTITLE99999 fall outside and TTITLEx is not a number, so all
    // three are dropped. Track 2 has no title, stays empty, and has HasTrackTitle false.
    ASSERT_TRUE(cddb::ParseEntry(body, 3, &e));
    EXPECT_EQ(e.Artist, "The Long Named Artist");
    EXPECT_EQ(e.Album, "Album One");
    EXPECT_EQ(e.Year, "1999");
    EXPECT_EQ(e.Genre, "Rock");
    EXPECT_EQ(e.Extended, "line one\nline two");
    ASSERT_EQ(e.TrackTitles.size(), 3);
    EXPECT_EQ(e.TrackTitles[0], "First \\ Song");
    EXPECT_EQ(e.TrackTitles[1], "Second Song Part");
    EXPECT_EQ(e.TrackTitles[2], "");
    EXPECT_EQ(e.HasTrackTitle, (std::vector<bool>{true, true, false}));

    // Without " / " the title names artist and album alike.
    ASSERT_TRUE(cddb::ParseEntry({"DTITLE=Self Titled"}, 1, &e));
    EXPECT_EQ(e.Artist, "Self Titled");
    EXPECT_EQ(e.Album, "Self Titled");
    // A body with neither a disc title nor a track title is no entry.
    EXPECT_FALSE(cddb::ParseEntry({"# only comments", "DYEAR=2000", "TTITLE5=out of range"}, 2, &e));
}

TEST(CddbReplies, LinesDecodeAsUtf8OrElseLatin1)
{
    EXPECT_EQ(cddb::DecodeLine("Bj\xc3\xb6rk"), QString::fromUtf8("Bj\xc3\xb6rk"));
    // A line that is not valid UTF-8 is read as Latin-1, so both spellings give the same text.
    EXPECT_EQ(cddb::DecodeLine("Bj\xf6rk"), QString::fromUtf8("Bj\xc3\xb6rk"));
}

}  // namespace
