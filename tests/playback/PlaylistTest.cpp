// The playlist's arrays, shuffle order and rows; the clock and marquee texts.
#include "platform/Helpers.h"
#include "playback/PlayClock.h"
#include "playback/Playlist.h"
#include "support/Mp3Fixtures.h"
#include "support/TestEnv.h"
#include "tagengine/Id3Module.h"

#include <gtest/gtest.h>
#include <QIcon>
#include <QSet>
#include <QStandardItemModel>

using namespace songdeck;
using namespace songdeck::playback;

namespace songdeck::playback {
// gtest finds PrintTo by argument-dependent lookup, which is why it sits in PlaylistRow's own
// namespace. A failing EXPECT_EQ on rows then prints the six fields joined by " | " instead of raw
// bytes.
static void PrintTo(const PlaylistRow& r, std::ostream* os)
{
    *os << QStringList{r.Artist, r.Album, r.Title, r.Time, r.Folder, r.FileName}.join(" | ").toStdString();
}
}  // namespace songdeck::playback

namespace {

// Each test gets a fresh PlayerState, PlaylistModel and Playlist. The Playlist keeps the paths,
// PlayOrder, count and current position in state and the rows in model, and the tests read both
// directly.
class PlaylistTest : public ::testing::Test {
protected:
    PlayerState state;
    PlaylistModel model;
    // Members are built in declaration order, so state and model already exist when the Playlist
    // is given them here.
    Playlist list{state, model};

    static PlaylistRow rowFor(const QString& path)
    {
        // The path is split again into Folder and FileName, so expectInStep can rebuild the path
        // from the row. The artist carries the path, so rows differ in failure output.
        return {"Artist " + path, "Album", "Title", "01:00", GetFolderPart(path), GetFileNamePart(path)};
    }
    // Append adds the path to the arrays and the row to the model in one call, unlike
    // AddTrack(s)ToArray below.
    void append(const QString& path) { list.Append(path, rowFor(path)); }
    void fill(int n)
    {
        // Entry i gets /music/i.mp3, so each path tells its entry number at fill time. fill(0)
        // adds nothing.
        for (int i = 1; i <= n; ++i)
            append(QStringLiteral("/music/%1.mp3").arg(i));
    }
    // The arrays and the rows agree, and PlayOrder is a permutation of 1..count.
    void expectInStep()
    {
        // A failing ASSERT leaves only this helper. The test is still marked failed, and its later
        // checks still run.
        ASSERT_EQ(state.PlayListPaths.size(), state.PlayListCount);
        ASSERT_EQ(state.PlayOrder.size(), state.PlayListCount);
        ASSERT_EQ(model.rowCount(), state.PlayListCount);
        // Sorting a copy and comparing it with 1, 2, ... proves each entry number appears once;
        // for example {2, 4, 1, 3} sorts to {1, 2, 3, 4}.
        QVector<int> sorted = state.PlayOrder;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 1; i <= state.PlayListCount; ++i) {
            ASSERT_EQ(sorted[i - 1], i) << "PlayOrder is no permutation";
            // Model rows are numbered from 1 while PlayListPaths is indexed from 0, hence i - 1.
            const PlaylistRow& row = model.Row(i);
            ASSERT_EQ(row.Folder + "/" + row.FileName, state.PlayListPaths[i - 1]);
        }
    }
};

// PlayListCurrent is a position in PlayOrder. With current 1, the only other earlier place is 2,
// so entry 3 takes it and the entry there moves to the end: {1, 3, 2}. With current 2, place 1 is
// left: {3, 2, 1}.
TEST_F(PlaylistTest, ANewEntryTakesARandomEarlierPlaceButNeverTheCurrentOne)
{
    append("/a.mp3");
    EXPECT_EQ(state.PlayOrder, QVector<int>({1}));
    append("/b.mp3");
    EXPECT_EQ(state.PlayOrder, QVector<int>({1, 2}));
    // With three entries only one place qualifies, whatever the generator draws.
    for (quint32 seed = 0; seed < 20; ++seed) {
        for (const auto& [current, expected] :
             {std::pair{1, QVector<int>{1, 3, 2}}, std::pair{2, QVector<int>{3, 2, 1}}}) {
            list.Clear();
            // Seeding after Clear gives each round the same draws from the start.
            list.Seed(seed);
            append("/a.mp3");
            append("/b.mp3");
            // The position is set just before the third entry, so that entry must avoid it.
            state.PlayListCurrent = current;
            append("/c.mp3");
            EXPECT_EQ(state.PlayOrder, expected) << "current " << current;
        }
    }
    expectInStep();
}

