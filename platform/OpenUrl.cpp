/*
 * Hands an address to an opener program started as a parentless QProcess, and turns whichever
 * comes first into one UrlOpen for the caller: a failed start, the end of the process, or the
 * verdict timer. Three function-local statics hold the test script, the opener program and the
 * verdict time, and the UrlOpener and UrlScript functions only set or read them. While the script
 * is active, OpenUrl starts no process and answers from the queue instead.
 */
#include "platform/OpenUrl.h"

#include "platform/ScriptQueue.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <memory>

namespace songdeck::platform {
namespace {

ScriptQueue<QUrl, UrlOpen>& script()
{
    static ScriptQueue<QUrl, UrlOpen> state;
    return state;
}

QString& openerProgram()
{
    // Empty until SetProgram is called; OpenUrl then falls back to "xdg-open".
    static QString program;
    return program;
}

int& verdictMs()
{
    static int ms = UrlOpener::DefaultVerdictMs;
    return ms;
}

// xdg-open's exit status: 0 done, 3 no program (or tool) for the address, anything else (a bad
// argument, a missing file, a program that failed) not opened.
UrlOpen ResultOf(int exitCode, QProcess::ExitStatus status)
{
    // A crashed or killed opener counts as failed whatever its exit code.
    if (status != QProcess::NormalExit)
        return UrlOpen::Failed;
    if (exitCode == 0)
        return UrlOpen::Opened;
    return exitCode == 3 ? UrlOpen::NoProgram : UrlOpen::Failed;
}

}  // namespace

void OpenUrl(const QUrl& url, QObject* context, std::function<void(UrlOpen)> done)
{
    // A null context means done is always told; a context that was given but has since been
    // destroyed turns the guard null and silences done.
    const bool withContext = context != nullptr;
    const QPointer<QObject> guard(context);
    // Shared by every copy of tell, so only the first of the error, finish and timer paths reaches
    // done.
    auto told = std::make_shared<bool>(false);
    auto tell = [=](UrlOpen result) {
        if (*told)
            return;
        *told = true;
        if (done && (!withContext || guard))
            done(result);
    };
    // The url is recorded, and the answer is taken from the queue (Opened when the queue is
    // empty).
    if (script().active()) {
        tell(script().answer(url, UrlOpen::Opened));
        return;
    }
    // No parent: the process object outlives a window, and is deleted once the opener ended.
    auto* opener = new QProcess;
    QObject::connect(opener, &QProcess::errorOccurred, opener, [=](QProcess::ProcessError error) {
        // Qt emits no finished signal for a process that never started, so the object is deleted
        // here.
        if (error == QProcess::FailedToStart) {
            tell(UrlOpen::NoProgram);
            opener->deleteLater();
        }
    });
    QObject::connect(opener, &QProcess::finished, opener, [=](int exitCode, QProcess::ExitStatus status) {
        tell(ResultOf(exitCode, status));
        opener->deleteLater();
    });
    // The opener is the context, so the timer dies with it. An opener still running after
    // verdictMs counts as Opened, and its later finish is swallowed by told.
    QTimer::singleShot(verdictMs(), opener, [=] { tell(UrlOpen::Opened); });
    const QString program = openerProgram().isEmpty() ? QStringLiteral("xdg-open") : openerProgram();
    opener->setStandardOutputFile(QProcess::nullDevice());
    // A local file is passed as a plain path, not as a file: URL.
    opener->start(program, {url.isLocalFile() ? url.toLocalFile() : url.toString()});
}

namespace UrlOpener {
void SetProgram(const QString& program)
{
    openerProgram() = program;
}
void SetVerdictMs(int ms)
{
    verdictMs() = ms;
}
}  // namespace UrlOpener

namespace UrlScript {
void Start()
{
    script().start();
}
void Stop()
{
    script().stop();
}
void QueueAnswer(UrlOpen answer)
{
    script().queue(answer);
}
QList<QUrl> Opened()
{
    return script().shown();
}
}  // namespace UrlScript

}  // namespace songdeck::platform
