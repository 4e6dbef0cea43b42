// The search's whole-library value lists and their cache files.
#include "common/Global.h"
#include "platform/SettingsStore.h"
#include "search/Searches.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <ostream>

using namespace songdeck;
using namespace songdeck::search;
using test::ReadAll;
using test::WriteAll;

// PrintTo sits in the namespace that QStringList lives in, so googletest finds it by
// argument-dependent lookup and prints a failed list comparison as one bracketed, comma-joined
// line.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(", ").toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

// Each test gets a fresh scratch folder that holds the settings file and also serves as the
// library folder, so the cache files land there.
class SearchCacheTest : public ::testing::Test {
protected:
    // The library folder must be set for SaveSearchCache to write anything; the last test clears
    // it to show that.
    void SetUp() override { g.LibraryFolder = dir.path(); }
    // The written contents below show that index 0 is the artist file and index 1 the album file.
    QString file(int i) const { return dir.file(Searches::CacheFileNames[i]); }
    QStringList artists() const { return state.SearchArtists.Values(); }

    // Members are built in declaration order: the store needs dir, g needs the store, and searches
    // needs state and g.
    test::ScratchDir dir;
    platform::SettingsStore store{dir.file("Songdeck.ini")};
    Global g{store};
    SearchState state;
    Searches searches{state, g};
};

}  // namespace

TEST_F(SearchCacheTest, AddingKeepsTheFirstSpellingAndSkipsOnlyEmptyValues)
{
    // Duplicates are found without regard to case, so "abba" and "ÄRZTE" are dropped in favour of
    // the earlier spelling. Only the empty value is skipped, so " " stays.
    searches.AddSearchArtist("ABBA");
    searches.AddSearchArtist("abba");
    searches.AddSearchArtist("");
    searches.AddSearchArtist(" ");
    searches.AddSearchArtist("Ärzte");
    searches.AddSearchArtist("ÄRZTE");
    EXPECT_EQ(artists(), QStringList({"ABBA", " ", "Ärzte"}));
    EXPECT_EQ(state.SearchArtistCount(), 3);
    // Value(1) is the first value added, so the list's indices start at 1.
    EXPECT_EQ(state.SearchArtists.Value(1), "ABBA");

    // The library feeds the lists through the same operations, with the same rule.
    library::SearchFeed& feed = searches;
    feed.AddSearchAlbum("Y");
    feed.AddSearchAlbum("y");
    feed.AddSearchTitle("Z");
    EXPECT_EQ(state.SearchAlbumCount(), 1);
    EXPECT_EQ(state.SearchTitleCount(), 1);
    // Adding values alone does not mark the arrays dirty. Only SetSearchArraysDirty does.
    EXPECT_FALSE(state.SearchArraysDirty);
    feed.SetSearchArraysDirty();
    EXPECT_TRUE(state.SearchArraysDirty);
}

TEST_F(SearchCacheTest, AnyValueComesBackFromTheCacheAsItWasWritten)
{
    // These cover quotes, every line-end form, backslashes, an embedded NUL, several scripts with
    // an emoji, and edge spaces. Each must survive a line-per-value file unchanged.
    const QStringList odd = {"O'Brien",      "line\r\nbreak",   "lone\rCR",
                             "lone\nLF",     "back\\slash \\n", QString("nul") + QChar(0) + "byte",
                             "Ωμέγα 東京 😀", " spaced "};
    for (const QString& v : odd)
        state.SearchArtists.Add(v);
    state.SearchAlbums.Add("Album");
    state.SearchTitles.Add("Title");
    // Both flags are set so the save can be seen to clear them.
    state.BuildSearchArrays = state.SearchArraysDirty = true;
    searches.SaveSearchCache("42");
    EXPECT_FALSE(state.BuildSearchArrays);
    EXPECT_FALSE(state.SearchArraysDirty);
    // Hidden files are listed too, so a leftover temporary file would show up here.
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.removeAll("Songdeck.ini");
    EXPECT_EQ(files, QStringList({"sf1.scf", "sf2.scf", "sf3.scf"}));  // no temporary file left

    searches.LoadSearchCache("42");
    EXPECT_EQ(artists(), odd);
    EXPECT_EQ(state.SearchTitles.Values(), QStringList({"Title"}));
    EXPECT_FALSE(state.BuildSearchArrays);
    EXPECT_TRUE(state.ArtistCacheOk && state.AlbumCacheOk && state.TitleCacheOk);

    // A cache written for another state of the library is not trusted: the rows rebuild it.
    searches.LoadSearchCache("43");
    EXPECT_TRUE(artists().isEmpty());
    EXPECT_TRUE(state.BuildSearchArrays);
    searches.LoadSearchCache("");
    EXPECT_TRUE(state.BuildSearchArrays);
}

