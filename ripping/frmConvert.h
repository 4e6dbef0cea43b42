#pragma once
// The converter window: converts one audio file, or every file of one type in a folder,
// between MP3, WAV and WMA in one of six directions chosen from the Convert menu. Modeless: the
// main window stays usable while it converts. The conversions themselves run in the
// cAudioConverter component on a worker thread; the window waits for its events.
#include "common/Global.h"
#include "library/JobGate.h"
#include "ripping/cAudioConverter.h"
#include "tagengine/Id3Module.h"

#include <QStringList>
#include <QWidget>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace songdeck::ripping {

// The files of folder whose names match pattern ("*.mp3", letter case ignored), by name in
// the order a file list shows them; hidden files are left out. listed is false when the folder
// cannot be read ("" included).
QStringList ListFolderFiles(const QString& folder, const QString& pattern, bool* listed = nullptr);

class frmConvert : public QWidget {
    Q_OBJECT
public:
    // jobs: the run's job gate; each run of Convert is a job of it.
    frmConvert(Global& global, library::JobGate& jobs, QWidget* parent = nullptr);
    ~frmConvert() override;

    // The Convert menu's entry Index (0..5): sets the direction, clears the path boxes, chooses
    // "Selected File" and "Source Folder", then shows the window and activates it. Refused
    // while a conversion runs (the running one keeps its direction and its files their kind).
    void OpenAs(int Index);

    // The direction as decimal text ("0".."5"); ConvertMode() reads it, -1 for none.
    QString Tag;
    int ConvertMode() const;
    bool Busy() const { return running_; }

    // ---- handlers ----
    void Form_Activate();
    void Form_QueryUnload(bool& Cancel);
    void Option1_Click(int Index);
    void Option2_Click(int Index);
    void cmdSource_Click(int Index);
    void cmdDest_Click();
    void cmdClose_Click();
    void cmdConvert_Click();
    void cmdStop_Click();
    // Converts one file; ok is true when the component reported Done.
    void ConvertFile(const QString& source, const QString& target, bool& ok);
    void cAudioConverter1_Progress(int value);
    void cAudioConverter1_Done();
    void cAudioConverter1_Error(int number, const QString& text);
    void cAudioConverter1_Stopped();

    // ---- controls (Option1, Option2: indexes 1 and 2) ----
    QGroupBox* frmSource = nullptr;
    std::array<QRadioButton*, 3> Option1{};
    std::array<QLineEdit*, 2> txtSource{};
    std::array<QPushButton*, 2> cmdSource{};
    QGroupBox* frmTarget = nullptr;
    std::array<QRadioButton*, 3> Option2{};
    QLineEdit* txtDest = nullptr;
    QPushButton* cmdDest = nullptr;
    QPushButton* cmdConvert = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdClose = nullptr;
    QProgressBar* PrgCurrent = nullptr;
    QLabel* lblProgress = nullptr;
    cAudioConverter* cAudioConverter1 = nullptr;

    // ---- form fields ----
    int ConvertSourceKind = 0;  // 1 one file, 2 a folder
    int ConvertTargetKind = 0;  // 1 beside the source, 2 into ConvertTargetFolder
    QString ConvertSourceFolder;
    QString ConvertTargetFolder;
    int ConvertDone = 0;  // 0 false, -1 true
    int ConvertError = 0;
    bool ConvertStopped = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class FileOutcome { Converted, Failed, Stopped, Skipped };

    void checkConvertButton();
    void setRunning(bool running);
    QString targetFor(const QString& source, const QString& extension) const;
    FileOutcome convertOne(const QString& source, const QString& extension);
    void convert(int mode);  // cmdConvert_Click's work, on the job's stack

    Global& g_;
    library::JobGate& jobs_;
    // The converter's own engine: reading a source's tag must not change the tag record that
    // the editor panels work with.
    tagengine::Id3Module engine_;
    int runMode_ = -1;  // the direction of the running conversion
    bool running_ = false;
    bool unloading_ = false;
    bool runAborted_ = false;
};

}  // namespace songdeck::ripping
