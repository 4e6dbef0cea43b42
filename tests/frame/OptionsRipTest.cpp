// The Options dialog's Rip tab over the rip settings, and the rip start-up with and without a
// CD drive and a WMA encoder.
#include "OptionsFixture.h"

#include "frame/Options.h"
#include "ripping/AudioEncoder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

using namespace songdeck;
using namespace songdeck::frame;
namespace DialogScript = platform::DialogScript;
using platform::SettingsStore;

namespace {

// Returns every item text of a combo box in order, so a box's whole list can be compared in one
// expectation.
QStringList items(const QComboBox* box)
{
    QStringList t;
    for (int i = 0; i < box->count(); ++i)
        t.append(box->itemText(i));
    return t;
}

// Every key of "RipData" with a value no default has.
const QList<std::pair<QString, QString>> StoredRip = {
    {"Rip_As", "1"},
    {"MP3_Bitrate", "10"},
    {"MP3_VBR", "False"},
    {"MP3_VBR_Quality", "3"},
    {"MP3_Max_VBR", "12"},
    {"MP3_Rip_To", "True"},
    {"MP3_Rip_To_Folder", "/rips/mp3"},
    {"WAV_Bitrate", "2"},
    {"WAV_Samples", "0"},
    {"WAV_Channels", "0"},
    {"WAV_Rip_To_Folder", "/rips/wav"},
    {"WMA_Codecs", "1"},
    {"WMA_Format", "2"},
    {"WMA_Rip_To_Folder", "/rips/wma"},
};

// Adds writing and checking the StoredRip pairs in the RipData section of the default store.
class RipTab : public test::OptionsDialog {
protected:
    // Writes each StoredRip pair straight into the store before a start, so that start-up reads
    // these values instead of defaults.
    void storeRip()
    {
        SettingsStore store(SettingsStore::DefaultPath());
        for (const auto& [key, value] : StoredRip)
            store.Set("RipData", key, value);
    }
    // Checks that each key still holds its StoredRip value, and streams the key into any failure
    // message so it names the key that changed.
    void expectStoredRipUnchanged()
    {
        for (const auto& [key, value] : StoredRip)
            EXPECT_EQ(stored("RipData", key), value) << key.toStdString();
    }
};

}  // namespace

// Neither a start (with a CD drive or without) nor OK may store what the user never chose: no
// "False" for "MP3_Rip_To" only because no library is open yet, no initial values of unread
// settings. OK stores what the tab shows, which came from the store.
TEST_F(RipTab, StartUpAndOkKeepWhatTheStoreHolds)
{
    // The same start runs twice, once with one CD drive and once with none. restart() at the end
    // makes the second pass a fresh start over the same store.
    for (const QStringList& drives : {QStringList{"/dev/sr0"}, QStringList{}}) {
        SCOPED_TRACE(drives.isEmpty() ? "no CD drive" : "CD drive");
        storeRip();
        // startWith replaces both the codec list and the drive list, so the outcome does not
        // depend on this machine.
        Options& o = startWith({"Codec A", "Codec B"}, drives);
        EXPECT_EQ(ctx->global.CdDrivePresent, !drives.isEmpty());
        expectStoredRipUnchanged();

        // Each control shows its stored index: Rip_As 1 appears as WAV, WMA_Codecs 1 as Codec B,
        // and WMA_Format 2 as Codec B's third format.
        EXPECT_EQ(o.cboConvertAs->currentText(), "WAV");
        EXPECT_EQ(o.cboBitrateMP3->currentText(), "192");
        EXPECT_FALSE(o.chkVBRMP3->isChecked());
        // VBR off in the store disables the VBR quality box and the label of the highest VBR
        // bitrate.
        EXPECT_FALSE(o.cboVBRQualityMP3->isEnabled());
        EXPECT_FALSE(o.lblMaxVBRBitrateMP3->isEnabled());
        EXPECT_EQ(o.cboVBRQualityMP3->currentText(), "Almost High");
        EXPECT_EQ(o.cboMaxVBRBitrateMP3->currentText(), "256");
        EXPECT_FALSE(o.chkDestLibrary->isChecked());  // no library open
        EXPECT_TRUE(o.txtDestMP3->isEnabled());
        EXPECT_EQ(o.txtDestMP3->text(), "/rips/mp3");
        EXPECT_EQ(o.cboBitrateWAV->currentText(), "11025");
        EXPECT_EQ(o.cboSamplesWAV->currentText(), "8");
        EXPECT_EQ(o.cboChannelsWAV->currentText(), "Mono");
        EXPECT_EQ(o.txtDestWAV->text(), "/rips/wav");
        EXPECT_EQ(o.cboCodecsWMA->currentText(), "Codec B");
        EXPECT_EQ(o.cboFormatWMA->currentText(), "Codec B f3");
        EXPECT_EQ(o.txtDestWMA->text(), "/rips/wma");

        // OK right away must write back exactly the stored values. This includes MP3_Rip_To
        // "True", even though the box shows unchecked because no library is open.
        openFromMenu([](Options& d) { d.CommandOK->click(); });
        expectStoredRipUnchanged();
        restart();
    }
}