TEST_F(SearchCacheTest, AnIncompleteCacheLeavesTheListsToTheLibrary)
{
    // 2 artists, no album, 1 title.
    state.SearchArtists.Add("A");
    state.SearchArtists.Add("B");
    state.SearchTitles.Add("T");
    searches.SaveSearchCache("7");
    // Each file holds a header line with the marker text, 1 and the key given to the save, then
    // one CRLF-ended line per value. An empty list leaves only the header.
    EXPECT_EQ(ReadAll(file(0)), "SONGDECK-SCF 1 7\r\nA\r\nB\r\n");
    EXPECT_EQ(ReadAll(file(1)), "SONGDECK-SCF 1 7\r\n");
    searches.LoadSearchCache("7");
    EXPECT_TRUE(artists().isEmpty());  // the album file gave no value: the artists go too
    EXPECT_TRUE(state.BuildSearchArrays);
    // The artist file itself was well formed, yet its flag is still cleared.
    EXPECT_FALSE(state.ArtistCacheOk);

    // A missing album file keeps the artists read.
    QFile::remove(file(1));
    // With no album file, the artists and titles load, but albums still need the rows, so the
    // rebuild flag stays set.
    searches.LoadSearchCache("7");
    EXPECT_EQ(artists(), QStringList({"A", "B"}));
    EXPECT_TRUE(state.BuildSearchArrays);

    // The last line without its LF still counts; text after the last line end does not.
    WriteAll(file(0), "SONGDECK-SCF 1 7\r\nX\r\n\r\nY\r");
    WriteAll(file(1), "SONGDECK-SCF 1 7\r\nAl\r\ncut sho");
    WriteAll(file(2), "SONGDECK-SCF 1 7\r\nT\r\n");
    searches.LoadSearchCache("7");
    EXPECT_EQ(artists(), QStringList({"X", "", "Y"}));
    EXPECT_EQ(state.SearchAlbums.Values(), QStringList({"Al"}));
    // All three files gave values, so no rebuild is needed.
    EXPECT_FALSE(state.BuildSearchArrays);

    // Files of another form give no value.
    WriteAll(file(0), "A\nB\n");
    searches.LoadSearchCache("7");
    EXPECT_TRUE(artists().isEmpty());
}

TEST_F(SearchCacheTest, WithoutALibraryNothingIsWrittenAndResetKeepsTheFiles)
{
    state.SearchArtists.Add("A");
    searches.SaveSearchCache("1");
    ASSERT_TRUE(QFile::exists(file(0)));
    // The reset empties the lists in memory but leaves the cache files on disk.
    searches.ResetSearch();
    EXPECT_EQ(state.SearchArtistCount(), 0);
    EXPECT_TRUE(QFile::exists(file(0)));

    // With no library folder the save has nowhere to write. The last check confirms it does not
    // fall back to the current directory.
    g.LibraryFolder.clear();
    state.SearchArtists.Add("B");
    state.BuildSearchArrays = true;
    searches.SaveSearchCache("1");
    EXPECT_TRUE(state.BuildSearchArrays);  // nothing happened
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/sf1.scf"));
}
