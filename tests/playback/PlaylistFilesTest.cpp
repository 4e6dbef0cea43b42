// The PlayList menu's file commands on real files: Open, Save, Save As, Merge and Export.
#include "NoInfoFixtures.h"
#include "PlaylistFixture.h"

#include "platform/MediaGraph.h"
#include "platform/RegularFile.h"
#include "playback/PlaylistFiles.h"
#include "support/LibraryFixtures.h"

#include <sys/resource.h>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <csignal>
#include <new>

using namespace songdeck;
using namespace songdeck::playback;
namespace DialogScript = platform::DialogScript;
namespace MessageScript = platform::MessageScript;
using platform::MsgAnswer;

namespace {

// Fixture for the PlayList menu's file commands: it builds one PlaylistFiles over the base
// fixture's player, state, engine and g, and hands it the window parts that each command disables
// and re-enables.
class PlaylistFilesTest : public test::PlaylistFixture {
protected:
    void SetUp() override
    {
        // The base fixture must be set up first, because the window parts and the player passed
        // below come from it.
        PlaylistFixture::SetUp();
        PlaylistFileWindowParts parts;
        parts.Owner = &window;
        // The shield, the view, the menu action and the export action are the widgets the tests
        // check again after each command.
        parts.PlayShield = shield;
        parts.Play_List = playView;
        parts.PlayListMenu = &playlistMenu;
        parts.ExportItem = &exportItem;
        files = std::make_unique<PlaylistFiles>(*player, state, engine, g, parts);
    }
    void TearDown() override
    {
        // The PlaylistFiles is destroyed before the base fixture tears down the player, state and
        // engine it was built from.
        files.reset();
        PlaylistFixture::TearDown();
    }
    // Only the first PlayListCount slots of PlayListPaths form the live list, so the rest are cut
    // off before comparing.
    QStringList paths() const { return state.PlayListPaths.mid(0, state.PlayListCount); }
    QStringList folderEntries(const QString& folder) const
    {
        // Hidden files are listed too, so a leftover dot-named temporary file would fail a
        // comparison; names are sorted, which makes the result comparable to a sorted list.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Stands in for the PlayList menu; tests check that it is enabled again once a command ends.
    QAction playlistMenu;
    // Stands in for the Export menu item; checked as enabled after Export.
    QAction exportItem;
    std::unique_ptr<PlaylistFiles> files;
};

TEST_F(PlaylistFilesTest, OpenOwnFormPlaysTheFirstEntryAndReportsWhatItSkippedInOneMessage)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    const QString music = dir.file("music");
    const QString a = track(music, "a.mp3", tag("A", "Song A"));
    const QString b = track(music, "b.mp3", tag("B", "Song B"));
    const QString list = dir.file("lists/own.m3u");
    QDir().mkpath(dir.file("lists"));
    // Own form with CRLF ends: "||" inside a field stands for a literal "|", a missing file, an
    // entry that is dropped without a message, and an artist holding a backslash.
    test::WriteAll(list, ("#ZELM3U\r\n"
                          "#ZELINF:Ελληνικά | Album | Title || x | 00:01\r\n"
                          + a
                          + "\r\n"
                            "#ZELINF:Gone | Gone | Gone | 00:00\r\n/gone/missing.mp3\r\n"
                            "#ZELINF:Two | Two | Two | 00:02\r\n"
                          + mpeg2("half.mp3")
                          + "\r\n"
                            "#ZELINF:AC\\DC | Live | T | 00:03\r\n"
                          + b + "\r\n")
                             .toUtf8());
    // The queued path is the answer the next file dialog gives, so Open needs no user.
    DialogScript::QueueAnswer({list});
    files->Open();

