/*
 * Covers the Options dialog's remaining tabs: tag options, the album art folder, the start-up and
 * view choices, and a round trip of every control through OK, a restart and reopening. Each test
 * starts the main window through the fixture. It edits either through a script run by openFromMenu
 * or by calling the dialog's Show, Accept and Load methods directly. It then checks ctx->global,
 * the controls and the settings store, where "none" means a key was never written.
 */
#include "OptionsFixture.h"

#include "common/SharedTables.h"
#include "frame/Options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace songdeck;
using namespace songdeck::frame;
namespace DialogScript = platform::DialogScript;
using platform::SettingsStore;

using test::OptionsDialog;

// Tag options 0, 1, 2 and 5 are fixed: the tests expect them shown checked, the first one
// disabled, and OK never writes a key for any of them.
TEST_F(OptionsDialog, OkStoresTheTagOptionsButNeverTheFixedFour)
{
    Options& o = startWithLibrary();
    const QString section = ctx->global.CurrentOptionSection;
    EXPECT_TRUE(o.Check1[0]->isChecked());
    EXPECT_FALSE(o.Check1[0]->isEnabled());
    openFromMenu([](Options& d) {
        d.Check1[10]->setChecked(false);  // "Time"
        d.CommandOK->click();
    });
    // OK copies the box into TagOption[10] and stores TAG_10. Untouched options are stored too, as
    // TAG_03 reading "True" shows.
    EXPECT_FALSE(ctx->global.TagOption[10]);
    EXPECT_EQ(stored(section, "TAG_10"), "False");
    EXPECT_EQ(stored(section, "TAG_03"), "True");
    // TagOptionKey gives the store key for an index, and the streamed index names the one that
    // fails.
    for (int i : {0, 1, 2, 5})
        EXPECT_EQ(stored(section, TagOptionKey(i)), "none") << i;
}

TEST_F(OptionsDialog, CancelAndSetDefaultsChangeNoTagOption)
{
    Options& o = startWithLibrary();
    ctx->global.TagOption[11] = true;  // "Discard other Pictures", off by default
    openFromMenu([](Options& d) {
        EXPECT_TRUE(d.Check1[11]->isChecked());  // opening shows the live switches
        d.Check1[7]->setChecked(false);          // "Comment"
        d.CommandDefault[4]->click();            // "Set Defaults": the boxes only
        EXPECT_FALSE(d.Check1[11]->isChecked());
        EXPECT_TRUE(d.Check1[7]->isChecked());
        d.Check1[7]->setChecked(false);
        d.CommandCancel->click();
    });
    // Cancel keeps the live switches, refills the boxes from them and writes no key.
    EXPECT_TRUE(ctx->global.TagOption[7]);
    EXPECT_TRUE(ctx->global.TagOption[11]);
    EXPECT_TRUE(o.Check1[7]->isChecked());
    EXPECT_TRUE(o.Check1[11]->isChecked());
    EXPECT_EQ(stored(ctx->global.CurrentOptionSection, "TAG_07"), "none");

    // Without a library, loading puts the factory values into the boxes and keeps the switches.
    ctx->global.LibraryFolder.clear();
    o.LoadTagOptions();
    EXPECT_FALSE(o.Check1[11]->isChecked());
    EXPECT_TRUE(ctx->global.TagOption[11]);
}

// OK and Cancel close the dialog, and Escape, which is Cancel; its close box does not.
TEST_F(OptionsDialog, OnlyOkAndCancelCloseIt)
{
    start();
    Options& o = *base->OptionsDialog();
    // close() is refused while the dialog is shown, so it stays visible.
    o.show();
    o.close();
    EXPECT_TRUE(o.isVisible());
    const bool checked = o.Check1[7]->isChecked();
    o.Check1[7]->setChecked(!checked);
    // Escape acts as Cancel: it hides the dialog and restores the toggled box.
    QTest::keyClick(&o, Qt::Key_Escape);
    EXPECT_FALSE(o.isVisible());
    EXPECT_EQ(o.Check1[7]->isChecked(), checked) << "Escape undoes the change, as Cancel does";
    o.show();
    bool cancel = false;
    // cancel starts false. A close from the window's control menu sets it, and the next call with
    // FormCode clears it again.
    o.Form_QueryUnload(cancel, Options::FormControlMenu);
    EXPECT_TRUE(cancel);
    o.Form_QueryUnload(cancel, Options::FormCode);  // the program's own closing goes through
    EXPECT_FALSE(cancel);
    // Cancel still hides the dialog after the refused closes.
    o.CommandCancel->click();
    EXPECT_FALSE(o.isVisible());
}

