// The Tracks menu's file commands through the main window: the playlist follows renamed, moved
// and replaced files, long jobs lock the window, the Delete key removes a track.
#include "StartedBase.h"

#include "library/LibraryText.h"
#include "playback/PlaylistModel.h"
#include "support/LibraryFixtures.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>
#include <QTreeView>

#include <sys/stat.h>

using namespace songdeck;
using namespace songdeck::frame;
namespace MessageScript = platform::MessageScript;
namespace DialogScript = platform::DialogScript;
using platform::MsgAnswer;

namespace {

class BaseFiles : public test::StartedBase {
protected:
    // An artist album of two tracks, one of them also on a various-artists album of the same
    // name, and a library opened on them.
    void openMusic()
    {
        start();
        root = home.path() + "/Music";
        test::TrackSpec s;
        s.artist = "Artist One";
        s.album = "First";
        s.title = "Opening";
        opening = test::WriteTrack(root + "/in/opening.mp3", s);
        s.title = "Closing";
        s.track = "2";
        closing = test::WriteTrack(root + "/in/closing.mp3", s);
        s.title = "Guest Song";
        s.track = "3";
        s.va = true;
        guest = test::WriteTrack(root + "/in/guest.mp3", s);
        DialogScript::QueueAnswer({root});
        base->MenuItem("mnu_Library_Open")->trigger();
        ASSERT_EQ(ctx->Library.List().Count(), 3);
        MessageScript::Stop();
        MessageScript::Start();
    }
    int rowOf(const QString& path)
    {
        for (int i = 0; i < ctx->Library.List().Count(); ++i) {
            if (ctx->Library.List().Row(i).Path() == path)
                return i;
        }
        return -1;
    }
    void addToPlaylist(const QString& path) { base->Add_To_PlayList(path, rowOf(path) + 1); }
    QString playlistRowPath(int entry)
    {
        const playback::PlaylistRow& r = base->PlaylistModel->Row(entry);
        return r.Folder + "/" + r.FileName;
    }
    void trigger(const char* item) { base->MenuItem(QString::fromLatin1(item))->trigger(); }

    QString root, opening, closing, guest;
};

}  // namespace

TEST_F(BaseFiles, RenamingKeepsTheFirstPlaylistEntryOfTheFileInStep)
{
    openMusic();
    addToPlaylist(opening);
    addToPlaylist(opening);
    addToPlaylist(closing);

    ctx->Library.SelectRow(rowOf(opening));
    trigger("mnu_Library_Rename_Track");
    const QString renamed = root + "/in/Artist One - First - 01 - Opening.mp3";
    EXPECT_TRUE(QFile::exists(renamed));
    EXPECT_EQ(ctx->Player.PlayListPaths, QStringList({renamed, opening, closing}));
    EXPECT_EQ(playlistRowPath(1), renamed);
    EXPECT_EQ(playlistRowPath(2), opening);

    // The album family: both artist tracks and the artist's various-artists track.
    ctx->Library.SelectRow(rowOf(closing));
    trigger("mnu_Library_Rename_Album");
    EXPECT_TRUE(QFile::exists(root + "/in/Artist One - First - 02 - Closing.mp3"));
    EXPECT_TRUE(QFile::exists(root + "/in/First - 03 - Artist One - Guest Song.mp3"));
    EXPECT_EQ(ctx->Player.PlayListPaths[2], root + "/in/Artist One - First - 02 - Closing.mp3");
    EXPECT_EQ(playlistRowPath(3), root + "/in/Artist One - First - 02 - Closing.mp3");
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

TEST_F(BaseFiles, AReplacedFileLeavesThePlaylistAndTheLibrary)
{
    openMusic();
    // A second copy of the opening track, already under the pattern name, in the library too.
    test::TrackSpec s;
    s.artist = "Artist One";
    s.album = "First";
    s.title = "Opening";
    const QString named = test::WriteTrack(root + "/in/Artist One - First - 01 - Opening.mp3", s);
    ctx->Engine.ReadTagV2(named);
    ASSERT_GE(base->Library().AddTrack(library::RowFromTag(ctx->Engine.Tag2Info, named), false), 0);
    addToPlaylist(named);
    addToPlaylist(opening);
    ctx->global.LibraryTrackCount = 4;

    MessageScript::QueueAnswer(MsgAnswer::Yes);
    ctx->Library.SelectRow(rowOf(opening));
    // The main timer would bring the menus up to date in the event round in which the job ends:
    // the flag the job left for it is what is looked at.
    base->Main_Timer->stop();
    trigger("mnu_Library_Rename_Track");
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].title, "Confirm replacement");
    EXPECT_EQ(ctx->Player.PlayListPaths, QStringList{named});
    EXPECT_EQ(ctx->Player.PlayListCount, 1);
    EXPECT_EQ(playlistRowPath(1), named);
    EXPECT_EQ(ctx->Library.List().Count(), 3);
    EXPECT_EQ(ctx->global.LibraryTrackCount, 3);
    EXPECT_FALSE(QFile::exists(opening));
    EXPECT_TRUE(base->MenusNeedUpdate);
}

