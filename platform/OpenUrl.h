#pragma once
// The one way the program hands a document or web address to the desktop: the desktop's opener
// ("xdg-open") starts the program the user has for it, a web page opens in the user's browser.
// Whether that worked is told by the opener's exit status, so the user can be told when nothing
// opened.
//
// Tests switch on the script: every request is then recorded and answered from a queue instead
// of starting a program.
#include <QList>
#include <QUrl>
#include <functional>

class QObject;

namespace songdeck::platform {

// What became of a request to open an address.
enum class UrlOpen {
    Opened,     // a program has it
    NoProgram,  // the desktop has no program for it, or no opener at all
    Failed,     // a program was found, but the address did not open
};

// Hands url to the opener and returns at once; done hears once what became of it (not at all
// when context is gone by then): as soon as the opener ends, or, when it is still running after
// OpenerVerdictMs (an opener may wait for the browser it started), as opened. An opener still
// running when the program ends is left running: it is the user's browser.
void OpenUrl(const QUrl& url, QObject* context, std::function<void(UrlOpen)> done);

namespace UrlOpener {
inline constexpr int DefaultVerdictMs = 5000;
// The opener program ("" for "xdg-open") and the time after which a running opener counts as
// having opened the address; tests put a script of their own in place.
void SetProgram(const QString& program);
void SetVerdictMs(int ms);
}  // namespace UrlOpener

// Scripted answers for tests.
namespace UrlScript {
void Start();  // record and answer from the queue from now on
void Stop();   // back to the desktop; forgets the queue and the record
void QueueAnswer(UrlOpen answer);
QList<QUrl> Opened();  // every address asked for since Start(), in order
// With an empty queue a request is answered as opened.
}  // namespace UrlScript

}  // namespace songdeck::platform
