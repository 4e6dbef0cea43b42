// Taking tracks from the library list into the playlist: track, artist, album and selection.
#include "NoInfoFixtures.h"
#include "PlaylistFixture.h"

#include "library/LibraryRow.h"
#include "playback/LibraryToPlaylist.h"

#include <QItemSelectionModel>
#include <QTest>

using namespace songdeck;
using namespace songdeck::playback;
namespace MessageScript = platform::MessageScript;

namespace {

class LibraryToPlaylistTest : public test::PlaylistFixture {
protected:
    void SetUp() override
    {
        PlaylistFixture::SetUp();
        commands = std::make_unique<LibraryToPlaylist>(*player, state, engine, libraryView);
    }
    // A library row for a file (the file itself is made by the caller, or missing).
    void row(const QString& path, const QString& artist, const QString& album, const QString& trackNo,
             const QString& title, bool va = false)
    {
        QList<QStandardItem*> cells;
        for (int col = 0; col < library::LibraryColumnCount; ++col)
            cells << new QStandardItem;
        cells[library::ColFileName]->setText(GetFileNamePart(path));
        cells[library::ColArtist]->setText(artist);
        cells[library::ColAlbum]->setText(album);
        cells[library::ColTrack]->setText(trackNo);
        cells[library::ColTitle]->setText(title);
        cells[library::ColVA]->setText(va ? "Yes" : "No");
        cells[library::ColFolder]->setText(GetFolderPart(path));
        library.appendRow(cells);
    }
    void select(std::initializer_list<int> rowsToSelect)  // 1-based
    {
        libraryView->clearSelection();
        for (int r : rowsToSelect) {
            libraryView->selectionModel()->select(library.index(r - 1, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        libraryView->selectionModel()->setCurrentIndex(library.index(*rowsToSelect.begin() - 1, 0),
                                                       QItemSelectionModel::NoUpdate);
    }
    QStringList titles() const
    {
        QStringList t;
        for (int i = 1; i <= rows.rowCount(); ++i)
            t << rows.Row(i).Title;
        return t;
    }
    std::unique_ptr<LibraryToPlaylist> commands;
};

TEST_F(LibraryToPlaylistTest, AlbumTakesItsRowsInTrackOrderAndVariousArtistsAlbumsByTitle)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    const QString m = dir.file("m");
    row(track(m, "10.mp3"), "Band", "Hits", "10", "Ten");
    row(track(m, "va1.mp3"), "Singer", "Hits", "2", "VA Two", true);
    row(track(m, "2.mp3"), "Band", "Hits", "2", "Two");
    row(track(m, "va2.mp3"), "Other", "Hits", "1", "VA One", true);
    row(track(m, "1.mp3"), "Band", "Hits", "1", "One");
    row(track(m, "other.mp3"), "Band", "Other Album", "1", "Elsewhere");
    row(track(m, "case.mp3"), "band", "Hits", "3", "Lower case artist");
    row(track(m, "sampler.mp3"), "Band", "Sampler", "5", "Band on a sampler", true);

    select({3});
    commands->AddAlbum();
    EXPECT_EQ(titles(), (QStringList{"One", "Two", "Ten"}));
    // The first entry of the empty playlist plays at once.
    EXPECT_TRUE(state.IsPlaying);
    EXPECT_EQ(state.PlayingPath, m + "/1.mp3");

    commands->PlayTrack();  // "&Play..." clears first
    select({2});
    commands->PlayAlbum();
    EXPECT_EQ(titles(), (QStringList{"VA One", "VA Two"}));

    select({1});
    commands->PlayArtist();  // exact artist, various-artists rows included
    EXPECT_EQ(titles(), (QStringList{"Ten", "Two", "One", "Elsewhere", "Band on a sampler"}));
    EXPECT_TRUE(MessageScript::Shown().isEmpty());

    // Rows alike in track and title may change places, as the album command's exchange sort
    // leaves them: 2 Song, 2 Song, 1 Intro plays the intro, then the second song, then the first.
    row(track(m, "song-a.mp3"), "Band", "Twice", "2", "Song");
    row(track(m, "song-b.mp3"), "Band", "Twice", "2", "Song");
    row(track(m, "intro.mp3"), "Band", "Twice", "1", "Intro");
    select({9});
    commands->PlayAlbum();
    QStringList files;
    for (int i = 1; i <= rows.rowCount(); ++i)
        files << rows.Row(i).FileName;
    EXPECT_EQ(files, (QStringList{"intro.mp3", "song-b.mp3", "song-a.mp3"}));
}

// An album plays in the album's order (library/AlbumOrder.h), whatever the titles and the list's
// order: a record's sides side by side (a number before the sides, as "0" stands before letters),
// as their files name them where the list keeps only the start of the name ("Side" of "Side A1");
// a box set's discs one after the other, by the discs the files give (TPOS of an ID3v2.4 tag
// mutagen wrote; in one folder, so that TPOS alone tells them), by their folders where they give
// none or where two discs give the same, and in one folder numbered straight through or from 1
// again with TPOS on the first discs alone.
TEST_F(LibraryToPlaylistTest, AlbumPlaysInTheOrderOfItsDiscsAndTracks)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame", "mutagen");
    struct Track {
        const char *folder, *track, *title, *disc;  // the row's track; the file's disc
        const char* fileTrack = "";                 // the file's TRCK, where it has one
    };
    const struct {
        const char* album;
        std::vector<Track> rows;  // in list order
        QStringList inOrder;
    } albums[] = {
        {"Vinyl",
         {{"m", "B2", "Apple", ""},
          {"m", "Side C", "Banana", ""},
          {"m", "A2", "Cherry", ""},
          {"m", "3", "Date", ""},
          {"m", "B1", "Elder", ""},
          {"m", "A1", "Fig", ""}},
         {"Date", "Fig", "Cherry", "Elder", "Apple", "Banana"}},
        {"Box",
         {{"Box", "1/2", "One One", "1/2"},
          {"Box", "1/2", "Two One", "2/2"},
          {"Box", "2/2", "One Two", "1/2"},
          {"Box", "2/2", "Two Two", "2/2"}},
         {"One One", "One Two", "Two One", "Two Two"}},
        {"Ripped",
         {{"Ripped/CD2", "1", "Two One", "1/1"},
          {"Ripped/CD1", "2", "One Two", "1/1"},
          {"Ripped/CD2", "2", "Two Two", "1/1"},
          {"Ripped/CD1", "1", "One One", "1/1"}},
         {"One One", "One Two", "Two One", "Two Two"}},
        {"Through",
         {{"Through", "1", "One", "1/3"},
          {"Through", "5", "Five", ""},
          {"Through", "3", "Three", "2/3"},
          {"Through", "6", "Six", ""},
          {"Through", "4", "Four", "2/3"},
          {"Through", "2", "Two", "1/3"}},
         {"One", "Two", "Three", "Four", "Five", "Six"}},
        {"Again",
         {{"Again", "1", "Two One", ""},
          {"Again", "2", "One Two", "1/2"},
          {"Again", "2", "Two Two", ""},
          {"Again", "1", "One One", "1/2"}},
         {"One One", "One Two", "Two One", "Two Two"}},
        {"Folders",
         {{"Folders/CD 2", "1", "Two One", ""},
          {"Folders/CD 10", "1", "Ten One", ""},
          {"Folders/CD 2", "2", "Two Two", ""},
          {"Folders/CD 1", "2", "One Two", ""},
          {"Folders/CD 1", "1", "One One", ""}},
         {"One One", "One Two", "Two One", "Two Two", "Ten One"}},
        {"Sides",
         {{"Sides", "Side", "Apple", "", "Side B1"},
          {"Sides", "Side", "Zebra", "", "Side A1"},
          {"Sides", "Side", "Mango", "", "Side A2"}},
         {"Zebra", "Mango", "Apple"}},
    };
    for (const auto& a : albums) {
        SCOPED_TRACE(a.album);
        library.removeRows(0, library.rowCount());
        QHash<QString, QString> paths;
        for (const Track& t : a.rows) {
            const QString path = track(dir.file(t.folder), QString(t.title) + ".mp3");
            QString frames;
            if (*t.disc)
                frames += QString("tags.add(TPOS(encoding=3, text='%1'))\n").arg(t.disc);
            if (*t.fileTrack)
                frames += QString("tags.add(TRCK(encoding=3, text='%1'))\n").arg(t.fileTrack);
            if (!frames.isEmpty()) {
                ASSERT_TRUE(test::WriteTagWithMutagen(path, frames, 4));
            }
            paths.insert(t.title, path);
            row(path, "Band", a.album, t.track, t.title);
        }
        select({2});
        commands->PlayAlbum();
        EXPECT_EQ(titles(), a.inOrder);
        EXPECT_EQ(state.PlayingPath, paths.value(a.inOrder.first()));
        commands->AddAlbum();
        EXPECT_EQ(titles(), a.inOrder + a.inOrder);
    }
}

TEST_F(LibraryToPlaylistTest, SingleTrackChecksAndRefusals)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    const QString m = dir.file("m");
    row(m + "/missing.mp3", "Band", "Hits", "1", "Missing");
    row(mpeg2("half.mp3"), "Band", "Hits", "2", "Half");
    row(track(m, "ok.mp3"), "Unknown Artist", "Unknown Album", "3", "Ok");
    row(track(m, "va.mp3"), "Someone", "", "4", "VA", true);

