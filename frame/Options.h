#pragma once
// The Options dialog: created hidden at start-up and only ever hidden and shown again, because
// its controls hold live choices that other windows read. OK takes the controls over into the
// settings and stores them; Cancel shows the settings again; the title bar cannot close it.
#include "common/Global.h"
#include "library/JobGate.h"
#include "library/NamingPatterns.h"
#include "ripping/RipperState.h"

#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace songdeck::frame {

class Options : public QDialog {
    Q_OBJECT
public:
    Options(Global& global, library::NamingPatterns& patterns, ripping::RipperState& ripper, QWidget* parent = nullptr);

    // ---- naming patterns: lists 0 and 1 show rename patterns A and B, lists 2 and 3 relocate
    // patterns C and D; while the dialog is hidden they show the accepted patterns ----
    void SetDefaultFilenamePatterns();  // factory A and B into lists 0, 1 and the patterns
    void SetDefaultFolderPatterns();    // factory C and D into lists 2, 3 and the patterns
    void LoadFilenamePatterns();        // the library's stored A and B, or the factory ones
    void LoadFolderPatterns();          // the library's stored C and D, or the factory ones
    void ShowFilenamePatterns();        // the patterns into lists 0, 1 and the separators
    void ShowFolderPatterns();          // the patterns into lists 2, 3 and CheckPrefix
    void AcceptRenameOptions();         // lists 0, 1 and the separators into the patterns
    void AcceptRelocateOptions();       // lists 2, 3 and CheckPrefix into the patterns
    void MakePreview(int Index);        // Label_Preview(Index) from the controls of list Index

    // ---- tag options: check box i belongs to TagOption[i] ----
    void SetDefaultTagOptions();  // factory values into the boxes only
    void ShowTagOptions();        // TagOption into the boxes (the four fixed ones untouched)
    void AcceptTagOptions();      // the boxes into TagOption
    void LoadTagOptions();        // the library's stored options, or the factory boxes without one

    // ---- General tab ----
    void SetDefaultGeneralOptionsOnForm();
    void ShowGeneralSettings();
    void AcceptGeneralOptions();

    // ---- rip settings (Rip tab) ----
    // Global::Rip into the tab; refills the WMA lists and sets WmaAvailable. A position outside
    // its list shows the list's default entry, the one a job would use.
    void ShowRipSettings();
    // The tab into Global::Rip; an empty WMA list keeps the stored WMA positions. The open
    // ripper window's rip button and status follow.
    void AcceptRipOptions();
    bool GetWMACodecs();   // fills cboCodecsWMA; false when no WMA encoder is there
    void GetWMAFormats();  // the formats of the selected codec into cboFormatWMA
    // What WMA can be written here (ripping/AudioEncoder.h): the codec names (none without a
    // WMA encoder) and each codec's formats. A test may put its own lists in place.
    std::function<QStringList()> WmaCodecList;
    std::function<QStringList(int codec)> WmaFormatList;

    // The run's job gate: OK is refused (the dialog stays open) while a job runs, since a running
    // rename, relocation, tag run or rip reads the patterns and settings OK writes, track by
    // track. Without one OK always takes the controls over.
    const library::JobGate* Jobs = nullptr;

    // ---- handlers ----
    void Form_Activate();
    void Details_List_Click(int Index);
    void Details_List_ItemCheck(int Index, int Position);  // Position 1-based
    void CommandUp_Click(int Index);
    void CommandDown_Click(int Index);
    void Combo_Separator_Click(int Index);
    void CheckPrefix_Click();
    void Tab_Details_Click();
    void CommandOK_Click();
    void CommandCancel_Click();
    void CommandDefault_Click(int Index);
    void CommandFolder_Click();
    void optStartupLib_Click(int Index);
    void cmdBrowseStartup_Click();
    void cmdSetDefaults_Click();
    void chkVBRMP3_Click();
    void chkDestLibrary_Click();
    void cmdBrowseMP3_Click();
    void cmdBrowseWAV_Click();
    void cmdBrowseWMA_Click();
    void cboCodecsWMA_Click();