    ASSERT_EQ(DialogScript::Shown().size(), 1);
    EXPECT_EQ(DialogScript::Shown()[0].title, "Open Playlist");
    // The missing file and the dropped entry leave no path, so only a and b remain, in file order.
    EXPECT_EQ(paths(), (QStringList{a, b}));
    ASSERT_EQ(rows.rowCount(), 2);
    // Row fields come from the info line, not the tag: "Title || x" reads back as "Title | x", and
    // the folder and name are split from the path.
    EXPECT_EQ(rows.Row(1), (PlaylistRow{"Ελληνικά", "Album", "Title | x", "00:01", music, "a.mp3"}));
    // The backslash entry is kept with its row, even though it is also reported below.
    EXPECT_EQ(rows.Row(2).Artist, "AC\\DC");
    // Both problems come in one message under the "Songdeck: " prefix, joined by CRLF, in the
    // order the entries appear in the file.
    EXPECT_EQ(shownTexts(), QStringList{"Songdeck: Cannot find /gone/missing.mp3\r\n"
                                        "AC\\DC | Live | T | 00:03 contains invalid '\\' character."});
    EXPECT_EQ(state.PlaylistFile, list);
    EXPECT_EQ(state.PlaylistFileName, "own.m3u");
    // Opening remembers the playlist's folder both in g and in the settings store under
    // Folders/Playlist.
    EXPECT_EQ(g.PlaylistFolder, dir.file("lists"));
    EXPECT_EQ(store.Get("Folders", "Playlist", ""), dir.file("lists"));
    EXPECT_TRUE(state.IsPlaying);
    EXPECT_EQ(state.PlayingPath, a);
    // After loading, the loading flag is cleared, the menu is re-enabled, the shield is hidden and
    // the view is enabled again.
    EXPECT_FALSE(state.PlaylistLoading);
    EXPECT_TRUE(playlistMenu.isEnabled());
    EXPECT_TRUE(shield->isHidden());
    EXPECT_TRUE(playView->isEnabled());
}

TEST_F(PlaylistFilesTest, OpenPlainListReadsRelativeAndLatin1LinesAndSaveKeepsItsStreams)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    const QString lists = dir.file("lists");
    const QString rel = track(lists + "/sub", "rel.mp3", tag("Rel", "Relative"));
    const QString cafe = track(lists, "Café.mp3", tag("Cafe", "Latin"));
    const QString ete = track(lists, "été.mp3", tag("Ete", "Mixed"));
    const QString list = lists + "/ext.m3u";
    // LF line ends, a Latin-1 name, and a line of UTF-8 and Latin-1 bytes at once.
    test::WriteAll(list,
                   "#EXTM3U\n#EXTINF:1,Rel\nsub/rel.mp3\n#EXTINF:-1,Radio\nhttp://radio.example/live\n"
                   "Caf\xE9.mp3\n\xC3\xA9t\xE9.mp3\n");
    DialogScript::QueueAnswer({list});
    files->Open();

    EXPECT_TRUE(MessageScript::Shown().isEmpty()) << shownTexts().join("\n").toStdString();
    // The relative line resolves against the playlist's folder, and the Latin-1 line comes back as
    // a Unicode name; the stream URL is not a path entry.
    EXPECT_EQ(paths(), (QStringList{rel, lists + "/Café.mp3", ete}));
    ASSERT_EQ(rows.rowCount(), 3);  // built from each file's tag
    EXPECT_EQ(rows.Row(1), (PlaylistRow{"Rel", "Album", "Relative", "00:01", lists + "/sub", "rel.mp3"}));
    EXPECT_EQ(rows.Row(3).Title, "Mixed");
    // The playing entry started before the rows existed: it has its row and texts now.
    ASSERT_TRUE(state.IsPlaying);
    const int playing = player->List().CurrentEntry();
    EXPECT_EQ(state.PlayingArtist, rows.Row(playing).Artist);
    // Entries count from 1 while view rows count from 0, hence the minus one.
    EXPECT_EQ(playView->selectionModel()->selectedRows().value(0).row(), playing - 1);
    // The http line is kept apart as a stream, not as a track.
    ASSERT_EQ(state.PlaylistStreams.size(), 1);

    // Save rewrites the file in the own form, the stream kept after the entries.
    files->Save();
    QStringList lines = QString::fromUtf8(test::ReadAll(list)).split("\r\n");
    // Header, three entries of two lines each, the stream's two lines, and an empty string after
    // the final CRLF: 1 + 6 + 2 + 1 = 10.
    EXPECT_EQ(lines.size(), 1 + 6 + 2 + 1);
    EXPECT_EQ(lines[0], "#ZELM3U");
    // Indices 7 and 8 follow the header and the six entry lines, so the stream is written after
    // every entry.
    EXPECT_EQ(lines.mid(7, 2), (QStringList{"#EXTINF:-1,Radio", "http://radio.example/live"}));
    EXPECT_TRUE(MessageScript::Shown().isEmpty());