TEST_F(RipTab, WithoutAWmaEncoderWmaIsHiddenAndItsStoredChoicesStay)
{
    storeRip();
    // With an empty codec list, start-up finds no WMA encoder, while the one drive keeps ripping
    // available.
    Options& o = startWith({}, {"/dev/sr0"});
    EXPECT_FALSE(ctx->global.WmaAvailable);
    EXPECT_TRUE(logLines().contains("WMA not available"));
    EXPECT_TRUE(o.RipAsWMA->isHidden());
    EXPECT_FALSE(base->MenuItem("mnu_convert_track_2")->isVisible());
    EXPECT_FALSE(base->MenuItem("mnu_convert_track_4")->isVisible());
    EXPECT_TRUE(base->MenuItem("mnu_convert_track_3")->isVisible());  // WMA can still be read
    // The kind combo is backed by a QStandardItemModel. The ASSERT stops the test before item()
    // could be called through a null model.
    auto* kinds = qobject_cast<QStandardItemModel*>(o.cboConvertAs->model());
    ASSERT_NE(kinds, nullptr);
    // Item 2 is the WMA kind; it stays in the list but cannot be chosen.
    EXPECT_FALSE(kinds->item(2)->isEnabled());
    EXPECT_EQ(o.cboCodecsWMA->count(), 0);
    EXPECT_EQ(o.cboFormatWMA->count(), 0);

    // Choosing MP3 and pressing OK stores Rip_As "0", but leaves the WMA keys that the empty WMA
    // boxes could not show.
    openFromMenu([](Options& d) {
        d.cboConvertAs->setCurrentIndex(0);
        d.CommandOK->click();
    });
    EXPECT_EQ(stored("RipData", "Rip_As"), "0");
    EXPECT_EQ(stored("RipData", "WMA_Codecs"), "1");
    EXPECT_EQ(stored("RipData", "WMA_Format"), "2");
    EXPECT_EQ(stored("RipData", "WMA_Rip_To_Folder"), "/rips/wma");
}

// The lists are what FFmpeg here can write; another codec brings its own formats.
TEST_F(RipTab, WmaListsFollowTheEncodersPresent)
{
    // A start with the machine's real encoder detection: the dialog's lists must match what
    // ripping reports, whatever is installed.
    start();
    Options& real = *base->OptionsDialog();
    EXPECT_EQ(ctx->global.WmaAvailable, ripping::WmaEncoderAvailable());
    EXPECT_EQ(items(real.cboCodecsWMA), ripping::WmaEncoderAvailable() ? ripping::ListWmaCodecs() : QStringList());
    if (ripping::WmaEncoderAvailable()) {
        EXPECT_EQ(items(real.cboFormatWMA), ripping::ListWmaFormats(0));
        EXPECT_FALSE(real.RipAsWMA->isHidden());
    }
    restart();

    {
        SettingsStore store(SettingsStore::DefaultPath());
        store.Set("RipData", "WMA_Codecs", "7");  // beyond the codecs here: the first one
        store.Set("RipData", "WMA_Format", "9");
    }
    // Stored indexes beyond the two codecs fall back to the first codec and its first format.
    Options& o = startWith({"Codec A", "Codec B"});
    EXPECT_TRUE(ctx->global.WmaAvailable);
    EXPECT_EQ(o.cboCodecsWMA->currentIndex(), 0);
    EXPECT_EQ(items(o.cboFormatWMA), QStringList({"Codec A f1", "Codec A f2", "Codec A f3"}));
    EXPECT_EQ(o.cboFormatWMA->currentIndex(), 0);
    // Changing the codec refills the formats with the new codec's own and resets the format to
    // index 0, dropping the earlier choice of 2.
    o.cboFormatWMA->setCurrentIndex(2);
    o.cboCodecsWMA->setCurrentIndex(1);
    EXPECT_EQ(items(o.cboFormatWMA), QStringList({"Codec B f1", "Codec B f2", "Codec B f3"}));
    EXPECT_EQ(o.cboFormatWMA->currentIndex(), 0);
}

