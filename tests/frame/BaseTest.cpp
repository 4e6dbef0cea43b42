/*
 * Checks the main window's start-up, its shutdown and the MPEG panel. Most tests either use the
 * fixture's start() or build an AppContext and Base by hand and call Form_Load, then read the
 * start-up log, the settings store, the widgets and the messages MessageScript recorded. Settings
 * are written to SettingsStore::DefaultPath before the window loads, because loading reads them.
 * Cases that need a fresh home, settings file or message record each restart MessageScript and
 * make their own TestHome, context and window, so no state carries from one case to the next. The
 * scratch-file deletion and the folder set-up are also called directly, without a window.
 */
#include "StartedBase.h"

#include "common/SharedTables.h"
#include "frame/Options.h"
#include "frame/Startup.h"
#include "ripping/AudioEncoder.h"
#include "support/Mp3Fixtures.h"
#include "tagedit/FilenameTag.h"
#include "tagedit/SuperTagging.h"
#include "tagedit/frmGenre.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

#include <sys/stat.h>

using namespace songdeck;
using namespace songdeck::frame;
namespace MessageScript = platform::MessageScript;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::SettingsStore;
using test::ReadAll;
using test::WriteAll;

using Startup = test::StartedBase;

namespace {
// WMA is offered when FFmpeg here has an encoder for it.
QString WmaLogLine()
{
    // Start-up logs one of these two lines, so the expected log follows whatever the encoder probe
    // reports on the machine running the tests.
    return ripping::WmaEncoderAvailable() ? "WMA available" : "WMA not available";
}
}  // namespace

TEST_F(Startup, FirstStartMakesTheDataFolderAndLogsSixteenLines)
{
    Base& w = start();
    EXPECT_TRUE(QDir(dataFolder() + "Cover").exists());
    const QStringList lines = logLines();
    ASSERT_FALSE(lines.isEmpty());
    // The first line carries the start time, so it is checked by pattern and then copied into the
    // expected list; the other fifteen lines must match exactly.
    EXPECT_TRUE(QRegularExpression("^Program Start at \\d\\d:\\d\\d:\\d\\d on \\d{4}-\\d\\d-\\d\\d$")
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    // clang-format off
    const QStringList expected = {
        lines[0], "Check for Cover Folder", "Cover Folder is set to " + dataFolder() + "Cover/",
        "Initiating start-up variables", "Getting number of Option sections in Register",
        "Option sections count = 0", "Initiating controls on main form",
        "Main form is now being build", "Initiating ListView layout for Library and Playlist",
        "Initiating combo's and array's",
        "Setting default rename, relocate and tag options to 'Options' window", WmaLogLine(),
        "Getting Playlist folder", "Playlist folder is set to ",
        "Setting up available 'Menu' functions", "Enabling timer events"};
    // clang-format on
    EXPECT_EQ(lines, expected);
    // A first start shows no box. With no Folders/Startup value stored, the log also has no
    // library lines between the WMA line and the playlist lines, which is where the reopening test
    // finds them.
    EXPECT_TRUE(MessageScript::Shown().isEmpty());

    // The state start-up leaves behind.
    EXPECT_EQ(ctx->global.DataFolder, dataFolder());
    EXPECT_EQ(ctx->global.TagOption, FactoryTagOptions);
    EXPECT_TRUE(ctx->Player.RandomMode);
    // The expected play volume works out to 80 * 70 - 7000 = -1400, above the mute value of -7000.
    EXPECT_EQ(ctx->Player.PlayVolume, 80 * 70 - 7000);
    EXPECT_EQ(ctx->Player.MuteVolume, -7000);
    // Start-up ends with the window shown, the main timer running and a menu refresh still pending
    // for the timer's first tick.
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Main_Timer->isActive());
    EXPECT_TRUE(w.MenusNeedUpdate);
    // The two WMA conversion items follow the same encoder probe as the log line; item 3 shows
    // either way.
    EXPECT_EQ(w.MenuItem("mnu_convert_track_2")->isVisible(), ripping::WmaEncoderAvailable());
    EXPECT_EQ(w.MenuItem("mnu_convert_track_4")->isVisible(), ripping::WmaEncoderAvailable());
    EXPECT_TRUE(w.MenuItem("mnu_convert_track_3")->isVisible());
    // The Options dialog hides its rip-as-WMA box exactly when no encoder is found.
    EXPECT_EQ(w.OptionsDialog()->RipAsWMA->isHidden(), !ripping::WmaEncoderAvailable());
    EXPECT_EQ(w.MP3_List->model()->columnCount(), 13);
    EXPECT_TRUE(w.MP3_List->isColumnHidden(10));
    EXPECT_EQ(w.Play_List->model()->columnCount(), 6);
    EXPECT_TRUE(w.Play_List->isColumnHidden(5));
}

