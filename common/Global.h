#pragma once
// The program's process-wide settings state and the operations that move settings between the
// store and these variables. One instance lives in the application context; the windows get it
// by reference.
#include "common/RipSettings.h"
#include "common/TagOptions.h"
#include "platform/SettingsStore.h"

#include <QString>

namespace songdeck {

// The general settings, loaded once at start-up and changed by the Options dialog's OK.
struct GeneralSettings {
    QString CoversFolder;          // start folder of the cover-picture dialogs
    int StartupMode = 0;           // 0 do nothing, 1 last used library, 2 a specific library
    QString StartupLibraryFolder;  // the specific library of mode 2
    bool ShowTagV1 = true;
    bool ShowTagV2 = true;
    bool MpegViewOn = true;
    bool StartMaximized = false;
};

// The per-library key of a stored tag option: "TAG_03" .. "TAG_14".
QString TagOptionKey(int i);

// The name of per-library section n: "MP3Options" and two digits for 1..99 ("MP3Options07");
// from 100 on the full number ("MP3Options100"), so that no two libraries share a section.
QString OptionSectionName(int n);

class Global {
public:
    explicit Global(platform::SettingsStore& store) : Store(store) {}

    platform::SettingsStore& Store;

    // Folders of the run (with a trailing "/" once start-up has set them).
    QString AppFolder;
    QString LocalAppDataFolder;
    QString DataFolder;
    QString CoverCacheFolder;
    QString LogFilePath;
    QString PlaylistFolder;

    // The open library; LibraryFolder has no trailing "/" and is "" when none is open.
    QString LibraryFolder;
    QString LibraryDatabasePath;
    int LibraryTrackCount = 0;

    // Per-library settings sections.
    int OptionSectionCount = 0;
    int CurrentOptionIndex = 0;
    QString CurrentOptionSection;

    bool OptionsLoading = false;  // settings are being pushed into the Options dialog
    bool CdDrivePresent = false;
    bool WmaAvailable = false;

    GeneralSettings General;
    TagOptionArray TagOption = FactoryTagOptions;
    RipSettings Rip;

    // ---- per-library sections ----
    // Reads "RegSection"/"Count" into OptionSectionCount.
    void LoadOptionSectionCount();
    // The number of the section whose "MP3LibFolder" equals LibraryFolder exactly, or 0.
    int FindLibraryOptionSection() const;
    // Ties LibraryFolder to its section, creating one when FindLibraryOptionSection found none
    // (pass its result to log between the two steps).
    void BindLibraryOptionSection();
    void BindLibraryOptionSection(int foundSection);
    // The open library's track count ("MP3inLib" of its section) into and from LibraryTrackCount.
    void LoadLibraryTrackCount();
    void SaveLibraryTrackCount();

    // ---- general settings ----
    void LoadGeneralSettings();
    // The stored "start maximised" choice, which start-up reads before the window shows.
    bool StoredStartMaximized() const;
    void SaveGeneralSettings();

    // ---- tag options ----
    // Reads the open library's tag options into TagOption. Without a library it reads nothing
    // and returns false: the caller puts the factory values into the dialog instead.
    bool LoadTagOptions();
    // Writes TagOption to the open library's section; nothing without a library.
    void SaveTagOptions();

    // ---- rip settings ----
    void LoadRipSettings();   // "RipData" into Rip
    void LoadRipToLibrary();  // the stored rip-to-library choice, once a library is open
    void SaveRipSettings();   // Rip into "RipData"
};

}  // namespace songdeck
