#pragma once
// The duplicate scan window: playlist entries with the same artist and title, shown group by
// group; ticked copies are removed from the playlist (never from the disk or the library).
// Modal; its close box is refused, Esc and Close end it.
#include <QDialog>
#include <QStringList>
#include <QVector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace songdeck::playback {

class Player;
struct PlayerState;

class FrmScanDups : public QDialog {
    Q_OBJECT
public:
    FrmScanDups(Player& player, PlayerState& state, QWidget* parent = nullptr);

    // The load handling: scans and shows the first group when there is one, then sets
    // DupScanDone.
    void Form_Load();
    // Rebuilds the groups from the playlist; sets DuplicatesFound when it finds one (never
    // clears it).
    void ScanPlaylistDuplicates();
    // Shows group CurrentGroup.
    void ShowDuplicateGroup();

    void cmdRescan_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdRemove_Click();
    void cmdClose_Click();
    void List_Tracks_Click();

    // The last scan: per group its text and first playlist position; the group shown.
    QStringList GroupText;
    QVector<int> GroupFirst;
    int GroupCount = 0;
    int CurrentGroup = 0;
    // Per playlist entry at the last scan: artist, title and path.
    QStringList ScanArtists;
    QStringList ScanTitles;
    QStringList ScanPaths;
    // The playlist position of each row of List_Tracks.
    QVector<int> ShownRows;
    int ShownCount = 0;

    QPlainTextEdit* Text0 = nullptr;
    QTreeWidget* List_Tracks = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* cmdRescan = nullptr;
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdClose = nullptr;

    void reject() override;  // Esc

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void closeWindow();
    void noMoreDuplicates();

    Player& player_;
    PlayerState& s_;
    QVector<QVector<int>> groupPositions_;
    bool closing_ = false;
};

// The PlayList menu's "Scan &Duplicates...": nothing below two entries; the window when the scan
// finds a group, else the message that there is none.
void RunDuplicateScan(Player& player, PlayerState& state, QWidget* parent);

}  // namespace songdeck::playback