TEST_F(Startup, EveryGenreAndSeparatorBoxIsFilledInTableOrderAndGenresShowNothingYet)
{
    Base& w = start();
    // Five genre boxes, in the main window and three child windows, are all filled from one table.
    // The test samples six positions, including the first and the last (149 of 150).
    QComboBox* genreBoxes[] = {w.Tag1_Combo_Genre, w.Tag2_Combo_Genre, w.FilenameTagWindow()->FT_Tag2_Combo_Genre,
                               w.SuperTaggingWindow()->Combo_Genre, w.frmGenreWindow()->Tag2_Combo_Genre};
    for (QComboBox* box : genreBoxes) {
        ASSERT_EQ(box->count(), 150) << box->objectName().toStdString();
        for (int k : {0, 67, 90, 140, 144, 149})
            EXPECT_EQ(box->itemText(k), GenreList()[k]);
        // Empty until a track is shown: an untouched box never reads as genre 0.
        EXPECT_EQ(box->currentIndex(), -1) << box->objectName().toStdString();
        EXPECT_EQ(box->currentText(), "") << box->objectName().toStdString();
    }
    // Filling the filename-tag window's box does not show that window.
    EXPECT_FALSE(w.FilenameTagWindow()->isVisible());
    // Each separator box in the Options dialog holds eight entries, checked by count and by the
    // text at index 5.
    for (QComboBox* box : w.OptionsDialog()->Combo_Separator) {
        ASSERT_EQ(box->count(), 8);
        EXPECT_EQ(box->itemText(5), " - (Space+Strip+Space)");
        // Start-up shows the factory patterns, whose separator is " - ".
        EXPECT_EQ(box->currentIndex(), 5);
    }
}

