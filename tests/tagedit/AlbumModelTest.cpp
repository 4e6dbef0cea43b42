// The album-tagging dialog's model: the album's order, the numbers it shows (each track's own
// while its disc is in the order read), exchanges and placeholders that keep the order of the others.
#include "tagedit/AlbumModel.h"

#include <gtest/gtest.h>
#include <QStringList>

using namespace songdeck::tagedit;

namespace {

AlbumEntry Entry(const QString& title, const QString& track)
{
    AlbumEntry e;
    e.Title = title;
    e.Track = track;
    e.FileName = title + ".mp3";
    return e;
}

QStringList Titles(const AlbumModel& m)
{
    QStringList titles;
    for (const AlbumEntry& e : m.Entries())
        titles.append(e.Title);
    return titles;
}

// The numbers the entries show, "*" after one the dialog numbered by its position.
QStringList Numbers(const AlbumModel& m)
{
    QStringList numbers;
    for (const AlbumEntry& e : m.Entries())
        numbers.append(e.Number + (e.Renumbered ? "*" : ""));
    return numbers;
}

// The disc each position counts on, as DiscAt marks it: "1,1,3" (0 on an album of one disc).
QString Discs(const AlbumModel& m)
{
    QStringList discs;
    for (int p = 1; p <= m.Count(); ++p)
        discs.append(QString::number(m.DiscAt(p)));
    return discs.join(',');
}

}  // namespace

TEST(AlbumModel, LoadingOrdersTracksAsTheTrackColumnSortsThem)
{
    // A track that is a whole number stands as it ("04/12" as 4), any other text as it is
    // ("&H1F", "1e2", "-2", "99999" too): numbers by value after texts that begin with a sign,
    // then record sides by their text.
    const QStringList inOrder = {"",        "&H1F",  "+", "-2", "0",     "1",  "1.5", "1e2", "2",  "3",
                                 "3 of 12", "04/12", "7", "12", "99999", "A1", "a2",  "B1",  "b2", "Side C"};
    // Each its own number as it holds it; the empty one none, as it holds none.
    QStringList numbers = inOrder;
    numbers[11] = "04";
    // From the list order reversed and from a shuffled one: the same outcome.
    for (int start = 0; start < 2; ++start) {
        QVector<AlbumEntry> tracks;
        for (qsizetype i = 0; i < inOrder.size(); ++i) {
            const qsizetype k = start == 0 ? inOrder.size() - 1 - i : (i * 7) % inOrder.size();
            tracks.append(Entry(inOrder[k], inOrder[k]));
        }
        AlbumModel m;
        m.Load(tracks);
        EXPECT_EQ(Titles(m), inOrder) << start;
        EXPECT_EQ(Numbers(m), numbers) << start;
    }
}

TEST(AlbumModel, PositionNumbersHaveTwoDigitsAtLeastAndAreWhole)
{
    EXPECT_EQ(PositionNumber(1), "01");
    EXPECT_EQ(PositionNumber(25), "25");
    EXPECT_EQ(PositionNumber(99), "99");
    EXPECT_EQ(PositionNumber(100), "100");
    EXPECT_EQ(PositionNumber(120), "120");
}

TEST(AlbumModel, LoadingSortsByTrackKeepingTheListOrderOfEqualTracks)
{
    AlbumModel m;
    m.Load({Entry("ten", "10"), Entry("two", "2"), Entry("none", "")});
    EXPECT_EQ(Titles(m), (QStringList{"none", "two", "ten"}));
    EXPECT_EQ(Numbers(m), (QStringList{"", "2", "10"}));
    EXPECT_EQ(m.SelectedCount(), 3);

    m.Load({Entry("A", "3"), Entry("B", "3"), Entry("C", "1")});
    EXPECT_EQ(Titles(m), (QStringList{"C", "A", "B"}));
    m.Load({Entry("A", "3"), Entry("B", "1"), Entry("C", "3")});
    EXPECT_EQ(Titles(m), (QStringList{"B", "A", "C"}));
    m.Load({});
    EXPECT_EQ(m.Count(), 0);
    EXPECT_FALSE(m.FirstArtist());
}

