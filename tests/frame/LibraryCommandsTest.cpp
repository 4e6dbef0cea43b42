// The Library menu through the main window: Open (new and existing libraries), Clear, Sort, Find,
// and reopening at start-up.
#include "StartedBase.h"

#include "support/LibraryFixtures.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

#include <sys/inotify.h>
#include <unistd.h>

using namespace songdeck;
using namespace songdeck::frame;
namespace MessageScript = platform::MessageScript;
namespace DialogScript = platform::DialogScript;
using platform::MsgIcon;
using platform::SettingsStore;

namespace {

class LibraryCommands : public test::StartedBase {
protected:
    // Three tracks in two album folders (one album with a cover, one of various artists) and a
    // file that only looks like an MP3.
    QString makeMusic()
    {
        const QString root = home.path() + "/Music";
        test::TrackSpec s;
        s.artist = "Artist One";
        s.album = "First";
        s.cover = test::CoverJpeg(80, 4);
        s.title = "Opening";
        test::WriteTrack(root + "/Artist One/First/01 Opening.mp3", s);
        s.title = "Closing";
        s.track = "2";
        test::WriteTrack(root + "/Artist One/First/02 Closing.mp3", s);
        test::TrackSpec v;
        v.artist = "Guest";
        v.album = "Hits";
        v.title = "Hit";
        v.va = true;
        test::WriteTrack(root + "/Hits/01 Hit.mp3", v);
        test::WriteAll(root + "/Hits/readme.mp3", "not audio");
        return root;
    }
    void open(const QString& folder)
    {
        DialogScript::QueueAnswer(folder.isEmpty() ? QStringList{} : QStringList{folder});
        base->MenuItem("mnu_Library_Open")->trigger();
    }
    // A menu command as the user reaches it: the menu states the timer would have refreshed by
    // then are in place first.
    void command(const char* item)
    {
        base->UpdateMenuStates();
        base->MenuItem(item)->trigger();
    }
    QStringList listNames() const
    {
        QStringList names;
        const QAbstractItemModel* m = base->MP3_List->model();
        for (int i = 0; i < m->rowCount(); ++i)
            names.append(m->index(i, 0).data().toString());
        return names;
    }
    platform::MessageRecord lastBox() const
    {
        const auto shown = MessageScript::Shown();
        return shown.isEmpty() ? platform::MessageRecord{} : shown.last();
    }
};

}  // namespace

TEST_F(LibraryCommands, OpeningAFolderWithoutALibraryScansItIntoANewOne)
{
    Base& w = start();
    const QString root = makeMusic();
    open(root);

    EXPECT_EQ(lastBox().title, "MP3-scan report");
    EXPECT_EQ(lastBox().text, "3 MP3 track(s) found in the selected tree.");
    EXPECT_EQ(ctx->global.LibraryFolder, root);
    EXPECT_TRUE(ctx->Library.LibraryOpen());
    EXPECT_TRUE(QFile::exists(root + "/Songdeck.mdb"));
    EXPECT_EQ(listNames(), QStringList({"01 Opening.mp3", "02 Closing.mp3", "01 Hit.mp3"}));
    EXPECT_EQ(w.MP3_List->currentIndex().row(), 0);
    EXPECT_EQ(w.MP3_List->header()->sortIndicatorSection(), library::ColFolder);

    SettingsStore store(SettingsStore::DefaultPath());
    EXPECT_EQ(store.Get("Folders", "Library", ""), root);
    EXPECT_EQ(store.Get("MP3Options01", "MP3LibFolder", ""), root);
    EXPECT_EQ(store.Get("MP3Options01", "MP3inLib", ""), "3");
    EXPECT_EQ(store.Get("MP3Options01", TagOptionKey(10), ""), FactoryTagOptions[10] ? "True" : "False");

    // The search lists hold the new library's values and went to its cache files.
    EXPECT_EQ(ctx->Search.SearchArtists.Values(), QStringList({"Artist One", "Guest"}));
    EXPECT_FALSE(ctx->Search.BuildSearchArrays);
    for (const char* f : {"sf1.scf", "sf2.scf", "sf3.scf"})
        EXPECT_TRUE(QFile::exists(root + "/" + f)) << f;

    // The album with a cover shows its thumbnail; the window is unlocked again.
    EXPECT_EQ(ctx->Library.Thumbnails().Key(ctx->Library.List().RowIcon(0)), "ArtistOne_First");
    EXPECT_EQ(ctx->Library.List().RowIcon(2), 0);
    EXPECT_TRUE(w.TopMenu("mnu_library")->menuAction()->isEnabled());
    EXPECT_TRUE(w.LibraryFrame->isEnabled());
    EXPECT_TRUE(w.LibShield->isHidden());
    EXPECT_TRUE(w.MenusNeedUpdate);
    w.Main_Timer_Timer();
    EXPECT_TRUE(w.MenuItem("mnu_Library_Clear")->isEnabled());
}