TEST_F(OptionsDialog, AlbumArtFolderIsStoredWithATrailingSlashOnOkOnly)
{
    start();
    // The current covers folder, which the label must show before any edit.
    const QString before = ctx->global.General.CoversFolder;
    Options& o = *base->OptionsDialog();
    EXPECT_EQ(o.lblArtFolder->text(), before);

    // The queued answer becomes the picker's result, and the label shows it with a trailing slash
    // at once.
    DialogScript::QueueAnswer({"/pics/Covers"});
    openFromMenu([](Options& d) {
        d.CommandFolder->click();
        EXPECT_EQ(d.lblArtFolder->text(), "/pics/Covers/");
        d.CommandCancel->click();
    });
    // Cancel restores the label from General and writes no Covers key.
    EXPECT_EQ(o.lblArtFolder->text(), before);
    EXPECT_EQ(stored("Folders", "Covers"), "none");

    DialogScript::QueueAnswer({"/pics/Covers"});
    openFromMenu([](Options& d) {
        d.CommandFolder->click();
        d.CommandOK->click();
    });
    // OK keeps the slash-ended folder in General and in the store, and the store's View/TAG2 reads
    // "True".
    EXPECT_EQ(ctx->global.General.CoversFolder, "/pics/Covers/");
    EXPECT_EQ(stored("Folders", "Covers"), "/pics/Covers/");
    EXPECT_EQ(stored("View", "TAG2"), "True");

    // A cancelled picker changes nothing.
    openFromMenu([](Options& d) {
        // No answer is queued now, so the picker returns nothing and the label keeps the accepted
        // folder.
        d.CommandFolder->click();
        EXPECT_EQ(d.lblArtFolder->text(), "/pics/Covers/");
        d.CommandCancel->click();
    });
}

TEST_F(OptionsDialog, StartupChoiceShowsTheSpecificLibraryOnlyWhenItsDatabaseExists)
{
    start();
    Options& o = *base->OptionsDialog();
    const QString lib = home.path() + "/Chosen";
    QDir().mkpath(lib);
    GeneralSettings& s = ctx->global.General;
    // Startup mode 2 points at a folder that has no Songdeck.mdb yet.
    s.StartupMode = 2;
    s.StartupLibraryFolder = lib + "/";
    o.ShowGeneralSettings();
    EXPECT_TRUE(o.optStartupLib[0]->isChecked());  // no database: shown as "Do nothing"
    EXPECT_EQ(o.Label5->text(), "");
    EXPECT_FALSE(o.Label5->isEnabled());

    // Once the database file exists, the same settings show as the specific-library choice with
    // its folder, and its controls enabled.
    test::WriteAll(lib + "/Songdeck.mdb", "db");
    o.ShowGeneralSettings();
    EXPECT_TRUE(o.optStartupLib[2]->isChecked());
    EXPECT_EQ(o.Label5->text(), lib + "/");
    EXPECT_TRUE(o.Label5->isEnabled());
    EXPECT_TRUE(o.cmdBrowseStartup->isEnabled());

    // The user's own choice switches the folder controls.
    o.optStartupLib[1]->click();
    EXPECT_FALSE(o.Label5->isEnabled());
    EXPECT_FALSE(o.Label6->isEnabled());
    EXPECT_FALSE(o.cmdBrowseStartup->isEnabled());
    o.optStartupLib[2]->click();
    EXPECT_TRUE(o.cmdBrowseStartup->isEnabled());

    // These changes go straight to AcceptGeneralOptions without OK; the checks below show what
    // each choice sets in General.
    o.optMpegView[1]->click();
    o.optFormFormat[1]->click();
    o.chkTagv1->setChecked(false);
    o.AcceptGeneralOptions();
    // Mode and folder stay as shown. Option 1 of the MPEG view turns MpegViewOn off, option 1 of
    // the form format turns StartMaximized on, and TagV2 keeps its value.
    EXPECT_EQ(s.StartupMode, 2);
    EXPECT_EQ(s.StartupLibraryFolder, lib + "/");
    EXPECT_FALSE(s.MpegViewOn);
    EXPECT_TRUE(s.StartMaximized);
    EXPECT_FALSE(s.ShowTagV1);
    EXPECT_TRUE(s.ShowTagV2);
}

