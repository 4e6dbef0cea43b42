// The Library menu through the main window: Open (new and existing libraries), Clear, Sort, Find,
// and reopening at start-up.
#include "StartedBase.h"

#include "common/SharedTables.h"
#include "library/CoverPicture.h"
#include "support/LibraryFixtures.h"
#include "tagengine/Id3Records.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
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
    static inline const QString OpeningComment = QStringLiteral("Recorded live in one take");
    // The panels hold nothing of a track: every box empty, the comment box as at start-up, MPEG
    // info its captions alone, the default cover, both Writes off.
    void expectPanelsHoldNoTrack(const Base& w)
    {
        for (const QLineEdit* box :
             {w.Tag1_Text_Artist, w.Tag1_Text_Album, w.Tag1_Text_Track, w.Tag1_Text_Year, w.Tag1_Text_Title,
              w.Tag1_Text_Comment, w.Tag2_Text_Artist, w.Tag2_Text_Album, w.Tag2_Text_Track, w.Tag2_Text_Year,
              w.Tag2_Text_Title, w.Tag2_Text_Time, w.Tag2_Text_Genre})
            EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
        EXPECT_EQ(w.Tag1_Combo_Genre->currentIndex(), -1);
        EXPECT_EQ(w.Tag2_Combo_Genre->currentIndex(), -1);
        EXPECT_EQ(w.Tag2_Combo_VA->currentText(), "No");
        EXPECT_EQ(w.Tag2_Text_Comment->text(), tagengine::DefaultTagComment);
        EXPECT_EQ(w.Cover_Tag->pixmap().toImage(), library::DefaultCoverPicture().toImage());
        QStringList mpeg;  // the panel's lines, top down
        for (const QLabel* line : w.FrameMPEG->findChildren<QLabel*>())
            mpeg << line->text();
        const tagengine::MpegDisplay bare;
        const QStringList captions = {bare.labSize,     bare.labLength,    bare.LabFramesCount,
                                      bare.labBitRate,  bare.LabFrameSize, bare.labLayer,
                                      bare.labFreqChan, bare.labChannels,  bare.LabTagSize};
        EXPECT_EQ(mpeg.join(" | ").toStdString(), captions.join(" | ").toStdString());
        EXPECT_FALSE(w.Command_Write_Tag1->isEnabled());
        EXPECT_FALSE(w.Command_Write_Tag2->isEnabled());
    }
    // Three tracks in two album folders (one album with a cover, one of various artists) and a
    // file that only looks like an MP3.
    QString makeMusic(const QString& folder = "Music")
    {
        const QString root = home.path() + "/" + folder;
        test::TrackSpec s;
        s.artist = "Artist One";
        s.album = "First";
        s.cover = test::CoverJpeg(80, 4);
        s.title = "Opening";
        s.comment = OpeningComment;
        test::WriteTrack(root + "/Artist One/First/01 Opening.mp3", s);
        s.comment.clear();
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
    // The main timer would bring the menus up to date in the event round in which the job ends:
    // the flag the job left for it is what is looked at.
    w.Main_Timer->stop();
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

TEST_F(LibraryCommands, ALibraryCopiedAsLinksGetsFilesOfItsOwnAndLeavesTheOtherByteForByte)
{
    start();
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "copied after a killed run, its -wal and -shm linked too" : "closed");
        const QString music = makeMusic(killed ? "Killed" : "Music"), copy = music + " links";
        open(music);
        ASSERT_EQ(ctx->Library.List().Count(), 3);
        if (killed)
            ctx->Library.Database().KeepFilesOnClose();
        command("mnu_Library_Clear");
        ASSERT_TRUE(QFile::exists(music + "/sf1.scf"));
        ASSERT_EQ(QFile::exists(music + "/Songdeck.mdb-shm"), killed);
        // Every file of the copy is a link to the other library's.
        ASSERT_EQ(QProcess::execute("cp", {"-as", music, copy}), 0);
        const QMap<QString, QByteArray> theirs = test::TreeOf(music);

        open(copy);
        ASSERT_EQ(ctx->global.LibraryFolder, copy);
        ASSERT_EQ(ctx->Library.List().Count(), 3);
        command("mnu_Library_Refresh");
        command("mnu_Library_Clear");
        EXPECT_EQ(test::TreeOf(music), theirs);
        for (const char* name : {"Songdeck.mdb", "sf1.scf", "sf2.scf", "sf3.scf"})
            EXPECT_FALSE(QFileInfo(copy + "/" + name).isSymLink()) << name;
    }
}