TEST(AlbumModel, ExchangesKeepThePositionNumbers)
{
    AlbumModel m;
    m.Load({Entry("one", "1"), Entry("two", "2"), Entry("three", "3")});
    EXPECT_EQ(Numbers(m), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(m.ExchangeEntries(2, 3));
    EXPECT_EQ(Titles(m), (QStringList{"one", "three", "two"}));
    EXPECT_EQ(Numbers(m), (QStringList{"01*", "02*", "03*"}));
    m.SwapTrackEntries(1, 2);  // every field, the number too
    EXPECT_EQ(Numbers(m), (QStringList{"02*", "01*", "03*"}));
}

TEST(AlbumModel, RemovingAPlaceholderKeepsTheOrderOfTheOthers)
{
    AlbumModel m;
    QVector<AlbumEntry> tracks;
    for (int i = 1; i <= 10; ++i)
        tracks.append(Entry(QString("T%1").arg(i), QString::number(i)));
    m.Load(tracks);
    EXPECT_FALSE(m.RemovePlaceholder());
    m.AddPlaceholder();
    EXPECT_EQ(m.At(11).Number, "11");
    EXPECT_FALSE(m.At(11).Included);
    EXPECT_EQ(m.At(11).Title, "Title");
    EXPECT_EQ(m.Placeholders(), 1);
    for (int p = 11; p > 3; --p)
        m.ExchangeEntries(p, p - 1);  // moved up to position 3
    EXPECT_EQ(m.At(3).Title, "Title");
    ASSERT_TRUE(m.RemovePlaceholder());
    EXPECT_EQ(Titles(m), (QStringList{"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10"}));
    EXPECT_EQ(Numbers(m).join(','), "1,2,3,4,5,6,7,8,9,10");  // the order read again
    EXPECT_EQ(m.Placeholders(), 0);
}

TEST(AlbumModel, TheHeaderStartsFromTheFirstTextGiven)
{
    AlbumModel m;
    AlbumEntry a = Entry("a", "1"), b = Entry("b", "2"), c = Entry("c", "3");
    c.Artist = "Third";
    b.Genre = "Rock";
    m.Load({a, b, c});
    EXPECT_EQ(m.FirstArtist().value_or("-"), "Third");
    EXPECT_EQ(m.FirstGenre().value_or("-"), "Rock");
    EXPECT_FALSE(m.FirstYear());
}

// Each track shows the number its file holds, and so OK writes it, whatever the numbers are: a
// hidden track "0", a bonus track "1" again, a missing track; one disc of a set numbered straight
// through taken alone; two discs nothing tells apart; a set of 120 tracks, whole. A track without
// a number beside numbered ones keeps none, which no other track of its disc holds; a disc
// without numbers is numbered by position. While the user has a disc in another order than read
// (a move, a placeholder added, one moved to its top too), that disc's tracks take their
// positions' numbers, from 1 or on from the disc before where its numbers carried on; the other
// discs keep theirs, and so does a disc put back in the order read. A track never leaves its
// disc: a placeholder goes anywhere. Singles of several albums, each "1/1" in its own folder,
// are one disc. Discs 1 and 3 of a set are marked so; tracks on no disc before them are not.
TEST(AlbumModel, EachTrackKeepsItsNumberUntilItsDiscsOrderChanges)
{
    struct Track {
        const char *title, *track, *disc = "", *folder = "/a", *album = "";
    };
    struct Move {
        int from, to;  // a position, moved there one place at a time
    };
    const struct {
        const char* name;
        std::vector<Track> tracks;  // in list order
        const char* titles;
        const char* numbers;
        const char* discs;             // DiscAt
        int placeholders = 0;          // added after the load
        std::vector<Move> moves = {};  // then
    } cases[] = {
        {"hidden, bonus and missing tracks",
         {{"four", "4/5"}, {"bonus", "1"}, {"hidden", "0"}, {"one", "1/5"}, {"five", "5/5"}, {"two", "2/5"}},
         "hidden,bonus,one,two,four,five",
         "0,1,1,2,4,5",
         "0,0,0,0,0,0"},
        {"one disc of a set numbered straight through",
         {{"7", "7/8", "2/2"}, {"5", "5/8", "2/2"}, {"8", "8/8", "2/2"}, {"6", "6/8", "2/2"}},
         "5,6,7,8",
         "5,6,7,8",
         "0,0,0,0"},
        {"two discs nothing tells apart",
         {{"1-1", "1"}, {"1-2", "2"}, {"2-1", "1"}, {"2-2", "2"}},
         "1-1,2-1,1-2,2-2",
         "1,1,2,2",
         "0,0,0,0"},
        {"two discs, each numbered from 1",
         {{"2-1", "1/3", "2/2"}, {"1-1", "01/3", "1/2"}, {"2-2", "2/3", "2/2"}, {"1-2", "02/3", "1/2"}},
         "1-1,1-2,2-1,2-2",
         "01,02,1,2",
         "1,1,2,2"},
        {"discs 1 and 3 of a set, marked so",
         {{"3-1", "1/2", "3/3"}, {"1-1", "1/2", "1/3"}, {"1-2", "2/2", "1/3"}, {"3-2", "2/2", "3/3"}},
         "1-1,1-2,3-1,3-2",
         "1,2,1,2",
         "1,1,3,3"},
        {"tracks on no disc before discs 1 and 2, unmarked",
         {{"2-1", "5", "2/2", "/b/2"}, {"intro", "1", "", "/b/0"}, {"1-1", "5", "1/2", "/b/1"}},
         "intro,1-1,2-1",
         "1,5,5",
         "0,1,2"},
        {"a track without a number beside numbered ones",
         {{"one", "1"}, {"two", "2"}, {"three", "3"}, {"none", ""}},
         "none,one,two,three",
         ",1,2,3",
         "0,0,0,0"},
        {"a track without a number, its disc reordered",
         {{"one", "1"}, {"two", "2"}, {"three", "3"}, {"none", ""}},
         "one,two,three,none",
         "01*,02*,03*,04*",
         "0,0,0,0",
         0,
         {{1, 4}}},
        {"a disc without numbers beside a disc with them",
         {{"2-b", "", "2/2"}, {"1-1", "1", "1/2"}, {"2-a", "", "2/2"}, {"1-x", "", "1/2"}},
         "1-x,1-1,2-a,2-b",
         ",1,01*,02*",
         "1,1,2,2"},
        {"a placeholder moved to the top of the first disc",
         {{"1-1", "1", "1/2"}, {"1-2", "2", "1/2"}, {"2-1", "1", "2/2"}, {"2-2", "2", "2/2"}},
         "Title,1-1,1-2,2-1,2-2",
         "01,02*,03*,1,2",
         "1,1,1,2,2",
         1,
         {{5, 1}}},
        {"singles of several albums, each the one disc of its folder",
         {{"x", "2", "1/1", "/x", "X"},
          {"y", "1", "1/1", "/y", "Y"},
          {"z", "2", "1/1", "/z", "Z"},
          {"w", "1", "1/1", "/x", "X"}},
         "w,y,x,z",
         "1,1,2,2",
         "0,0,0,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<AlbumEntry> tracks;
        for (const Track& t : c.tracks) {
            AlbumEntry e = Entry(t.title, t.track);
            e.Disc = t.disc;
            e.Folder = t.folder;
            e.Album = t.album;
            tracks.append(e);
        }
        AlbumModel m;
        m.Load(tracks);
        for (int i = 0; i < c.placeholders; ++i)
            m.AddPlaceholder();
        for (const Move& move : c.moves) {
            const int step = move.to < move.from ? -1 : 1;
            for (int p = move.from; p != move.to; p += step)
                ASSERT_TRUE(m.ExchangeEntries(p, p + step));
        }
        EXPECT_EQ(Titles(m).join(','), c.titles);
        EXPECT_EQ(Numbers(m).join(','), c.numbers);
        EXPECT_EQ(Discs(m), c.discs);
    }

    // A disc put back in the order read, a move undone or a placeholder taken out again, shows
    // and writes its numbers as read again.
    AlbumModel odd;
    odd.Load({Entry("hidden", "0"), Entry("bonus", "1"), Entry("one", "1/5"), Entry("four", "4/5")});
    ASSERT_TRUE(odd.ExchangeEntries(1, 2));
    EXPECT_EQ(Numbers(odd).join(','), "01*,02*,03*,04*");
    ASSERT_TRUE(odd.ExchangeEntries(2, 1));
    EXPECT_EQ(Numbers(odd).join(','), "0,1,1,4");
    odd.AddPlaceholder();
    EXPECT_EQ(Numbers(odd).join(','), "01*,02*,03*,04*,05");
    ASSERT_TRUE(odd.RemovePlaceholder());
    EXPECT_EQ(Numbers(odd).join(','), "0,1,1,4");

    // 120 tracks on two discs, numbered straight through: whole numbers, as read and as counted.
    QVector<AlbumEntry> set;
    for (int t = 1; t <= 120; ++t) {
        AlbumEntry e = Entry(QString("T%1").arg(t), QString("%1/120").arg(t));
        e.Disc = t <= 60 ? "1/2" : "2/2";
        set.append(e);
    }
    AlbumModel m;
    m.Load(set);
    EXPECT_EQ(m.At(100).Number, "100");
    EXPECT_EQ(m.At(120).Number, "120");
    EXPECT_FALSE(m.MayExchange(60, 61));
    EXPECT_FALSE(m.ExchangeEntries(60, 61));  // two discs' tracks: refused, nothing changes
    EXPECT_EQ(m.At(60).Title, "T60");
    EXPECT_EQ(m.At(61).Number, "61");
    ASSERT_TRUE(m.ExchangeEntries(119, 120));
    const QStringList numbers = Numbers(m);
    EXPECT_EQ(numbers[59], "60");  // disc 1 as read
    EXPECT_EQ(numbers[60], "61*");
    EXPECT_EQ(numbers[99], "100*");
    EXPECT_EQ(m.At(119).Title + " " + numbers[118], "T120 119*");
    EXPECT_EQ(Discs(m).count("2"), 60);

    // Two discs, each numbered from 1, the second missing a track.
    QVector<AlbumEntry> box;
    for (const char* t : {"1-1", "1-2", "1-3", "2-1", "2-3"}) {
        AlbumEntry e = Entry(t, QString(t).mid(2) + "/3");
        e.Disc = QString(t).left(1);
        box.append(e);
    }
    m.Load(box);
    EXPECT_EQ(Numbers(m).join(','), "1,2,3,1,3");
    m.AddPlaceholder();  // on disc 2, whose order it changes
    EXPECT_EQ(Numbers(m).join(','), "1,2,3,01*,02*,03");
    EXPECT_EQ(Discs(m), "1,1,1,2,2,2");
    ASSERT_TRUE(m.ExchangeEntries(5, 6));  // the missing track in its place
    EXPECT_EQ(Titles(m).join(','), "1-1,1-2,1-3,2-1,Title,2-3");
    EXPECT_EQ(Numbers(m).join(','), "1,2,3,01*,02,03*");
    ASSERT_TRUE(m.ExchangeEntries(4, 5));
    ASSERT_TRUE(m.ExchangeEntries(3, 4));  // moved onto disc 1: its order changes too
    EXPECT_EQ(Titles(m).join(','), "1-1,1-2,Title,1-3,2-1,2-3");
    EXPECT_EQ(Numbers(m).join(','), "01*,02*,03,04*,1,3");  // disc 2 in the order read again
    EXPECT_EQ(Discs(m), "1,1,1,1,2,2");
    ASSERT_TRUE(m.RemovePlaceholder());
    EXPECT_EQ(Numbers(m).join(','), "1,2,3,1,3");
}
