#pragma once
// The one way the program asks the user for a line of text.
//
// Code of every subsystem calls InputBox(); the GUI installs a presenter over QInputDialog. Tests
// switch on the script: every box is then recorded and answered from a queue instead of being
// shown.
#include <QList>
#include <QString>
#include <functional>

namespace songdeck::platform {

struct InputRecord {
    QString prompt;
    QString title;
    QString defaultText;
};

// Shows a modal box with the prompt, a text field holding defaultText, OK and Cancel. The result
// is the text typed, whole whatever its length, or "" when the user cancelled. An empty title gives the application's title.
QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());

// The presenter shows the box; it returns nothing when the user cancelled.
using InputPresenter = std::function<QString(const InputRecord&)>;
// Installed once by the GUI. Without a presenter (and without a script) every box is cancelled.
void SetInputPresenter(InputPresenter presenter);

// Scripted answers for tests.
namespace InputScript {
void Start();                           // record and answer from the queue from now on
void Stop();                            // back to the presenter; forgets the queue and the record
void QueueAnswer(const QString& text);  // "" answers as Cancel does
QList<InputRecord> Shown();             // every box since Start(), in order
// With an empty queue a box is answered as cancelled.
}  // namespace InputScript

}  // namespace songdeck::platform
