// The order of an album's tracks, the one the album dialog, Add/Play > Album and the album sheets
// take: the discs of a box set one after the other, each disc's tracks in the order of tracks.
#include "library/AlbumOrder.h"

#include <gtest/gtest.h>
#include <QStringList>

using namespace songdeck::library;

namespace {

struct Track {
    const char *track, *title, *disc = "", *folder = "";  // disc: the file's TPOS
};

}  // namespace

TEST(AlbumOrder, DiscByDiscEachDiscInTheOrderOfTracksThenByTitle)
{
    const struct {
        const char* name;
        std::vector<Track> tracks;  // in list order
        QVector<int> order;         // the tracks (1-based) in the album's order
        const char* discs;          // their discs in that order
        bool foldersTell = true;
        const char* marks = nullptr;  // each disc's mark, where the row looks at them
    } cases[] = {
        // one disc: the Track column's order, then titles, then the order given
        {"numbers by value", {{"10", "Song"}, {"2", "Song"}, {"1", "Song"}}, {3, 2, 1}, "1,1,1"},
        {"equal tracks", {{"2", "Song"}, {"2", "Song"}, {"1", "Intro"}}, {3, 1, 2}, "1,1,1"},
        {"one number however written, by title", {{"7/12", "C"}, {"7", "B"}, {"07", "A"}}, {3, 2, 1}, "1,1,1"},
        {"an empty track first, then numbers, then texts", {{"x3", "A"}, {"", "B"}, {"3", "C"}}, {2, 3, 1}, "1,1,1"},
        {"a number too large for a track by value", {{"99999999999999", "T"}, {"999999999", "T"}}, {2, 1}, "1,1"},
        {"record sides by their text, letter case aside",
         {{"B1", "Q"}, {"a2", "R"}, {"A1", "S"}, {"Side C", "T"}, {"b2", "U"}},
         {3, 2, 1, 5, 4},
         "1,1,1,1,1"},
        // discs told by TPOS ("2/3" as 2, before 10), whatever their folders
        {"TPOS",
         {{"1/10", "A", "2/3"}, {"1/10", "B", "1/3"}, {"2/10", "C", "2/3"}, {"2/10", "D", "1/3"}, {"1/10", "E", "10"}},
         {2, 4, 1, 3, 5},
         "1,1,2,2,3",
         true,
         "1,2,10"},
        {"TPOS, numbered straight through and from 1 again",
         {{"4/5", "2-2", "2/3"},
          {"1/5", "1-1", "1/3"},
          {"1", "3-1", "3/3"},
          {"3/5", "2-1", "2/3"},
          {"5/5", "2-3", "2/3"},
          {"2/5", "1-2", "1/3"}},
         {2, 6, 4, 1, 5, 3},
         "1,1,2,2,2,3",
         true,
         "1,2,3"},
        // by folder where the files have none and their numbers repeat in two folders ("Disc 2"
        // before "Disc 10")
        {"folders",
         {{"1", "A", "", "/m/Disc 10"},
          {"1", "B", "", "/m/Disc 2"},
          {"2", "C", "", "/m/Disc 10"},
          {"2", "D", "", "/m/Disc 2"},
          {"1", "E", "", "/m/Disc 1"}},
         {5, 2, 4, 1, 3},
         "1,2,2,3,3",
         true,
         "1,2,3"},
        // a file without TPOS is on the disc of its folder's files
        {"a file without TPOS beside files with one",
         {{"2", "A", "", "/m/1"}, {"1", "B", "1/2", "/m/1"}, {"1", "C", "2/2", "/m/2"}, {"2", "D", "", "/m/2"}},
         {2, 1, 3, 4},
         "1,1,2,2",
         true,
         "1,2"},
        // a track on no disc whose number no disc repeats carries on the last disc numbered below
        // it, and one numbered before every disc comes first
        {"carrying on",
         {{"2", "A", "", "/m/1"},
          {"1", "B", "1/2", "/m/1"},
          {"1", "C", "2/2", "/m/2"},
          {"2", "D", "", "/m/2"},
          {"5", "E", "", "/m/extra"}},
         {2, 1, 3, 4, 5},
         "1,1,2,2,2"},
        {"TPOS on the first disc alone, numbered through",
         {{"4", "A", "", "/m/Disc 2"},
          {"1", "B", "1/2", "/m/Disc 1"},
          {"5", "C", "", "/m/Disc 2"},
          {"2", "D", "1/2", "/m/Disc 1"}},
         {2, 4, 1, 3},
         "1,1,1,1"},
        {"TPOS on the last disc alone, numbered through",
         {{"4", "A", "2/2", "/m/Disc 2"},
          {"1", "B", "", "/m/Disc 1"},
          {"2", "C", "", "/m/Disc 1"},
          {"5", "D", "2/2", "/m/Disc 2"}},
         {2, 3, 1, 4},
         "1,1,2,2",
         true,
         "1,2"},
        // a folder whose files have no TPOS and repeat a numbered disc's track numbers is a disc
        // of its own, after the numbered discs
        {"TPOS on the first disc alone",
         {{"1", "A", "", "/m/Disc 2"},
          {"2", "B", "1/2", "/m/Disc 1"},
          {"2", "C", "", "/m/Disc 2"},
          {"1", "D", "1/2", "/m/Disc 1"}},
         {4, 2, 1, 3},
         "1,1,2,2",
         true,
         "1,2"},
        // each disc ripped on its own: both "1/1", their folders repeating the track numbers (a
        // file without TPOS on its folder's disc)
        {"equal disc numbers in two folders",
         {{"1", "A", "1/1", "/m/CD2"},
          {"2", "B", "1/1", "/m/CD1"},
          {"2", "C", "", "/m/CD2"},
          {"1", "D", "1/1", "/m/CD1"}},
         {4, 2, 1, 3},
         "1,1,2,2",
         true,
         "1,2"},
        // one folder numbered straight through, TPOS on the first discs alone: the files without
        // one carry on the last disc
        {"one folder, TPOS on the first discs alone",
         {{"1", "A", "1/3", "/m"},
          {"5", "E", "", "/m"},
          {"3", "C", "2/3", "/m"},
          {"6", "F", "", "/m"},
          {"4", "D", "2/3", "/m"},
          {"2", "B", "1/3", "/m"}},
         {1, 6, 3, 5, 2, 4},
         "1,1,2,2,2,2"},
        // one folder, each disc numbered from 1, TPOS on the first alone: the tracks without one
        // repeat its numbers, so they are a disc of their own after it
        {"one folder, TPOS on the first disc alone",
         {{"1", "2-1", "", "/m"}, {"2", "1-2", "1/2", "/m"}, {"2", "2-2", "", "/m"}, {"1", "1-1", "1/2", "/m"}},
         {4, 2, 1, 3},
         "1,1,2,2"},
        // nothing tells the discs apart: by track
        {"one folder, no TPOS", {{"1", "1-1"}, {"2", "1-2"}, {"1", "2-1"}, {"2", "2-2"}}, {1, 3, 2, 4}, "1,1,1,1"},
        {"one disc, one file with a TPOS",
         {{"3", "A", "", "/m"}, {"1", "B", "1/1", "/m"}, {"2", "C", "", "/m"}},
         {2, 3, 1},
         "1,1,1"},
        {"one disc in two folders",
         {{"3", "A", "", "/m/a"}, {"1", "B", "", "/m/b"}, {"4", "C", "", "/m/a"}, {"2", "D", "", "/m/b"}},
         {2, 4, 1, 3},
         "1,1,1,1"},
        // tracks of several albums: their folders tell no discs apart
        {"singles of several albums",
         {{"1", "x", "", "/x"}, {"1", "y", "", "/y"}, {"1/1", "w", "", "/w"}},
         {3, 1, 2},
         "1,1,1",
         false},
        {"singles of several albums, each tagged as its album's one disc",
         {{"2", "x", "1/1", "/x"}, {"1", "y", "1/1", "/y"}, {"2", "z", "1/1", "/z"}, {"1", "w", "1/1", "/x"}},
         {4, 2, 1, 3},
         "1,1,1,1",
         false,
         "1"},
        // a disc is marked with the number its files hold; the others count on from the disc
        // before, past the numbers those hold, and the tracks on no disc have no mark where that
        // count would stand above a disc after them
        {"discs 1 and 3 of a set",
         {{"1", "C", "3/3"}, {"1", "A", "1/3"}, {"2", "B", "1/3"}},
         {2, 3, 1},
         "1,1,2",
         true,
         "1,3"},
        {"discs 2 and 3 alone, and a folder of tracks without a disc number after them",
         {{"1", "C", "3/3", "/m/3"}, {"1", "A", "2/3", "/m/2"}, {"1", "D", "", "/m/x"}, {"1", "B", "", "/m/y"}},
         {2, 1, 3, 4},
         "1,2,3,4",
         true,
         "2,3,4,5"},
        {"tracks on no disc before discs 1 and 2",
         {{"5", "B", "1/2", "/m/1"}, {"1", "A", "", "/m/0"}, {"5", "C", "2/2", "/m/2"}},
         {2, 1, 3},
         "1,2,3",
         true,
         "0,1,2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<AlbumTrack> tracks;
        for (const Track& t : c.tracks)
            tracks.append({t.disc, t.folder, t.track, t.title});
        const AlbumOrder album = OrderAlbum(tracks, c.foldersTell);
        QVector<int> order;
        QStringList discs;
        for (qsizetype i : album.Order) {
            order.append(int(i) + 1);
            discs.append(QString::number(album.Disc[i]));
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(discs.join(','), c.discs);
        EXPECT_EQ(album.Discs, discs.isEmpty() ? 0 : discs.last().toInt());
        if (c.marks) {
            QStringList marks;
            for (int mark : album.Marks)
                marks.append(QString::number(mark));
            EXPECT_EQ(marks.join(',').toStdString(), c.marks);
        }
    }
    EXPECT_EQ(OrderAlbum({}).Discs, 0);
}