    // A new playlist saved over that file: the user decides about the stream.
    player->ClearPlaylist();
    player->Stop();
    append(cafe);
    // Answering No to the question about the old file's stream leaves it out of the rewritten
    // file, as the check at the end shows.
    MessageScript::QueueAnswer(MsgAnswer::No);
    files->Save();
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].title, "Save Playlist");
    EXPECT_TRUE(MessageScript::Shown()[0].text.contains("http://radio.example/live"));
    lines = QString::fromUtf8(test::ReadAll(list)).split("\r\n");
    // The single entry's info line is built from the track's tag and length.
    EXPECT_EQ(lines, (QStringList{"#ZELM3U", "#ZELINF:Artist | Album | Title | 00:01", cafe, ""}));
}

// Writing past this many bytes fails, as on a full disk, for as long as it lives.
class FileSizeLimit {
public:
    // The soft limit is lowered while the hard limit is kept, so the destructor can raise the soft
    // limit back up.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending
        // the test process.
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit and then the earlier handler, so later tests write freely again.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }

private:
    // The limits in force before this object was created.
    rlimit saved_{};
    // The SIGXFSZ handler in force before this object was created.
    void (*previous_)(int) = nullptr;
};

TEST_F(PlaylistFilesTest, TheEndOfATrackNeverReachesTheNextPlaylist)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    const QString music = dir.file("music");
    const QString a = track(music, "a.mp3", tag("A", "Song A"));
    const QString b = track(music, "b.mp3", tag("B", "Song B"));
    const QString first = dir.file("first.m3u"), second = dir.file("second.m3u");
    test::WriteAll(first, (a + "\r\n").toUtf8());
    test::WriteAll(second, (b + "\r\n").toUtf8());

    // The first playlist's track plays to its end; the graph has said so, the player not yet
    // acted on it, when the second playlist opens.
    DialogScript::QueueAnswer({first});
    files->Open();
    ASSERT_EQ(state.PlayingPath, a);
    // Waits, up to 5 s, until the graph reports the end of a; CheckTrackEnd is not called in
    // between, so that end stays unhandled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.Graph && state.Graph->Ended(); }, 5000));
    DialogScript::QueueAnswer({second});
    files->Open();
    EXPECT_EQ(state.PlayingPath, b);
    ASSERT_TRUE(state.IsPlaying);
    // Opening the second playlist must not carry over the first graph's ended state.
    EXPECT_FALSE(state.Graph->Ended());
    QTest::qWait(300);
    // Had the old end carried over, this tick would treat b as finished and move on or stop.
    player->CheckTrackEnd();  // the main timer's tick: the new track goes on
    EXPECT_EQ(state.PlayingPath, b);
    EXPECT_TRUE(state.IsPlaying);
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

// A playlist whose first entry has no Xing/Info frame starts with that entry, whether a file
// with the frame follows it or not, and each playlist opened after another starts its own.
TEST_F(PlaylistFilesTest, OpenPlaysAFirstEntryWithoutAnInfoFrame)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    // A one-second CBR track without a Xing/Info frame; an empty path means it could not be made.
    const QString noInfo = test::MakeNoInfoMp3(dir.path(), "noinfo.mp3", {.name = "CBR"}, 1.0, nullptr);
    const QString withInfo = track(dir.file("music"), "info.mp3");
    ASSERT_FALSE(noInfo.isEmpty());
    const QString both = dir.file("both.m3u"), alone = dir.file("alone.m3u");
    test::WriteAll(both, (noInfo + "\r\n" + withInfo + "\r\n").toUtf8());
    test::WriteAll(alone, (noInfo + "\r\n").toUtf8());
    // Alternating the two lists means each open follows a different list, with and without a
    // second entry.
    for (const QString& list : {both, alone, both, alone}) {
        SCOPED_TRACE(list.toStdString());
        DialogScript::QueueAnswer({list});
        files->Open();
        ASSERT_TRUE(state.IsPlaying);
        EXPECT_EQ(state.PlayingPath, noInfo);
        // PlayListCurrent counts from 1, so the first entry is 1.
        EXPECT_EQ(state.PlayListCurrent, 1);
        // The slider's maximum follows the one-second length given when the track was made.
        EXPECT_EQ(player->Controls().Time_Slider->Max(), 1);
    }
    // The entry plays to its end; the main timer's tick then ends the run of the last list.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Nothing else ticks in a test, so each poll runs the main timer's end check itself
            // until playing stops.
            player->CheckTrackEnd();
            return !state.IsPlaying;
        },
        4000));
    // The run ends with TrackEnded set and no message shown.
    EXPECT_TRUE(state.TrackEnded);
    EXPECT_TRUE(MessageScript::Shown().isEmpty()) << MessageScript::Shown().value(0).text.toStdString();
}