TEST_F(Startup, ReopeningTheLastLibraryLogsEachStep)
{
    // One reopening scenario: what the settings name as the library, what exists on disk, and the
    // log lines expected between the WMA line and the playlist lines.
    struct Case {
        const char* name;
        // nullptr means no Folders/Library value is stored at all.
        const char* storedFolder;  // "<lib>" for the test's library folder
        bool makeFolder;
        // Copies the empty template database into the folder.
        bool makeDatabase;
        // Stores an option section for the folder that already expects 42 tracks.
        bool sectionExists;
        QStringList lines;  // "<lib>" stands for the folder
        // Whether LibraryFolder ends up set to the folder.
        bool opened;
        bool danglingLink = false;  // the database's name is a link to a file that is gone
    };
    // The five cases stop at successive checks: nothing stored, a missing folder, a folder without
    // a database, a ready library, and a database name that is a broken symbolic link.
    const Case cases[] = {
        // clang-format off
        {"nothing stored", nullptr, false, false, false,
         {"Preparing last used Library", "Library folder is set to ", "No valid library folder"}, false},
        {"folder gone", "<lib>", false, false, false,
         {"Preparing last used Library", "Library folder is set to <lib>",
          "Check if library folder exists", "Library folder doesn't exist."}, false},
        {"no database", "<lib>", true, false, false,
         {"Preparing last used Library", "Library folder is set to <lib>",
          "Check if library folder exists", "Library folder confirmed",
          "Creating Register Section for private options", "Check if Library Database file exists",
          "Library database file not found."}, false},
        {"library ready", "<lib>", true, true, true,
         {"Preparing last used Library", "Library folder is set to <lib>",
          "Check if library folder exists", "Library folder confirmed",
          "Register Section for private options present", "Check if Library Database file exists",
          "Library Database file confirmed", "Getting Track count in Library", "Library has 42 Tracks"},
         true},
        {"a dangling link", "<lib>", true, false, true,
         {"Preparing last used Library", "Library folder is set to <lib>",
          "Check if library folder exists", "Library folder confirmed",
          "Register Section for private options present", "Check if Library Database file exists",
          "Library Database file is a link that leads nowhere", "Getting Track count in Library",
          "Library has 42 Tracks"},
         // clang-format on
         false,
         true},
    };
    // Each case gets its own home, settings file, message record, context and window, so nothing
    // from an earlier case reaches the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageScript::Stop();
        MessageScript::Start();
        test::TestHome caseHome;
        const QString lib = caseHome.path() + "/Music Lib";
        if (c.makeFolder)
            QDir().mkpath(lib);
        if (c.makeDatabase)
            QFile::copy(SONGDECK_TEMPLATE, lib + "/Songdeck.mdb");  // a library without rows
        // The link points into a folder that is never made, so the database name exists as a link
        // but cannot be opened.
        if (c.danglingLink)
            QFile::link(caseHome.path() + "/Gone/Songdeck.mdb", lib + "/Songdeck.mdb");
        {
            // The store lives only in this block, which ends before the window loads the same
            // settings file.
            SettingsStore store(SettingsStore::DefaultPath());
            // Every case stores Folders/Startup as 1, so each log has library lines; the cases
            // differ only in how far the checks get.
            store.Set("Folders", "Startup", "1");
            if (c.storedFolder)
                store.Set("Folders", "Library", lib);
            if (c.sectionExists) {
                store.Set("RegSection", "Count", "1");
                store.Set("MP3Options01", "MP3LibFolder", lib);
                store.Set("MP3Options01", "MP3inLib", "42");
            }
        }
        // The window is built by hand rather than through the fixture, so it loads with this
        // case's home.
        AppContext context;
        Prepare(context);
        Base w(context);
        ASSERT_TRUE(w.Form_Load());

        QStringList expected;
        for (const QString& line : c.lines)
            expected.append(QString(line).replace("<lib>", lib));
        // The log is read whole, split on CRLF and searched for the WMA line, so the lines before
        // it need not be matched.
        const QStringList log = QString::fromUtf8(ReadAll(context.global.LogFilePath)).split("\r\n");
        const qsizetype wma = log.indexOf(WmaLogLine());
        ASSERT_GT(wma, 0);
        // The case's lines must follow the WMA line directly and be followed directly by the
        // playlist line. In "nothing stored" that is three lines, so "Getting Playlist folder"
        // sits at wma + 4.
        EXPECT_EQ(log.mid(wma + 1, expected.size()), expected);
        EXPECT_EQ(log.at(wma + 1 + expected.size()), "Getting Playlist folder");
        const QString db = lib + "/Songdeck.mdb";
        // Both a ready library and the dangling link reach the opening step; only the first ends
        // with LibraryFolder set, as the check further down shows.
        EXPECT_EQ(log.contains("Opening " + db), c.opened || c.danglingLink);
        if (c.opened) {  // right after the playlist lines
            // Opening is logged after the playlist lines, not among the library checks, so its
            // line comes right after "Playlist folder is set to ".
            EXPECT_EQ(log.indexOf("Opening " + db), log.indexOf("Playlist folder is set to ") + 1);
        }
        EXPECT_EQ(context.global.LibraryFolder, c.opened ? lib : QString());

        SettingsStore store(SettingsStore::DefaultPath());
        // Once the folder is confirmed a section exists: the "no database" case makes one with
        // count 1 and the folder stored, while the later cases find theirs already there.
        if (c.makeFolder) {  // a section is made (or found) as soon as the folder is confirmed
            EXPECT_EQ(store.Get("RegSection", "Count", ""), "1");
            EXPECT_EQ(store.Get("MP3Options01", "MP3LibFolder", ""), lib);
        }
        if (c.opened) {
            // 42 tracks were expected, the database holds none: the load report says so.
            EXPECT_EQ(context.global.LibraryTrackCount, 0);
            EXPECT_EQ(context.global.CurrentOptionSection, "MP3Options01");
            EXPECT_EQ(store.Get("Folders", "Library", ""), lib);
            // The stored count of 42 is replaced by the 0 tracks actually found.
            EXPECT_EQ(store.Get("MP3Options01", "MP3inLib", ""), "0");
            const auto shown = MessageScript::Shown();
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown.last().title, "Library load report");
            // The report puts CRLF between its two sentences.
            EXPECT_EQ(shown.last().text, "0 MP3 track(s) in current library.\r\nSome tracks could not be found.");
            EXPECT_EQ(shown.last().icon, MsgIcon::Exclamation);
        }
        if (c.danglingLink) {
            // Said as Library > Open says it; the stored choice stays for a start with the disk back.
            const auto shown = MessageScript::Shown();
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].icon, MsgIcon::Exclamation);
            EXPECT_TRUE(shown[0].text.contains("which does not exist")) << shown[0].text.toStdString();
            EXPECT_EQ(store.Get("Folders", "Library", ""), lib);
            // Opening the folder again by hand adds a second box with the same title and text, and
            // the folder is still not taken.
            context.Library.OpenLibraryFolder(lib);
            const auto again = MessageScript::Shown();
            ASSERT_EQ(again.size(), 2);
            EXPECT_EQ(again[1].title, shown[0].title);
            EXPECT_EQ(again[1].text, shown[0].text);
            EXPECT_EQ(context.global.LibraryFolder, QString());
        }
    }
}

