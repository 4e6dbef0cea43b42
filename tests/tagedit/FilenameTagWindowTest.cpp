/*
 * Tests the filename-tagging window through its widgets and slot methods. Opening resets the
 * fields, and picking a folder fills the combos from the first track's tag and the word runs of
 * its name. Writing may move on to the next track, library mode walks the rows of a view, keys
 * step through the fields, and double-clicks cycle the cover choice. DialogScript answers are
 * queued before the call that opens a picker, and MessageScript records each box shown so its
 * title and text can be checked.
 */
#include "TaggerFixture.h"

#include "common/Global.h"
#include "common/SharedTables.h"
#include "library/LibraryRow.h"
#include "platform/SettingsStore.h"
#include "tagedit/FilenameTag.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

using namespace songdeck;
using namespace songdeck::tagedit;
using namespace songdeck::test;
namespace MessageScript = platform::MessageScript;
namespace DialogScript = platform::DialogScript;

namespace {

// The fixture adds to TaggerTest a window built on the shared engine, a Global over an ini file in
// a throwaway home, and a TagEditState that the window flags while it is open.
class FilenameTagWindow : public TaggerTest {
protected:
    void SetUp() override
    {
        TaggerTest::SetUp();
        // Points the window's Global at the fixture's data folder, so files the window keeps there
        // stay inside the test's own folder.
        global.DataFolder = dataFolder;
        // Without this the genre combo would be empty, and the indices 148 and 149 used below
        // would not exist.
        window.FT_Tag2_Combo_Genre->addItems(GenreList());  // as start-up fills it
    }

    // Gathers the combo's texts in order, so a whole list can be compared in one EXPECT_EQ.
    QStringList items(const QComboBox* box) const
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }

    // A folder of its own with tracks of these names (a name ending in "!" gets no audio).
    QString MakeFolder(const QString& name, const QStringList& tracks)
    {
        const QString folder = dir.file(name);
        QDir().mkpath(folder);
        for (QString track : tracks) {
            // "c.mp3!" makes c.mp3 and then overwrites it with no bytes; a track with no audio is
            // one the ID3v2.3 writer refuses.
            const bool empty = track.endsWith('!');
            track.remove('!');
            const QString path = MakeTrack(track, {}, folder);
            if (empty)
                WriteAll(path, {});
        }
        return folder;
    }

    // The members are built in declaration order: the home comes before the store in it, the store
    // before the Global over it, and all of them before the window that takes them.
    TestHome home;
    platform::SettingsStore store{home.path() + "/Songdeck.ini"};
    Global global{store};
    TagEditState state;
    FilenameTag window{engine, global, state};
};

}  // namespace

