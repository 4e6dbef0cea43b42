/*
 * Turns Qt key events into the KeyAscii code that handlers take, and lets a handler swallow a key
 * by zeroing that code. Also supplies ready handlers for Enter, digit filtering, digit validation
 * and select-all.
 */
#include "tagedit/FieldKeys.h"

#include "platform/EventHook.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace songdeck::tagedit {

namespace {

constexpr int Enter = 13;

}  // namespace

void OnKeyPress(QWidget* control, std::function<void(int& KeyAscii)> handler)
{
    platform::FilterEvent(control, QEvent::KeyPress, [handler = std::move(handler)](QEvent* event) {
        const auto* key = static_cast<QKeyEvent*>(event);
        int ascii = 0;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            ascii = Enter;
        else if (!key->text().isEmpty())
            ascii = key->text().at(0).unicode();
        else
            return false;  // no character: arrows, function keys
        handler(ascii);
        // The event is stopped only when the handler zeroed the code; any other code it sets
        // leaves the event to pass on as it came.
        return ascii == 0;
    });
}

void OnGotFocus(QWidget* control, std::function<void()> handler)
{
    platform::OnEvent(control, QEvent::FocusIn, [handler = std::move(handler)](QEvent*) { handler(); });
}

void EnterMovesFocus(int& KeyAscii, QWidget* next)
{
    if (KeyAscii != Enter)
        return;
    KeyAscii = 0;
    if (next)
        next->setFocus();
}

void DigitsOnly(int& KeyAscii)
{
    // Backspace (8) passes, "a" (97) becomes 0, and "5" (53) stays.
    if (KeyAscii > 31 && (KeyAscii < '0' || KeyAscii > '9'))
        KeyAscii = 0;
}

void AcceptDigits(QLineEdit* box, int width)
{
    // The validator is owned by the box; a width of 4 gives "[0-9]{0,4}", which also accepts an
    // empty box.
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(width)), box));
}

void SelectAll(QLineEdit* box)
{
    // Selected from its end back to its start: the cursor stays at the start, which a long value
    // keeps in view.
    const int size = int(box->text().size());
    box->setSelection(size, -size);
}

}  // namespace songdeck::tagedit
