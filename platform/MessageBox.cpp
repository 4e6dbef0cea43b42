#include "platform/MessageBox.h"

#include <QTextStream>
#include <deque>

namespace songdeck::platform {
namespace {

struct ScriptState {
    bool active = false;
    std::deque<MsgAnswer> answers;
    QList<MessageRecord> shown;
};

ScriptState& script()
{
    static ScriptState state;
    return state;
}

MessagePresenter& presenter()
{
    static MessagePresenter p;
    return p;
}

MsgAnswer firstButton(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel: return MsgAnswer::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgAnswer::Yes;
    case MsgButtons::RetryCancel: return MsgAnswer::Retry;
    case MsgButtons::AbortRetryIgnore: return MsgAnswer::Abort;
    }
    return MsgAnswer::Ok;
}

}  // namespace

MsgAnswer MessageBox(const QString& text, MsgButtons buttons, const QString& title, MsgIcon icon)
{
    MessageRecord record{text, title.isEmpty() ? DefaultMessageTitle : title, buttons, icon};
    ScriptState& s = script();
    if (s.active) {
        s.shown.append(record);
        if (s.answers.empty())
            return firstButton(buttons);
        MsgAnswer a = s.answers.front();
        s.answers.pop_front();
        return a;
    }
    if (presenter())
        return presenter()(record);
    QTextStream(stderr) << record.title << ": " << record.text << Qt::endl;
    return firstButton(buttons);
}

void SetMessagePresenter(MessagePresenter p) { presenter() = std::move(p); }

namespace MessageScript {
void Start()
{
    script() = ScriptState{};
    script().active = true;
}
void Stop() { script() = ScriptState{}; }
void QueueAnswer(MsgAnswer answer) { script().answers.push_back(answer); }
QList<MessageRecord> Shown() { return script().shown; }
}  // namespace MessageScript

}  // namespace songdeck::platform