TEST_F(PlaylistFilesTest, SaveAsOverAnExistingFileThatCannotBeWrittenKeepsTheOldFile)
{
    const QString folder = dir.file("lists");
    QDir().mkpath(folder);
    const QString target = folder + "/old.m3u";
    // 14 bytes, well under the 64-byte limit, so any failure comes from writing the new 50-entry
    // list.
    test::WriteAll(target, "#ZELM3U\r\nold\r\n");
    for (int i = 0; i < 50; ++i)
        append(QStringLiteral("/music/track %1.mp3").arg(i));

    DialogScript::QueueAnswer({target});
    {
        // The limit lasts only for this block, so the second SaveAs below runs with no limit.
        FileSizeLimit full(64);
        files->SaveAs();
    }
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].title, "Save Playlist");
    // The message names the target and says the old file is left as it was.
    EXPECT_TRUE(MessageScript::Shown()[0].text.startsWith("The playlist could not be saved to " + target));
    EXPECT_TRUE(MessageScript::Shown()[0].text.endsWith("The file was left as it was."));
    EXPECT_EQ(test::ReadAll(target), "#ZELM3U\r\nold\r\n");
    // The failed write leaves the folder with the old file alone, hidden files included.
    EXPECT_EQ(folderEntries(folder), QStringList{"old.m3u"}) << "no temporary file is left";
    // A failed save does not make the target the current playlist file.
    EXPECT_EQ(state.PlaylistFile, "");
    const platform::DialogRecord shown = DialogScript::Shown().value(0);
    EXPECT_EQ(shown.kind, platform::DialogKind::Save);
    EXPECT_EQ(shown.title, "Save Playlist As");
    EXPECT_TRUE(shown.filter.startsWith("Songdeck Playlist Files"));

    // With room on the disk the same command replaces the file.
    DialogScript::QueueAnswer({target});
    files->SaveAs();
    EXPECT_EQ(state.PlaylistFile, target);
    // One header line plus an info line and a path line for each of the 50 entries: 1 + 50 × 2 =
    // 101 CRLFs.
    EXPECT_EQ(QString::fromUtf8(test::ReadAll(target)).count("\r\n"), 101);
    // The file that replaced the old one is readable by others.
    EXPECT_EQ(QFileInfo(target).permissions() & QFile::ReadOther, QFile::ReadOther);
}

TEST_F(PlaylistFilesTest, MergeAppendsEveryEntryOnceAndLeavesThePlaylistFileAlone)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    const QString music = dir.file("music");
    const QString first = track(music, "first.mp3", tag("First", "One"));
    append(first, "First", "One");
    const QString own = dir.file("own.m3u");
    test::WriteAll(own, "#ZELM3U\r\nunchanged\r\n");
    // Merge must leave this file and PlaylistFolder as they are, so both are set to known values
    // first.
    state.PlaylistFile = own;
    g.PlaylistFolder = "/start";

    // "No" ends the command before any dialog.
    MessageScript::QueueAnswer(MsgAnswer::No);
    // The first Merge shows its question and the queued No stops it, so no file dialog is queued
    // or shown.
    files->Merge();
    EXPECT_TRUE(DialogScript::Shown().isEmpty());

    const QString a = track(music, "a.mp3", tag("Tag A", "A"));
    const QString b = track(music, "b.mp3", tag("Tag B", "B"));
    const QString merged = dir.file("merge.m3u");
    test::WriteAll(merged, ("#ZELM3U\r\n#ZELINF:Info A | X | A | 00:01\r\n" + a
                            + "\r\n"
                              "#ZELINF:Info B | X | B | 00:01\r\n"
                            + b + "\r\n")
                               .toUtf8());
    const QString plain = dir.file("plain.m3u");
    test::WriteAll(plain, "music/b.mp3\r\n");
    // One file dialog answer for each of the two Merges that follow, used in order.
    DialogScript::QueueAnswer({merged});
    DialogScript::QueueAnswer({plain});
    files->Merge();
    files->Merge();

    const QStringList shownTitles = [] {
        QStringList t;
        for (const auto& m : MessageScript::Shown())
            t << m.title;
        return t;
    }();
    // Each of the three Merge calls shows one "Merging Playlists" message.
    EXPECT_EQ(shownTitles, (QStringList{"Merging Playlists", "Merging Playlists", "Merging Playlists"}));
    EXPECT_EQ(DialogScript::Shown().value(0).filter.left(23), "Songdeck Playlist Files");
    // The plain list's relative line resolves against its own folder, and b is appended a second
    // time instead of being skipped.
    EXPECT_EQ(paths(), (QStringList{first, a, b, b}));
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_EQ(rows.Row(2).Artist, "Info A");  // from the info line
    EXPECT_EQ(rows.Row(4).Artist, "Tag B");   // from the file's tag
    EXPECT_EQ(test::ReadAll(own), "#ZELM3U\r\nunchanged\r\n");
    EXPECT_EQ(g.PlaylistFolder, "/start");
    // Merging does not start playback and leaves the view visible.
    EXPECT_FALSE(state.IsPlaying);
    EXPECT_TRUE(playView->isVisible());
}