TEST_F(BaseFiles, RelocateAllLocksTheWindowSortsAndFindsTheTrackAgain)
{
    openMusic();
    addToPlaylist(guest);
    ctx->Library.SelectRow(rowOf(guest));
    bool lockedWhileRunning = false;
    QMetaObject::Connection watch = QObject::connect(base->LibraryModel, &QAbstractItemModel::dataChanged, [&] {
        lockedWhileRunning = lockedWhileRunning || !base->TopMenu("mnu_Tracks")->menuAction()->isEnabled();
    });
    trigger("mnu_Library_Relocate_All");
    QObject::disconnect(watch);

    const QString moved = root + "/Various Artists/First/guest.mp3";
    EXPECT_TRUE(QFile::exists(moved));
    EXPECT_TRUE(QFile::exists(root + "/A/Artist One/First/opening.mp3"));
    EXPECT_FALSE(QFile::exists(root + "/in"));
    EXPECT_EQ(ctx->Player.PlayListPaths, QStringList{moved});
    EXPECT_EQ(playlistRowPath(1), moved);
    EXPECT_TRUE(lockedWhileRunning);
    EXPECT_TRUE(base->TopMenu("mnu_Tracks")->menuAction()->isEnabled());
    EXPECT_TRUE(base->LibShield->isHidden());
    EXPECT_EQ(ctx->Library.List().Row(ctx->Library.SelectedRow()).FileName, "guest.mp3");
    EXPECT_EQ(ctx->Library.List().Row(0).Folder, root + "/A/Artist One/First");  // sorted again
}

TEST_F(BaseFiles, RelocateAllShowsTheTrackItAsksAbout)
{
    openMusic();
    base->show();
    // Something of the guest track's name stands where it goes: the user is asked about it.
    QDir().mkpath(root + "/Various Artists/First");
    test::WriteAll(root + "/Various Artists/First/guest.mp3", "the user's own file");
    ctx->Library.SelectRow(0);
    QString item;
    int value = -1, maximum = -1;
    MessageScript::WhileShown([&](const platform::MessageRecord& r) {
        if (r.title != "Confirm replacement")
            return;
        item = base->Label18->text();
        value = base->ProgressBar1->value();
        maximum = base->ProgressBar1->maximum();
    });
    MessageScript::QueueAnswer(MsgAnswer::No);
    const int guestAt = rowOf(guest);
    trigger("mnu_Library_Relocate_All");
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(item, "Relocating Track guest.mp3");
    EXPECT_EQ(value, guestAt + 1);
    EXPECT_EQ(maximum, 3);
    EXPECT_EQ(test::ReadAll(root + "/Various Artists/First/guest.mp3"), "the user's own file");
}

TEST_F(BaseFiles, TheDeleteKeyRemovesTheSelectedTrackAndLeavesItsFile)
{
    openMusic();
    addToPlaylist(closing);
    const int row = rowOf(closing);
    ctx->Library.SelectRow(row);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(base->MP3_List, &release);

    EXPECT_EQ(rowOf(closing), -1);
    EXPECT_TRUE(QFile::exists(closing));
    EXPECT_EQ(ctx->Library.List().Count(), 2);
    EXPECT_EQ(ctx->Library.SelectedRow(), std::min(row, 1));
    EXPECT_EQ(ctx->Player.PlayListPaths, QStringList{closing});  // the playlist keeps it
    EXPECT_TRUE(base->MenusNeedUpdate);
    EXPECT_EQ(platform::SettingsStore(platform::SettingsStore::DefaultPath())
                  .Get(ctx->global.CurrentOptionSection, "MP3inLib", ""),
              "2");
}

