#pragma once
// The keyboard conventions of the editors' fields: a text box selects its whole text when it
// gains the focus, Enter is swallowed and moves the focus to the next field, and the Track and
// Year boxes take digits only. The handlers get the typed character's code as KeyAscii (13 for
// Enter) and swallow it by setting it to 0.
#include <QEvent>
#include <functional>

class QLineEdit;
class QWidget;

namespace songdeck::tagedit {

// Runs handler for every character typed into control, before the control takes it.
void OnKeyPress(QWidget* control, std::function<void(int& KeyAscii)> handler);
// Runs handler whenever control gains the focus.
void OnGotFocus(QWidget* control, std::function<void()> handler);

// Enter: swallowed, and the focus moves to next (stays where it is for none).
void EnterMovesFocus(int& KeyAscii, QWidget* next);
// Digits only: a typed character above code 31 that is not "0" to "9" is discarded (control
// characters such as backspace still work).
void DigitsOnly(int& KeyAscii);
// A box that takes up to width digits: typed and pasted text alike (a longer number set by the
// program is shown whole).
void AcceptDigits(QLineEdit* box, int width);
// Select all: the selection starts at 0 and spans the text.
void SelectAll(QLineEdit* box);

}  // namespace songdeck::tagedit