TEST_F(PlaylistFilesTest, ExportAsksBeforeReplacingAndReportsFilesThatFailedToCopy)
{
    const QString target = dir.file("export");
    QDir().mkpath(target);
    // A file already in the target that has no entry of its own, to check that Export asks before
    // replacing it.
    test::WriteAll(target + "/a.mp3", "the user's own a.mp3");
    QDir().mkpath(dir.file("one"));
    QDir().mkpath(dir.file("two"));
    test::WriteAll(dir.file("one/a.mp3"), "first a");
    test::WriteAll(dir.file("one/b.mp3"), "first b");
    test::WriteAll(dir.file("two/b.mp3"), "second b");
    append(dir.file("one/a.mp3"));
    append(dir.file("one/b.mp3"));
    append(dir.file("one/b.mp3"));  // the same file twice: copied once, no question
    append(dir.file("two/b.mp3"));
    append(dir.file("gone/c.mp3"));
    // Its source is its own target, so it raises no question.
    append(target + "/a.mp3");  // already in the target folder

    DialogScript::QueueAnswer({target});
    MessageScript::QueueAnswer(MsgAnswer::No);   // keep the user's a.mp3
    MessageScript::QueueAnswer(MsgAnswer::Yes);  // the later b.mp3 replaces the earlier copy
    files->Export();

    // The No answer kept the user's file; the later b was copied over the earlier one after the
    // Yes answer.
    EXPECT_EQ(test::ReadAll(target + "/a.mp3"), "the user's own a.mp3");
    EXPECT_EQ(test::ReadAll(target + "/b.mp3"), "second b");
    EXPECT_EQ(folderEntries(target), (QStringList{"a.mp3", "b.mp3"}));
    const auto shown = MessageScript::Shown();
    ASSERT_EQ(shown.size(), 3);
    // The question names the existing target file and the source that would replace it.
    EXPECT_EQ(shown[0].text, target + "/a.mp3 already exists.\r\nReplace it with " + dir.file("one/a.mp3") + "?");
    // The question's default is its second button.
    EXPECT_EQ(shown[0].defaultButton, platform::MsgDefault::Second);
    EXPECT_EQ(shown[1].title, "Export Tracks");
    EXPECT_EQ(shown[2].title, "Export Tracks");
    // The count covers all six appended entries, including the duplicate and the file already in
    // the target; only the missing one failed.
    EXPECT_TRUE(shown[2].text.startsWith("1 of 6 tracks could not be copied to " + target + ":\r\n"
                                         + dir.file("gone/c.mp3") + ": "));
    // Export re-enables its menu item when it ends.
    EXPECT_TRUE(exportItem.isEnabled());
}

TEST_F(PlaylistFilesTest, ExportTakesTheLongestNames)
{
    const QString target = dir.file("export");
    QDir().mkpath(target);
    QDir().mkpath(dir.file("music"));
    for (const QString& name : test::LongTrackNames()) {
        // Each file holds its own name, so the check below can tell the copies apart.
        test::WriteAll(dir.file("music/" + name), name.toUtf8());
        append(dir.file("music/" + name));
    }
    DialogScript::QueueAnswer({target});
    files->Export();
    // Every long name copies without a message.
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
    QStringList names = test::LongTrackNames();
    names.sort();
    EXPECT_EQ(folderEntries(target), names);
    for (const QString& name : names)
        EXPECT_EQ(test::ReadAll(target + "/" + name), name.toUtf8());
}