    // ---- controls ----
    QTabWidget* Tab_Details = nullptr;
    std::array<QWidget*, 5> OptionTab{};
    QPushButton* CommandOK = nullptr;
    QPushButton* CommandCancel = nullptr;
    std::array<QPushButton*, 5> CommandDefault{};
    std::array<QComboBox*, 2> Combo_Separator{};
    std::array<QTreeWidget*, 4> Details_List{};
    std::array<QPushButton*, 4> CommandUp{};
    std::array<QPushButton*, 4> CommandDown{};
    std::array<QLabel*, 4> Label_Preview{};
    QCheckBox* CheckPrefix = nullptr;
    // Per file-name list: the position of its only checked detail, checked again when the user
    // unchecks it (a file name needs at least one detail).
    std::array<int, 2> SingleCheckedItem{};

    std::array<QCheckBox*, 15> Check1{};

    QLabel* lblArtFolder = nullptr;
    QPushButton* CommandFolder = nullptr;
    std::array<QRadioButton*, 3> optStartupLib{};
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* cmdBrowseStartup = nullptr;
    QCheckBox* chkTagv1 = nullptr;
    QCheckBox* chkTagv2 = nullptr;
    std::array<QRadioButton*, 2> optMpegView{};
    std::array<QRadioButton*, 2> optFormFormat{};

    QComboBox* cboConvertAs = nullptr;
    QPushButton* cmdSetDefaults = nullptr;
    QGroupBox* RipAsMP3 = nullptr;
    QComboBox* cboBitrateMP3 = nullptr;
    QCheckBox* chkVBRMP3 = nullptr;
    QLabel* lblVBRQualityMP3 = nullptr;
    QComboBox* cboVBRQualityMP3 = nullptr;
    QLabel* lblMaxVBRBitrateMP3 = nullptr;
    QComboBox* cboMaxVBRBitrateMP3 = nullptr;
    QCheckBox* chkDestLibrary = nullptr;
    QLabel* lblTargetMP3 = nullptr;
    QLineEdit* txtDestMP3 = nullptr;
    QPushButton* cmdBrowseMP3 = nullptr;
    QGroupBox* RipAsWAV = nullptr;
    QComboBox* cboBitrateWAV = nullptr;
    QComboBox* cboSamplesWAV = nullptr;
    QComboBox* cboChannelsWAV = nullptr;
    QLineEdit* txtDestWAV = nullptr;
    QPushButton* cmdBrowseWAV = nullptr;
    QGroupBox* RipAsWMA = nullptr;
    QComboBox* cboCodecsWMA = nullptr;
    QComboBox* cboFormatWMA = nullptr;
    QLineEdit* txtDestWMA = nullptr;
    QPushButton* cmdBrowseWMA = nullptr;

    // The folders last picked with the General tab's Browse buttons (with a trailing "/").
    QString BrowsedCoversFolder;
    QString BrowsedStartupFolder;

    // Why the dialog is asked to close: its own close command (the title bar's close box) or the
    // program's code.
    enum UnloadReason { FormControlMenu = 0, FormCode = 1 };
    // A close request: refused (Cancel set) when it comes from the window's own close command,
    // so that only OK and Cancel (and Escape, which is Cancel) close the dialog.
    void Form_QueryUnload(bool& Cancel, int UnloadMode);

public slots:
    void reject() override;  // Escape: Cancel

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;  // the title bar's close, through Form_QueryUnload

private:
    QWidget* buildRenamePage();
    QWidget* buildRelocatePage();
    QWidget* buildPatternPage(int firstList, const QString& helpName, const QString& help,
                              const std::array<QString, 2>& captions);
    QWidget* buildPatternFrame(int Index, const QString& caption);
    // The pattern list Index shows, read from its controls.
    library::FileNamePattern fileNamePatternOnForm(int Index) const;
    library::FolderPattern folderPatternOnForm(int Index) const;
    void fillDetails(int Index, const QString* details, const bool* on, int count);
    void setMoveButtons(int Index, int Position);
    int selectedPosition(int Index) const;  // 1-based; 0 when none
    int checkedCount(int Index, int* lastChecked = nullptr) const;
    void moveDetail(int Index, int from, int to);
    QWidget* buildTagPage();
    QWidget* buildGeneralPage();
    QWidget* buildRipPage();
    void browseRipFolder(QLineEdit* box);
    void showRipCaption(const QString& caption);  // on the open ripper window's rip button

    Global& g_;
    library::NamingPatterns& patterns_;
    ripping::RipperState& ripper_;
};

}  // namespace songdeck::frame