// "Load specific library" without a folder stores no folder: a lone "/" would name the root folder.
TEST_F(OptionsDialog, ASpecificLibraryWithoutAFolderStoresNoFolder)
{
    start();
    openFromMenu([](Options& d) {
        // Choosing the specific library with no folder picked leaves Label5 empty.
        d.optStartupLib[2]->click();
        EXPECT_EQ(d.Label5->text(), "");
        d.CommandOK->click();
    });
    EXPECT_EQ(ctx->global.General.StartupMode, 2);
    EXPECT_EQ(ctx->global.General.StartupLibraryFolder, "");
    // Mode 2 is stored with an empty Specific key rather than a lone "/".
    EXPECT_EQ(stored("Folders", "Startup"), "2");
    EXPECT_EQ(stored("Folders", "Specific"), "");
    Options& o = *base->OptionsDialog();
    // With no folder, showing the settings again falls back to "Do nothing".
    o.ShowGeneralSettings();
    EXPECT_TRUE(o.optStartupLib[0]->isChecked());  // shown as "Do nothing"
}

namespace {

// Row texts with "+" or "-" for each row's check state, so order and checks compare in one list.
QStringList detailTexts(const QTreeWidget* list)
{
    QStringList t;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        t.append(item->text(0) + (item->checkState(0) == Qt::Checked ? "+" : "-"));
    }
    return t;
}

// Makes the row at a 1-based position current, which enables the move buttons for it.
void pick(QTreeWidget* list, int position)
{
    list->setCurrentItem(list->topLevelItem(position - 1));
}

}  // namespace