TEST_F(PlaylistTest, ManyEntriesAtOnceTakeTheirPlacesAsOneByOne)
{
    // Into an empty list and after entries (one of them current), with the same draws.
    for (const int before : {0, 1, 2, 5}) {
        SCOPED_TRACE(before);
        QStringList paths;
        for (int i = 0; i < 40; ++i)
            paths << QStringLiteral("/many/%1.mp3").arg(i);
        QVector<int> orderOneByOne;
        // The one-by-one run comes first, so orderOneByOne is filled before the bulk run compares
        // with it. Both runs start from Seed(7), so equal orders mean the bulk call draws the same
        // numbers in the same order.
        for (const bool atOnce : {false, true}) {
            list.Clear();
            list.Seed(7);
            fill(before);
            // before / 2 makes the current position 0 (none), 0, 1 and 2 for 0, 1, 2 and 5 earlier
            // entries.
            state.PlayListCurrent = before / 2;
            if (atOnce) {
                list.AddTracksToArray(paths);
            } else {
                for (const QString& p : paths)
                    list.AddTrackToArray(p);
            }
            // AddTrack(s)ToArray leave the model alone, so the rows are added here; otherwise
            // expectInStep's rowCount check would fail.
            for (const QString& p : paths)
                model.AppendRow(rowFor(p));
            expectInStep();
            // The new paths follow the earlier ones, in the order given.
            EXPECT_EQ(state.PlayListPaths.mid(before), paths);
            if (atOnce)
                EXPECT_EQ(state.PlayOrder, orderOneByOne);
            else
                orderOneByOne = state.PlayOrder;
        }
    }
}

TEST_F(PlaylistTest, DeletingRepairsTheOrderSoThatTheSameTrackStaysCurrent)
{
    // Random play: entry 2 is current through position 1.
    fill(4);
    // Deleting entry 1 moves every later entry down one number, so /music/2.mp3 becomes entry 1.
    // The repaired order {2, 3, 1} names entry 1 at position 3, so the current position moves from
    // 1 to 3.
    state.PlayOrder = {2, 4, 1, 3};
    state.PlayListCurrent = 1;
    list.Remove(1);
    EXPECT_EQ(state.PlayOrder, QVector<int>({2, 3, 1}));
    EXPECT_EQ(state.PlayListCurrent, 3);
    EXPECT_EQ(list.PathOf(list.CurrentEntry()), "/music/2.mp3");
    expectInStep();

    // List order: the fifth of five is current; deleting the second keeps it.
    list.Clear();
    state.RandomMode = false;
    fill(5);
    state.PlayListCurrent = 5;
    // Deleting an entry before the current one lowers the position by one, from 5 to 4. Position 4
    // still names /music/5.mp3.
    list.Remove(2);
    EXPECT_EQ(state.PlayListCurrent, 4);
    EXPECT_EQ(list.PathOf(list.CurrentEntry()), "/music/5.mp3");
    expectInStep();

    // The current entry itself: the position keeps its place (the following entry).
    list.Remove(4);
    EXPECT_EQ(list.PathOf(list.CurrentEntry()), QString()) << "nothing follows the last";
    list.Remove(9);  // no such entry: nothing happens
    // The count is 3 because Remove(4) took one of four entries and Remove(9) took none.
    EXPECT_EQ(state.PlayListCount, 3);

    // The only entry: the playlist is empty and nothing is current.
    list.Clear();
    append("/only.mp3");
    state.PlayListCurrent = 1;
    // Removing the only entry, which is current, resets the position to 0 as well as the count.
    list.Remove(1);
    EXPECT_EQ(state.PlayListCount, 0);
    EXPECT_EQ(state.PlayListCurrent, 0);
}

