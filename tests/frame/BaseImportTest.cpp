// Library > Refresh and Tracks > Import through the main window: the window is locked while they
// run, the list and the tag panels show the result, an import from inside the library offers
// Refresh and runs it.
#include "StartedBase.h"

#include "support/LibraryFixtures.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <QTreeView>

#include <sys/stat.h>

using namespace songdeck;
using namespace songdeck::frame;
namespace MessageScript = platform::MessageScript;
namespace DialogScript = platform::DialogScript;
using platform::MsgAnswer;

namespace {

class BaseImport : public test::StartedBase {
protected:
    void openLibrary()
    {
        start();
        root = home.path() + "/Library";
        test::WriteTrack(root + "/Band/Live/one.mp3", test::Song("Band", "Live", "1", "One"));
        test::WriteTrack(root + "/Band/Live/two.mp3", test::Song("Band", "Live", "1", "Two"));
        DialogScript::QueueAnswer({root});
        base->MenuItem("mnu_Library_Open")->trigger();
        ASSERT_EQ(ctx->Library.List().Count(), 2);
        MessageScript::Stop();
        MessageScript::Start();
    }
    // A menu command as the user reaches it, with the menu states of the moment.
    void command(const char* item)
    {
        base->UpdateMenuStates();
        QAction* action = base->MenuItem(QString::fromLatin1(item));
        ASSERT_TRUE(action->isEnabled()) << item;
        action->trigger();
    }
    QString selectedPath()
    {
        const int row = ctx->Library.SelectedRow();
        return row >= 0 ? ctx->Library.List().Row(row).Path() : QString();
    }
    // Whether the window was locked whenever the list gained a row.
    void watchLock()
    {
        QObject::connect(base->LibraryModel, &QAbstractItemModel::rowsInserted, base.get(), [this] {
            ++rowsAdded;
            unlockedWhileAdding = unlockedWhileAdding || base->TopMenu("mnu_library")->menuAction()->isEnabled();
        });
    }

    QString root;
    int rowsAdded = 0;
    bool unlockedWhileAdding = false;
};

}  // namespace

TEST_F(BaseImport, RefreshRunsFromTheLibraryMenuWithTheWindowLocked)
{
    openLibrary();
    QFile::remove(root + "/Band/Live/one.mp3");
    test::WriteTrack(root + "/Band/Studio/new.mp3", test::Song("Band", "Studio", "1", "New"));
    ctx->Library.SelectRow(1);
    watchLock();
    // The main timer would bring the menus up to date in the event round in which the job ends:
    // the flag the job left for it is what is looked at.
    base->Main_Timer->stop();

    command("mnu_Library_Refresh");

    EXPECT_EQ(rowsAdded, 1);
    EXPECT_FALSE(unlockedWhileAdding);
    ASSERT_FALSE(MessageScript::Shown().isEmpty());
    EXPECT_EQ(MessageScript::Shown().last().title, "Refresh Report");
    EXPECT_EQ(MessageScript::Shown().last().text,
              "1 tracks were removed.\n\r0 tracks were refreshed.\n\r1 tracks were added.");
    EXPECT_TRUE(base->TopMenu("mnu_library")->menuAction()->isEnabled());
    EXPECT_TRUE(base->LibShield->isHidden());
    EXPECT_TRUE(base->MenusNeedUpdate);
    // The track selected before is selected and shown again.
    EXPECT_EQ(selectedPath(), root + "/Band/Live/two.mp3");
    EXPECT_EQ(base->Tag2_Text_Title->text(), "Two");
    EXPECT_EQ(ctx->global.LibraryTrackCount, 2);
}

