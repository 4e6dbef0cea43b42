// Tracks > Tag Selection, Tracks > Quick Retag and the ID3v2.3 panel's album commands in the main
// window: the window locked with the progress panel during a run, the panels showing a written
// track again, and the album dialog shown modal on the album of the current row.
#include "StartedBase.h"

#include "library/LibraryRow.h"
#include "platform/InputBox.h"
#include "support/LibraryFixtures.h"
#include "support/Mp3Fixtures.h"
#include "support/MutagenTags.h"
#include "tagedit/LibraryTagger.h"
#include "tagedit/SuperTagging.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

using namespace songdeck;
using namespace songdeck::frame;
namespace MessageScript = platform::MessageScript;
namespace DialogScript = platform::DialogScript;
namespace InputScript = platform::InputScript;

namespace {

QString Text(const QString& path, const QString& id)
{
    return test::MutagenFrames(path).value(id).value("text").toString();
}

class Tagging : public test::StartedBase {
protected:
    void SetUp() override
    {
        StartedBase::SetUp();
        InputScript::Start();
    }
    void TearDown() override
    {
        InputScript::Stop();
        StartedBase::TearDown();
    }
    // Two tracks of one album (the first with a cover) and an untagged track, opened as a library.
    void makeLibrary()
    {
        root = home.path() + "/Music";
        test::TrackSpec s;
        s.artist = "Artist One";
        s.album = "First";
        s.title = "Opening";
        s.track = "1";
        s.cover = test::CoverJpeg(40, 2);
        test::WriteTrack(root + "/First/01 Opening.mp3", s);
        s.title = "Closing";
        s.track = "2";
        s.cover.clear();
        test::WriteTrack(root + "/First/02 Closing.mp3", s);
        QDir().mkpath(root + "/Loose");
        test::WriteAll(root + "/Loose/untagged.mp3", test::CbrStream(test::FrameSpec{}, 12));
        DialogScript::QueueAnswer({root});
        base->MenuItem("mnu_Library_Open")->trigger();
        ASSERT_EQ(base->LibraryModel->rowCount(), 3);
        ctx->Library.Sort_MP3_List();
        MessageScript::Stop();
        MessageScript::Start();
    }
    QString path(int row) { return ctx->Library.List().Row(row).Path(); }
    void select(const std::vector<int>& rows)
    {
        QItemSelectionModel* selection = base->MP3_List->selectionModel();
        selection->clear();
        base->MP3_List->setCurrentIndex(base->LibraryModel->index(rows.front(), 0));
        for (int r : rows)
            selection->select(base->LibraryModel->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // What the window shows while the next run lets it handle events.
    struct During {
        bool locked = false;
        bool shield = false;
        QString phase;
    };
    void watchNextRun(During& seen)
    {
        QTimer::singleShot(0, base.get(), [this, &seen] {
            seen.locked = !base->FrameTag2->isEnabled() && !base->TopMenu("mnu_Tracks")->menuAction()->isEnabled();
            seen.shield = base->LibShield->isVisible();
            seen.phase = base->Label17->text();
        });
    }

    QString root;
};

}  // namespace

TEST_F(Tagging, TagSelectionAndQuickRetagLockTheWindowAndShowTheirProgress)
{
    Base& w = start();
    w.show();
    makeLibrary();
    select({0});
    w.MP3_List_Click();  // the panels show the first track
    select({0, 2});

    During seen;
    watchNextRun(seen);
    InputScript::QueueAnswer("Menu Artist");
    w.MenuItem("mnu_Tag_Selection_Artist")->trigger();
    EXPECT_TRUE(seen.locked);
    EXPECT_TRUE(seen.shield);
    EXPECT_EQ(seen.phase, "Tagging selected Files...");
    EXPECT_TRUE(w.FrameTag2->isEnabled());
    EXPECT_FALSE(w.LibShield->isVisible());
    EXPECT_EQ(Text(path(0), "TPE1"), "Menu Artist");
    EXPECT_EQ(Text(path(2), "TPE1"), "Menu Artist");
    EXPECT_EQ(Text(path(1), "TPE1"), "Artist One");
    // The panels show the track they showed as it now is.
    EXPECT_EQ(w.Tag2_Text_Artist->text(), "Menu Artist");
    EXPECT_TRUE(MessageScript::Shown().isEmpty());

    seen = {};
    watchNextRun(seen);
    w.MenuItem("mnu_Tag_QRetag_All")->trigger();
    EXPECT_TRUE(seen.locked);
    EXPECT_EQ(seen.phase, "Retagging all Files...");
    EXPECT_TRUE(w.FrameTag2->isEnabled());
    EXPECT_FALSE(w.LibShield->isVisible());
    EXPECT_FALSE(Text(path(1), "TLEN").isEmpty());
    EXPECT_TRUE(MessageScript::Shown().isEmpty());

    // Without a current row the commands do nothing; a current row without a selection writes
    // nothing and shows the track again.
    const QByteArray before = test::ReadAll(path(1));
    w.MP3_List->selectionModel()->clear();
    w.MenuItem("mnu_Tag_QRetag_Track")->trigger();
    InputScript::QueueAnswer("Nobody");
    w.MenuItem("mnu_Tag_Selection_Artist")->trigger();
    EXPECT_EQ(InputScript::Shown().size(), 1);
    w.MP3_List->setCurrentIndex(w.LibraryModel->index(1, 0));
    w.MP3_List->selectionModel()->clearSelection();
    w.MenuItem("mnu_Tag_QRetag_Selection")->trigger();
    EXPECT_EQ(test::ReadAll(path(1)), before);
    EXPECT_EQ(w.Tag2_Text_Title->text(), "Closing");
}

TEST_F(Tagging, TheAlbumCommandsOpenTheDialogOnAnAlbum)
{
    Base& w = start();
    makeLibrary();

    // One selected row is no album; an untagged row names none.
    select({0});
    w.CommandSuperTag->click();
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].title, "Multiple file selection required");
    select({2});
    w.cmdAlbumTag->click();
    ASSERT_EQ(MessageScript::Shown().size(), 2);
    EXPECT_EQ(MessageScript::Shown()[1].title, "Unknown Artist/Album");
    w.Tagger().TagSelectionValue(tagedit::TagField::VA, "On", {2});
    w.cmdAlbumTag->click();
    ASSERT_EQ(MessageScript::Shown().size(), 3);
    EXPECT_EQ(MessageScript::Shown()[2].title, "Unknown Album");
    EXPECT_EQ(MessageScript::Shown()[2].text, "No Album known for this Track");

