#include "platform/GuiHelpers.h"

#include "platform/JobFiber.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace songdeck {

void Delay(double Milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        platform::JobFiber::ProcessEvents();
    } while (timer.elapsed() <= Milliseconds);
}

void SendKeysViaShell(const QString& Keys, bool Wait)
{
    static const QHash<QString, int> named = {
        {QStringLiteral("HOME"), Qt::Key_Home},    {QStringLiteral("END"), Qt::Key_End},
        {QStringLiteral("ENTER"), Qt::Key_Return}, {QStringLiteral("TAB"), Qt::Key_Tab},
        {QStringLiteral("ESC"), Qt::Key_Escape},   {QStringLiteral("DELETE"), Qt::Key_Delete},
        {QStringLiteral("UP"), Qt::Key_Up},        {QStringLiteral("DOWN"), Qt::Key_Down},
        {QStringLiteral("LEFT"), Qt::Key_Left},    {QStringLiteral("RIGHT"), Qt::Key_Right},
    };
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    auto send = [target](int key, const QString& text) {
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    };
    for (qsizetype i = 0; i < Keys.size(); ++i) {
        if (Keys[i] == QLatin1Char('{')) {
            const qsizetype close = Keys.indexOf(QLatin1Char('}'), i + 1);
            const int key = close > i ? named.value(Keys.mid(i + 1, close - i - 1).toUpper(), 0) : 0;
            if (key != 0) {
                send(key, QString());
                i = close;
                continue;
            }
        }
        const QChar c = Keys[i];
        send(c.toUpper().unicode(), QString(c));  // printable keys: Qt's key code is the character
    }
    if (Wait)
        QCoreApplication::sendPostedEvents(target);
}

void CenterForm(QWidget* Window)
{
    const QScreen* screen = Window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = Window->frameGeometry();
    Window->move(area.left() + (area.width() - frame.width()) / 2, area.top() + (area.height() - frame.height()) / 2);
}

void CenterOver(QWidget* Window, const QWidget* Owner)
{
    const QRect owner = Owner->frameGeometry();
    const QRect window = Window->frameGeometry();
    Window->move(owner.left() + (owner.width() - window.width()) / 2,
                 owner.top() + (owner.height() - window.height()) / 2);
}

void KeepOnScreen(QWidget* Window)
{
    const QRect frame = Window->frameGeometry();
    // The screen the window's middle is on (where it was just placed), else its own.
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = Window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int left = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int top = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (left != frame.left() || top != frame.top())
        Window->move(left, top);
}

void KeepAboveOwnWindows(QWidget* Dialog)
{
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window != Dialog && window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            // A window shown later comes above those of its layer shown before it.
            Dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            return;
        }
    }
}

void SetTextFromStart(QLineEdit* Box, const QString& Text)
{
    Box->setText(Text);
    Box->setCursorPosition(0);
}

}  // namespace songdeck