TEST_F(Startup, AReopenedLibraryKeepsItsOwnTagOptions)
{
    // The library's own section stores TAG_10 and TAG_14 before start, and start-up must use them
    // in place of the factory values.
    const QString lib = home.path() + "/Lib";
    QDir().mkpath(lib);
    QFile::copy(SONGDECK_TEMPLATE, lib + "/Songdeck.mdb");
    {
        SettingsStore store(SettingsStore::DefaultPath());
        store.Set("Folders", "Startup", "1");
        store.Set("Folders", "Library", lib);
        store.Set("RegSection", "Count", "1");
        store.Set("MP3Options01", "MP3LibFolder", lib);
        store.Set("MP3Options01", "TAG_10", "False");
        store.Set("MP3Options01", "TAG_14", "True");
    }
    start();
    EXPECT_FALSE(ctx->global.TagOption[10]);
    EXPECT_TRUE(ctx->global.TagOption[14]);

    // The dialog shows them, so its OK stores them back rather than the factory values.
    Options& o = *base->OptionsDialog();
    EXPECT_FALSE(o.Check1[10]->isChecked());
    EXPECT_TRUE(o.Check1[14]->isChecked());
    // Clicking OK writes the boxes back, so the stored strings stay False and True.
    o.CommandOK->click();
    SettingsStore store(SettingsStore::DefaultPath());
    EXPECT_EQ(store.Get("MP3Options01", "TAG_10", ""), "False");
    EXPECT_EQ(store.Get("MP3Options01", "TAG_14", ""), "True");
}

