#pragma once
// The main window: start-up and shut-down, the menu bar, the panels, the window lock and the
// deferred menu refresh.
#include "frame/AppContext.h"
#include "frame/StartupLog.h"
#include "library/FileOrganiser.h"
#include "library/JobUi.h"
#include "library/LibraryHost.h"
#include "library/TrackImport.h"
#include "platform/LoadedWindow.h"
#include "search/SearchPanel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSlider;
class QStandardItemModel;
class QTimer;
class QTreeView;

namespace songdeck::ripping {
class frmConvert;
class frmRipper;
}  // namespace songdeck::ripping
namespace songdeck::playback {
class Player;
class PlaylistModel;
struct PlayerControls;
class PlaylistFiles;
class LibraryToPlaylist;
class frmPlayCover;
}  // namespace songdeck::playback

namespace songdeck::tagedit {
struct GenreChoice;
struct ShownTrack;
struct Tag1Panel;
struct Tag2Panel;
struct WrittenTrack;
class TagPanelEditor;
class TrackRows;
class LibraryTagger;
class FilenameTag;
class SuperTagging;
class frmGenre;
}  // namespace songdeck::tagedit

namespace songdeck::printing {
enum class PrintJob;
}  // namespace songdeck::printing

namespace songdeck::frame {

class Options;

// The window also serves the library's long jobs: it is their progress panel and lock
// (library::JobUi) and their way to the Options dialog and the list (library::LibraryHost).
class Base : public QMainWindow, public library::JobUi, public library::LibraryHost {
    Q_OBJECT
public:
    explicit Base(AppContext& context, QWidget* parent = nullptr);
    ~Base() override;

    // The start-up sequence. False when another instance runs: the caller then ends the process.
    bool Form_Load();
    // The close question; Cancel is set when the user keeps the window open.
    void Form_QueryUnload(bool& Cancel);

    void InitListViewColumns();
    void InitiateCombosAndArrays();
    void DisableMainWindow();
    void EnableMainWindow();
    void UpdateMenuStates();
    void Main_Timer_Timer();
    // Fills the MPEG panel for a track from its first audio frame and the time the ID3v2.3 panel
    // shows; completes the frame count and milliseconds of the engine's Tag2Info where empty.
    void ShowMpegInfo(const QString& FileName);

    // ---- menu commands ----
    void mnu_Library_Exit_Click();
    void mnu_Extra_Options_Click();
    void mnu_view_lib_or_play_Click(int Index);
    void mnu_view_tag1_Click();
    void mnu_view_tag2_Click();
    void mnu_view_mpeg_Click();
    void LibraryFrame_DblClick();
    void PlaylistFrame_DblClick();
    // Lays the window out (frame/MainLayout.h) for its client size, state and shown panels; runs
    // on every size or state change and after every View toggle of a bottom panel.
    void Form_Resize();

    // A menu item (or submenu) by its name, e.g. "mnu_Library_Open", "mnu_convert_track_2".
    QAction* MenuItem(const QString& name) const;
    QMenu* TopMenu(const QString& name) const;

    bool MenusNeedUpdate = false;
    bool Exiting() const { return exiting_; }

    // ---- library: opening, loading, scanning, sorting, finding (frame/BaseLibrary.cpp) ----
    void mnu_Library_Open_Click();
    void mnu_Library_Clear_Click();
    void mnu_Library_Sort_Click();
    void mnu_Library_Find_Click();
    void MP3_List_ColumnClick(int column);
    void LoadLibrary();
    // The library's members that other windows call by name (library::TrackLibrary has them all;
    // rows change only through its entry points: AddTrack, UpdateTrack, MoveTrack, RemoveTrack).
    library::TrackLibrary& Library() { return ctx_.Library; }
    void Sort_MP3_List() { ctx_.Library.Sort_MP3_List(); }
    int MP3Find(const QString& text, int where, int mode, bool showTags)
    {
        return ctx_.Library.MP3Find(text, where, mode, showTags);
    }
    // library::JobUi
    void Lock() override;
    void Unlock() override;
    void ShowProgress(bool visible) override;
    void ShowProgressBar(bool visible) override;
    void SetPhase(const QString& text) override;
    void SetItem(const QString& text) override;
    void SetProgress(qint64 value, qint64 maximum) override;
    void ProcessEvents() override;
    // library::LibraryHost
    void LoadLibraryOptions() override;
    void SetFactoryLibraryOptions() override;
    void ShowSelectedTrack() override;
    void ScrollToRow(int row) override;
    void FocusList() override;
    void RequestMenuUpdate() override;

