/*
 * Exercises the four naming-pattern tabs of the Options dialog: two file-name patterns ending in
 * ".mp3" and two library-folder patterns starting at LIBRARY_FOLDER. Each tab is a checkable,
 * reorderable detail list with Up, Down and Default buttons and a preview label. Tests drive these
 * controls as a user would, mostly through openFromMenu, and then check previews, button states,
 * ctx->Patterns and the settings store. The helpers read a list's texts or check states row by row
 * and address rows by 1-based position, as the tests' comments count them.
 */
#include "OptionsFixture.h"

#include "frame/Options.h"
#include "library/NamingPatterns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace songdeck;
using namespace songdeck::frame;
using namespace songdeck::library;
using platform::SettingsStore;

namespace {

// Collects column 0 of every top-level row in display order, so that a whole list can be compared
// with one QStringList in a single expectation.
QStringList texts(const QTreeWidget* list)
{
    QStringList t;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        t.append(list->topLevelItem(i)->text(0));
    return t;
}

// Parallel to texts: one entry per row, true only when the row's state is Qt::Checked, so a
// partially checked row counts as false.
QList<bool> checks(const QTreeWidget* list)
{
    QList<bool> c;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        c.append(list->topLevelItem(i)->checkState(0) == Qt::Checked);
    return c;
}

// What a user does: click a detail, toggle its box.
void select(Options& o, int list, int position)
{
    // Position is 1-based, so position 1 makes topLevelItem(0) current. The tests expect the Up
    // and Down buttons and the preview to follow this selection.
    o.Details_List[list]->setCurrentItem(o.Details_List[list]->topLevelItem(position - 1));
}
void setChecked(Options& o, int list, int position, bool on)
{
    // Changes the box through the item itself rather than by a mouse click. The tests still expect
    // the dialog to react, for example by refusing to uncheck the last detail of a file-name
    // pattern.
    o.Details_List[list]->topLevelItem(position - 1)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// Narrows the fixture's stored() to the option section bound to the current library, which the
// pattern keys are written to.
class PatternTabs : public test::OptionsDialog {
protected:
    // The section is read from ctx->global.CurrentOptionSection at call time, so the test must
    // have bound a library section before the value means anything.
    QString stored(const QString& key) { return OptionsDialog::stored(ctx->global.CurrentOptionSection, key); }
};

}  // namespace

// With nothing stored, start() leaves ctx->Patterns default-constructed, and the dialog must show
// exactly that. This covers list order, checks, separator index 5 among 8 entries, and the prefix
// box. The previews leave out unchecked details, and the first folder preview carries the "A/"
// initial folder that CheckPrefix controls.
TEST_F(PatternTabs, StartUpShowsTheFactoryPatterns)
{
    start();
    Options& o = *base->OptionsDialog();
    EXPECT_EQ(ctx->Patterns, NamingPatterns{});
    EXPECT_EQ(texts(o.Details_List[0]), QStringList({"Artist", "Album", "Tracknumber", "Title", "Genre", "Year"}));
    EXPECT_EQ(texts(o.Details_List[1]), QStringList({"Album", "Tracknumber", "Artist", "Title", "Genre", "Year"}));
    EXPECT_EQ(texts(o.Details_List[3]), QStringList({"Various Artists", "Album", "Genre", "Year"}));
    EXPECT_EQ(checks(o.Details_List[2]), QList<bool>({true, true, false, false}));
    EXPECT_EQ(o.Combo_Separator[0]->currentIndex(), 5);
    EXPECT_EQ(o.Combo_Separator[1]->count(), 8);
    EXPECT_TRUE(o.CheckPrefix->isChecked());
    EXPECT_EQ(o.Label_Preview[0]->text(), "Artist - Album - Tracknumber - Title.mp3");
    EXPECT_EQ(o.Label_Preview[1]->text(), "Album - Tracknumber - Artist - Title.mp3");
    EXPECT_EQ(o.Label_Preview[2]->text(), "LIBRARY_FOLDER/A/Artist/Album/");
    EXPECT_EQ(o.Label_Preview[3]->text(), "LIBRARY_FOLDER/Various Artists/Album/");
    // No row is selected yet, so neither move button of the first list is enabled.
    EXPECT_FALSE(o.CommandUp[0]->isEnabled());
    EXPECT_FALSE(o.CommandDown[0]->isEnabled());
}

TEST_F(PatternTabs, MovingDetailsKeepsButtonsAndPreviewInStep)
{
    start();
    // Moving a detail must move the selection with it, so after every click the Up/Down state and
    // the preview describe the new order.
    openFromMenu([](Options& o) {
        select(o, 0, 1);
        EXPECT_FALSE(o.CommandUp[0]->isEnabled());
        EXPECT_TRUE(o.CommandDown[0]->isEnabled());
        o.CommandDown[0]->click();
        EXPECT_EQ(texts(o.Details_List[0]).mid(0, 2), QStringList({"Album", "Artist"}));
        // The moved row stays current at position 2, which is why Up becomes enabled right after
        // the move.
        EXPECT_EQ(o.Details_List[0]->currentItem()->text(0), "Artist");
        EXPECT_TRUE(o.CommandUp[0]->isEnabled());
        EXPECT_EQ(o.Label_Preview[0]->text(), "Album - Artist - Tracknumber - Title.mp3");

        // The check state travels with its detail.
        select(o, 0, 5);  // "Genre", off
        // Genre moves from 5 to 4 and swaps with Title. Its unchecked state moves with it, so
        // checks reads false at 4 and true at 5.
        o.CommandUp[0]->click();
        EXPECT_EQ(texts(o.Details_List[0]), QStringList({"Album", "Artist", "Tracknumber", "Genre", "Title", "Year"}));
        EXPECT_EQ(checks(o.Details_List[0]), QList<bool>({true, true, true, false, true, false}));

        select(o, 2, 4);
        EXPECT_TRUE(o.CommandUp[2]->isEnabled());
        EXPECT_FALSE(o.CommandDown[2]->isEnabled());
        // click() on a disabled button does nothing in Qt, so the list keeps its order for the
        // next steps.
        o.CommandDown[2]->click();  // no neighbour below: nothing happens
        select(o, 2, 2);
        o.CommandUp[2]->click();  // "Album" first
        EXPECT_FALSE(o.CommandUp[2]->isEnabled());
        // With Album moved above Artist in the first folder list, the initial folder stays in
        // front of the reordered details.
        EXPECT_EQ(o.Label_Preview[2]->text(), "LIBRARY_FOLDER/A/Album/Artist/");
        // Cancel hides the dialog, which openFromMenu expects once the script returns; none of
        // these moves is kept.
        o.CommandCancel->click();
    });
}

// A file-name pattern must keep at least one detail checked, while a folder pattern may have all
// of its details off.
TEST_F(PatternTabs, AFileNameKeepsOneDetailAFolderMayHaveNone)
{
    start();
    openFromMenu([](Options& o) {
        for (int p : {1, 2, 3})
            setChecked(o, 0, p, false);
        // Artist, Album and Tracknumber are now off, so Title at position 4 is the only detail
        // left in the preview.
        EXPECT_EQ(o.Label_Preview[0]->text(), "Title.mp3");
        setChecked(o, 0, 4, false);  // the last one comes back
        // Unchecking the only checked detail is reverted, so row 4 reads checked again.
        EXPECT_TRUE(checks(o.Details_List[0])[3]);
        EXPECT_EQ(o.Label_Preview[0]->text(), "Title.mp3");

        // The remembered detail follows "Title" through moves, its own and its neighbours'.
        select(o, 0, 4);
        // Before these moves the first list has Artist, Album, Tracknumber, Title. Moving Title up
        // to 3 and then moving Album down past it puts Title at position 2.
        o.CommandUp[0]->click();  // Title at 3
        select(o, 0, 2);
        o.CommandDown[0]->click();  // Title back at 2
        // SingleCheckedItem[0] follows the remembered detail by 1-based position. Title is at row
        // index 1, that is position 2, after both moves.
        EXPECT_EQ(o.SingleCheckedItem[0], 2);
        // Unchecking Title at its new position is still refused. This shows the dialog tracked
        // Title through the moves rather than remembering row 4.
        setChecked(o, 0, 2, false);
        EXPECT_EQ(checks(o.Details_List[0]), QList<bool>({false, true, false, false, false, false}));
        EXPECT_EQ(o.Details_List[0]->topLevelItem(1)->text(0), "Title");

        // With Artist and Album off in the first folder list, only the initial folder remains
        // after the library folder.
        setChecked(o, 2, 1, false);
        setChecked(o, 2, 2, false);
        EXPECT_EQ(o.Label_Preview[2]->text(), "LIBRARY_FOLDER/A/");
        // click() toggles the prefix box off, which drops the "A/" folder and leaves just the
        // library folder.
        o.CheckPrefix->click();
        EXPECT_EQ(o.Label_Preview[2]->text(), "LIBRARY_FOLDER/");
        // The second folder list may likewise lose both of its checked details.
        setChecked(o, 3, 1, false);
        setChecked(o, 3, 2, false);
        EXPECT_EQ(o.Label_Preview[3]->text(), "LIBRARY_FOLDER/");

        // Separator index 0 joins the details with nothing between them, as the preview of the
        // second file-name pattern shows.
        o.Combo_Separator[1]->setCurrentIndex(0);
        EXPECT_EQ(o.Label_Preview[1]->text(), "AlbumTracknumberArtistTitle.mp3");
        o.CommandCancel->click();
    });
}

// OK takes the tabs into the library's patterns and stores them; the names the builders then make
// are the ones the previews showed.
TEST_F(PatternTabs, OkStoresWhatThePreviewsShowAndTheBuildersFollow)
{
    // Binds a library section so that OK has a section to store the patterns in and stored() has
    // one to read.
    startWithLibrary();
    QString previews[4];
    openFromMenu([&previews](Options& o) {
        select(o, 0, 4);
        o.CommandUp[0]->click();                   // Artist, Album, Title, Tracknumber
        setChecked(o, 0, 5, true);                 // Genre
        o.Combo_Separator[0]->setCurrentIndex(4);  // "_"
        // Unchecks Album, the first detail of the second file-name list, so the second preview
        // starts at Tracknumber.
        setChecked(o, 1, 1, false);
        setChecked(o, 2, 3, true);  // Genre folder
        o.CheckPrefix->click();
        select(o, 3, 2);
        o.CommandUp[3]->click();  // Album above Various Artists
        // Previews are copied before OK, while the dialog still shows them. They are then compared
        // with what the builders make from the accepted patterns.
        for (int i = 0; i < 4; ++i)
            previews[i] = o.Label_Preview[i]->text();
        o.CommandOK->click();
    });
    EXPECT_EQ(previews[0], "Artist_Album_Title_Tracknumber_Genre.mp3");
    const NamingPatterns& p = ctx->Patterns;
    // Builds with track 6, which must equal the preview with its Tracknumber placeholder replaced
    // by "06". This ties the order, separator and checked details of preview and builder together.
    EXPECT_EQ(BuildFileName(p, 0, 6, "Artist", "Album", "Title", "Genre", "Year"),
              QString(previews[0]).replace("Tracknumber", "06"));
    EXPECT_EQ(BuildFileName(p, 1, 6, "Artist", "Album", "Title", "Genre", "Year"),
              QString(previews[1]).replace("Tracknumber", "06"));
    const QString lib = ctx->global.LibraryFolder;
    // The folder builder's result gets a "/" added because the preview ends with one; the
    // preview's LIBRARY_FOLDER is replaced by the real library path.
    EXPECT_EQ(BuildLibraryFolder(p, lib, 2, "Artist", "Album", "Genre", "Year") + "/",
              QString(previews[2]).replace("LIBRARY_FOLDER", lib));
    EXPECT_EQ(BuildLibraryFolder(p, lib, 3, "Artist", "Album", "Genre", "Year") + "/",
              QString(previews[3]).replace("LIBRARY_FOLDER", lib));

    // Keys are a pattern letter A to D plus a 1-based position: DETAIL_A3 is pattern A's third
    // detail, now Title. _STATE keys hold "True"/"False", and separators are stored by combo
    // index.
    EXPECT_EQ(stored("DETAIL_A3"), "Title");
    EXPECT_EQ(stored("DETAIL_A5_STATE"), "True");
    EXPECT_EQ(stored("SEPARATOR_A"), "4");
    EXPECT_EQ(stored("DETAIL_B1_STATE"), "False");
    EXPECT_EQ(stored("DETAIL_C3_STATE"), "True");
    EXPECT_EQ(stored("PREFIX"), "False");
    EXPECT_EQ(stored("DETAIL_D1"), "Album");
    EXPECT_EQ(stored("DETAIL_D2"), "Various Artists");
}

// Neither moves nor Default clicks may reach ctx->Patterns or the store when the dialog ends with
// Cancel.
TEST_F(PatternTabs, CancelAndDefaultsLeaveThePatternsAsAccepted)
{
    startWithLibrary();
    // These values differ from the factory ones, so the checks can tell patterns refilled from
    // ctx->Patterns apart from factory defaults.
    ctx->Patterns.FileName[1].SeparatorIndex = 2;  // as if loaded with the library
    ctx->Patterns.Folder[0].FolderDetailOn[2] = true;
    const NamingPatterns accepted = ctx->Patterns;
    openFromMenu([](Options& o) {
        // Separator index 2, loaded into the second pattern, shows as "-" with no spaces.
        EXPECT_EQ(o.Label_Preview[1]->text(), "Album-Tracknumber-Artist-Title.mp3");
        select(o, 0, 2);
        o.CommandDown[0]->click();
        select(o, 1, 1);
        o.CommandDown[1]->click();
        o.CommandDefault[1]->click();  // refills only its own list
        EXPECT_EQ(texts(o.Details_List[1]).first(), "Album");
        EXPECT_EQ(o.Combo_Separator[1]->currentIndex(), 5);
        EXPECT_EQ(o.Label_Preview[1]->text(), "Album - Tracknumber - Artist - Title.mp3");
        // Album was moved down past Tracknumber in the first list, and that move survives the
        // Default click on the second list.
        EXPECT_EQ(texts(o.Details_List[0]).mid(1, 2), QStringList({"Tracknumber", "Album"}));
        o.CheckPrefix->click();
        // The first folder list's Default also resets the prefix box, which was unchecked a step
        // earlier, and its checks, including the third one loaded on.
        o.CommandDefault[2]->click();
        EXPECT_TRUE(o.CheckPrefix->isChecked());
        EXPECT_EQ(checks(o.Details_List[2]), QList<bool>({true, true, false, false}));
        o.CommandCancel->click();
    });
    // After Cancel the patterns equal the snapshot. SEPARATOR_B reads as the fixture's "none", so
    // it was never written.
    EXPECT_EQ(ctx->Patterns, accepted);
    EXPECT_EQ(stored("SEPARATOR_B"), "none");
    // The dialog is refilled from the accepted patterns rather than keeping the cancelled edits:
    // the first list is back in factory order, with separator 2 and the loaded third folder check.
    Options& o = *base->OptionsDialog();
    EXPECT_EQ(texts(o.Details_List[0]), QStringList({"Artist", "Album", "Tracknumber", "Title", "Genre", "Year"}));
    EXPECT_EQ(o.Combo_Separator[1]->currentIndex(), 2);
    EXPECT_EQ(checks(o.Details_List[2]), QList<bool>({true, true, true, false}));
}

TEST_F(PatternTabs, AReopenedLibraryBringsItsOwnPatterns)
{
    const QString lib = home.path() + "/Lib";
    QDir().mkpath(lib);
    QFile::copy(SONGDECK_TEMPLATE, lib + "/Songdeck.mdb");  // a library without rows
    {
        // The store object lives only in this block and is gone before start() opens the same
        // default store.
        SettingsStore store(SettingsStore::DefaultPath());
        store.Set("Folders", "Startup", "1");
        // These keys let start() find lib and read its pattern keys from the MP3Options01 section.
        store.Set("Folders", "Library", lib);
        store.Set("RegSection", "Count", "1");
        store.Set("MP3Options01", "MP3LibFolder", lib);
        // Only positions 1 and 4 of pattern A are given, so Title and Artist swap places while the
        // other details keep their factory values.
        store.Set("MP3Options01", "DETAIL_A1", "Title");
        store.Set("MP3Options01", "DETAIL_A4", "Artist");
        store.Set("MP3Options01", "SEPARATOR_A", "3");
        store.Set("MP3Options01", "PREFIX", "False");
    }
    start();
    Options& o = *base->OptionsDialog();
    EXPECT_EQ(ctx->Patterns.FileName[0].FileNameDetail[0], "Title");
    EXPECT_FALSE(ctx->Patterns.ArtistInitialFolder);
    // Separator 3 shows as "." and the prefix is off, both taken from the reopened library's
    // section.
    EXPECT_EQ(o.Label_Preview[0]->text(), "Title.Album.Tracknumber.Artist.mp3");
    EXPECT_FALSE(o.CheckPrefix->isChecked());
    // OK with the library open writes the same values back into its section.
    o.CommandOK->click();
    EXPECT_EQ(stored("SEPARATOR_A"), "3");
    EXPECT_EQ(stored("DETAIL_A1"), "Title");
    EXPECT_EQ(stored("PREFIX"), "False");

    // Without a library nothing is stored, and loading brings back the factory patterns.
    ctx->global.LibraryFolder.clear();
    // With the library folder cleared, this separator change must not reach the store, so
    // SEPARATOR_A still reads "3".
    o.Combo_Separator[0]->setCurrentIndex(0);
    o.CommandOK->click();
    EXPECT_EQ(stored("SEPARATOR_A"), "3");
    // Loading without a library falls back to the factory patterns, both in ctx->Patterns and in
    // the tabs.
    o.LoadFilenamePatterns();
    o.LoadFolderPatterns();
    EXPECT_EQ(ctx->Patterns, NamingPatterns{});
    EXPECT_EQ(o.Label_Preview[0]->text(), "Artist - Album - Tracknumber - Title.mp3");
    EXPECT_TRUE(o.CheckPrefix->isChecked());
}

// A pattern with nothing on (a store edited by hand) still names tracks, as its preview says.
TEST_F(PatternTabs, APatternWithNothingOnNamesTracksByTitle)
{
    start();
    Options& o = *base->OptionsDialog();
    // Turns every detail of pattern A off, a state the dialog itself never lets a user reach.
    ctx->Patterns.FileName[0].FileNameDetailOn.fill(false);
    for (QComboBox* box : o.Combo_Separator)
        box->clear();  // the boxes are filled again when a pattern is shown
    // Showing the patterns refills the emptied separator boxes with 8 entries and selects index 5
    // again for pattern B.
    o.ShowFilenamePatterns();
    EXPECT_EQ(o.Combo_Separator[0]->count(), 8);
    EXPECT_EQ(o.Combo_Separator[1]->currentIndex(), 5);
    EXPECT_EQ(o.Label_Preview[0]->text(), "Title.mp3");
    // Accepting the tabs and then building a name gives the title alone, matching the "Title.mp3"
    // preview.
    o.AcceptRenameOptions();
    EXPECT_EQ(BuildFileName(ctx->Patterns, 0, 1, "A", "B", "Rain", "", ""), "Rain.mp3");
}