TEST_F(PlaylistTest, RandomAppendsAndDeletesKeepAPermutationAndTheCurrentTrack)
{
    // Two generators are used: Seed(7) fixes the playlist's draws and ops(11) fixes the test's
    // choices, so every run repeats the same 1000 steps.
    list.Seed(7);
    QRandomGenerator ops(11);
    int made = 0;
    for (int step = 0; step < 1000; ++step) {
        // bounded(4) != 0 holds for three of its four values, so about three steps in four run in
        // random mode.
        state.RandomMode = ops.bounded(4) != 0;
        // bounded(3) is drawn only when there are at least three entries, because || stops early.
        // Then two of three draws append and one deletes.
        if (state.PlayListCount < 3 || ops.bounded(3) != 0) {
            append(QStringLiteral("/music/%1.mp3").arg(++made));
        } else {
            // When nothing is current, a random position is made current, so each deletion has a
            // track to keep.
            if (state.PlayListCurrent == 0)
                state.PlayListCurrent = int(ops.bounded(state.PlayListCount)) + 1;
            const QString current = list.PathOf(list.CurrentEntry());
            int victim = int(ops.bounded(state.PlayListCount)) + 1;
            // Paths are unique because made only grows, so equal paths mean the victim is the
            // current entry. The next entry is taken instead, wrapping from the last to 1; with
            // five entries, 5 % 5 + 1 = 1.
            if (state.PlayListPaths[victim - 1] == current)
                victim = victim % state.PlayListCount + 1;
            list.Remove(victim);
            // The ASSERT stops at the first step that loses the current track and names that step.
            ASSERT_EQ(list.PathOf(list.CurrentEntry()), current) << "step " << step;
        }
        expectInStep();
    }
}

TEST_F(PlaylistTest, ClearingEmptiesEverythingAndTheNextEntryIsEntryOne)
{
    fill(5);
    state.PlayListCurrent = 3;
    list.Clear();
    EXPECT_EQ(state.PlayListCount, 0);
    EXPECT_EQ(state.PlayListCurrent, 0);
    EXPECT_EQ(model.rowCount(), 0);
    // After Clear, numbering starts over: the new path is entry 1, with order {1} and row 1.
    append("/new.mp3");
    EXPECT_EQ(state.PlayListPaths, QStringList{"/new.mp3"});
    EXPECT_EQ(state.PlayOrder, QVector<int>({1}));
    EXPECT_EQ(model.Row(1).FileName, "new.mp3");
}