// How many times a file of the folder is put in place (a complete file linked or renamed onto its
// name) while the watch lives.
class ReplacementCount {
public:
    ReplacementCount(const QString& folder, const QString& name) : name_(QFile::encodeName(name))
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) < 0)
            ADD_FAILURE() << "cannot watch " << folder.toStdString();
    }
    ~ReplacementCount() { ::close(fd_); }
    int Count()
    {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return count_;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0 && name_ == e->name)
                    ++count_;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }

private:
    int fd_ = -1;
    QByteArray name_;
    int count_ = 0;
};

TEST_F(LibraryCommands, OpeningANewLibraryOfFourAlbumsWritesTheSettingsFileOnce)
{
    start();
    const QString root = home.path() + "/Music";
    for (int i = 0; i < 48; ++i) {
        test::TrackSpec s;
        s.artist = QString("Artist %1").arg(i / 24);
        s.album = QString("Album %1").arg(i / 12);
        s.title = QString("Song %1").arg(i);
        s.track = QString::number(i % 12 + 1);
        test::WriteTrack(QString("%1/%2/%3/%4.mp3").arg(root, s.artist, s.album, s.title), s);
    }
    const QFileInfo settings(SettingsStore::DefaultPath());
    QDir().mkpath(settings.absolutePath());
    ReplacementCount writes(settings.absolutePath(), settings.fileName());
    open(root);
    ASSERT_EQ(ctx->Library.List().Count(), 48);
    EXPECT_EQ(writes.Count(), 1);
    // The one write holds the whole new section.
    SettingsStore store(SettingsStore::DefaultPath());
    EXPECT_EQ(store.Get("Folders", "Library", ""), root);
    EXPECT_EQ(store.Get("MP3Options01", "MP3inLib", ""), "48");
}

TEST_F(LibraryCommands, ClearThenOpenAgainAndRestartShowTheSameRows)
{
    Base& w = start();
    const QString root = makeMusic();
    open(root);
    const QStringList rows = listNames();

    command("mnu_Library_Clear");
    EXPECT_TRUE(listNames().isEmpty());
    EXPECT_EQ(ctx->global.LibraryFolder, "");
    EXPECT_FALSE(ctx->Library.LibraryOpen());
    EXPECT_EQ(ctx->Search.SearchArtistCount(), 0);
    EXPECT_TRUE(QFile::exists(root + "/Songdeck.mdb"));
    EXPECT_TRUE(QFile::exists(root + "/sf1.scf"));
    EXPECT_EQ(w.labSize->text(), "Size:");
    EXPECT_EQ(SettingsStore(SettingsStore::DefaultPath()).Get("Folders", "Library", "x"), "");

    open(root);
    EXPECT_EQ(lastBox().title, "Library load report");
    EXPECT_EQ(lastBox().text, "3 MP3 track(s) in current library.");
    EXPECT_EQ(lastBox().icon, MsgIcon::None);
    EXPECT_EQ(listNames(), rows);
    EXPECT_FALSE(ctx->Search.BuildSearchArrays);  // taken from the cache files
    EXPECT_EQ(ctx->Search.SearchTitleCount(), 3);

    // Start-up with "last used library" reopens it with its load report.
    {
        SettingsStore store(SettingsStore::DefaultPath());
        store.Set("Folders", "Startup", "1");
    }
    base.reset();
    ctx.reset();
    MessageScript::Stop();
    MessageScript::Start();
    start();
    EXPECT_EQ(ctx->global.LibraryFolder, root);
    EXPECT_EQ(listNames(), rows);
    EXPECT_EQ(lastBox().text, "3 MP3 track(s) in current library.");
    EXPECT_TRUE(logLines().contains("Opening " + root + "/Songdeck.mdb"));
}

