/*
 * Routes each input box to the test script while the script is active, otherwise to the installed
 * presenter, and otherwise answers it as cancelled. The script and the presenter live in
 * function-local statics made on first use.
 */
#include "platform/InputBox.h"

#include "platform/MessageBox.h"
#include "platform/ScriptQueue.h"

namespace songdeck::platform {
namespace {

ScriptQueue<InputRecord, QString>& script()
{
    static ScriptQueue<InputRecord, QString> state;
    return state;
}

InputPresenter& presenter()
{
    static InputPresenter p;
    return p;
}

}  // namespace

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    // An empty title is replaced before the record is made, so a script records the title that
    // would be shown.
    const InputRecord record{prompt, title.isEmpty() ? DefaultMessageTitle : title, defaultText};
    if (script().active())
        return script().answer(record, QString());
    if (presenter())
        return presenter()(record);
    return {};
}

void SetInputPresenter(InputPresenter p)
{
    presenter() = std::move(p);
}

namespace InputScript {
void Start()
{
    script().start();
}
void Stop()
{
    script().stop();
}
void QueueAnswer(const QString& text)
{
    script().queue(text);
}
QList<InputRecord> Shown()
{
    return script().shown();
}
}  // namespace InputScript

}  // namespace songdeck::platform
