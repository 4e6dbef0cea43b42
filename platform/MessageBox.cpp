/*
 * Routes every message box and notice to one of four places, tried in order: a MessageCapture on
 * the current thread, then the test script, then the installed presenter, else standard error. The
 * script and the presenters are used only on the GUI thread. Each piece of shared state is a
 * function-local static, made on first use. The capture is a per-thread stack linked through
 * outer_, so each capture must end before the one it was made inside.
 */
#include "platform/MessageBox.h"

#include "platform/ScriptQueue.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

namespace songdeck::platform {
namespace {

ScriptQueue<MessageRecord, MsgAnswer>& script()
{
    static ScriptQueue<MessageRecord, MsgAnswer> state;
    return state;
}

MessagePresenter& presenter()
{
    static MessagePresenter p;
    return p;
}

NoticePresenter& noticePresenter()
{
    static NoticePresenter p;
    return p;
}

QList<MessageRecord>& openNotices()
{
    static QList<MessageRecord> open;
    return open;
}

// The innermost MessageCapture on this thread: each constructor pushes itself and keeps the one
// before in outer_, and its destructor restores that one.
thread_local MessageCapture* capture = nullptr;

// Before the QCoreApplication exists, every thread counts as the GUI thread.
bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || app->thread() == QThread::currentThread();
}

}  // namespace

MessageCapture::MessageCapture() : outer_(capture)
{
    capture = this;
}

MessageCapture::~MessageCapture()
{
    capture = outer_;
}

// Hides the capture for as long as this object lives and then restores it; a capture made inside
// it must end before it does.
UncapturedMessages::UncapturedMessages() : captured_(capture)
{
    capture = nullptr;
}

UncapturedMessages::~UncapturedMessages()
{
    capture = captured_;
}

MsgAnswer DefaultAnswer(const MessageRecord& record)
{
    // Worked example: YesNo with MsgDefault::Second gives No, and with First gives Yes.
    const bool second = record.defaultButton == MsgDefault::Second;
    switch (record.buttons) {
    case MsgButtons::Ok:
        return MsgAnswer::Ok;
    case MsgButtons::OkCancel:
        return second ? MsgAnswer::Cancel : MsgAnswer::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return second ? MsgAnswer::No : MsgAnswer::Yes;
    case MsgButtons::RetryCancel:
        return second ? MsgAnswer::Cancel : MsgAnswer::Retry;
    case MsgButtons::AbortRetryIgnore:
        return second ? MsgAnswer::Retry : MsgAnswer::Abort;
    }
    // Reached only when buttons holds a value outside the enum.
    return MsgAnswer::Ok;
}

MsgAnswer MessageBox(const QString& text, MsgButtons buttons, const QString& title, MsgIcon icon,
                     MsgDefault defaultButton)
{
    MessageRecord record{text, title.isEmpty() ? DefaultMessageTitle : title, buttons, icon, defaultButton};
    // Checked before the script, so a capture on the GUI thread hides a running script and the
    // presenter too.
    if (capture) {
        capture->lines_.append(record.title + QStringLiteral(": ") + record.text);
        return DefaultAnswer(record);
    }
    if (script().active() && onGuiThread())
        return script().answer(record, DefaultAnswer(record));
    if (presenter() && onGuiThread())
        return presenter()(record);
    // Reached off the GUI thread without a capture, or on it with neither a script nor a
    // presenter.
    QTextStream(stderr) << record.title << ": " << record.text << Qt::endl;
    return DefaultAnswer(record);
}

void MessageNotice(const QString& text, const QString& title, MsgIcon icon)
{
    const MessageRecord record{text, title.isEmpty() ? DefaultMessageTitle : title, MsgButtons::Ok, icon};
    if (capture) {
        capture->lines_.append(record.title + QStringLiteral(": ") + record.text);
        return;
    }
    if (script().active() && onGuiThread()) {
        script().record(record);
        // Stays in openNotices until CloseNotices, Start or Stop clears the list.
        openNotices().append(record);
        return;
    }
    if (noticePresenter() && onGuiThread()) {
        noticePresenter()(record);
        return;
    }
    QTextStream(stderr) << record.title << ": " << record.text << Qt::endl;
}

void SetMessagePresenter(MessagePresenter p)
{
    presenter() = std::move(p);
}

void SetNoticePresenter(NoticePresenter p)
{
    noticePresenter() = std::move(p);
}

namespace MessageScript {
void Start()
{
    script().start();
    openNotices().clear();
}
void Stop()
{
    script().stop();
    openNotices().clear();
}
void QueueAnswer(MsgAnswer answer)
{
    script().queue(answer);
}
QList<MessageRecord> Shown()
{
    return script().shown();
}
QList<MessageRecord> OpenNotices()
{
    return openNotices();
}
void CloseNotices()
{
    openNotices().clear();
}
void WhileShown(std::function<void(const MessageRecord&)> watch)
{
    script().watch(std::move(watch));
}
}  // namespace MessageScript

}  // namespace songdeck::platform