    // "Tag Album..." on the second track selects its album and opens the dialog on it: the
    // order changed, a placeholder added and removed, the first track's cover chosen, OK.
    select({1});
    bool shown = false;
    QTimer::singleShot(0, &w, [&] {
        tagedit::SuperTagging* d = w.SuperTaggingWindow();
        shown = d->isVisible() && d->isModal() && d->AlbumEntryCount() == 2;
        d->TextSong_GotFocus(0);
        d->CommandDown->click();
        d->CommandTrackPlus->click();
        d->CommandTrackMin->click();
        d->TextAlbum->setText("Album Written");
        d->ComboCover->setCurrentIndex(2);  // "Track 02 Cover": the first track, now second
        d->ComboCover_Click();
        d->CommandOK->click();
    });
    w.cmdAlbumTag->click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(w.SuperTaggingWindow()->isVisible());
    EXPECT_EQ(w.MP3_List->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(Text(path(0), "TALB"), "Album Written");
    EXPECT_EQ(Text(path(0), "TRCK"), "02");
    EXPECT_EQ(Text(path(1), "TRCK"), "01");
    const QByteArray cover = test::CoverJpeg(40, 2);
    EXPECT_EQ(QByteArray::fromBase64(test::MutagenFrames(path(1))["APIC"]["data"].toString().toLatin1()), cover);
    EXPECT_EQ(ctx->Library.List().Row(1).Album, "Album Written");
    EXPECT_EQ(MessageScript::Shown().size(), 3);
}

TEST_F(Tagging, TheTagSelectionReportComesAfterThePanelsShowTheNewValues)
{
    Base& w = start();
    w.show();
    makeLibrary();
    select({0});
    w.MP3_List_Click();
    select({0, 2});
    ASSERT_TRUE(QFile::remove(path(2)));  // this one fails: the run ends with its report

    QStringList shownMeanwhile;
    MessageScript::WhileShown([&](const platform::MessageRecord&) { shownMeanwhile << w.Tag2_Text_Artist->text(); });
    InputScript::QueueAnswer("Menu Artist");
    w.MenuItem("mnu_Tag_Selection_Artist")->trigger();
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_TRUE(MessageScript::Shown()[0].text.contains(path(2))) << MessageScript::Shown()[0].text.toStdString();
    EXPECT_EQ(shownMeanwhile, QStringList{"Menu Artist"});
    EXPECT_EQ(Text(path(0), "TPE1"), "Menu Artist");
}
