#include "platform/OpenUrl.h"

#include "platform/ScriptQueue.h"

#include <QDesktopServices>

namespace songdeck::platform {
namespace {

ScriptQueue<QUrl, bool>& script()
{
    static ScriptQueue<QUrl, bool> state;
    return state;
}

}  // namespace

bool OpenUrl(const QUrl& url)
{
    if (script().active())
        return script().answer(url, true);
    return QDesktopServices::openUrl(url);
}

namespace UrlScript {
void Start() { script().start(); }
void Stop() { script().stop(); }
void QueueAnswer(bool opened) { script().queue(opened); }
QList<QUrl> Opened() { return script().shown(); }
}  // namespace UrlScript

}  // namespace songdeck::platform
