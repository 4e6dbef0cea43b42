#pragma once
// The one way the program hands a document or web address to the desktop: a web page opens in
// the user's browser (QDesktopServices, which asks the desktop's own opener).
//
// Tests switch on the script: every request is then recorded and answered from a queue instead
// of starting a program.
#include <QList>
#include <QUrl>

namespace songdeck::platform {

// False when the desktop has no program for the address or could not start it.
bool OpenUrl(const QUrl& url);

// Scripted answers for tests.
namespace UrlScript {
void Start();                    // record and answer from the queue from now on
void Stop();                     // back to the desktop; forgets the queue and the record
void QueueAnswer(bool opened);
QList<QUrl> Opened();            // every address asked for since Start(), in order
// With an empty queue a request is answered as opened.
}  // namespace UrlScript

}  // namespace songdeck::platform