TEST_F(LibraryCommands, ClearEmptiesTheEditorPanelsAndTheirWritesThenHaveNoTrack)
{
    Base& w = start();
    const QString root = makeMusic();
    open(root);
    const QString shown = root + "/Artist One/First/01 Opening.mp3";
    w.MP3_List->setCurrentIndex(w.LibraryModel->index(0, 0));
    w.MP3_List_Click();
    ASSERT_EQ(w.Tag2_Text_Artist->text(), "Artist One");
    ASSERT_EQ(w.Tag2_Text_Comment->text(), OpeningComment);
    ASSERT_FALSE(w.Cover_Tag->pixmap().toImage() == library::DefaultCoverPicture().toImage());
    w.Tag2_Combo_VA->setCurrentIndex(1);
    w.Tag2_Combo_Genre->setCurrentIndex(GenreUserDefined);
    w.Tag2_Text_Genre->setText("Own Genre");

    command("mnu_Library_Clear");
    expectPanelsHoldNoTrack(w);  // the track's comment went with it

    // The panels show no track: their Writes leave the track shown before alone.
    const QByteArray before = test::ReadAll(shown);
    w.Tag2_Text_Title->setText("Typed after Clear");
    w.Tag1_Text_Title->setText("Typed after Clear");
    w.Command_Write_Tag2->click();
    w.Command_Write_Tag1->click();
    EXPECT_EQ(test::ReadAll(shown), before);
    EXPECT_EQ(MessageScript::Shown().size(), 1);  // the scan's report, nothing since
}

// A track whose row leaves the library leaves the panels too: they show nothing of it, and their
// Writes, which would have no track to write, are off until a track is shown again.
TEST_F(LibraryCommands, TheEditorPanelsLetGoOfATrackThatLeavesTheLibrary)
{
    const struct {
        const char* name;
        std::function<void(Base&, const QString& shown)> leave;
    } cases[] = {
        {"Remove > Selection of every row",
         [this](Base& w, const QString&) {
             w.MP3_List->selectAll();
             command("mnu_Remove_Selection");
         }},
        {"Erase > Selection of every row",
         [this](Base& w, const QString&) {
             w.MP3_List->selectAll();
             command("mnu_Erase_Selection");
         }},
        {"Remove > Track of the only row",
         [this](Base& w, const QString&) {
             for (int left = w.LibraryModel->rowCount(); left > 1; --left) {
                 w.MP3_List->setCurrentIndex(w.LibraryModel->index(left - 1, 0));
                 command("mnu_Remove_Track");
             }
             w.MP3_List->setCurrentIndex(w.LibraryModel->index(0, 0));
             command("mnu_Remove_Track");
         }},
        {"Refresh after every track file went",
         [this](Base& w, const QString&) {
             for (int r = 0; r < w.LibraryModel->rowCount(); ++r)
                 QFile::remove(ctx->Library.List().Row(r).Path());
             command("mnu_Library_Refresh");
         }},
        // The new library's first track is shown as the list opens: "File not found".
        {"Open of another library whose first track's file is gone",
         [this](Base& w, const QString& shown) {
             const QString other = home.path() + "/Other";
             test::WriteTrack(other + "/a.mp3", test::Song("Other", "Album", "1", "A"));
             test::WriteTrack(other + "/b.mp3", test::Song("Other", "Album", "2", "B"));
             open(other);
             ASSERT_EQ(w.LibraryModel->rowCount(), 2);
             ASSERT_TRUE(QFile::remove(ctx->Library.List().Row(0).Path()));
             open(QFileInfo(shown).path().section('/', 0, -3));  // the shown track's library again
             const int row = int(listNames().indexOf("01 Opening.mp3"));
             ASSERT_GE(row, 0);
             w.MP3_List->setCurrentIndex(w.LibraryModel->index(row, 0));
             w.MP3_List_Click();
             ASSERT_EQ(w.Tag2_Text_Comment->text(), OpeningComment);
             const qsizetype before = MessageScript::Shown().size();
             open(other);
             QStringList titles;
             for (const platform::MessageRecord& box : MessageScript::Shown().mid(before))
                 titles << box.title;
             EXPECT_TRUE(titles.contains("File not found")) << titles.join(", ").toStdString();
         }},
    };
    Base& w = start();
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = makeMusic(QString("Music%1").arg(++round));
        open(root);
        ASSERT_EQ(w.LibraryModel->rowCount(), 3);
        const QString shown = root + "/Artist One/First/01 Opening.mp3";
        const int row = int(listNames().indexOf("01 Opening.mp3"));
        w.MP3_List->setCurrentIndex(w.LibraryModel->index(row, 0));
        w.MP3_List_Click();
        ASSERT_EQ(w.Tag2_Text_Title->text(), "Opening");
        ASSERT_EQ(w.Tag2_Text_Comment->text(), OpeningComment);
        ASSERT_NE(w.labSize->text(), tagengine::MpegDisplay().labSize);
        ASSERT_TRUE(w.Command_Write_Tag2->isEnabled());

        c.leave(w, shown);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(listNames().contains("01 Opening.mp3"));
        expectPanelsHoldNoTrack(w);
        // Whatever the panels hold, no Write reaches the track that left.
        const bool existed = QFile::exists(shown);
        const QByteArray before = existed ? test::ReadAll(shown) : QByteArray();
        const int boxes = int(MessageScript::Shown().size());
        w.Tag2_Text_Title->setText("Typed after it left");
        w.Tag1_Text_Title->setText("Typed after it left");
        w.Command_Write_Tag2_Click();
        w.Command_Write_Tag1_Click();
        EXPECT_EQ(QFile::exists(shown), existed);
        if (existed) {
            EXPECT_EQ(test::ReadAll(shown), before);
        }
        if (w.LibraryModel->rowCount() == 0) {
            EXPECT_EQ(MessageScript::Shown().size(), boxes);
        }
    }
}