TEST_F(PlaylistTest, RowsComeFromALibraryRowOrTheFilesOwnTag)
{
    // Thirteen columns, as in the library view. PlaylistRowFromLibrary takes columns 1, 2, 4, 5, 9
    // and 0 for artist, album, title, time, folder and file name; the other cells do not reach the
    // row.
    QStandardItemModel library(0, 13);
    QList<QStandardItem*> cells;
    for (const char* text :
         {"song.mp3", "Artist", "Album", "01", "Title", "03:45", "1999", "Rock", "No", "/music/x", "7", "", "1000"})
        cells << new QStandardItem(QString::fromLatin1(text));
    // The model takes ownership of the new items.
    library.appendRow(cells);
    EXPECT_EQ(PlaylistRowFromLibrary(library, 0),
              (PlaylistRow{"Artist", "Album", "Title", "03:45", "/music/x", "song.mp3"}));

    test::ScratchDir dir;
    TagOptionArray options{};
    const QString data = dir.path() + "/";
    tagengine::Id3Module engine(data, options);
    const QByteArray audio = test::CbrStream(test::FrameSpec{}, 1000);  // 26 s at 128 kbit/s
    const QString tagged = dir.file("tagged.mp3");
    // The artist is stored as UTF-16 so that non-Latin text must come through. TLEN is in
    // milliseconds: 75000 gives 01:15 rather than the audio's 26 s.
    test::WriteAll(tagged, test::Id3v2Tag({test::TextFrame("TPE1", "Ελένη", test::TextEnc::Utf16Le),
                                           test::TextFrame("TALB", "Album"), test::TextFrame("TIT2", "Song"),
                                           test::TextFrame("TLEN", "75000")})
                               + audio);
    EXPECT_EQ(PlaylistRowFromTag(engine, tagged),
              (PlaylistRow{"Ελένη", "Album", "Song", "01:15", dir.path(), "tagged.mp3"}));
    const QString bare = dir.file("bare.mp3");
    test::WriteAll(bare, audio);
    // The folder is dir.path() with no trailing slash, and the time comes from the 1000 frames of
    // audio.
    EXPECT_EQ(PlaylistRowFromTag(engine, bare),
              (PlaylistRow{"Unknown Artist", "Unknown Album", "Unknown Title", "00:26", dir.path(), "bare.mp3"}))
        << "no tag: the reader's defaults and the time of the audio";
}

TEST_F(PlaylistTest, TheModelHasSixColumnsWhoseHeadersTheWindowSets)
{
    // There is one column per PlaylistRow field, and the last header defaults to "Filename".
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), "Filename");
    EXPECT_TRUE(model.setHeaderData(0, Qt::Horizontal, "Interpret", Qt::DisplayRole));
    QPixmap icon(8, 8);
    icon.fill(Qt::red);
    EXPECT_TRUE(model.setHeaderData(3, Qt::Horizontal, QIcon(icon), Qt::DecorationRole));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Interpret");
    EXPECT_FALSE(model.headerData(3, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
    // Section 6 lies past the last column: setHeaderData refuses it and adds no column.
    EXPECT_FALSE(model.setHeaderData(6, Qt::Horizontal, "x", Qt::DisplayRole));
    EXPECT_EQ(model.columnCount(), 6);
}

TEST(PlayClock, TextsOfTheClockAndTheMarquee)
{
    // Minutes do not roll over into hours (6000 s is 100:00), and negative times show as 00:00.
    const std::pair<qint64, const char*> clock[] = {{0, "00:00"},    {59, "00:59"},    {60, "01:00"}, {75, "01:15"},
                                                    {3599, "59:59"}, {6000, "100:00"}, {-3, "00:00"}};
    for (auto [seconds, text] : clock)
        EXPECT_EQ(FormatMinSec(seconds), text) << seconds;
    EXPECT_EQ(WholeSeconds(199.5), 200);
    EXPECT_EQ(WholeSeconds(200.5), 200) << "halves to even";

    // The ticker is 20 spaces and then the name without folder or extension. Each RotateTicker
    // moves the first character to the end, so 20 turns bring "Song" to the front and the 21st
    // moves its "S" behind the spaces.
    QString ticker = TickerTextFor("/music/Song.mp3");
    EXPECT_EQ(ticker, QString(20, ' ') + "Song");
    EXPECT_EQ(TrackDisplayName("/music/Song.mp3"), "Song");
    for (int i = 0; i < 20; ++i)
        RotateTicker(ticker);
    EXPECT_EQ(ticker, "Song" + QString(20, ' '));
    RotateTicker(ticker);
    EXPECT_EQ(ticker, "ong" + QString(20, ' ') + "S");
    // An empty ticker has no character to move and stays empty.
    QString empty;
    RotateTicker(empty);
    EXPECT_TRUE(empty.isEmpty());

    // The extension check ignores letter case, so ".WAV" counts.
    EXPECT_TRUE(IsWavOrWma("/a/B.WAV"));
    EXPECT_TRUE(IsWavOrWma("/a/b.wma"));
    EXPECT_FALSE(IsWavOrWma("/a/b.mp3"));
}

}  // namespace
