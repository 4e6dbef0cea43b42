/*
 * Routes every dialog request through ask(): while the script is started it records the request
 * and answers it from its queue, otherwise the installed presenter shows it, and with neither
 * nothing is chosen. The public functions fill a DialogRecord, ask, then shape the chosen paths
 * into the callers' string form. The script and the presenter are function-local statics shared by
 * all calls, so SetDialogPresenter and DialogScript::Start affect every later dialog.
 */
#include "platform/FileDialogs.h"

#include "platform/ScriptQueue.h"

#include <QFileInfo>

namespace songdeck::platform {
namespace {

ScriptQueue<DialogRecord, QStringList>& script()
{
    static ScriptQueue<DialogRecord, QStringList> state;
    return state;
}

DialogPresenter& presenter()
{
    static DialogPresenter p;
    return p;
}

QStringList ask(const DialogRecord& record)
{
    // A started script takes precedence over any presenter, so a test never reaches the GUI.
    if (script().active())
        return script().answer(record, QStringList());  // nothing queued: cancelled
    if (presenter())
        return presenter()(record);
    return {};  // no GUI: nothing can be chosen
}

}  // namespace

QString JoinChosenFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return {};
    if (paths.size() == 1)
        return paths.front();
    // The folder comes from the first path only, e.g. {"/music/a.mp3", "/music/b.mp3"} gives
    // "/music|a.mp3|b.mp3".
    QStringList parts{TrimFolder(QFileInfo(paths.front()).path())};
    for (const QString& p : paths)
        parts.append(QFileInfo(p).fileName());
    return parts.join(QLatin1Char('|'));
}

QString TrimFolder(const QString& folder)
{
    QString f = folder;
    // The size check keeps "/" as it is; "/music//" becomes "/music".
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

QString ShowFileDialog(QObject* OwnerWindow, int Mode, const QString& Title, const QString& FileName,
                       const QString& Filter, const QString& InitDir, const QString& DefExt, int MultiSelect)
{
    DialogRecord r;
    r.kind = Mode == FileDialogOpen ? DialogKind::Open : DialogKind::Save;
    r.owner = OwnerWindow;
    r.title = Title;
    r.fileName = FileName;
    r.filter = Filter;
    r.initDir = InitDir;
    r.defExt = DefExt;
    // Only an open dialog can select several files; a save dialog gets false whatever MultiSelect
    // is.
    r.multiSelect = Mode == FileDialogOpen && MultiSelect != 0;
    QStringList chosen = ask(r);
    // A presenter or queued answer may give several paths to a single-selection dialog; only the
    // first is kept.
    if (!r.multiSelect && chosen.size() > 1)
        chosen = chosen.mid(0, 1);
    return JoinChosenFiles(chosen);
}

QString BrowseForFolder()
{
    DialogRecord r;
    r.kind = DialogKind::Folder;
    const QStringList chosen = ask(r);
    return chosen.isEmpty() ? QString() : TrimFolder(chosen.front());
}

QString BrowseForFolderEx(QObject* OwnerWindow, const QString& StartFolder, const QString& Prompt)
{
    DialogRecord r;
    r.kind = DialogKind::FolderEx;
    r.owner = OwnerWindow;
    r.title = Prompt;
    r.initDir = StartFolder;
    const QStringList chosen = ask(r);
    return chosen.isEmpty() ? QString() : TrimFolder(chosen.front());
}

void SetDialogPresenter(DialogPresenter p)
{
    // Replaces any earlier presenter; an empty function makes ask() return no choice.
    presenter() = std::move(p);
}

namespace DialogScript {
void Start()
{
    script().start();
}
void Stop()
{
    script().stop();
}
void QueueAnswer(const QStringList& paths)
{
    script().queue(paths);
}
QList<DialogRecord> Shown()
{
    return script().shown();
}
void WhileShown(std::function<void(const DialogRecord&)> watch)
{
    script().watch(std::move(watch));
}
}  // namespace DialogScript

}  // namespace songdeck::platform