TEST_F(LibraryCommands, ALibraryFolderThatGoesIsSaidInOneBox)
{
    // Renamed before the command or once it has begun, the folder makes every track file look
    // missing. The command changes no row and says why in its one box: the track left selected
    // is not shown again, which would first say that its file was not found.
    const struct {
        const char* name;
        const char* item;
        bool onceBegun;
        QString title;
    } cases[] = {
        {"Erase > Selection, gone before", "mnu_Erase_Selection", false, "Erase failure"},
        {"Erase > Selection, gone once begun", "mnu_Erase_Selection", true, "Erase failure"},
        {"Refresh, gone before", "mnu_Library_Refresh", false, "Refresh Report"},
        {"Refresh, gone once begun", "mnu_Library_Refresh", true, "Refresh Report"},
    };
    Base& w = start();
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = makeMusic(QString("Gone%1").arg(++round));
        const QString moved = root + "-moved";
        open(root);
        ASSERT_EQ(w.LibraryModel->rowCount(), 3);
        w.MP3_List->setCurrentIndex(w.LibraryModel->index(0, 0));
        w.MP3_List_Click();
        w.MP3_List->selectAll();
        MessageScript::Stop();
        MessageScript::Start();
        if (c.onceBegun) {
            QTimer::singleShot(0, &w, [&] { EXPECT_TRUE(QDir().rename(root, moved)); });  // its first event round
        } else {
            ASSERT_TRUE(QDir().rename(root, moved));
        }
        command(c.item);
        ASSERT_TRUE(QDir().rename(moved, root));

        QStringList titles;
        for (const auto& b : MessageScript::Shown())
            titles << b.title;
        EXPECT_EQ(titles.join(" | ").toStdString(), c.title.toStdString());
        EXPECT_TRUE(lastBox().text.contains("The library folder " + root)) << lastBox().text.toStdString();
        EXPECT_EQ(w.LibraryModel->rowCount(), 3);
    }
}

TEST_F(LibraryCommands, TheLibraryRowsCarryNoCheckBoxes)
{
    Base& w = start();
    w.show();
    open(makeMusic());
    QTreeView* list = w.MP3_List;
    list->setFocus();
    list->setCurrentIndex(w.LibraryModel->index(1, 0));
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClicks(list, "01");  // type-ahead search, then Space again
    QTest::keyClick(list, Qt::Key_Space);
    for (int r = 0; r < w.LibraryModel->rowCount(); ++r) {
        const QModelIndex i = w.LibraryModel->index(r, 0);
        EXPECT_FALSE(i.data(Qt::CheckStateRole).isValid()) << r;
        EXPECT_FALSE(w.LibraryModel->flags(i) & Qt::ItemIsUserCheckable) << r;
    }
}