TEST_F(PlaylistFilesTest, SaveLeavesOutATrackWhoseNameHoldsALineBreakAndSaysSo)
{
    // A path with a real line feed, which would break the one-entry-per-line file format.
    const QString broken = "/music/two\nlines.mp3";
    append("/music/a.mp3");
    append(broken);
    append("/music/z.mp3");
    const QString target = dir.file("list.m3u");
    DialogScript::QueueAnswer({target});
    files->SaveAs();
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].title, "Save Playlist");
    // The left-out name is shown with its line break written as a backslash and n, after an
    // explanation naming the target.
    EXPECT_EQ(MessageScript::Shown()[0].text,
              "These tracks were left out of " + target
                  + ": a line break in a name cannot stand in a playlist file. Rename them to keep them in it.\r\n"
                    "/music/two\\nlines.mp3");
    const QString text = QString::fromUtf8(test::ReadAll(target));
    EXPECT_TRUE(text.contains("/music/a.mp3\r\n"));
    EXPECT_TRUE(text.contains("/music/z.mp3\r\n"));
    // No piece of the broken name reaches the file.
    EXPECT_FALSE(text.contains("lines.mp3"));
    EXPECT_EQ(paths().size(), 3);  // the playlist itself keeps the track
}

TEST_F(PlaylistFilesTest, AFifoIsNeitherReadAsAPlaylistNorOpenedAsAnEntry)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    const QString music = dir.file("music");
    const QString a = track(music, "a.mp3", tag("A", "Song A"));
    // Two FIFOs: one named as a playlist entry, one used as a playlist itself.
    test::Fifo entry(music + "/fifo.mp3");
    test::Fifo list(dir.file("fifo.m3u"));
    const QString own = dir.file("own.m3u");
    test::WriteAll(own, ("#ZELM3U\r\n#ZELINF:F | F | F | 00:01\r\n" + entry.path()
                         + "\r\n#ZELINF:A | Album | Song A | 00:01\r\n" + a + "\r\n")
                            .toUtf8());
    const QString plain = dir.file("plain.m3u");
    test::WriteAll(plain, "music/fifo.mp3\nmusic/a.mp3\n");
    for (const QString& file : {own, plain}) {
        SCOPED_TRACE(file.toStdString());
        // The own form and the plain form must give the same result for the same two entries.
        const PlaylistRead read = ReadPlaylistEntries(file, engine, true);
        EXPECT_TRUE(read.Readable);
        EXPECT_EQ(read.Paths, QStringList{a});
        EXPECT_EQ(read.Rows.size(), 1);
        // The FIFO entry is reported as not a file and skipped; the real track is kept.
        EXPECT_EQ(read.Problems, QStringList{entry.path() + " is not a file."});
    }
    const PlaylistRead fromFifo = ReadPlaylistEntries(list.path(), engine, true);
    EXPECT_FALSE(fromFifo.Readable);
    // A FIFO as the playlist itself is unreadable, with the same not-a-file reason the platform
    // gives.
    EXPECT_EQ(fromFifo.Error, platform::NotAFileReason());

    // Open and Merge through the menu: the FIFO is told, the track plays; a FIFO chosen as the
    // playlist itself is refused like any choice that is no file.
    DialogScript::QueueAnswer({own});
    files->Open();
    EXPECT_EQ(paths(), QStringList{a});
    EXPECT_EQ(shownTexts(), QStringList{"Songdeck: " + entry.path() + " is not a file."});
    DialogScript::QueueAnswer({plain});
    files->Merge();
    // The plain list's entries resolve against its folder, so a is appended again.
    EXPECT_EQ(paths(), (QStringList{a, a}));
    DialogScript::QueueAnswer({list.path()});
    files->Open();
    // Refusing the FIFO as a playlist leaves the list unchanged.
    EXPECT_EQ(paths(), (QStringList{a, a}));
    EXPECT_FALSE(entry.Tripped());
    // Neither FIFO reports Tripped after all the reads and commands above.
    EXPECT_FALSE(list.Tripped());
}