TEST_F(RipTab, CancelShowsTheSettingsAgainAndSetDefaultsTouchesOnlyTheControls)
{
    storeRip();
    Options& o = startWith({"Codec A", "Codec B"});
    // A copy of the live rip settings, to compare with after Cancel.
    const RipSettings before = ctx->global.Rip;
    openFromMenu([](Options& d) {
        // Set Defaults resets the kind, bitrates, VBR, WAV and WMA choices in the controls only;
        // the destination folder texts keep their values.
        d.cmdSetDefaults->click();
        EXPECT_EQ(d.cboConvertAs->currentText(), "MP3");
        EXPECT_EQ(d.cboBitrateMP3->currentText(), "128");
        EXPECT_TRUE(d.chkVBRMP3->isChecked());
        EXPECT_TRUE(d.cboVBRQualityMP3->isEnabled());
        EXPECT_TRUE(d.lblVBRQualityMP3->isEnabled());
        EXPECT_EQ(d.cboVBRQualityMP3->currentText(), "Very High");
        EXPECT_EQ(d.cboMaxVBRBitrateMP3->currentText(), "128");
        EXPECT_FALSE(d.chkDestLibrary->isChecked());  // no library to rip into
        EXPECT_TRUE(d.cmdBrowseMP3->isEnabled());
        EXPECT_EQ(d.cboBitrateWAV->currentText(), "44100");
        EXPECT_EQ(d.cboSamplesWAV->currentText(), "16");
        EXPECT_EQ(d.cboChannelsWAV->currentText(), "Stereo");
        EXPECT_EQ(d.cboCodecsWMA->currentIndex(), 0);
        EXPECT_EQ(d.cboFormatWMA->currentIndex(), 0);
        EXPECT_EQ(d.txtDestMP3->text(), "/rips/mp3");  // the folders stay
        EXPECT_EQ(d.txtDestWMA->text(), "/rips/wma");
        // A folder edit that Cancel must undo.
        d.txtDestWAV->setText("/elsewhere");
        d.CommandCancel->click();
    });
    // Cancel leaves ctx->global.Rip as it was and refills the controls from it, down to the
    // disabled highest VBR bitrate box.
    EXPECT_EQ(ctx->global.Rip.RipAs, before.RipAs);
    EXPECT_EQ(ctx->global.Rip.RipWavFolder, "/rips/wav");
    EXPECT_EQ(o.cboConvertAs->currentText(), "WAV");
    EXPECT_FALSE(o.chkVBRMP3->isChecked());
    EXPECT_FALSE(o.cboMaxVBRBitrateMP3->isEnabled());
    EXPECT_EQ(o.cboCodecsWMA->currentText(), "Codec B");
    EXPECT_EQ(o.cboFormatWMA->currentText(), "Codec B f3");
    EXPECT_EQ(o.txtDestWAV->text(), "/rips/wav");
    expectStoredRipUnchanged();

    // With a library open, the factory choice rips into it; its box switches the folder off.
    ctx->global.LibraryFolder = home.path() + "/Main";
    // Now that a library folder is set, the defaults check chkDestLibrary, which disables the MP3
    // folder's text, label and browse button.
    o.cmdSetDefaults->click();
    EXPECT_TRUE(o.chkDestLibrary->isChecked());
    EXPECT_FALSE(o.txtDestMP3->isEnabled());
    EXPECT_FALSE(o.lblTargetMP3->isEnabled());
    EXPECT_FALSE(o.cmdBrowseMP3->isEnabled());
}