TEST_F(FilenameTagWindow, OpeningResetsTheFieldsAndAFolderShowsItsFirstTrack)
{
    EXPECT_EQ(window.FT_Tag2_Combo_Genre->currentIndex(), -1);  // no genre until one is set
    window.FT_Tag2_Text_Comment->setText("left over");
    window.Open();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(state.FilenameTagActive);
    EXPECT_EQ(window.windowTitle(), "Filename Tagging");
    EXPECT_TRUE(window.FilenameText->text().startsWith("DoubleClick this textbox to select a folder"));
    // Open selects "Unknown", a list name, so the free genre text stays disabled; index 149 is the
    // entry that enables it.
    EXPECT_EQ(window.FT_Tag2_Combo_Genre->currentIndex(), 148);
    EXPECT_EQ(window.FT_Tag2_Text_Genre->text(), "Unknown");
    EXPECT_FALSE(window.FT_Tag2_Text_Genre->isEnabled());
    EXPECT_EQ(window.FT_Tag2_Text_Comment->text(), "");
    EXPECT_TRUE(window.FT_Option1[2]->isChecked());
    EXPECT_TRUE(window.FT_Check_Autoselect->isChecked());

    // The tagged "01 - ..." track sorts before "02 - Next.mp3", so the picker shows it first.
    const QString folder = MakeFolder("music", {"02 - Next.mp3"});
    MakeTrack("01 - Artist - Song.mp3", Id3v2Tag({TextFrame("TPE1", "Tagged Artist"), TextFrame("TCON", "Chillwave")}),
              folder);
    DialogScript::QueueAnswer({folder});
    QTest::mouseDClick(window.FilenameText, Qt::LeftButton);
    ASSERT_EQ(DialogScript::Shown().size(), 1);
    EXPECT_EQ(DialogScript::Shown()[0].kind, platform::DialogKind::Folder);
    EXPECT_EQ(window.FilenameText->text(), "01 - Artist - Song");
    // The words 01, Artist and Song give six runs: each word alone, each adjacent pair and all
    // three, listed by starting word and then by growing length. The " - " separators are dropped.
    const QStringList runs{"01", "01 Artist", "01 Artist Song", "Artist", "Artist Song", "Song"};
    // The tag's TPE1 heads the artist list and is selected. The track has no TALB, so the album
    // list holds only the runs and its edit text stays empty.
    EXPECT_EQ(items(window.FT_Tag2_Combo_Artist), QStringList{"Tagged Artist"} + runs);
    EXPECT_EQ(window.FT_Tag2_Combo_Artist->currentText(), "Tagged Artist");
    EXPECT_EQ(items(window.FT_Tag2_Combo_Album), runs);
    EXPECT_EQ(window.FT_Tag2_Combo_Album->currentText(), "");
    EXPECT_EQ(window.FT_Tag2_Combo_Title->currentText(), "");
    // "Chillwave" is not a list name, so it takes the user-defined entry 149 and the text box
    // becomes editable.
    EXPECT_EQ(window.FT_Tag2_Combo_Genre->currentIndex(), 149);
    EXPECT_EQ(window.FT_Tag2_Text_Genre->text(), "Chillwave");
    EXPECT_TRUE(window.FT_Tag2_Text_Genre->isEnabled());
    // With no COMM frame in the tag, the comment box shows the product comment.
    EXPECT_EQ(window.FT_Tag2_Text_Comment->text(), ProductTagComment);

    // A cancelled picker changes nothing; a folder without MP3 files says so.
    window.FilenameText_DblClick();
    EXPECT_EQ(window.FilenameText->text(), "01 - Artist - Song");
    DialogScript::QueueAnswer({MakeFolder("empty", {})});
    window.FilenameText_DblClick();
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    // The empty folder has no tracks, so the shown track from the earlier folder stays.
    EXPECT_EQ(MessageScript::Shown()[0].text, "There are no mp3-tracks in this folder!");
    EXPECT_EQ(MessageScript::Shown()[0].title, "File error");
    EXPECT_EQ(window.FilenameText->text(), "01 - Artist - Song");
}

// A long comment or genre of the user's own shows its start, as the editor panels show theirs.
TEST_F(FilenameTagWindow, LongTextsShowTheirStart)
{
    // Both texts are longer than their boxes can show; cursor position 0 means the box shows their
    // start.
    const QString comment = "Recorded live " + QString(200, 'x') + " the end";
    const QString genre = "A genre of my own " + QString(100, 'y');
    window.Open();
    // Loads one track directly, without the picker: path, folder, file name, not from the library,
    // index 0.
    window.InitFilenameTag(MakeTrack("t.mp3", Id3v2Tag({CommFrame(comment), TextFrame("TCON", genre)})), dir.path(),
                           "t.mp3", false, 0);
    EXPECT_EQ(window.FT_Tag2_Text_Comment->text(), comment);
    EXPECT_EQ(window.FT_Tag2_Text_Comment->cursorPosition(), 0);
    EXPECT_EQ(window.FT_Tag2_Text_Genre->text(), genre);
    EXPECT_EQ(window.FT_Tag2_Text_Genre->cursorPosition(), 0);
}

