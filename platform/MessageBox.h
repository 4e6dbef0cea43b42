#pragma once
// The one way the program shows a message box.
//
// Code of every subsystem calls MessageBox(); the GUI installs a presenter that shows a real
// QMessageBox. Tests switch on the script: every box is then recorded and answered from a queue
// instead of being shown, so no test ever blocks on a modal window.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace songdeck::platform {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };
// The button Enter presses. A question whose Yes replaces or deletes a file of the user's has
// its second button (No) as the default, so that no file goes on a key pressed in passing.
enum class MsgDefault { First, Second };

struct MessageRecord {
    QString text;
    QString title;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    MsgDefault defaultButton = MsgDefault::First;
};

// The answer of the box's default button.
MsgAnswer DefaultAnswer(const MessageRecord& record);

// The title a box gets when its caller names none.
inline const QString DefaultMessageTitle = QStringLiteral("Songdeck");

// Shows a modal message box and returns the button the user chose. An empty title gives the
// application's default title.
MsgAnswer MessageBox(const QString& text, MsgButtons buttons = MsgButtons::Ok, const QString& title = QString(),
                     MsgIcon icon = MsgIcon::None, MsgDefault defaultButton = MsgDefault::First);

// Shows a message without waiting for it: the box opens and the caller goes on at once, so the
// work that asked (a job handling events in the middle of its run) is not held up while the
// user reads it. The user closes it when they like; a notice of the same text that is still
// open is brought to the front rather than opened again. Captured and scripted as a box is.
void MessageNotice(const QString& text, const QString& title = QString(), MsgIcon icon = MsgIcon::None);

// While one lives on a thread, boxes asked for on that thread are not shown: each becomes a line
// "title: text" and is answered with its default button. Work on a worker thread uses it, since
// only the GUI thread may show a window; a box asked for on another thread without one is
// written to standard error instead.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;
    const QStringList& Lines() const { return lines_; }

private:
    friend MsgAnswer MessageBox(const QString&, MsgButtons, const QString&, MsgIcon, MsgDefault);
    friend void MessageNotice(const QString&, const QString&, MsgIcon);
    QStringList lines_;
    MessageCapture* outer_;
};

// While one lives on a thread, boxes asked for on that thread are shown (or scripted) as usual
// even inside a MessageCapture. For a box that answers the user's own click when the window
// handled that click in an event round in the middle of a job that captures its own boxes.
class UncapturedMessages {
public:
    UncapturedMessages();
    ~UncapturedMessages();
    UncapturedMessages(const UncapturedMessages&) = delete;
    UncapturedMessages& operator=(const UncapturedMessages&) = delete;

private:
    MessageCapture* captured_;
};

using MessagePresenter = std::function<MsgAnswer(const MessageRecord&)>;
// Installed once by the GUI. Without a presenter (and without a script) a box is written to
// standard error and answered with its default button.
void SetMessagePresenter(MessagePresenter presenter);
// Shows a notice and returns at once. Installed once by the GUI; without one (and without a
// script) a notice is written to standard error.
using NoticePresenter = std::function<void(const MessageRecord&)>;
void SetNoticePresenter(NoticePresenter presenter);

// Scripted answers for tests.
namespace MessageScript {
void Start();  // record and answer from the queue from now on
void Stop();   // back to the presenter; forgets the queue and the record
void QueueAnswer(MsgAnswer answer);
QList<MessageRecord> Shown();  // every box since Start(), in order
// Runs for every box as it is asked for, before it is answered (until Stop()).
void WhileShown(std::function<void(const MessageRecord&)> watch);
// A notice is recorded in Shown() (and watched) as a box is, takes no answer, and stays open
// until the test closes it: the ones still open, in order, and closing them all.
QList<MessageRecord> OpenNotices();
void CloseNotices();
// With an empty queue a box is answered with its default button, as Enter would answer it: the
// first (Ok, Yes, Retry or Abort) unless the box names the second.
}  // namespace MessageScript

}  // namespace songdeck::platform