    // ---- file organisation: rename, relocate, remove, copy, erase (frame/BaseFiles.cpp) ----
    void mnu_Library_Rename_Track_Click();
    void mnu_Library_Rename_Album_Click();
    void mnu_Library_Rename_Selection_Click();
    void mnu_Library_Rename_All_Click();
    void mnu_Library_Relocate_Track_Click();
    void mnu_Library_Relocate_Album_Click();
    void mnu_Library_Relocate_Selection_Click();
    void mnu_Library_Relocate_All_Click();
    void mnu_Remove_Track_Click();
    void mnu_Remove_Album_Click();
    void mnu_Remove_Selection_Click();
    void mnu_Copy_Track_Click();
    void mnu_Copy_Album_Click();
    void mnu_Copy_Selection_Click();
    void mnu_Erase_Track_Click();
    void mnu_Erase_Album_Click();
    void mnu_Erase_Selection_Click();
    // The commands' work; the playlist follows the files it renames, moves and replaces.
    library::FileOrganiser& Files() { return *files_; }

private:
    void connectFileCommands();  // once, from the constructor
    std::unique_ptr<library::FileOrganiser> files_;

public:
    // ---- refresh and import (frame/BaseImport.cpp) ----
    void mnu_Library_Refresh_Click();
    void mnu_Import_Track_Click();
    void mnu_Import_Folder_Click();
    void mnu_Import_Tree_Click();
    library::TrackImporter& Importer() { return *importer_; }

private:
    void connectImportCommands();  // once, from the constructor, after connectFileCommands
    std::unique_ptr<library::TrackImporter> importer_;

public:
    // ---- tag editing panels and taggers (frame/BaseTagEdit.cpp) ----
    void connectTagEditCommands();  // once, from the constructor
    void mnu_Extra_Filename_Tag_Click();
    // A click in the library list: the current row's track is shown in both tag panels and the
    // MPEG panel; while the file-name tagging window is open, the track is handed to it too.
    void MP3_List_Click();
    // A key released over the list: Delete removes the current track, any other key that left
    // another row current than the one last shown from the list shows it (a Shift let go after
    // Shift+Down, or an Enter let go after it closed a box, shows nothing again).
    void MP3_List_KeyUp(int KeyCode, int Shift);
    // After the file-name tagger wrote a track: the track's library row, its database row and its
    // playlist row follow here.
    void FilenameTagTrackWritten(const tagedit::WrittenTrack& Track);
    // Where every tag writer reports a track file it changed (tagedit/TrackRows.h).
    tagedit::TrackRows& TagWriteRows() { return *trackRows_; }
    // The panels' commands.
    void Command_Write_Tag2_Click();
    void CommandCover_Click();
    void Command_Write_Tag1_Click();
    void CommandCopyTagv2_Click();  // "Copy from Tag v2.3", into the ID3v1.1 panel
    void CommandCopyTagv1_Click();  // "Copy from Tag v1.1", into the ID3v2.3 panel
    void Tag2_Combo_Genre_Click();  // the genre rule
    // The cover shown in the ID3v2.3 panel: the track's own, or the one chosen for it.
    void Load_Tag_Cover();
    void Load_New_Cover();
    // The fields' keys: select all on focus, Enter moves on, Track and Year take digits only.
    void Tag1_Text_Artist_GotFocus();
    void Tag1_Text_Artist_KeyPress(int& KeyAscii);
    void Tag1_Text_Album_GotFocus();
    void Tag1_Text_Album_KeyPress(int& KeyAscii);
    void Tag1_Text_Track_GotFocus();
    void Tag1_Text_Track_KeyPress(int& KeyAscii);
    void Tag1_Text_Year_GotFocus();
    void Tag1_Text_Year_KeyPress(int& KeyAscii);
    void Tag1_Text_Title_GotFocus();
    void Tag1_Text_Title_KeyPress(int& KeyAscii);
    void Tag1_Combo_Genre_KeyPress(int& KeyAscii);
    void Tag1_Text_Comment_GotFocus();
    void Tag1_Text_Comment_KeyPress(int& KeyAscii);
    void Tag2_Text_Artist_GotFocus();
    void Tag2_Text_Artist_KeyPress(int& KeyAscii);
    void Tag2_Text_Album_GotFocus();
    void Tag2_Text_Album_KeyPress(int& KeyAscii);
    void Tag2_Text_Track_GotFocus();
    void Tag2_Text_Track_KeyPress(int& KeyAscii);
    void Tag2_Text_Year_GotFocus();
    void Tag2_Text_Year_KeyPress(int& KeyAscii);
    void Tag2_Combo_VA_KeyPress(int& KeyAscii);
    void Tag2_Text_Title_GotFocus();
    void Tag2_Text_Title_KeyPress(int& KeyAscii);
    void Tag2_Text_Genre_GotFocus();
    void Tag2_Text_Genre_KeyPress(int& KeyAscii);
    void Tag2_Combo_Genre_KeyPress(int& KeyAscii);
    void Tag2_Text_Comment_GotFocus();
    void Tag2_Text_Comment_KeyPress(int& KeyAscii);
    // The panels' controls (the genre lists and Tag2_Text_Time are with the other controls).
    QLineEdit* Tag1_Text_Artist = nullptr;
    QLineEdit* Tag1_Text_Album = nullptr;
    QLineEdit* Tag1_Text_Track = nullptr;
    QLineEdit* Tag1_Text_Year = nullptr;
    QLineEdit* Tag1_Text_Title = nullptr;
    QLineEdit* Tag1_Text_Comment = nullptr;
    QPushButton* Command_Write_Tag1 = nullptr;
    QPushButton* CommandCopyTagv2 = nullptr;
    QLineEdit* Tag2_Text_Artist = nullptr;
    QLineEdit* Tag2_Text_Album = nullptr;
    QLineEdit* Tag2_Text_Track = nullptr;
    QLineEdit* Tag2_Text_Year = nullptr;
    QComboBox* Tag2_Combo_VA = nullptr;
    QLineEdit* Tag2_Text_Title = nullptr;
    QLineEdit* Tag2_Text_Genre = nullptr;
    QLineEdit* Tag2_Text_Comment = nullptr;
    QPushButton* Command_Write_Tag2 = nullptr;
    QPushButton* CommandCopyTagv1 = nullptr;
    QPushButton* CommandSuperTag = nullptr;
    QPushButton* cmdAlbumTag = nullptr;
    QPushButton* CommandCover = nullptr;
    QLabel* Cover_Tag = nullptr;
    // Tracks > Tag Selection, Tracks > Quick Retag and the panel's album commands
    // (frame/BaseTagging.cpp).
    void connectTaggingCommands();  // once, from connectTagEditCommands
    // The selected rows of the list (0-based, list order); none without a current row.
    std::vector<int> CollectSelectedTracks();
    void mnu_Tag_Selection_Artist_Click();
    void mnu_Tag_Selection_Album_Click();
    void mnu_Tag_Selection_Year_Click();
    void mnu_Tag_Selection_Genre_Click();
    void mnu_Tag_Selection_VA_On_Click();
    void mnu_Tag_Selection_VA_Off_Click();
    void mnu_Tag_Selection_Cover_Click();
    void mnu_Tag_QRetag_Track_Click();
    void mnu_Tag_QRetag_Selection_Click();
    void mnu_Tag_QRetag_All_Click();
    void CommandSuperTag_Click();  // "Tag selection as Album..."
    void cmdAlbumTag_Click();      // "Tag Album..."
    tagedit::LibraryTagger& Tagger() { return *tagger_; }

private:
    // After a tagger wrote tracks: the panels show the track they show again when it was one.
    void afterTagging(const QStringList& written);
    std::unique_ptr<tagedit::LibraryTagger> tagger_;
    void buildTagPanels();  // FrameTag1 and FrameTag2 with their controls
    void showTrack(const tagedit::ShownTrack& shown);
    void FillTag1Panel(const tagedit::Tag1Panel& panel);
    void FillTag2Panel(const tagedit::Tag2Panel& panel, const QString& cover);
    void setTag2Genre(const tagedit::GenreChoice& genre);
    // Library > Clear, and a shown track whose row left the list: both panels show no track (the
    // ID3v2.3 comment box keeps its text) and their Writes are off until the next track shows.
    void clearTagPanels();
    // After rows left the list (or it was filled anew): when the track the panels show has no row
    // any more, the panels let it go.
    void followShownTrack();
    QPersistentModelIndex panelRow_;  // the list row of the track the panels show
    tagedit::Tag1Panel tag1Panel() const;
    tagedit::Tag2Panel tag2Panel() const;
    std::unique_ptr<tagedit::TrackRows> trackRows_;
    std::unique_ptr<tagedit::TagPanelEditor> tagPanels_;

public:
    // ---- playlist and player (frame/BasePlayer.cpp) ----
    // The playlist's entries: appended from a library row, to the arrays only, or from the
    // file's own tag; selected, deleted and cleared.
    bool Add_To_PlayList(const QString& path, int libIndex);
    void Add_Track_To_Array(const QString& path);
    void Add_Entree_To_PlayList(const QString& path);
    bool PlayFind(int index);
    void Playlist_Track_Delete(int index);
    void mnu_PlayList_DeleteTrack_Click();
    void mnu_PlayList_Clear_Click();
    void Play_List_KeyUp(int KeyCode, int Shift);
    // The transport.
    void Play_Track_Click();
    void Pause_Track_Click();
    void Stop_Track_Click();
    void Next_Track_Click();
    void Previous_Track_Click();
    void Load_Play_Cover(const QString& path);
    void MP3_List_MouseUp(Qt::MouseButton Button, int Shift, int X, int Y);
    void Play_List_DblClick();
    void song_DblClick();
    // The main timer's marquee and play clock.
    void ScrollSongTitle();
    void UpdatePlayPosition();
    // The player panel's controls.
    void Volume_Slider_Click();
    void Volume_Slider_ValueChanged();
    void Volume_Slider_MouseUp(int Shift);
    void Balance_Slider_Click();
    void Balance_Slider_ValueChanged();
    void Balance_Slider_MouseUp(int Shift);
    void mute_Click();
    void Time_Slider_MouseDown(int Shift);
    void Time_Slider_ValueChanged();
    void Time_Slider_Click();
    void Time_Slider_MouseUp(int Shift);
    void CheckRandom_Click();
    void CheckLoop_Click();
    void Cover_Play_DblClick();
    playback::Player& Player() { return *player_; }
    playback::PlayerControls* PlayerPanel = nullptr;  // the controls of Player_Frame
private:
    void PlayLibraryTrack(const QString& path);
    void buildPlayerPanel();
    std::unique_ptr<playback::Player> player_;

public:
    // ---- playlist files, cover window, duplicates (frame/BasePlaylist.cpp) ----
    void connectPlaylistCommands();  // once, from the constructor
    // Library to playlist: append ("&Add...") or play from an empty playlist ("&Play...").
    void mnu_Library_AddPlaylist_Track_Click();
    void mnu_Library_AddPlaylist_Artist_Click();
    void mnu_Library_AddPlaylist_Album_Click();
    void mnu_Library_AddPlaylist_Selection_Click();
    void mnu_Playlist_PlayTrack_Click();
    void mnu_Playlist_PlayArtist_Click();
    void mnu_Playlist_PlayAlbum_Click();
    void mnu_Playlist_PlaySelection_Click();
    void MP3_List_DblClick();
    // Playlist files.
    void mnu_PlayList_Open_Click();
    void mnu_PlayList_Save_Click();
    void mnu_PlayList_Save_As_Click();
    void mnu_PlayList_Merge_Click();
    void mnu_PlayList_Export_Click();
    // The duplicate scan.
    void mnu_Playlist_Duplicates_Click();
    // The cover and lyrics window (one for the run; loaded and unloaded by its own commands).
    playback::frmPlayCover& PlayCoverWindow() { return *coverWindow_; }

private:
    std::unique_ptr<playback::PlaylistFiles> playlistFiles_;
    std::unique_ptr<playback::LibraryToPlaylist> libraryToPlaylist_;
    std::unique_ptr<playback::frmPlayCover> coverWindow_;

public:
    // ---- search (frame/BaseSearch.cpp) ----
    // The search panel's handlers; the search work is search::Searches', the controls are
    // search::SearchPanel's.
    void OptionSearchOn_Click(int Index);
    void OptionSearchOn2_Click(int Index);
    void TextSearch_Change();
    void TextSearch2_Change();
    void TextSearch3_Change();
    void TextSearch_GotFocus();
    void TextSearch2_GotFocus();
    void TextSearch3_GotFocus();
    void ListSearchResult_Click();
    void ListSearchResult2_Click();
    void ListSearchResult3_Click();
    void Command1_Click();  // the search panel's Close
    void CommandPlay_Click();
    void CommandAdd_Click();
    // Dragging the panel by its top strip: X and Y in twips, in the panel's coordinates;
    // Button 0 while no button is held.
    void SearchBox_MouseDown(int Button, int Shift, float X, float Y);
    void SearchBox_MouseMove(int Button, int Shift, float X, float Y);
    void SearchBox_MouseUp(int Button, int Shift, float X, float Y);
    search::SearchPanel SearchControls;
    QPushButton* Command1 = nullptr;
    int SearchBoxGrabX = 0;
    int SearchBoxGrabY = 0;

private:
    void buildSearchPanel();
    // Play and Add of the panel at search levels 1 to 3.
    void PlaySearchLevel1();
    void PlaySearchLevel2();
    void PlaySearchLevel3();
    void AddSearchLevel1ToPlayList();
    void AddSearchLevel2ToPlayList();
    void AddSearchLevel3ToPlayList();
    void playSearchMatches(int level, bool replace);

public:
    // ---- printing (frame/BasePrint.cpp) ----
    void mnu_Library_Print_CurrentAlbum_Click();
    void mnu_Library_Print_CurrentArtistAlbums_Click();
    void mnu_Library_Print_ArtistAlbums_Click();
    void mnu_Library_Print_VariousArtistsAlbums_Click();
    void mnu_Library_Print_All_Click();
    // Runs a print job over the library list's rows, with the progress panel and the window lock.
    void PrintAlbumSheets(printing::PrintJob job);
    void ConnectPrintMenu();