    const struct {
        int row;
        void (LibraryToPlaylist::*command)();
        QString message;
    } cases[] = {
        {1, &LibraryToPlaylist::AddTrack, "File not found: " + m + "/missing.mp3"},
        {2, &LibraryToPlaylist::AddTrack, "Not Mpeg 1/Layer 3: " + dir.file("half.mp3")},
        {3, &LibraryToPlaylist::AddArtist, "Unknown Artist: No Artist known for this Track"},
        {3, &LibraryToPlaylist::AddAlbum, "Unknown Artist/Album: No Artist/Album known for this Track"},
        {4, &LibraryToPlaylist::AddAlbum, "Unknown Album: No Album known for this Track"},
    };
    for (const auto& c : cases) {
        MessageScript::Stop();
        MessageScript::Start();
        select({c.row});
        (commands.get()->*c.command)();
        EXPECT_EQ(shownTexts(), QStringList{c.message});
        EXPECT_EQ(state.PlayListCount, 0);
    }

    // Add Track on a playing playlist appends without touching the current entry or the player.
    select({3});
    commands->AddTrack();
    ASSERT_TRUE(state.IsPlaying);
    commands->AddTrack();
    EXPECT_EQ(state.PlayListCount, 2);
    EXPECT_EQ(state.PlayListCurrent, 1);
    EXPECT_EQ(state.PlayingPath, m + "/ok.mp3");