TEST_F(Startup, ASecondInstanceSaysSoAndTouchesNoFile)
{
    // Holding the single-instance lock here makes the window's own attempt fail, as if another
    // copy were running.
    platform::SingleInstance running;
    ASSERT_TRUE(running.TryLock());
    Base& w = make();
    EXPECT_FALSE(w.Form_Load());
    const auto shown = MessageScript::Shown();
    ASSERT_EQ(shown.size(), 1);  // no close question either
    EXPECT_EQ(shown[0].text, "Songdeck already running");
    EXPECT_EQ(shown[0].title, "Songdeck");
    EXPECT_EQ(shown[0].buttons, MsgButtons::Ok);
    // Refusing to start leaves no data folder and no settings file behind.
    EXPECT_FALSE(QDir(home.path() + "/.local/share/Songdeck").exists());
    EXPECT_FALSE(QFile::exists(SettingsStore::DefaultPath()));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Startup, AStartUpProblemIsSaidOnceAndTheWindowShows)
{
    // One start-up problem: a set-up run in the case's home before loading, the expected box
    // title, parts of its text, and an optional log line.
    struct Case {
        const char* name;
        std::function<void(const QString& home)> make;
        QString title;
        QStringList said;  // in the box; "<home>" stands for the case's home
        QString logged;    // a line of the start-up log that says it, "" for none
    };
    // Owns the named pipe made by the second case. The lambda captures it by reference, so the
    // pipe outlives the lambda call and the later checks can inspect it and then remove it.
    std::unique_ptr<test::Fifo> pipe;
    // <home> is replaced in each case by inHome, because the home path is only known inside the
    // loop.
    const QString settings = "<home>/.config/Songdeck/Songdeck.ini";
    const Case cases[] = {
        {"an uncreatable data folder",
         [](const QString& home) {
             // A plain file named blocker stands where XDG_DATA_HOME points, so the Songdeck
             // folder beneath it cannot be made; the box then names the log path inside it.
             WriteAll(home + "/blocker", "a file where the data folder's parent should be");
             qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/blocker"));
         },
         "Start-up log",
         {"<home>/blocker/Songdeck/Songdeck.log"},
         ""},
        // It would hold the start up for good, before any window shows.
        {"a named pipe at the settings file",
         [&pipe](const QString&) {
             // The settings folder is made first, so the FIFO can be created at the settings
             // file's own path.
             QDir().mkpath(QFileInfo(SettingsStore::DefaultPath()).path());
             pipe = std::make_unique<test::Fifo>(SettingsStore::DefaultPath());
         },
         "Settings",
         {settings, "It is a named pipe, not a file.", "default settings"},
         "Settings file " + settings + " cannot be used: It is a named pipe, not a file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageScript::Stop();
        MessageScript::Start();
        test::TestHome caseHome;
        const auto inHome = [&caseHome](QString text) { return text.replace("<home>", caseHome.path()); };
        c.make(caseHome.path());
        AppContext context;
        Prepare(context);
        Base w(context);
        // Loading still succeeds, and the window shows with its timer running despite the problem.
        ASSERT_TRUE(w.Form_Load());
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.Main_Timer->isActive());
        const auto shown = MessageScript::Shown();
        // Each problem gives exactly one box, with the exclamation icon.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].title, c.title);
        for (const QString& part : c.said)
            EXPECT_TRUE(shown[0].text.contains(inHome(part))) << shown[0].text.toStdString();
        EXPECT_EQ(shown[0].icon, MsgIcon::Exclamation);
        // Only the pipe case names a log line, and that line must appear exactly once.
        if (!c.logged.isEmpty()) {
            const QStringList log = QString::fromUtf8(ReadAll(context.global.LogFilePath)).split("\r\n");
            EXPECT_EQ(log.count(inHome(c.logged)), 1) << log.join('\n').toStdString();
        }
        if (pipe) {  // started with the defaults, and what the user stores takes nothing's place
            EXPECT_TRUE(context.global.General.ShowTagV1);
            // Clicking OK in the Options dialog stores settings. It must not raise a second box,
            // replace the pipe with a regular file, or trip the FIFO.
            w.OptionsDialog()->CommandOK->click();
            EXPECT_EQ(MessageScript::Shown().size(), 1);
            EXPECT_FALSE(QFileInfo(pipe->path()).isFile());
            EXPECT_TRUE(QFileInfo(pipe->path()).exists());
            EXPECT_FALSE(pipe->Tripped());
            // The pipe is removed here, so its life ends with this case.
            pipe.reset();
        }
    }
}

TEST_F(Startup, ANamedPipeAtTheLogThatCannotBeRemovedIsNoLog)
{
    // Root removes anything: the start runs as an unprivileged user, in a data folder that user
    // can read but not change.
    QTemporaryDir base(QDir::tempPath() + "/songdeck-log-XXXXXX");
    // This local base shadows the fixture's window pointer; the test makes no window.
    ASSERT_TRUE(base.isValid());
    const QString data = base.path() + "/share/Songdeck/";
    QDir().mkpath(data + "Cover");
    // The log name is a FIFO that anyone may open for writing, while the 0755 folders keep the
    // other user from removing or replacing it.
    test::Fifo log(data + "Songdeck.log");
    ::chmod(QFile::encodeName(log.path()), 0666);
    for (const QString& folder : {base.path(), base.path() + "/share", data})
        ::chmod(QFile::encodeName(folder), 0755);
    // XDG_DATA_HOME points at share, so the data folder resolves to share/Songdeck/, where the
    // FIFO sits.
    qputenv("XDG_DATA_HOME", QFile::encodeName(base.path() + "/share"));
    // A settings store away from the default path, handed to a Global built here without a window.
    SettingsStore store(base.path() + "/Songdeck.ini");
    Global g(store);
    // The child runs as another user and reports through its exit code: 3 when EstablishFolders
    // returns true, 0 otherwise.
    const int code = test::AsOtherUser([&g] {
        StartupLog startupLog;
        return EstablishFolders(g, startupLog, "/", QDateTime::currentDateTime()) ? 3 : 0;
    });
    EXPECT_EQ(code, 0);  // started without a log, as with any log that cannot be made
    // The FIFO is still there: it was never turned into a regular file and never tripped.
    EXPECT_FALSE(QFileInfo(log.path()).isFile());
    EXPECT_FALSE(log.Tripped());
}