TEST_F(FilenameTagWindow, WriteMovesOnAfterSuccessAndStaysAfterAFailure)
{
    const QString folder = MakeFolder("music", {"a.mp3", "b.mp3", "c.mp3!"});
    window.Open();
    DialogScript::QueueAnswer({folder});
    window.FilenameText_DblClick();
    window.FT_Tag2_Combo_Artist->setEditText("Band");
    // This option is checked only here. The default is FT_Option1[2], as Open checks it.
    window.FT_Option1[1]->setChecked(true);
    window.FT_Command_Write_Tag->click();
    EXPECT_EQ(MutagenFrames(folder + "/a.mp3")["TPE1"]["text"].toString(), "Band");
    // With autoselect on, a successful write moves to b.mp3. b has no tag, so the artist box comes
    // back empty.
    EXPECT_EQ(window.FilenameText->text(), "b");
    EXPECT_EQ(window.FT_Tag2_Combo_Artist->currentText(), "");

    // Without the autoselect the track stays.
    window.FT_Check_Autoselect->setChecked(false);
    window.FT_Tag2_Combo_Artist->setEditText("Other");
    // With autoselect off the write still happens, but the track and the typed text stay.
    window.FT_Command_Write_Tag_Click();
    EXPECT_EQ(window.FilenameText->text(), "b");
    EXPECT_EQ(window.FT_Tag2_Combo_Artist->currentText(), "Other");

    // A failed write says so and does not move on.
    window.FT_Check_Autoselect->setChecked(true);
    window.FT_Command_Next_Click();
    EXPECT_EQ(window.FilenameText->text(), "c");
    // c.mp3 has no bytes, so the write fails and the window stays on c.
    window.FT_Command_Write_Tag_Click();
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].title, "Tag update error");
    EXPECT_EQ(window.FilenameText->text(), "c");
    window.FT_Command_Previous_Click();
    EXPECT_EQ(window.FilenameText->text(), "b");
}

TEST_F(FilenameTagWindow, LibraryModeWalksTheRowsOfTheList)
{
    const QString x = MakeFolder("x", {"1 - One.mp3"});
    const QString y = MakeFolder("y", {"2 - Two.mp3"});
    // Only the folder and file-name columns are filled; the walk builds each track's path from
    // these two.
    QStandardItemModel model(0, library::LibraryColumnCount);
    for (const auto& [folder, file] : {std::pair{x, QString("1 - One.mp3")}, std::pair{y, QString("2 - Two.mp3")}}) {
        QList<QStandardItem*> row;
        for (int c = 0; c < library::LibraryColumnCount; ++c)
            row.append(new QStandardItem);
        row[library::ColFolder]->setText(folder);
        row[library::ColFileName]->setText(file);
        model.appendRow(row);
    }
    QTreeView list;
    list.setModel(&model);
    // Setting the view before Init makes Next and Previous walk its rows instead of the folder on
    // disk.
    window.LibraryList = &list;
    window.Open();
    window.InitFilenameTag(x + "/1 - One.mp3", x, "1 - One.mp3", true, 1);
    EXPECT_TRUE(window.Tagger.FtLibraryMode);
    window.FT_Command_Next_Click();
    EXPECT_EQ(window.FilenameText->text(), "2 - Two");
    // The folder follows the row, so it changes from x to y.
    EXPECT_EQ(window.Tagger.FtFolder, y);
    window.FT_Command_Previous_Click();
    EXPECT_EQ(window.FilenameText->text(), "1 - One");

    // Writing the last row: nothing follows it, and the track stays.
    window.FT_Command_Next_Click();
    // "2 - Two" gives the runs "2", "2 Two" and "Two"; picking "Two" sets the title.
    window.FT_Tag2_Combo_Title->setCurrentIndex(window.FT_Tag2_Combo_Title->findText("Two"));
    window.FT_Command_Write_Tag_Click();
    EXPECT_EQ(MutagenFrames(y + "/2 - Two.mp3")["TIT2"]["text"].toString(), "Two");
    // With the option Open checks, both the ID3v2.3 frame and the ID3v1.1 trailer get the title.
    EXPECT_EQ(MutagenV1(y + "/2 - Two.mp3")["TIT2"], "Two");
    // No row follows y, so even with autoselect on the track stays.
    EXPECT_EQ(window.FilenameText->text(), "2 - Two");
}