TEST_F(LibraryCommands, AFolderWithoutTracksGoesBackToThePreviousLibrary)
{
    start();
    const QString root = makeMusic();
    const QString empty = home.path() + "/Empty";
    QDir().mkpath(empty);
    open(root);
    open(empty);
    EXPECT_EQ(lastBox().text, "No valid MP3 tracks found in the selected tree.");
    EXPECT_EQ(lastBox().title, "MP3-scan report");
    EXPECT_FALSE(QFile::exists(empty + "/Songdeck.mdb"));
    EXPECT_EQ(ctx->global.LibraryFolder, root);
    EXPECT_TRUE(ctx->Library.LibraryOpen());
    EXPECT_EQ(listNames().size(), 3);
    EXPECT_EQ(ctx->global.LibraryTrackCount, 3);
    EXPECT_EQ(ctx->Search.SearchArtistCount(), 2);

    // With no library to go back to, none stays open.
    command("mnu_Library_Clear");
    open(empty);
    EXPECT_EQ(ctx->global.LibraryFolder, "");
    EXPECT_EQ(ctx->global.LibraryDatabasePath, "");
    EXPECT_FALSE(ctx->Library.LibraryOpen());
    EXPECT_TRUE(QDir(empty).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(LibraryCommands, CancelTheOpenFolderOrABrokenDatabaseChangeNothing)
{
    start();
    const QString root = makeMusic();
    open(root);
    const int boxes = int(MessageScript::Shown().size());
    open(QString());  // cancelled
    open(root);       // the open library's own folder
    EXPECT_EQ(MessageScript::Shown().size(), boxes);

    const QString broken = home.path() + "/Broken";
    QDir().mkpath(broken);
    test::WriteAll(broken + "/Songdeck.mdb", "an old file of another program");
    open(broken);
    EXPECT_EQ(lastBox().icon, MsgIcon::Exclamation);
    EXPECT_TRUE(lastBox().text.startsWith(broken + "/Songdeck.mdb is not a library database")) << lastBox().text.toStdString();
    EXPECT_EQ(test::ReadAll(broken + "/Songdeck.mdb"), "an old file of another program");
    EXPECT_EQ(ctx->global.LibraryFolder, root);
    EXPECT_EQ(ctx->global.LibraryDatabasePath, root + "/Songdeck.mdb");
    EXPECT_EQ(ctx->global.CurrentOptionSection, "MP3Options01");
    EXPECT_EQ(listNames().size(), 3);
    EXPECT_TRUE(base->TopMenu("mnu_library")->menuAction()->isEnabled());
}

TEST_F(LibraryCommands, SortKeepsTheTrackSelectedAndFindOpensTheSearchPanel)
{
    Base& w = start();
    const QString root = makeMusic();
    open(root);
    w.MP3_List_ColumnClick(library::ColTitle);
    EXPECT_EQ(listNames(), QStringList({"02 Closing.mp3", "01 Hit.mp3", "01 Opening.mp3"}));
    w.MP3_List->setCurrentIndex(w.MP3_List->model()->index(1, 0));
    command("mnu_Library_Sort");
    EXPECT_EQ(listNames(), QStringList({"01 Opening.mp3", "02 Closing.mp3", "01 Hit.mp3"}));
    EXPECT_EQ(w.MP3_List->currentIndex().row(), 2);  // still "01 Hit.mp3"

    command("mnu_Library_Find");
    EXPECT_FALSE(w.MenuItem("mnu_Library_Find")->isEnabled());
    EXPECT_TRUE(w.SearchBox->isVisible());
    w.Command1->click();
    EXPECT_FALSE(w.SearchBox->isVisible());
    EXPECT_TRUE(w.MenuItem("mnu_Library_Find")->isEnabled());

    // A row whose file went away.
    QFile::remove(root + "/Hits/01 Hit.mp3");
    w.MP3_List_Click();
    EXPECT_EQ(lastBox().title, "File not found");
    EXPECT_EQ(lastBox().text, root + "/Hits/01 Hit.mp3");
}