TEST_F(Startup, SwitchedOffPanelsStartHidden)
{
    {
        // TAG2 and Mpeg are switched off in the View section before start.
        SettingsStore store(SettingsStore::DefaultPath());
        store.Set("View", "TAG2", "False");
        store.Set("View", "Mpeg", "False");
    }
    Base& w = start();
    // The ID3v1 panel has no stored value and stays visible.
    EXPECT_TRUE(w.FrameTag1->isVisible());
    EXPECT_FALSE(w.FrameTag2->isVisible());
    EXPECT_FALSE(w.FrameMPEG->isVisible());
    EXPECT_FALSE(w.MenuItem("mnu_view_tag2")->isChecked());
    // The menu command shows the panel again and sets its check mark.
    w.MenuItem("mnu_view_tag2")->trigger();
    EXPECT_TRUE(w.FrameTag2->isVisible());
    EXPECT_TRUE(w.MenuItem("mnu_view_tag2")->isChecked());
    // The ID3v1 command works the other way round: it hides a shown panel and clears its mark.
    w.MenuItem("mnu_view_tag1")->trigger();
    EXPECT_FALSE(w.FrameTag1->isVisible());
    EXPECT_FALSE(w.MenuItem("mnu_view_tag1")->isChecked());

    // The window started maximised on the test screen, smaller than the smallest normal window
    // and too narrow for the player beside the ID3v2.3 panel alone (that leaves room for both
    // lists at the smallest normal size: MainWindow tests): one list shows, View > Library and
    // Playlist are on.
    EXPECT_TRUE(w.isMaximized());
    EXPECT_TRUE(w.LibraryFrame->isVisible());
    EXPECT_FALSE(w.PlaylistFrame->isVisible());
    EXPECT_TRUE(w.MenuItem("mnu_view_lib_or_play_0")->isEnabled());
    EXPECT_TRUE(w.MenuItem("mnu_view_lib_or_play_1")->isEnabled());
}

TEST_F(Startup, MenuStatesFollowTheLibraryAndThePlaylist)
{
    Base& w = start();
    // clang-format off
    const QStringList always = {"mnu_Library_Open", "mnu_Library_Exit", "mnu_PlayList_Open",
                                "mnu_view", "mnu_Extra_Options"};
    // Library items depend only on LibraryFolder being non-empty, and the playlist items below
    // only on PlayListCount.
    const QStringList library = {"mnu_Library_Refresh", "mnu_Library_Sort", "mnu_Library_Clear",
                                 "mnu_Library_Print", "mnu_Import", "mnu_Remove", "mnu_Copy",
                                 "mnu_Erase", "mnu_Library_Rename", "mnu_Library_Relocate",
                                 "mnu_Tag_Selection", "mnu_Tag_QRetag", "mnu_Playlist_Play",
                                 // clang-format on
                                 "mnu_Library_AddPlaylist"};
    const QStringList playlist = {"mnu_PlayList_Save",   "mnu_PlayList_Save_As",    "mnu_PlayList_Merge",
                                  "mnu_PlayList_Export", "mnu_Playlist_Duplicates", "mnu_PlayList_DeleteTrack",
                                  "mnu_PlayList_Clear"};
    struct Case {
        const char* folder;
        int entries;
    };
    // All four combinations of an empty or set folder with an empty or filled playlist. Each sets
    // MenusNeedUpdate and runs one timer tick by hand.
    for (const Case c : {Case{"", 0}, Case{"/music", 0}, Case{"", 3}, Case{"/music", 3}}) {
        ctx->global.LibraryFolder = c.folder;
        ctx->Player.PlayListCount = c.entries;
        w.MenusNeedUpdate = true;
        w.Main_Timer_Timer();
        // The tick clears the request once it has applied it.
        EXPECT_FALSE(w.MenusNeedUpdate);
        for (const QString& n : always)
            EXPECT_TRUE(w.MenuItem(n)->isEnabled()) << n.toStdString();
        for (const QString& n : library)
            EXPECT_EQ(w.MenuItem(n)->isEnabled(), *c.folder != 0) << n.toStdString() << c.folder;
        for (const QString& n : playlist)
            EXPECT_EQ(w.MenuItem(n)->isEnabled(), c.entries != 0) << n.toStdString() << c.entries;
    }
    // Without a pending request a tick leaves the menus alone.
    w.MenuItem("mnu_Library_Open")->setEnabled(false);
    w.Main_Timer_Timer();
    EXPECT_FALSE(w.MenuItem("mnu_Library_Open")->isEnabled());
}

