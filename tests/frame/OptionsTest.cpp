#include "OptionsFixture.h"

#include "frame/Options.h"
#include "common/SharedTables.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace songdeck;
using namespace songdeck::frame;
namespace DialogScript = platform::DialogScript;
using platform::SettingsStore;

using test::OptionsDialog;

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
    EXPECT_FALSE(ctx->global.TagOption[10]);
    EXPECT_EQ(stored(section, "TAG_10"), "False");
    EXPECT_EQ(stored(section, "TAG_03"), "True");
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

TEST_F(OptionsDialog, OnlyOkAndCancelCloseIt)
{
    start();
    Options& o = *base->OptionsDialog();
    o.show();
    o.close();
    EXPECT_TRUE(o.isVisible());
    o.reject();  // Escape
    EXPECT_TRUE(o.isVisible());
    o.CommandCancel->click();
    EXPECT_FALSE(o.isVisible());
}

TEST_F(OptionsDialog, AlbumArtFolderIsStoredWithATrailingSlashOnOkOnly)
{
    start();
    const QString before = ctx->global.General.CoversFolder;
    Options& o = *base->OptionsDialog();
    EXPECT_EQ(o.lblArtFolder->text(), before);

    DialogScript::QueueAnswer({"/pics/Covers"});
    openFromMenu([](Options& d) {
        d.CommandFolder->click();
        EXPECT_EQ(d.lblArtFolder->text(), "/pics/Covers/");
        d.CommandCancel->click();
    });
    EXPECT_EQ(o.lblArtFolder->text(), before);
    EXPECT_EQ(stored("Folders", "Covers"), "none");

    DialogScript::QueueAnswer({"/pics/Covers"});
    openFromMenu([](Options& d) {
        d.CommandFolder->click();
        d.CommandOK->click();
    });
    EXPECT_EQ(ctx->global.General.CoversFolder, "/pics/Covers/");
    EXPECT_EQ(stored("Folders", "Covers"), "/pics/Covers/");
    EXPECT_EQ(stored("View", "TAG2"), "True");

    // A cancelled picker changes nothing.
    openFromMenu([](Options& d) {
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
    s.StartupMode = 2;
    s.StartupLibraryFolder = lib + "/";
    o.ShowGeneralSettings();
    EXPECT_TRUE(o.optStartupLib[0]->isChecked());  // no database: shown as "Do nothing"
    EXPECT_EQ(o.Label5->text(), "");
    EXPECT_FALSE(o.Label5->isEnabled());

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

    o.optMpegView[1]->click();
    o.optFormFormat[1]->click();
    o.chkTagv1->setChecked(false);
    o.AcceptGeneralOptions();
    EXPECT_EQ(s.StartupMode, 2);
    EXPECT_EQ(s.StartupLibraryFolder, lib + "/");
    EXPECT_FALSE(s.MpegViewOn);
    EXPECT_TRUE(s.StartMaximized);
    EXPECT_FALSE(s.ShowTagV1);
    EXPECT_TRUE(s.ShowTagV2);
}
