#pragma once
// The file dialog and the two folder pickers, the only way the program asks for a path.
//
// Code of every subsystem calls these; the GUI installs a presenter over QFileDialog. Tests switch
// on the script: every dialog is then recorded and answered from a queue instead of being shown.
// Every result is "" when the user cancels.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace songdeck::platform {

enum class DialogKind { Open, Save, Folder, FolderEx };

// What a dialog was asked to show.
struct DialogRecord {
    DialogKind kind = DialogKind::Open;
    QObject* owner = nullptr;
    QString title;     // the file dialog's title, or the picker's prompt
    QString fileName;  // the file dialog's preset name
    QString filter;    // Qt's form: "MP3 files (*.mp3);;All files (*)"
    QString initDir;   // the file dialog's start folder, or the picker's preselected folder
    QString defExt;    // appended by the save dialog to a typed name without extension
    bool multiSelect = false;
};

// The modes of ShowFileDialog.
inline constexpr int FileDialogOpen = 1;
inline constexpr int FileDialogSave = 2;  // any mode other than FileDialogOpen saves

// The open (Mode 1) or save (any other Mode) dialog. The result is "", the chosen file's full
// path, or for a multi-selection of several files the folder and the file names joined by "|"
// ("/music|a.mp3|b.mp3"). One file chosen in a multi-selection dialog gives its full path.
QString ShowFileDialog(QObject* OwnerWindow, int Mode, const QString& Title, const QString& FileName,
                       const QString& Filter, const QString& InitDir, const QString& DefExt, int MultiSelect);

// The folder picker without owner, prompt or start folder. No trailing "/" except for "/".
QString BrowseForFolder();

// The folder picker with owner, a prompt above the tree and StartFolder preselected.
QString BrowseForFolderEx(QObject* OwnerWindow, const QString& StartFolder, const QString& Prompt);

// The chosen paths of a dialog in the form the callers expect: "" for none, the path for one,
// "folder|name|name..." for several (taken from the folder of the first).
QString JoinChosenFiles(const QStringList& paths);
// A picked folder without its trailing "/" ("/" stays).
QString TrimFolder(const QString& folder);

// The presenter shows the dialog and returns the full paths chosen (empty when cancelled).
using DialogPresenter = std::function<QStringList(const DialogRecord&)>;
void SetDialogPresenter(DialogPresenter presenter);

// Scripted answers for tests.
namespace DialogScript {
void Start();                                // record and answer from the queue from now on
void Stop();                                 // back to the presenter; forgets queue and record
void QueueAnswer(const QStringList& paths);  // the full paths chosen; {} = cancel
QList<DialogRecord> Shown();                 // every dialog since Start(), in order
// Runs for every dialog as it is asked for, before it is answered (until Stop()): a test looks at
// the windows, or lets events run as a user who keeps the dialog open would.
void WhileShown(std::function<void(const DialogRecord&)> watch);
// With an empty queue a dialog is answered as cancelled.
}  // namespace DialogScript

}  // namespace songdeck::platform