    // "&Play..." > "&Track" on a missing file leaves an empty playlist behind its message.
    select({1});
    commands->PlayTrack();
    EXPECT_EQ(state.PlayListCount, 0);
    EXPECT_FALSE(state.IsPlaying);

    // No selected row: nothing at all.
    libraryView->clearSelection();
    MessageScript::Stop();
    MessageScript::Start();
    commands->AddTrack();
    commands->AddSelection();
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

TEST_F(LibraryToPlaylistTest, SelectionSkipsWhatCannotPlayAndDoubleClickWaitsForAPlaylistFile)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    const QString m = dir.file("m");
    row(m + "/missing.mp3", "A", "B", "1", "Missing");
    row(track(m, "x.mp3"), "A", "B", "2", "X");
    row(track(m, "y.mp3"), "A", "B", "3", "Y");
    row(track(m, "z.mp3"), "A", "B", "4", "Z");

    select({4, 1, 2});
    commands->AddSelection();  // list order, the missing file skipped without a word
    EXPECT_EQ(titles(), (QStringList{"X", "Z"}));
    EXPECT_EQ(state.PlayingPath, m + "/x.mp3");
    EXPECT_TRUE(MessageScript::Shown().isEmpty());

    select({3});
    state.PlaylistLoading = true;  // a playlist file is being read
    commands->ListDblClick();
    EXPECT_EQ(state.PlayListCount, 2);
    state.PlaylistLoading = false;
    commands->ListDblClick();
    EXPECT_EQ(titles(), (QStringList{"X", "Z", "Y"}));
}

// The library's Play commands start files without a Xing/Info frame, one after the other.
TEST_F(LibraryToPlaylistTest, PlayAlbumPlaysFilesWithoutAnInfoFrameOneAfterTheOther)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame", "ffmpeg", "mutagen");
    state.RandomMode = false;
    const auto kinds = test::NoInfoKinds(false);
    const QStringList paths = test::MakeNoInfoMp3s(dir.path(), "", kinds);
    ASSERT_FALSE(paths.contains(QString()));
    for (size_t i = 0; i < kinds.size(); ++i)
        row(paths[qsizetype(i)], "Band", "No Info", QString::number(i + 1), kinds[i].name);
    select({1});
    commands->PlayAlbum();
    ASSERT_EQ(state.PlayListCount, paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(kinds[size_t(i)].name);
        ASSERT_TRUE(state.IsPlaying) << MessageScript::Shown().value(0).text.toStdString();
        EXPECT_EQ(state.PlayingPath, paths[i]);
        EXPECT_EQ(player->Controls().Time_Slider->Max(), 1);
        const QString playing = paths[i];
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                player->CheckTrackEnd();
                return state.PlayingPath != playing || !state.IsPlaying;
            },
            4000));
    }
    EXPECT_FALSE(state.IsPlaying);
    EXPECT_TRUE(MessageScript::Shown().isEmpty()) << MessageScript::Shown().value(0).text.toStdString();
}

}  // namespace
