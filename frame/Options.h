#pragma once
// The Options dialog: created hidden at start-up and only ever hidden and shown again, because
// its controls hold live choices that other windows read. OK takes the controls over into the
// settings and stores them; Cancel shows the settings again; the title bar cannot close it.
#include "common/Global.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace songdeck::frame {

class Options : public QDialog {
    Q_OBJECT
public:
    explicit Options(Global& global, QWidget* parent = nullptr);

    // ---- tag options: check box i belongs to TagOption[i] ----
    void SetDefaultTagOptions();  // factory values into the boxes only
    void ShowTagOptions();        // TagOption into the boxes (the four fixed ones untouched)
    void AcceptTagOptions();      // the boxes into TagOption
    void LoadTagOptions();        // the library's stored options, or the factory boxes without one

    // ---- General tab ----
    void SetDefaultGeneralOptionsOnForm();
    void ShowGeneralSettings();
    void AcceptGeneralOptions();

    // ---- handlers ----
    void Tab_Details_Click();
    void CommandOK_Click();
    void CommandCancel_Click();
    void CommandDefault_Click(int Index);
    void CommandFolder_Click();
    void optStartupLib_Click(int Index);
    void cmdBrowseStartup_Click();

    // ---- controls ----
    QTabWidget* Tab_Details = nullptr;
    std::array<QWidget*, 5> OptionTab{};
    QPushButton* CommandOK = nullptr;
    QPushButton* CommandCancel = nullptr;
    std::array<QPushButton*, 5> CommandDefault{};  // 0..3 come with the pattern tabs
    std::array<QComboBox*, 2> Combo_Separator{};
    QGroupBox* RipAsWMA = nullptr;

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

    // The folders last picked with the General tab's Browse buttons (with a trailing "/").
    QString BrowsedCoversFolder;
    QString BrowsedStartupFolder;

public slots:
    void reject() override;  // the title bar's close and Escape do nothing

private:
    QWidget* buildRenamePage();
    QWidget* buildTagPage();
    QWidget* buildGeneralPage();
    QWidget* buildRipPage();

    Global& g_;
};

}  // namespace songdeck::frame
