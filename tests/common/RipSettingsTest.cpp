#include "common/Global.h"
#include "common/RipSettings.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QStandardPaths>

using namespace songdeck;
using songdeck::platform::SettingsStore;
using songdeck::test::ScratchDir;

TEST(RipSettings, AStoreWithoutRipDataGivesTheFactorySettings)
{
    ScratchDir dir;
    SettingsStore store(dir.file("Songdeck.ini"));
    Global g(store);
    g.DataFolder = "/home/u/.local/share/Songdeck/";
    g.LibraryFolder = "/music";  // even with a library open
    store.Set("RipData", "MP3_Rip_To", "True");
    store.Set("RipData", "MP3_Rip_To", "");  // an empty value reads as the default
    g.LoadRipSettings();
    const RipSettings& r = g.Rip;
    EXPECT_EQ(r.RipAs, 0);
    EXPECT_EQ(r.Mp3BitrateKbps(), 128);
    EXPECT_TRUE(r.RipMp3Vbr);
    EXPECT_EQ(Mp3VbrQualityNames().at(r.RipMp3VbrQuality), "Very High");
    EXPECT_EQ(r.Mp3MaxVbrBitrateKbps(), 128);
    EXPECT_TRUE(r.RipMp3ToLibrary);
    EXPECT_EQ(r.WavSampleRate(), 44100);
    EXPECT_EQ(r.WavBits(), 16);
    EXPECT_EQ(r.WavChannels(), 2);
    EXPECT_EQ(r.RipWmaCodecIndex, 0);
    EXPECT_EQ(r.RipWmaFormatIndex, 0);
    // Rips go where a user finds them: the music folder, not the program's hidden data folder.
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    ASSERT_FALSE(music.isEmpty());
    for (const QString* folder : {&r.RipMp3Folder, &r.RipWavFolder, &r.RipWmaFolder})
        EXPECT_EQ(*folder, music);

    g.LibraryFolder.clear();  // no library: MP3 rips cannot go into one
    g.LoadRipSettings();
    EXPECT_FALSE(g.Rip.RipMp3ToLibrary);
}

TEST(RipSettings, RoundTripThroughTheStoreAndPositionsOutsideTheirLists)
{
    ScratchDir dir;
    SettingsStore store(dir.file("Songdeck.ini"));
    RipSettings saved;
    saved.RipAs = 2;
    saved.RipMp3BitrateIndex = 13;
    saved.RipMp3Vbr = false;
    saved.RipMp3VbrQuality = 8;
    saved.RipMp3MaxVbrIndex = 0;
    saved.RipMp3ToLibrary = true;
    saved.RipMp3Folder = "/rips/mp3";
    saved.RipWavRateIndex = 3;
    saved.RipWavBitsIndex = 0;
    saved.RipWavChannelsIndex = 0;
    saved.RipWavFolder = "/rips/wav";
    saved.RipWmaCodecIndex = 1;
    saved.RipWmaFormatIndex = 4;
    saved.RipWmaFolder = "/rips/wma";
    saved.Save(store, true);
    EXPECT_EQ(store.Get("RipData", "MP3_VBR", ""), "False");
    EXPECT_EQ(store.Get("RipData", "WAV_Bitrate", ""), "3");
    EXPECT_EQ(store.Get("RipData", "MP3_Rip_To", ""), "True");

    // Without a library the rip-to-library choice is neither read nor written: it waits for the
    // next library instead of being overwritten by the switch that no library forces off.
    RipSettings noLibrary;
    noLibrary.Load(store, "/data/", false);
    EXPECT_FALSE(noLibrary.RipMp3ToLibrary);
    noLibrary.Save(store, false);
    EXPECT_EQ(store.Get("RipData", "MP3_Rip_To", ""), "True");
    noLibrary.LoadRipToLibrary(store, true);
    EXPECT_TRUE(noLibrary.RipMp3ToLibrary);

    RipSettings loaded;
    loaded.Load(store, "/data/", true);
    EXPECT_EQ(loaded.RipAs, 2);
    EXPECT_EQ(loaded.Mp3BitrateKbps(), 320);
    EXPECT_FALSE(loaded.RipMp3Vbr);
    EXPECT_EQ(loaded.RipMp3VbrQuality, 8);
    EXPECT_EQ(loaded.Mp3MaxVbrBitrateKbps(), 32);
    EXPECT_TRUE(loaded.RipMp3ToLibrary);
    EXPECT_EQ(loaded.RipMp3Folder, "/rips/mp3");
    EXPECT_EQ(loaded.WavSampleRate(), 8000);
    EXPECT_EQ(loaded.WavBits(), 8);
    EXPECT_EQ(loaded.WavChannels(), 1);
    EXPECT_EQ(loaded.RipWmaCodecIndex, 1);
    EXPECT_EQ(loaded.RipWmaFormatIndex, 4);
    EXPECT_EQ(loaded.RipWmaFolder, "/rips/wma");

    // A hand-edited store never makes a job fail: unknown positions give the default entry.
    store.Set("RipData", "MP3_Bitrate", "40");
    store.Set("RipData", "WAV_Bitrate", "-1");
    store.Set("RipData", "WAV_Samples", "x");
    loaded.Load(store, "/data/", true);
    EXPECT_EQ(loaded.Mp3BitrateKbps(), 128);
    EXPECT_EQ(loaded.WavSampleRate(), 44100);
    EXPECT_EQ(loaded.WavBits(), 16);
}