TEST_F(BaseImport, ImportsRunFromTheTracksMenu)
{
    openLibrary();
    const QString incoming = home.path() + "/Incoming";

    // A single track: copied, named and filed, selected and shown.
    const QString single = test::WriteTrack(incoming + "/take.mp3", test::Song("Solo", "First", "1", "Single"));
    DialogScript::QueueAnswer({single});
    command("mnu_Import_Track");
    const QString filed = root + "/S/Solo/First/Solo - First - 01 - Single.mp3";
    EXPECT_TRUE(QFile::exists(filed));
    EXPECT_TRUE(QFile::exists(single));
    EXPECT_EQ(selectedPath(), filed);
    EXPECT_EQ(base->Tag2_Text_Title->text(), "Single");
    EXPECT_TRUE(MessageScript::Shown().isEmpty());

    // A tree that holds the library: only the files from outside it come in, with the window
    // locked meanwhile.
    test::WriteTrack(incoming + "/more/deep.mp3", test::Song("Deep", "Down", "1", "Deep"));
    watchLock();
    DialogScript::QueueAnswer({home.path()});
    MessageScript::QueueAnswer(MsgAnswer::No);  // take.mp3 again: keep the one imported before
    command("mnu_Import_Tree");
    EXPECT_EQ(ctx->Library.List().Count(), 5);
    EXPECT_EQ(rowsAdded, 2);
    EXPECT_FALSE(unlockedWhileAdding);
    EXPECT_TRUE(QFile::exists(root + "/D/Deep/Down/Deep - Down - 01 - Deep.mp3"));
    // The last track imported is selected: the second take, kept under its name in the root.
    EXPECT_EQ(selectedPath(), root + "/Solo - First - 01 - Single.mp3");
    EXPECT_TRUE(base->TopMenu("mnu_Tracks")->menuAction()->isEnabled());
    EXPECT_TRUE(base->LibShield->isHidden());

    // A folder of the library: refused; Yes runs Refresh instead.
    MessageScript::Stop();
    MessageScript::Start();
    DialogScript::QueueAnswer({root + "/Band"});
    MessageScript::QueueAnswer(MsgAnswer::Yes);
    command("mnu_Import_Folder");
    ASSERT_EQ(MessageScript::Shown().size(), 2);
    EXPECT_EQ(MessageScript::Shown()[0].title, "You cannot 'Import' Library folders!");
    EXPECT_EQ(MessageScript::Shown()[1].title, "Refresh Report");
    EXPECT_EQ(MessageScript::Shown()[1].text,
              "0 tracks were removed.\n\r0 tracks were refreshed.\n\r0 tracks were added.");

    // A tree with what its user may not read: a folder that may be listed but not entered, a
    // file. The box at the end names each with its cause. Root reads everything: the import
    // runs as another user, whose home it is.
    const QString shut = home.path() + "/Shut";
    test::WriteTrack(shut + "/Listed/listed.mp3", test::Song("Listed", "Out", "1", "Listed"));
    test::WriteTrack(shut + "/Open/locked.mp3", test::Song("Locked", "Out", "1", "Locked"));
    test::WriteTrack(shut + "/Open/fine.mp3", test::Song("Fine", "In", "1", "Fine"));
    ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    ASSERT_EQ(QProcess::execute("chown", {"-R", "65534:65534", home.path()}), 0);
    ::chmod(QFile::encodeName(shut + "/Listed").constData(), 0444);
    ::chmod(QFile::encodeName(shut + "/Open/locked.mp3").constData(), 0);
    ctx->Library.CloseLibraryConnection();
    const int code =
        test::AsOtherUser([&] {
            // The child has none of the painter's threads: a window it painted would wait on them.
            base->hide();
            MessageScript::Stop();
            MessageScript::Start();
            if (!ctx->Library.OpenLibraryConnection())
                return 10;
            DialogScript::QueueAnswer({shut});
            base->UpdateMenuStates();
            base->MenuItem("mnu_Import_Tree")->trigger();
            if (!QFile::exists(root + "/F/Fine/In/Fine - In - 01 - Fine.mp3"))
                return 11;
            const auto& shown = MessageScript::Shown();
            if (shown.size() != 1 || shown[0].title != "Import failure")
                return 12;
            return shown[0].text
                       == "The following track(s) couldn't be imported:\r\n" + shut
                              + "/Listed: the folder cannot be read (Permission denied); its tracks are left out.\r\n"
                              + shut + "/Open/locked.mp3: the file cannot be read (Permission denied)."
                   ? 0
                   : 13;
        });
    ::chmod(QFile::encodeName(shut + "/Listed").constData(), 0755);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ctx->Library.OpenLibraryConnection());
}