    // ---- ripping and converting (frame/BaseRip.cpp) ----
    void mnu_convert_track_Click(int Index);
    platform::LoadedWindow<ripping::frmConvert> ConvertWindow;  // the converter, while loaded
    // Extra > CD Ripper: loads the ripper window and shows it modeless, unless it unloaded itself
    // (no CD drive); the menu entry stays disabled while the window is loaded.
    void mnu_Extra_Rip_Click();
    void ConnectRipMenu();                                    // once, from the constructor
    platform::LoadedWindow<ripping::frmRipper> RipperWindow;  // the ripper, while loaded

    // ---- help and information windows (frame/BaseHelp.cpp) ----
    void connectHelpCommands();  // once, from the constructor
    void mnu_Extra_Help_Click();
    void mnu_Extra_AboutMP3_Click();
    void mnu_Extra_AboutTag1_Click();
    void mnu_Extra_AboutTag2_Click();
    // The help page: "help/index.html" in the program's folder, where the build puts it.
    QString HelpPagePath() const;

    // ---- controls ----
    QGroupBox* LibraryFrame = nullptr;
    QWidget* FrameLibrary = nullptr;
    QTreeView* MP3_List = nullptr;
    QFrame* LibShield = nullptr;
    QFrame* ProgressBox = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    QGroupBox* PlaylistFrame = nullptr;
    QWidget* FramePlaylist = nullptr;
    QTreeView* Play_List = nullptr;
    QFrame* PlayShield = nullptr;

