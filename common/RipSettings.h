#pragma once
// The rip settings: what the CD ripper and the audio converter produce (output kind, MP3
// bitrate and variable-bitrate options, WAV sample rate, bits and channels, WMA codec and
// format) and where rips go. They are program-wide, kept in the store section "RipData" and
// edited on the Options dialog's Rip tab, whose lists are the tables below: a setting holds a
// position in its list, and the numbers a job needs are looked up here.
#include "platform/SettingsStore.h"

#include <QString>
#include <QStringList>

namespace songdeck {

// The lists of the Rip tab, positions counted from 0.
const QStringList& RipKindNames();        // "MP3", "WAV", "WMA"
const QStringList& Mp3BitrateNames();     // "32" .. "320" (kbit/s), 14 entries
const QStringList& Mp3VbrQualityNames();  // "Very High" .. "Ground", 9 entries
const QStringList& WavRateNames();        // "44100", "22050", "11025", "8000" (Hz)
const QStringList& WavBitsNames();        // "8", "16"
const QStringList& WavChannelNames();     // "Mono", "Stereo"

// Where rips go until the user chooses a folder: the user's music folder (the home folder when the
// desktop names none).
QString DefaultRipFolder();

struct RipSettings {
    int RipAs = 0;               // 0 MP3, 1 WAV, 2 WMA
    int RipMp3BitrateIndex = 8;  // position in Mp3BitrateNames(); 8 is 128 kbit/s
    bool RipMp3Vbr = true;
    int RipMp3VbrQuality = 0;      // position in Mp3VbrQualityNames(); 0 is "Very High"
    int RipMp3MaxVbrIndex = 8;     // position in Mp3BitrateNames()
    bool RipMp3ToLibrary = false;  // MP3 rips go into the open library instead of RipMp3Folder
    QString RipMp3Folder;
    int RipWavRateIndex = 0;      // position in WavRateNames(); 0 is 44100
    int RipWavBitsIndex = 1;      // position in WavBitsNames(); 1 is 16
    int RipWavChannelsIndex = 1;  // position in WavChannelNames(); 1 is stereo
    QString RipWavFolder;
    int RipWmaCodecIndex = 0;   // position in the WMA codec list the encoders offer
    int RipWmaFormatIndex = 0;  // position in that codec's format list
    QString RipWmaFolder;

    // The numbers behind the positions. A position outside its list gives the list's default
    // entry, so a hand-edited store never makes a job fail.
    int Mp3BitrateKbps() const;
    int Mp3MaxVbrBitrateKbps() const;
    int WavSampleRate() const;
    int WavBits() const;
    int WavChannels() const;  // 1 mono, 2 stereo

    // The caption of the ripper window's rip button ("Rip As MP3") and the status text of the
    // rip target ("Target Folder: " and the folder of the kind chosen), which the ripper window
    // shows and the Options dialog's OK updates while the ripper window is open.
    QString RipButtonCaption() const;
    QString RipTargetStatus() const;

    // Reads the fourteen keys of "RipData" with their defaults. The folders default to
    // defaultFolder (the program passes the user's music folder, DefaultRipFolder()).
    void Load(const platform::SettingsStore& store, const QString& defaultFolder, bool libraryOpen);
    // "MP3_Rip_To" is the user's choice for the libraries they open: it is read and written only
    // while a library is open. Without one MP3 rips cannot go into a library, so the switch is
    // off, and the stored choice waits for the next library.
    void LoadRipToLibrary(const platform::SettingsStore& store, bool libraryOpen);
    void Save(platform::SettingsStore& store, bool libraryOpen) const;
};

}  // namespace songdeck