TEST_F(FilenameTagWindow, KeysMoveThroughTheFieldsAndEscapeCloses)
{
    window.Open();
    window.activateWindow();
    // The focus checks below need the window active, or QApplication::focusWidget stays null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    window.FT_Tag2_Text_Track->setFocus();
    // The track box keeps only digits, so "a1b2c" leaves "12"; the year box below drops letters
    // the same way.
    QTest::keyClicks(window.FT_Tag2_Text_Track, "a1b2c");
    EXPECT_EQ(window.FT_Tag2_Text_Track->text(), "12");
    QTest::keyClick(window.FT_Tag2_Text_Track, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window.FT_Tag2_Text_Year);
    QTest::keyClicks(window.FT_Tag2_Text_Year, "20x03");
    EXPECT_EQ(window.FT_Tag2_Text_Year->text(), "2003");
    QTest::keyClick(window.FT_Tag2_Text_Year, Qt::Key_Return);  // the genre text is fixed: the list is next
    EXPECT_EQ(QApplication::focusWidget(), window.FT_Tag2_Combo_Genre);
    // Choosing 149 enables the genre text, so Return on the combo now stops there instead of going
    // on to the comment.
    window.FT_Tag2_Combo_Genre->setCurrentIndex(149);
    QTest::keyClick(window.FT_Tag2_Combo_Genre, Qt::Key_Return);
    EXPECT_TRUE(window.FT_Tag2_Text_Genre->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), window.FT_Tag2_Text_Genre);
    QTest::keyClick(window.FT_Tag2_Text_Genre, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window.FT_Tag2_Text_Comment);
    // Keypad Enter acts as Return; from the comment box, focus goes to the Write button.
    QTest::keyClick(window.FT_Tag2_Text_Comment, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), window.FT_Command_Write_Tag);

    window.FT_Tag2_Combo_Artist->setFocus();
    QTest::keyClick(window.FT_Tag2_Combo_Artist, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window.FT_Tag2_Combo_Album);
    // No folder was loaded, so the artist combo is empty, and Return only moves focus.
    EXPECT_EQ(window.FT_Tag2_Combo_Artist->count(), 0);  // Enter adds no entry

    // The close box keeps the window; Escape closes it.
    bool cancel = false;
    // The close box reaches this with the mode 0; it sets cancel, so the window stays open.
    window.Form_QueryUnload(cancel, 0);
    EXPECT_TRUE(cancel);
    QSignalSpy closed(&window, &FilenameTag::Closed);
    // Escape hides the window, clears FilenameTagActive and emits Closed once.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(state.FilenameTagActive);
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(FilenameTagWindow, CoverChoiceCyclesAndBrowseCoverArtPicksANewPicture)
{
    window.Open();
    window.InitFilenameTag(MakeTrack("t.mp3"), dir.path(), "t.mp3", false, 0);
    // Each double-click on the cover steps the choice in the order 1, 2, 0.
    EXPECT_EQ(window.Tagger.CoverChoice(), 1);
    QTest::mouseDClick(window.FT_Cover_Tag, Qt::LeftButton);
    EXPECT_EQ(window.Tagger.CoverChoice(), 2);
    QTest::mouseDClick(window.FT_Cover_Tag, Qt::LeftButton);
    EXPECT_EQ(window.Tagger.CoverChoice(), 0);

    QDir().mkpath(dir.file("pics"));
    const QString jpeg = dir.file("pics/Front.JPG");
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(jpeg, "JPG"));
    // other.jpeg holds the same bytes as Front.JPG, so its refusal below rests on the file name
    // alone, and the choice stays 0.
    WriteAll(dir.file("pics/other.jpeg"), ReadAll(jpeg));

    DialogScript::QueueAnswer({dir.file("pics/other.jpeg")});  // refused without a message
    window.FT_CommandCover_Click();
    EXPECT_EQ(window.Tagger.CoverChoice(), 0);
    DialogScript::QueueAnswer({jpeg});
    // An accepted pick sets the choice to 2, records the file and its name in the shared state,
    // and stores its folder under Folders/Covers in the settings.
    window.FT_CommandCover_Click();
    EXPECT_EQ(window.Tagger.CoverChoice(), 2);
    EXPECT_EQ(window.Tagger.CoverPicture(), jpeg);
    EXPECT_EQ(state.LastCoverFile, jpeg);
    EXPECT_EQ(state.LastCoverFileName, "Front.JPG");
    EXPECT_EQ(store.Get("Folders", "Covers", ""), dir.file("pics"));
    EXPECT_EQ(DialogScript::Shown().back().filter, "JPEG Image Files (*.jpg)");
    EXPECT_TRUE(MessageScript::Shown().isEmpty());

    window.FT_Option1[1]->setChecked(true);
    window.FT_Command_Write_Tag_Click();
    const auto frames = MutagenFrames(dir.file("t.mp3"));
    // Mutagen returns the APIC data in base64; once decoded it equals the JPEG file byte for byte.
    EXPECT_EQ(QByteArray::fromBase64(frames["APIC"]["data"].toString().toLatin1()), ReadAll(jpeg));
}
