/*
 * Holds the Rip tab's fixed lists and turns the positions that RipSettings stores into the numbers
 * a rip job needs, the rip button's caption and the target status text. It also loads and saves
 * every rip field in the "RipData" section. Positions are plain ints from the store, so each
 * lookup goes through NumberAt, which replaces a position outside its list with the list's default
 * entry. Load gets its rip-to-library value from LoadRipToLibrary, which keeps the switch off
 * without an open library. Save writes that key only when a library is open.
 */
#include "common/RipSettings.h"

#include "platform/Helpers.h"

#include <QDir>

namespace songdeck {
namespace {

const QString Section = QStringLiteral("RipData");

// The entry at a position of a list of numbers, or the entry at the fallback position.
int NumberAt(const QStringList& list, int position, int fallback)
{
    // The fallback must be a valid position in the list, since it is used without a check.
    // Example: a bitrate index of 20 or -1 becomes 8, which reads "128" and returns 128.
    if (position < 0 || position >= list.size())
        position = fallback;
    return list.at(position).toInt();
}

}  // namespace

const QStringList& RipKindNames()
{
    // The order matches RipAs: 0 MP3, 1 WAV, 2 WMA, the same cases RipTargetStatus switches on.
    static const QStringList names = {QStringLiteral("MP3"), QStringLiteral("WAV"), QStringLiteral("WMA")};
    return names;
}

const QStringList& Mp3BitrateNames()
{
    // Position 8, "128", is both the stored default and the fallback for the two bitrate lookups.
    static const QStringList names = {"32",  "40",  "48",  "56",  "64",  "80",  "96",
                                      "112", "128", "160", "192", "224", "256", "320"};
    return names;
}

const QStringList& Mp3VbrQualityNames()
{
    static const QStringList names = {"Very High",        "Pretty High", "High",       "Almost High", "Middle",
                                      "Less then Middle", "Almost Low",  "Pretty Low", "Ground"};
    return names;
}

const QStringList& WavRateNames()
{
    static const QStringList names = {"44100", "22050", "11025", "8000"};
    return names;
}

const QStringList& WavBitsNames()
{
    static const QStringList names = {"8", "16"};
    return names;
}

const QStringList& WavChannelNames()
{
    static const QStringList names = {"Mono", "Stereo"};
    return names;
}

int RipSettings::Mp3BitrateKbps() const
{
    return NumberAt(Mp3BitrateNames(), RipMp3BitrateIndex, 8);
}
int RipSettings::Mp3MaxVbrBitrateKbps() const
{
    return NumberAt(Mp3BitrateNames(), RipMp3MaxVbrIndex, 8);
}
int RipSettings::WavSampleRate() const
{
    // Fallback 0 is "44100". An index of 9 gives 44100.
    return NumberAt(WavRateNames(), RipWavRateIndex, 0);
}
int RipSettings::WavBits() const
{
    // Fallback 1 is "16".
    return NumberAt(WavBitsNames(), RipWavBitsIndex, 1);
}
int RipSettings::WavChannels() const
{
    return RipWavChannelsIndex == 0 ? 1 : 2;  // anything but "Mono" is the default, stereo
}

QString DefaultRipFolder()
{
    const QString music = GetSpecialFolderPath(FolderMusic);
    // An empty answer for the music folder falls back to the home folder.
    return music.isEmpty() ? QDir::homePath() : music;
}

QString RipSettings::RipButtonCaption() const
{
    // Example: RipAs 1 gives "Rip As WAV"; RipAs 3 gives an empty string.
    if (RipAs < 0 || RipAs >= RipKindNames().size())
        return {};  // an unknown kind leaves the caption as it is
    return QStringLiteral("Rip As ") + RipKindNames().at(RipAs);
}

QString RipSettings::RipTargetStatus() const
{
    switch (RipAs) {
    case 0:
        // With the library switch on, no folder appears in the status text.
        return RipMp3ToLibrary ? QStringLiteral("Tracks will be ripped as MP3 to the current Library")
                               : QStringLiteral("Target Folder: ") + RipMp3Folder;
    case 1:
        return QStringLiteral("Target Folder: ") + RipWavFolder;
    case 2:
        return QStringLiteral("Target Folder: ") + RipWmaFolder;
    default:
        return QString();  // an unknown kind leaves the status as it is
    }
}

void RipSettings::Load(const platform::SettingsStore& store, const QString& defaultFolder, bool libraryOpen)
{
    // Every position key is read with the signed 16-bit range as its bounds and its own default.
    const auto position = [&](const char* key, int def) {
        return store.GetInt(Section, QString::fromLatin1(key), def, -32768, 32767);
    };
    RipAs = position("Rip_As", 0);
    RipMp3BitrateIndex = position("MP3_Bitrate", 8);
    RipMp3Vbr = store.GetBool(Section, QStringLiteral("MP3_VBR"), true);
    RipMp3VbrQuality = position("MP3_VBR_Quality", 0);
    RipMp3MaxVbrIndex = position("MP3_Max_VBR", 8);
    // Reads only the store and libraryOpen, so its place among the other reads does not matter.
    LoadRipToLibrary(store, libraryOpen);
    RipMp3Folder = store.Get(Section, QStringLiteral("MP3_Rip_To_Folder"), defaultFolder);
    RipWavRateIndex = position("WAV_Bitrate", 0);
    RipWavBitsIndex = position("WAV_Samples", 1);
    RipWavChannelsIndex = position("WAV_Channels", 1);
    // All three folders share the same default when nothing is stored.
    RipWavFolder = store.Get(Section, QStringLiteral("WAV_Rip_To_Folder"), defaultFolder);
    RipWmaCodecIndex = position("WMA_Codecs", 0);
    RipWmaFormatIndex = position("WMA_Format", 0);
    RipWmaFolder = store.Get(Section, QStringLiteral("WMA_Rip_To_Folder"), defaultFolder);
}

void RipSettings::LoadRipToLibrary(const platform::SettingsStore& store, bool libraryOpen)
{
    // Without a library the store is not read at all. With one, a missing key gives true.
    RipMp3ToLibrary = libraryOpen && store.GetBool(Section, QStringLiteral("MP3_Rip_To"), true);
}

void RipSettings::Save(platform::SettingsStore& store, bool libraryOpen) const
{
    store.SetInt(Section, QStringLiteral("Rip_As"), RipAs);
    store.SetInt(Section, QStringLiteral("MP3_Bitrate"), RipMp3BitrateIndex);
    store.SetBool(Section, QStringLiteral("MP3_VBR"), RipMp3Vbr);
    store.SetInt(Section, QStringLiteral("MP3_VBR_Quality"), RipMp3VbrQuality);
    store.SetInt(Section, QStringLiteral("MP3_Max_VBR"), RipMp3MaxVbrIndex);
    // Skipping the key without a library keeps the stored choice for the next library, because
    // Load forced the field to false.
    if (libraryOpen)
        store.SetBool(Section, QStringLiteral("MP3_Rip_To"), RipMp3ToLibrary);
    store.Set(Section, QStringLiteral("MP3_Rip_To_Folder"), RipMp3Folder);
    store.SetInt(Section, QStringLiteral("WAV_Bitrate"), RipWavRateIndex);
    store.SetInt(Section, QStringLiteral("WAV_Samples"), RipWavBitsIndex);
    store.SetInt(Section, QStringLiteral("WAV_Channels"), RipWavChannelsIndex);
    store.Set(Section, QStringLiteral("WAV_Rip_To_Folder"), RipWavFolder);
    store.SetInt(Section, QStringLiteral("WMA_Codecs"), RipWmaCodecIndex);
    store.SetInt(Section, QStringLiteral("WMA_Format"), RipWmaFormatIndex);
    store.Set(Section, QStringLiteral("WMA_Rip_To_Folder"), RipWmaFolder);
}

}  // namespace songdeck