// Every control of the five tabs: set, OK, start again (with a CD drive, which stores the rip
// settings at start-up), and the dialog shows it again.
TEST_F(OptionsDialog, EverySettingSurvivesOkAndARestart)
{
    const QString lib = home.path() + "/Main";
    QDir().mkpath(lib);
    QFile::copy(SONGDECK_TEMPLATE, lib + "/Songdeck.mdb");                       // a library without rows
    SettingsStore(SettingsStore::DefaultPath()).Set("Folders", "Library", lib);  // as if opened
    const QStringList codecs = {"Codec A", "Codec B"};
    // No drive on this first start. The library is bound by hand afterwards so that OK writes into
    // its section.
    startWith(codecs);
    ctx->global.LibraryFolder = lib;
    ctx->global.BindLibraryOptionSection();

    using Set = std::function<void(Options&)>;
    using Check = std::function<void(Options&)>;
    struct Case {
        const char* what;
        Set set;
        Check check;
    };
    // combo, text and check turn a pointer to a control member into a set/check pair, so that each
    // plain control needs one line in cases.
    auto combo = [](const char* what, QComboBox* Options::*box, int position) {
        return Case{what, [box, position](Options& o) { (o.*box)->setCurrentIndex(position); },
                    [box, position](Options& o) { EXPECT_EQ((o.*box)->currentIndex(), position); }};
    };
    auto text = [](const char* what, QLineEdit* Options::*box, const char* value) {
        return Case{what, [box, value](Options& o) { (o.*box)->setText(value); },
                    [box, value](Options& o) { EXPECT_EQ((o.*box)->text(), value); }};
    };
    auto check = [](const char* what, QCheckBox* Options::*box, bool on) {
        return Case{what, [box, on](Options& o) { (o.*box)->setChecked(on); },
                    [box, on](Options& o) { EXPECT_EQ((o.*box)->isChecked(), on); }};
    };
    // Every case's set runs in one dialog session before a single OK. After the restart, each
    // check must find its value again.
    const Case cases[] = {
        {"rename pattern A: order and details",
         [](Options& o) {
             pick(o.Details_List[0], 4);
             o.CommandUp[0]->click();
             // Row index 4 is Genre once Title has moved up, and it is checked here.
             o.Details_List[0]->topLevelItem(4)->setCheckState(0, Qt::Checked);
         },
         [](Options& o) {
             EXPECT_EQ(detailTexts(o.Details_List[0]),
                       QStringList({"Artist+", "Album+", "Title+", "Tracknumber+", "Genre+", "Year-"}));
         }},
        {"rename pattern B: separator", [](Options& o) { o.Combo_Separator[1]->setCurrentIndex(2); },
         [](Options& o) { EXPECT_EQ(o.Combo_Separator[1]->currentIndex(), 2); }},
        {"relocate pattern C: details and the initial folder",
         [](Options& o) {
             // Row index 2 of the first folder list is Genre, checked here.
             o.Details_List[2]->topLevelItem(2)->setCheckState(0, Qt::Checked);
             o.CheckPrefix->setChecked(false);
         },
         [](Options& o) {
             EXPECT_EQ(detailTexts(o.Details_List[2]), QStringList({"Artist+", "Album+", "Genre+", "Year-"}));
             EXPECT_FALSE(o.CheckPrefix->isChecked());
         }},
        {"relocate pattern D: order",
         [](Options& o) {
             pick(o.Details_List[3], 2);
             o.CommandUp[3]->click();
         },
         [](Options& o) {
             EXPECT_EQ(detailTexts(o.Details_List[3]), QStringList({"Album+", "Various Artists+", "Genre-", "Year-"}));
         }},
        {"tag options",
         [](Options& o) {
             o.Check1[11]->setChecked(true);
             o.Check1[7]->setChecked(false);
         },
         [](Options& o) {
             EXPECT_TRUE(o.Check1[11]->isChecked());
             EXPECT_FALSE(o.Check1[7]->isChecked());
         }},
        {"album art folder",
         [](Options& o) {
             // The answer is queued inside set, so this click's picker takes it.
             DialogScript::QueueAnswer({"/pics/Covers"});
             o.CommandFolder->click();
         },
         [](Options& o) { EXPECT_EQ(o.lblArtFolder->text(), "/pics/Covers/"); }},
        {"start-up library", [](Options& o) { o.optStartupLib[1]->click(); },
         [](Options& o) { EXPECT_TRUE(o.optStartupLib[1]->isChecked()); }},
        check("tag editor view v1.1", &Options::chkTagv1, false),
        {"MPEG view", [](Options& o) { o.optMpegView[1]->click(); },
         [](Options& o) { EXPECT_TRUE(o.optMpegView[1]->isChecked()); }},
        {"start maximised", [](Options& o) { o.optFormFormat[1]->click(); },
         [](Options& o) { EXPECT_TRUE(o.optFormFormat[1]->isChecked()); }},
        combo("rip as", &Options::cboConvertAs, 2),
        combo("MP3 bitrate", &Options::cboBitrateMP3, 13),
        check("MP3 VBR", &Options::chkVBRMP3, false),
        combo("MP3 VBR quality", &Options::cboVBRQualityMP3, 8),
        combo("MP3 highest VBR bitrate", &Options::cboMaxVBRBitrateMP3, 0),
        check("MP3 into the library", &Options::chkDestLibrary, true),
        text("MP3 folder", &Options::txtDestMP3, "/rips/mp3"),
        combo("WAV rate", &Options::cboBitrateWAV, 3),
        combo("WAV bits", &Options::cboSamplesWAV, 0),
        combo("WAV channels", &Options::cboChannelsWAV, 0),
        text("WAV folder", &Options::txtDestWAV, "/rips/wav"),
        combo("WMA codec", &Options::cboCodecsWMA, 1),
        combo("WMA format", &Options::cboFormatWMA, 2),
        text("WMA folder", &Options::txtDestWMA, "/rips/wma"),
    };
    openFromMenu([&cases](Options& o) {
        for (const Case& c : cases)
            c.set(o);
        o.CommandOK->click();
    });

    // Ends the run so the next start reads everything back from the store.
    restart();
    Options& o = startWith(codecs, {"/dev/sr0"});
    // ASSERT stops the test if the library was not reopened, because the pattern and tag checks
    // depend on its section.
    ASSERT_EQ(ctx->global.LibraryFolder, lib);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(o);
    }
    // After a start with a drive, MP3_Rip_To holds the chosen "True".
    EXPECT_EQ(stored("RipData", "MP3_Rip_To"), "True");
}
