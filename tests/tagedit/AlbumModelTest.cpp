// The album-tagging dialog's model: track values, position numbers, the stable sort, exchanges
// and placeholders that keep the order of the other entries.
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

QStringList Tracks(const AlbumModel& m)
{
    QStringList tracks;
    for (const AlbumEntry& e : m.Entries())
        tracks.append(e.Track);
    return tracks;
}

// The disc each position counts on, as DiscAt gives it: "1,1,2" (0 on an album of one disc).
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
        EXPECT_EQ(Tracks(m).first(), "01");
        EXPECT_EQ(Tracks(m).last(), "20");
    }
}

TEST(AlbumModel, PositionNumbersAreTheLastTwoDigits)
{
    EXPECT_EQ(PositionNumber(1), "01");
    EXPECT_EQ(PositionNumber(25), "25");
    EXPECT_EQ(PositionNumber(99), "99");
    EXPECT_EQ(PositionNumber(100), "00");
    EXPECT_EQ(PositionNumber(101), "01");
}

TEST(AlbumModel, LoadingSortsByTrackKeepingTheListOrderOfEqualTracks)
{
    AlbumModel m;
    m.Load({Entry("ten", "10"), Entry("two", "2"), Entry("none", "")});
    EXPECT_EQ(Titles(m), (QStringList{"none", "two", "ten"}));
    EXPECT_EQ(Tracks(m), (QStringList{"01", "02", "03"}));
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
    m.ExchangeEntries(2, 3);
    EXPECT_EQ(Titles(m), (QStringList{"one", "three", "two"}));
    EXPECT_EQ(Tracks(m), (QStringList{"01", "02", "03"}));
    m.SwapTrackEntries(1, 2);  // every field, the track too
    EXPECT_EQ(Tracks(m), (QStringList{"02", "01", "03"}));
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
    EXPECT_EQ(m.At(11).Track, "11");
    EXPECT_FALSE(m.At(11).Included);
    EXPECT_EQ(m.At(11).Title, "Title");
    EXPECT_EQ(m.Placeholders(), 1);
    for (int p = 11; p > 3; --p)
        m.ExchangeEntries(p, p - 1);  // moved up to position 3
    EXPECT_EQ(m.At(3).Title, "Title");
    ASSERT_TRUE(m.RemovePlaceholder());
    EXPECT_EQ(Titles(m), (QStringList{"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10"}));
    EXPECT_EQ(Tracks(m).join(','), "01,02,03,04,05,06,07,08,09,10");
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

// A box set's discs stay apart: the tracks are ordered disc by disc (TPOS, or the folder where
// files have none and their numbers repeat in two folders) and each disc's positions are numbered
// from 1, each disc known by its place among them (DiscAt); a track moved among another disc's
// tracks keeps counting on its own disc, a placeholder on the disc of the track before it. Tracks
// of several albums are one disc.
TEST(AlbumModel, ABoxSetIsOrderedAndNumberedDiscByDisc)
{
    struct Track {
        const char *title, *track, *disc, *folder, *album = "";
    };
    const struct {
        const char* name;
        std::vector<Track> tracks;  // in list order
        QStringList titles, numbers;
        const char* discs;
    } cases[] = {
        {"TPOS",
         {{"2-1", "1/3", "2/2", "/b"},
          {"1-1", "1/3", "1/2", "/b"},
          {"1-3", "3/3", "1/2", "/b"},
          {"2-2", "2/3", "2/2", "/b"},
          {"1-2", "2/3", "1/2", "/b"}},
         {"1-1", "1-2", "1-3", "2-1", "2-2"},
         {"01", "02", "03", "01", "02"},
         "1,1,1,2,2"},
        // numbers that carry on from the disc before count on (an unchanged OK writes them as
        // read); a disc that starts at 1 again counts from 1
        {"numbered through",
         {{"2-2", "4/5", "2/3", "/b"},
          {"1-1", "1/5", "1/3", "/b"},
          {"3-1", "1", "3/3", "/b"},
          {"2-1", "3/5", "2/3", "/b"},
          {"2-3", "5/5", "2/3", "/b"},
          {"1-2", "2/5", "1/3", "/b"}},
         {"1-1", "1-2", "2-1", "2-2", "2-3", "3-1"},
         {"01", "02", "03", "04", "05", "01"},
         "1,1,2,2,2,3"},
        {"folders",
         {{"2-1", "1", "", "/b/Disc 2"},
          {"10-1", "1", "", "/b/Disc 10"},
          {"1-2", "2", "", "/b/Disc 1"},
          {"1-1", "1", "", "/b/Disc 1"}},
         {"1-1", "1-2", "2-1", "10-1"},
         {"01", "02", "01", "01"},
         "1,1,2,3"},
        {"a file without TPOS beside files with one",
         {{"1-2", "2", "", "/b/1"}, {"2-1", "1", "2", "/b/2"}, {"1-1", "1", "1", "/b/1"}},
         {"1-1", "1-2", "2-1"},
         {"01", "02", "01"},
         "1,1,2"},
        {"TPOS on the first disc alone",
         {{"2-1", "1", "", "/b/Disc 2"},
          {"1-2", "2", "1/2", "/b/Disc 1"},
          {"2-2", "2", "", "/b/Disc 2"},
          {"1-1", "1", "1/2", "/b/Disc 1"}},
         {"1-1", "1-2", "2-1", "2-2"},
         {"01", "02", "01", "02"},
         "1,1,2,2"},
        // numbered through with TPOS on the first disc alone: the untagged disc carries it on
        {"TPOS on the first disc alone, numbered through",
         {{"2-1", "3/4", "", "/b/Disc 2"},
          {"1-2", "2/4", "1/2", "/b/Disc 1"},
          {"2-2", "4/4", "", "/b/Disc 2"},
          {"1-1", "1/4", "1/2", "/b/Disc 1"}},
         {"1-1", "1-2", "2-1", "2-2"},
         {"01", "02", "03", "04"},
         "0,0,0,0"},
        {"one disc, one file with a TPOS",
         {{"3", "3", "", "/a"}, {"1", "1", "1/1", "/a"}, {"2", "2", "", "/a"}},
         {"1", "2", "3"},
         {"01", "02", "03"},
         "0,0,0"},
        {"one disc in two folders",
         {{"3", "3", "", "/a"}, {"1", "1", "", "/b"}, {"2", "2", "", "/a"}},
         {"1", "2", "3"},
         {"01", "02", "03"},
         "0,0,0"},
        {"singles of several albums",
         {{"x", "1", "", "/x", "X"}, {"y", "1", "", "/y", "Y"}, {"w", "1/1", "", "/w", "W"}},
         {"x", "y", "w"},
         {"01", "02", "03"},
         "0,0,0"},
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
        EXPECT_EQ(Titles(m), c.titles);
        EXPECT_EQ(Tracks(m), c.numbers);
        EXPECT_EQ(Discs(m), c.discs);
    }

    AlbumModel m;
    QVector<AlbumEntry> tracks;
    for (int d = 1; d <= 2; ++d) {
        for (int t = 1; t <= 3; ++t) {
            AlbumEntry e = Entry(QString("%1-%2").arg(d).arg(t), QString("%1/3").arg(t));
            e.Disc = QString::number(d);
            tracks.append(e);
        }
    }
    m.Load(tracks);
    m.ExchangeEntries(3, 4);  // the last of disc 1 after the first of disc 2
    EXPECT_EQ(Titles(m), (QStringList{"1-1", "1-2", "2-1", "1-3", "2-2", "2-3"}));
    EXPECT_EQ(Tracks(m).join(','), "01,02,01,03,02,03");
    EXPECT_EQ(Discs(m), "1,1,2,1,2,2");
    m.AddPlaceholder();  // a missing fourth track of disc 2
    EXPECT_EQ(m.At(7).Track, "04");
    for (int p = 7; p > 3; --p)
        m.ExchangeEntries(p, p - 1);  // moved up after 1-2: counting on disc 1
    EXPECT_EQ(Tracks(m).join(','), "01,02,03,01,04,02,03");
    EXPECT_EQ(Discs(m), "1,1,1,2,1,2,2");
    ASSERT_TRUE(m.RemovePlaceholder());
    EXPECT_EQ(Tracks(m).join(','), "01,02,01,03,02,03");
}
