#pragma once
// The CD ripper window: reads a disc's table of contents, looks the disc up in a CD database,
// lets the user edit the disc's and the tracks' texts and a cover, and rips the checked tracks
// to MP3 (into the library or a folder), WAV or WMA. Modeless and without owner: the main window
// stays usable while it works. Reading and encoding run in the ripping component on a worker
// thread; the window waits for its events while it keeps handling the user's.
//
// Rows of the track list carry the disc's own table-of-contents numbers (a disc that begins with
// a data track lists its audio from track 2 on); the rip, the lookup and the tags all go by that
// number, never by a row's position.
#include "ripping/CDAConverter.h"
#include "ripping/FreeDB.h"
#include "ripping/RipTracks.h"
#include "ripping/RipperState.h"

#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace songdeck::ripping {

class frmRipper : public QWidget {
    Q_OBJECT
public:
    // engine is the program's tag engine (its Tag2Info is the record the library's writers read),
    // library the open library that MP3 rips go into.
    frmRipper(Global& global, RipperState& state, library::NamingPatterns& patterns, library::TrackLibrary& library,
              tagengine::Id3Module& engine, QWidget* parent = nullptr);
    ~frmRipper() override;

    // Opens the Options dialog over the main window (the Options button).
    std::function<void()> ShowOptions;
    // Told when the window unloads (the main window enables its menu entry again).
    std::function<void()> Unloaded;
    // The CD-database server a lookup asks, and the name this computer gives itself there.
    QString LookupServerHost = QStringLiteral("gnudb.gnudb.org");
    quint16 LookupServerPort = 8880;
    QString LookupClientHost = QStringLiteral("localhost");

    // ---- the window, drives, disc and track data ----
    // Loads the window; without a CD drive it says so and unloads itself again (RipperOpen is
    // clear afterwards and the window must not be shown).
    void Form_Load();
    void Form_QueryUnload(bool& Cancel);
    void Form_Unload();
    void Combo_CD_Drives_Click();
    void CommandRefresh_Click();
    void Check_RipAll_Click();
    void CheckVA_Click();
    void Combo_Genre_Click();
    void CommandApplyArtist_Click();
    void CommandApplyTitle_Click();
    // KeyCode 13 is Enter; it is set to 0 when handled.
    void TextTrackArtist_KeyUp(int& KeyCode, int Shift);
    void TextTrackTitle_KeyUp(int& KeyCode, int Shift);
    void List_CD_Tracks_Click();
    void LabelArtist_GotFocus();
    void LabelAlbum_GotFocus();
    void LabelGenre_GotFocus();
    void LabelYear_GotFocus();
    void TextTrackArtist_GotFocus();
    void TextTrackTitle_GotFocus();
    void CommandCover_Click();
    void CommandOptions_Click();
    void CommandClose_Click();
    // The Rip button's caption and the status bar's text from the rip settings (the load, and
    // the Options dialog's OK while the window is open).
    void ShowRipTarget();

    // ---- the CD-database lookup ----
    void CommandInfo_Click();
    void cFreeDB1_DiscId(const QString& DiscId);
    void cFreeDB1_AlbumTitle(const QString& Title);
    void cFreeDB1_AlbumArtist(const QString& Artist);
    void cFreeDB1_TrackInfo(const QString& Artist, int TrackNumber, const QString& Title);
    void cFreeDB1_Status(const QString& Text);
    void cFreeDB1_Finished();
    void cFreeDB1_Error(int Number, const QString& Text);
    void cFreeDB1_IgnoredEvent(const QString& Value);
    void Timer1_Timer();

    // ---- ripping ----
    void CommandRip_Click();
    void RipToLibrary();
    void RipToMp3Folder();
    void RipToWav();
    void RipToWma();
    // The first press ends the rip after the current track; a second press stops that track
    // too (a drive that hangs is given up after the component's StopTimeoutMs).
    void CommandCancel_Click();
    void cCDAConverter1_Progress(int Percent);
    void cCDAConverter1_Done();
    void cCDAConverter1_Error(int Number, const QString& Text);
    // Tags the ripped MP3 file of the row at this position (0-based) from the disc fields and
    // the row; afterwards the engine's Tag2Info holds what was written.
    TagOutcome TagRippedTrack(int Row, const QString& FileName);

    // ---- the rows (positions 0-based) ----
    int RowCount() const;
    TrackRowValues RowValues(int Row) const;
    bool RowChecked(int Row) const;
    void SetRowChecked(int Row, bool Checked);
    int SelectedRow() const;  // -1 for none
    void SelectRow(int Row);
    DiscFields Disc() const;
    bool Ripping() const { return ripRunning_; }

    // ---- controls ----
    QLabel* Label1 = nullptr;
    QComboBox* Combo_CD_Drives = nullptr;
    QPushButton* CommandRefresh = nullptr;
    std::array<QLabel*, 6> Label4{};
    QLineEdit* LabelArtist = nullptr;
    QLabel* LabelVA = nullptr;
    QLineEdit* LabelAlbum = nullptr;
    QLineEdit* TextTrackArtist = nullptr;
    QPushButton* CommandApplyArtist = nullptr;
    QLineEdit* TextTrackTitle = nullptr;
    QPushButton* CommandApplyTitle = nullptr;
    QLineEdit* LabelGenre = nullptr;
    QComboBox* Combo_Genre = nullptr;
    QLineEdit* LabelYear = nullptr;
    QCheckBox* Check_RipAll = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* LabelCDDB_ID = nullptr;
    QCheckBox* CheckVA = nullptr;
    QLabel* CoverImage = nullptr;
    QPushButton* CommandCover = nullptr;
    QTreeWidget* List_CD_Tracks = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* CommandCancel = nullptr;
    QPushButton* CommandInfo = nullptr;
    QPushButton* CommandOptions = nullptr;
    QPushButton* CommandRip = nullptr;
    QPushButton* CommandClose = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    cCDAConverter* cCDAConverter1 = nullptr;
    cFreeDB* cFreeDB1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showRipCaption(const QString& caption);
    void showRipStatus(const QString& status);
    class Busy;
    void buildControls();
    void runRip(RipRoute route);
    void rip(RipRoute route);  // runRip's work, on the job's stack
    // Runs f now, or when the running rip has ended: lookup results must not rewrite the disc
    // fields and rows a rip is reading.
    void afterRip(std::function<void()> f);
    void showRowInBoxes();
    void focusTrackBox();
    void setRowText(int Row, int Column, const QString& Text);
    int rowOfTrack(int TrackNumber) const;
    void releaseComponents();

    Global& g_;
    RipperState& state_;
    library::NamingPatterns& patterns_;
    library::TrackLibrary& library_;
    tagengine::Id3Module& engine_;
    std::vector<std::function<void()>> heldLookup_;
    bool ripRunning_ = false;
    bool stopRequested_ = false;  // Cancel was pressed twice: the current track is stopped
    bool unloaded_ = false;
};

}  // namespace songdeck::ripping