TEST_F(Startup, TheLockSwitchesOffMenusAndPanelsAndBackOn)
{
    Base& w = start();
    // Refresh is disabled before locking, to show that unlocking restores only the panels and
    // top-level menus.
    w.MenuItem("mnu_Library_Refresh")->setEnabled(false);
    w.DisableMainWindow();
    // Nine panels and windows and seven top-level menus are checked off after the lock and on
    // again after the unlock.
    QWidget* panels[] = {w.LibraryFrame, w.PlaylistFrame, w.Player_Frame,        w.FrameTag1, w.FrameTag2,
                         w.FrameMPEG,    w.FrameSearch,   w.FilenameTagWindow(), w.SearchBox};
    const char* menus[] = {"mnu_library", "mnu_Tracks", "mnu_convert", "mnu_PlayList",
                           "mnu_view",    "mnu_Extra",  "mnu_help"};
    for (QWidget* p : panels)
        EXPECT_FALSE(p->isEnabled()) << p->objectName().toStdString();
    for (const char* m : menus)
        EXPECT_FALSE(w.MenuItem(m)->isEnabled()) << m;
    w.EnableMainWindow();
    for (QWidget* p : panels)
        EXPECT_TRUE(p->isEnabled()) << p->objectName().toStdString();
    for (const char* m : menus)
        EXPECT_TRUE(w.MenuItem(m)->isEnabled()) << m;
    EXPECT_FALSE(w.MenuItem("mnu_Library_Refresh")->isEnabled());  // items inside are untouched
}

TEST_F(Startup, QuittingDeletesOnlyTheProgramsScratchFiles)
{
    struct Case {
        const char* name;
        bool viaCloseQuestion;
        MsgAnswer answer;
        bool ends;
    };
    // No to the close question keeps the program running. Yes and the Exit item both end it with
    // code 0, and Exit asks nothing.
    const Case cases[] = {{"close, No", true, MsgAnswer::No, false},
                          {"close, Yes", true, MsgAnswer::Yes, true},
                          {"Exit", false, MsgAnswer::Ok, true}};
    // The scratch names come from the program's own lists. usersOwn holds similar names in the
    // same data folder, and these must survive every case.
    const QStringList scratch = ScratchPictures() + ScratchAudio();
    const QStringList usersOwn = {"My Song.mp3", "Ripped 01.wav", "tmpcover.jpg", "Cover/VA_x.bmp", "Songdeck.log"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageScript::Stop();
        MessageScript::Start();
        test::TestHome caseHome;
        MessageScript::Start();
        // -1 marks that no exit code has been set.
        exitCode = -1;
        AppContext context;
        Prepare(context);
        Base w(context);
        ASSERT_TRUE(w.Form_Load());
        const QString data = context.global.DataFolder;
        // Each file holds one byte, since the checks only look at whether it exists.
        for (const QString& name : scratch + usersOwn)
            WriteAll(data + name, "x");

        if (c.viaCloseQuestion) {
            MessageScript::QueueAnswer(c.answer);
            w.close();
            const auto shown = MessageScript::Shown();
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].text, "Do you really want to quit ?");
            EXPECT_EQ(shown[0].title, "Quit Songdeck");
            EXPECT_EQ(shown[0].buttons, MsgButtons::YesNo);
            EXPECT_EQ(shown[0].icon, MsgIcon::None);
        } else {
            w.MenuItem("mnu_Library_Exit")->trigger();
            EXPECT_TRUE(MessageScript::Shown().isEmpty());
        }
        // A run that ends reports Exiting, sets the exit code to 0 and hides the window; a
        // declined quit changes none of these.
        EXPECT_EQ(w.Exiting(), c.ends);
        EXPECT_EQ(exitCode, c.ends ? 0 : -1);
        EXPECT_EQ(w.isVisible(), !c.ends);
        // Scratch files are removed only when the program ends, while the user's files stay in all
        // three cases.
        for (const QString& name : scratch)
            EXPECT_EQ(QFile::exists(data + name), !c.ends) << name.toStdString();
        for (const QString& name : usersOwn)
            EXPECT_TRUE(QFile::exists(data + name)) << name.toStdString();
    }
}