TEST_F(RipTab, BrowsedFoldersAreTakenAsPickedAndACancelledPickerChangesNothing)
{
    // Nothing is stored under RipData, so the MP3 folder starts at the Music folder of the test's
    // home.
    Options& o = startWith({"Codec A"});
    const QString music = home.path() + "/Music";  // the user's music folder, where rips go at first
    EXPECT_EQ(o.txtDestMP3->text(), music);
    // Three queued picker answers, used in the order of the clicks below: WAV gets "/music/rips",
    // WMA gets an empty answer, and MP3 gets "/".
    DialogScript::QueueAnswer({"/music/rips"});
    DialogScript::QueueAnswer({});
    DialogScript::QueueAnswer({"/"});
    openFromMenu([](Options& d) {
        d.cmdBrowseWAV->click();
        d.cmdBrowseWMA->click();  // cancelled
        d.cmdBrowseMP3->click();
        d.CommandOK->click();
    });
    EXPECT_EQ(stored("RipData", "WAV_Rip_To_Folder"), "/music/rips");
    // The empty answer leaves the WMA folder at Music, and OK stores that value.
    EXPECT_EQ(stored("RipData", "WMA_Rip_To_Folder"), music);
    EXPECT_EQ(stored("RipData", "MP3_Rip_To_Folder"), "/");
    // Each of the three clicks showed one picker, and the first was a folder picker.
    ASSERT_EQ(DialogScript::Shown().size(), 3);
    EXPECT_EQ(DialogScript::Shown().at(0).kind, platform::DialogKind::Folder);
}

// While the ripper window is open, its rip button and status follow the tab.
TEST_F(RipTab, TheOpenRipperWindowFollowsOkAndSetDefaults)
{
    Options& o = startWith({"Codec A"});
    QStringList captions, statuses;
    // Records every caption and status the dialog sends to the ripper window.
    ctx->Ripper.SetRipCaption = [&captions](const QString& c) { captions.append(c); };
    ctx->Ripper.SetRipStatus = [&statuses](const QString& s) { statuses.append(s); };

    o.cboConvertAs->setCurrentIndex(1);
    // With RipperOpen false, OK updates neither the caption nor the status.
    o.CommandOK->click();  // the ripper window is not open
    EXPECT_TRUE(captions.isEmpty());
    EXPECT_TRUE(statuses.isEmpty());

    // From here on the ripper window counts as open.
    ctx->Ripper.RipperOpen = true;
    struct Case {
        int kind;
        bool toLibrary;
        const char* caption;
        QString status;
    };
    // Each case gives the kind index, whether to rip into the library, and the one caption and
    // status OK must send. The folder texts differ per kind, so the status shows which folder was
    // used; with toLibrary the MP3 status names the library instead.
    const Case cases[] = {
        {1, false, "Rip As WAV", "Target Folder: /w"},
        {2, false, "Rip As WMA", "Target Folder: /a"},
        {0, false, "Rip As MP3", "Target Folder: /m"},
        {0, true, "Rip As MP3", "Tracks will be ripped as MP3 to the current Library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        captions.clear();
        statuses.clear();
        openFromMenu([&c](Options& d) {
            d.cboConvertAs->setCurrentIndex(c.kind);
            d.chkDestLibrary->setChecked(c.toLibrary);
            d.txtDestMP3->setText("/m");
            d.txtDestWAV->setText("/w");
            d.txtDestWMA->setText("/a");
            d.CommandOK->click();
        });
        // Exactly one caption and one status per OK, each matching the case.
        EXPECT_EQ(captions, QStringList{c.caption});
        EXPECT_EQ(statuses, QStringList{c.status});
    }

    captions.clear();
    statuses.clear();
    o.cboConvertAs->setCurrentIndex(1);
    o.cmdSetDefaults->click();  // the caption follows at once, the status only on OK
    // The defaults select MP3 again after WAV was chosen, so the caption changes to MP3 without
    // OK.
    EXPECT_EQ(captions, QStringList{"Rip As MP3"});
    EXPECT_TRUE(statuses.isEmpty());
}