TEST_F(LibraryCommands, TheProgressPanelStaysReadableShowsOneTrackAndEndsOnTheLast)
{
    Base& w = start();
    w.resize(1280, 760);
    w.show();
    // Three folders of different sizes, one of a single track: enough for the scan to let the
    // window handle its events many times (it does so at most every 30 ms, and a few hundred
    // small tracks are scanned sooner than that on a quiet machine).
    const QString root = home.path() + "/Music";
    const QStringList folders = {root + "/Alpha", root + "/Beta", root + "/Gamma"};
    const int sizes[] = {1500, 1, 1600};
    for (int f = 0; f < 3; ++f) {
        for (int t = 1; t <= sizes[f]; ++t) {
            test::TrackSpec s;
            s.title = QString("%1 %2").arg(f).arg(t);
            s.frames = 2;
            test::WriteTrack(QString("%1/f%2 t%3.mp3").arg(folders[f]).arg(f).arg(t, 4, 10, QChar('0')), s);
        }
    }

    // Whenever the window handles its events, and so may paint, the item line names a track of
    // the phase's folder and the bar stands at that track.
    const QRegularExpression item("^Checking Track (\\d+) from (\\d+): (.+)$");
    int rounds = 0;
    QStringList mismatches;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        const QRegularExpressionMatch m = item.match(w.Label18->text());
        if (!m.hasMatch() || !w.Label17->text().startsWith("Reading Folder: "))
            return;
        ++rounds;
        const QString folder = w.Label17->text().mid(16);
        const int k = m.captured(1).toInt(), n = m.captured(2).toInt();
        const bool fileThere = QFile::exists(folder + "/" + m.captured(3));
        const int top = std::max(n - 1, 1);
        const int at = n == 1 ? 1 : k - 1;
        if (!fileThere || w.ProgressBar1->maximum() != top || w.ProgressBar1->value() != at)
            mismatches.append(w.Label17->text() + " | " + w.Label18->text()
                              + QString(" | %1/%2").arg(w.ProgressBar1->value()).arg(w.ProgressBar1->maximum()));
    });
    sample.start(0);

    // The report box stands over the panel as the scan ended.
    QString phaseAtReport, itemAtReport;
    int valueAtReport = -1, maximumAtReport = -1;
    bool lockedAtReport = false;
    MessageScript::WhileShown([&](const platform::MessageRecord& r) {
        if (r.title != "MP3-scan report")
            return;
        phaseAtReport = w.Label17->text();
        itemAtReport = w.Label18->text();
        valueAtReport = w.ProgressBar1->value();
        maximumAtReport = w.ProgressBar1->maximum();
        lockedAtReport = !w.Label18->isEnabled();
    });
    open(root);
    sample.stop();
    ASSERT_EQ(lastBox().text, "3101 MP3 track(s) found in the selected tree.");
    EXPECT_GT(rounds, 0);
    EXPECT_TRUE(mismatches.isEmpty()) << mismatches.join('\n').toStdString();
    EXPECT_TRUE(lockedAtReport);
    EXPECT_EQ(phaseAtReport, "Reading Folder: " + root + "/Gamma");
    EXPECT_EQ(itemAtReport, "Checking Track 1600 from 1600: f2 t1600.mp3");
    EXPECT_EQ(valueAtReport, 1599);
    EXPECT_EQ(maximumAtReport, 1599);

    // Locked, the panel looks as it does unlocked: its lines are not greyed.
    w.ShowProgress(true);
    w.Lock();
    ASSERT_FALSE(w.Label17->isEnabled());
    const QImage locked = w.ProgressBox->grab().toImage();
    w.Unlock();
    ASSERT_TRUE(w.Label17->isEnabled());
    EXPECT_EQ(w.ProgressBox->grab().toImage(), locked);
    w.ShowProgress(false);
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
    EXPECT_TRUE(lastBox().text.startsWith(broken + "/Songdeck.mdb is not a library database"))
        << lastBox().text.toStdString();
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