TEST(ScratchFiles, NothingIsDeletedWithoutADataFolder)
{
    // With an empty data folder name, deleting scratch files must not touch files relative to the
    // current folder, which here holds a Temp.mp3.
    test::ScratchDir dir;
    const QString here = QDir::currentPath();
    QDir::setCurrent(dir.path());
    WriteAll(dir.file("Temp.mp3"), "x");
    DeleteScratchFiles("");
    // The current folder is restored right after the call, so later tests run in the folder they
    // expect.
    QDir::setCurrent(here);
    EXPECT_TRUE(QFile::exists(dir.file("Temp.mp3")));
}

using MpegPanel = test::StartedBase;

TEST_F(MpegPanel, ShowsTheFirstFrameAndTheTimeThePanelHolds)
{
    Base& w = start();
    test::ScratchDir dir;
    test::FrameSpec shape;  // MPEG 1 Layer III, 128 kbit/s, 44100 Hz, joint stereo
    // A 10-byte tag header plus a 12-byte TPE1 frame (10-byte frame header, encoding byte, one
    // character) with 2048 - 22 bytes of padding makes the tag exactly 2048 bytes, as the assert
    // checks.
    const QByteArray tag = test::Id3v2Tag({test::TextFrame("TPE1", "A")}, 2048 - 10 - 12);
    ASSERT_EQ(tag.size(), 2048);
    const QString track = dir.file("a.mp3");
    WriteAll(track, tag + test::CbrStream(shape, 40));

    // The frame count and the time come from what the engine and the ID3v2.3 panel already hold,
    // not from the 40 frames written, so the panel shows 8232 and 03:35.
    ctx->Engine.Tag2Info.Frames = "8232";
    w.Tag2_Text_Time->setText("03:35");
    w.ShowMpegInfo(track);
    // The frame size follows the MPEG-1 Layer III rule 144 × bitrate / sample rate: 144 × 128000 /
    // 44100 = 417.9, truncated to 417 for an unpadded frame.
    const std::pair<QLabel*, const char*> expected[] = {{w.labSize, "Size: %1 bytes"},
                                                        {w.labLength, "Time: 03:35"},
                                                        {w.LabFramesCount, "Frames Count: 8232"},
                                                        {w.labBitRate, "Bitrate: 128 Kbit"},
                                                        {w.LabFrameSize, "Frame Size: 417 bytes"},
                                                        {w.labLayer, "Mpeg: MPEG 1.0 Layer 3"},
                                                        {w.labFreqChan, "Freq: 44100 Hz"},
                                                        {w.labChannels, "Channels:  Joint Stereo"},
                                                        {w.LabTagSize, "Tag2 Size: 2048 bytes"}};
    // arg puts the file size into the Size caption only; the other texts have no placeholder and
    // stay as they are.
    for (auto [label, text] : expected)
        EXPECT_EQ(label->text(), QString::fromLatin1(text).arg(QFileInfo(track).size()))
            << label->objectName().toStdString();

    // A file without audio puts every label back to its bare caption.
    WriteAll(track, QByteArray(100, 'x'));
    w.ShowMpegInfo(track);
    EXPECT_EQ(w.labSize->text(), "Size:");
    EXPECT_EQ(w.LabTagSize->text(), "Tag2 Size:");
    EXPECT_EQ(w.labLength->text(), "Time:");
}