TEST_F(BaseFiles, RemovingTenThousandRowsLetsTheWindowPaintItsProgressWhileLocked)
{
    openMusic();
    base->show();
    // 10,000 rows beside the three tracks; Remove does not look at their files.
    {
        library::LibraryDatabase::Batch batch(ctx->Library.Database());
        for (int i = 0; i < 10000 - 3; ++i) {
            library::LibraryRow r = ctx->Library.List().Row(0);
            r.ID = 100 + i;
            r.FileName = QString("extra %1.mp3").arg(i);
            ASSERT_TRUE(ctx->Library.Database().Insert(r));
            batch.Step();
        }
    }
    ASSERT_TRUE(ctx->Library.LoadLibraryRows());
    ASSERT_EQ(ctx->Library.List().Count(), 10000);
    ctx->Library.SelectRow(0);
    base->MP3_List->selectAll();
    QCoreApplication::processEvents();

    // What the window showed each time it painted the panel's item line while the job ran.
    struct Painted : QObject {
        Base* window;
        const library::JobGate* jobs;
        QStringList items;
        bool progress = true, locked = true;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && jobs->Busy()) {
                items << window->Label18->text();
                progress = progress && window->LibShield->isVisible() && window->ProgressBar1->maximum() == 10000
                           && window->ProgressBar1->value() >= 1;
                locked = locked && !window->TopMenu("mnu_Tracks")->menuAction()->isEnabled();
            }
            return false;
        }
    } painted;
    painted.window = base.get();
    painted.jobs = &ctx->Jobs;
    base->Label18->installEventFilter(&painted);
    base->UpdateMenuStates();
    trigger("mnu_Remove_Selection");
    base->Label18->removeEventFilter(&painted);

    ASSERT_FALSE(painted.items.isEmpty()) << "the window never painted during the removal";
    EXPECT_TRUE(painted.items[0].startsWith("Removing ")) << painted.items[0].toStdString();
    EXPECT_TRUE(painted.progress);
    EXPECT_TRUE(painted.locked);
    EXPECT_EQ(ctx->Library.List().Count(), 0);
    EXPECT_EQ(ctx->Library.Database().RowCount(), 0);
    EXPECT_TRUE(QFile::exists(opening));
    EXPECT_TRUE(base->LibShield->isHidden());
    EXPECT_TRUE(base->TopMenu("mnu_Tracks")->menuAction()->isEnabled());
}

// After a job the tag panels show the selected track. One the job's report named as unreadable
// or gone would bring the panels' own boxes (" Error", "File not found") after the report: the
// report is the only box. Root reads every file: the jobs run as another user, whose home it is.
TEST_F(BaseFiles, AJobsReportIsTheOnlyBoxAboutATrackItCouldNotReadOrFind)
{
    openMusic();
    const QString copies = home.path() + "/Copies";
    ASSERT_TRUE(QDir().mkpath(copies));
    const struct {
        const char* name;
        const char* command;
        bool gone;        // the selected track's file deleted first, else made unreadable
        const char* box;  // the one box shown
    } cases[] = {
        {"rename all", "mnu_Library_Rename_All", false, "Rename report"},
        {"relocate all", "mnu_Library_Relocate_All", false, "Relocate report"},
        {"copy selection", "mnu_Copy_Selection", false, "Copy failure"},
        {"rename track of a gone file", "mnu_Library_Rename_Track", true, "Rename report"},
        {"relocate album of a gone file", "mnu_Library_Relocate_Album", true, "Relocate report"},
        {"copy album of a gone file", "mnu_Copy_Album", true, "Copy failure"},
    };
    ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    ASSERT_EQ(QProcess::execute("chown", {"-R", "65534:65534", home.path()}), 0);
    ::chmod(QFile::encodeName(opening).constData(), 0);
    ctx->Library.CloseLibraryConnection();
    const QString record = home.path() + "/shown-boxes";
    const int code = test::AsOtherUser([&] {
        // The child has none of the painter's threads: a window it painted would wait on them.
        base->hide();
        if (!ctx->Library.OpenLibraryConnection())
            return 10;
        QStringList shown;
        for (const auto& c : cases) {
            MessageScript::Stop();
            MessageScript::Start();
            if (c.gone)
                QFile::remove(opening);
            ctx->Library.SelectRow(rowOf(opening));
            DialogScript::QueueAnswer({copies});  // the Copy commands' folder
            base->UpdateMenuStates();
            trigger(c.command);
            DialogScript::Stop();
            DialogScript::Start();
            // The titles of the boxes, each report marked when it does not name the track.
            QStringList titles;
            for (const platform::MessageRecord& box : MessageScript::Shown())
                titles << box.title + (box.text.contains(opening) ? "" : " (not naming it)");
            shown << titles.join(" + ");
        }
        test::WriteAll(record, shown.join('\n').toUtf8());
        return 0;
    });
    ASSERT_EQ(code, 0);
    const QStringList shown = QString::fromUtf8(test::ReadAll(record)).split('\n');
    ASSERT_EQ(shown.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(shown[qsizetype(i)].toStdString(), cases[i].box);
    }
    EXPECT_TRUE(ctx->Library.OpenLibraryConnection());
}