    QGroupBox* Player_Frame = nullptr;

    // Holds FrameTag1, FrameTag2 and FrameMPEG; scrolls sideways when they are wider than the window.
    QScrollArea* BottomStrip = nullptr;
    QGroupBox* FrameTag1 = nullptr;
    QComboBox* Tag1_Combo_Genre = nullptr;
    QGroupBox* FrameTag2 = nullptr;
    QComboBox* Tag2_Combo_Genre = nullptr;
    QLineEdit* Tag2_Text_Time = nullptr;
    QGroupBox* FrameMPEG = nullptr;
    QLabel* labSize = nullptr;
    QLabel* labLength = nullptr;
    QLabel* LabFramesCount = nullptr;
    QLabel* labBitRate = nullptr;
    QLabel* LabFrameSize = nullptr;
    QLabel* labLayer = nullptr;
    QLabel* labFreqChan = nullptr;
    QLabel* labChannels = nullptr;
    QLabel* LabTagSize = nullptr;

    QFrame* SearchBox = nullptr;
    QGroupBox* FrameSearch = nullptr;

    QTimer* Main_Timer = nullptr;

    library::LibraryListModel* LibraryModel = nullptr;
    playback::PlaylistModel* PlaylistModel = nullptr;

    Options* OptionsDialog() const { return options_; }
    tagedit::FilenameTag* FilenameTagWindow();  // created hidden when it does not exist yet
    tagedit::SuperTagging* SuperTaggingWindow();
    tagedit::frmGenre* frmGenreWindow();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    void buildPanels();
    void toggleView(const QString& item, QWidget* panel);
    QSize minimumWindowSize() const;       // the smallest normal window, menu bar included
    QSize roomOnScreen() const;            // the largest the window can be, inside its frame, on its screen
    bool screenHoldsNormalWindow() const;  // the screen's free area holds the smallest normal window
    // The lock: the top menus, the main panels, the file-name tagging window and the search panel.
    void setMainWindowEnabled(bool enabled);
    void setupLibrary();                                    // the library's model, signals and menu commands
    void showMpegDisplay(const tagengine::MpegDisplay& d);  // the MPEG panel's texts
    QElapsedTimer jobEvents_;
    QPersistentModelIndex listShownRow_;  // the row the list's click or keys showed last

    AppContext& ctx_;
    Global& g_;
    StartupLog log_;
    Options* options_ = nullptr;
    tagedit::FilenameTag* filenameTag_ = nullptr;
    tagedit::SuperTagging* superTagging_ = nullptr;
    tagedit::frmGenre* frmGenre_ = nullptr;
    QHash<QString, QAction*> items_;
    QHash<QString, QMenu*> topMenus_;
    QStringList topMenuOrder_;
    int tickCounter_ = 0;
    bool twoLists_ = false;  // the last layout showed both lists
    bool exiting_ = false;
};

}  // namespace songdeck::frame