TEST_F(PlaylistFilesTest, AFileThatIsNoPlaylistIsRefusedBeforeThePlaylistChanges)
{
    // Two thousand repeats of a line that names no track.
    QByteArray controls;
    for (int i = 0; i < 2000; ++i)
        controls += "\x01\x02 not text \x1b[0m\n";

    const struct {
        const char* name;
        QByteArray bytes;
        bool playlist;
    } cases[] = {
        {"audio", test::TrackBytes(test::TrackSpec{}), false},  // an MP3 named .m3u
        {"picture", test::CoverJpeg(64, 1), false},
        {"control characters", controls, false},
        {"empty", "", true},
        {"comments only", "#EXTM3U\n# nothing yet\n", true},
        {"one good line among control characters", controls + "track.mp3\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.file(QString::fromLatin1(c.name) + ".m3u");
        test::WriteAll(file, c.bytes);
        const PlaylistRead read = ReadPlaylistEntries(file, engine, true);
        EXPECT_EQ(read.Readable, c.playlist) << read.Error.toStdString();
        // None of these cases yields a path, including the one with a track line, as that file
        // does not exist.
        EXPECT_TRUE(read.Paths.isEmpty());
        QString why;
        // IsPlaylistContent must agree with ReadPlaylistEntries, and its reason must match the
        // read error word for word.
        EXPECT_EQ(IsPlaylistContent(file, &why), c.playlist);
        if (!c.playlist) {
            EXPECT_EQ(read.Error, "It is not a playlist: no line of it can name a track.");
            EXPECT_EQ(why, read.Error);
        }
    }

    append("/music/kept.mp3");
    // The refusal comes before the list is touched, so the entry appended first survives.
    DialogScript::QueueAnswer({dir.file("picture.m3u")});
    files->Open();
    // The read error follows a line naming the file, under the "Open Playlist: " prefix.
    EXPECT_EQ(shownTexts(),
              QStringList{"Open Playlist: The playlist " + dir.file("picture.m3u")
                          + " could not be read.\r\nIt is not a playlist: no line of it can name a track."});
    EXPECT_EQ(paths(), QStringList{"/music/kept.mp3"});
    EXPECT_EQ(state.PlaylistFile, "");
}

TEST_F(PlaylistFilesTest, AMillionShortLinesAreReadInMemoryOfTheEntriesKept)
{
    // One-letter lines name no track here: each is told, none is kept. The reading runs in a
    // process of its own, which reports how far its memory grew.
    const QString list = dir.file("letters.m3u");
    QByteArray letters;
    // Each line is one letter and a line feed, two bytes, so a million lines take exactly
    // 2,000,000 bytes.
    letters.reserve(2'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        letters += char('a' + i % 26);
        letters += '\n';
    }
    test::WriteAll(list, letters);
    QProcess child;
    // Under AddressSanitizer freed memory waits in a quarantine before it is used again: without
    // one, the high-water mark tells what the reading holds.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Existing AddressSanitizer options are kept and the quarantine settings are added after them.
    QStringList asan = environment.value("ASAN_OPTIONS").split(':', Qt::SkipEmptyParts);
    asan << "quarantine_size_mb=0"
         << "thread_local_quarantine_size_kb=0";
    environment.insert("ASAN_OPTIONS", asan.join(':'));
    child.setProcessEnvironment(environment);
    // The child program reads the list given as its argument and prints four numbers on standard
    // output.
    child.start(SONGDECK_PLAYLIST_CHILD, {list});
    // Allows up to 300,000 ms, that is five minutes, for the child to finish.
    ASSERT_TRUE(child.waitForFinished(300000)) << child.errorString().toStdString();
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const QStringList words = QString::fromLatin1(child.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(words.size(), 4);
    EXPECT_EQ(words[0].toInt(), 0);          // entries kept
    EXPECT_EQ(words[1].toInt(), 1'000'000);  // problems told
    // The last two numbers are the memory figures in kB before and after the reading, so their
    // difference is the growth.
    const qint64 grownKb = words[3].toLongLong() - words[2].toLongLong();
    // Held whole, the file and its lines took some 285 times its 2 MB.
    EXPECT_LT(grownKb, 64 * 1024) << "the reading grew by " << grownKb << " kB";
}

TEST_F(PlaylistFilesTest, ALongListIsCheckedInFileOrder)
{
    // Long enough for the checks to be shared among threads.
    const QString folder = dir.file("long");
    QDir().mkpath(folder);
    // Three CBR frames make a track that is short but readable.
    const QByteArray layer3 = test::CbrStream(test::FrameSpec{}, 3);
    const QString half = mpeg2("half.mp3");
    QByteArray list;
    QStringList expected, missing;
    for (int i = 0; i < 1000; ++i) {
        const QString name = QStringLiteral("%1.mp3").arg(i);
        // Of 1000 lines, 143 have i % 7 == 3 and name no file, and 143 have i % 7 == 5 and link to
        // the half file; the other 714 are real tracks.
        if (i % 7 == 3) {
            missing << "Cannot find " + folder + "/" + name;
        } else if (i % 7 == 5) {
            // Entries linked to the half file are neither kept nor reported, as the expected lists
            // below show.
            QFile::link(half, folder + "/" + name);
        } else {
            test::WriteAll(folder + "/" + name, layer3);
            expected << folder + "/" + name;
        }
        list += name.toUtf8() + "\n";
    }
    test::WriteAll(folder + "/long.m3u", list);
    const PlaylistRead read = ReadPlaylistEntries(folder + "/long.m3u", engine, true);
    // Paths, rows and problems must all come out in the list's line order, whichever threads
    // checked them.
    EXPECT_EQ(read.Paths, expected);
    EXPECT_EQ(read.Rows.size(), expected.size());
    EXPECT_EQ(read.Problems, missing);
    // 20 of the 143 problems are listed, plus one summary line: 21 lines, the last saying 143 − 20
    // = 123 more.
    EXPECT_EQ(ProblemsText(read.Problems).split("\r\n").size(), 21);
    EXPECT_TRUE(ProblemsText(read.Problems).endsWith("... and 123 more."));
}

TEST_F(PlaylistFilesTest, AnEntryThroughALinkAndDotDotIsTheFileTheFileSystemNames)
{
    // The playlist lies in music/, where link leads to elsewhere/sub: "link/../x.mp3" is
    // elsewhere/x.mp3, which is what the entry plays and its row shows, not music/x.mp3.
    const QString root = dir.file("linked");
    QDir().mkpath(root + "/elsewhere/sub");
    QDir().mkpath(root + "/music");
    ASSERT_TRUE(QFile::link(root + "/elsewhere/sub", root + "/music/link"));
    test::TrackSpec behind;
    behind.title = "Behind the link";
    test::WriteTrack(root + "/elsewhere/x.mp3", behind);
    test::TrackSpec named;
    named.title = "Named by the text";
    test::WriteTrack(root + "/music/x.mp3", named);
    test::WriteAll(root + "/music/list.m3u", "link/../x.mp3\n");

    const PlaylistRead read = ReadPlaylistEntries(root + "/music/list.m3u", engine, true);
    // The path keeps its text form with the link and "..", joined to the playlist's folder and not
    // folded.
    EXPECT_EQ(read.Paths, QStringList{root + "/music/link/../x.mp3"});
    ASSERT_EQ(read.Rows.size(), 1);
    // The row's title shows the file reached through the link, not music/x.mp3.
    EXPECT_EQ(read.Rows[0].Title, "Behind the link");
    EXPECT_TRUE(read.Problems.isEmpty()) << read.Problems.join("; ").toStdString();
}

TEST_F(PlaylistFilesTest, ACheckThatThrowsFailsItsEntryAloneOnEveryThread)
{
    // Memory runs out while some entries are checked, on whichever thread checks them: those
    // entries are reported as not read, every other entry is taken in order, and the program
    // goes on.
    const QString folder = dir.file("throwing");
    QDir().mkpath(folder);
    const QByteArray layer3 = test::CbrStream(test::FrameSpec{}, 3);
    QByteArray list;
    QStringList expected, failed;
    for (int i = 0; i < 1000; ++i) {
        const QString path = folder + QStringLiteral("/%1.mp3").arg(i);
        test::WriteAll(path, layer3);
        (i % 10 == 4 ? failed : expected) << path;
        list += path.toUtf8() + "\n";
    }
    test::WriteAll(folder + "/list.m3u", list);
    std::atomic<int> thrown{0};
    // The probe runs as each entry is checked, on whichever thread checks it; the thrown count is
    // atomic because of that.
    SetEntryCheckProbe([&](const QString& path) {
        if (failed.contains(path)) {  // read alike by every thread
            ++thrown;
            throw std::bad_alloc();
        }
    });
    const PlaylistRead read = ReadPlaylistEntries(folder + "/list.m3u", engine, true);
    // The probe is cleared before any check can fail, so no later read runs it.
    SetEntryCheckProbe({});
    // Each marked entry throws exactly once, so an entry that failed is not checked again.
    EXPECT_EQ(thrown.load(), 100);
    EXPECT_EQ(read.Paths, expected);
    EXPECT_EQ(read.Rows.size(), expected.size());
    QStringList problems;
    for (const QString& path : failed)
        problems << path + ": there was not enough memory to read it.";
    // Each failed entry gets its own memory message, in file order, and every other entry is kept.
    EXPECT_EQ(read.Problems, problems);
}

}  // namespace
