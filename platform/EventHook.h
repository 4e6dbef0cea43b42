#pragma once
// Gives a widget a handler for one kind of event without subclassing it: the window uses it for
// the events its controls have no signal for (a double click on a picture, a key release over a
// list, a mouse release over a list's rows).
#include <QEvent>
#include <Qt>
#include <functional>

class QObject;

namespace songdeck::platform {

// Calls handler for every event of this type that target receives, before target handles it
// (target still does). The hook lives as long as target.
void OnEvent(QObject* target, QEvent::Type type, std::function<void(QEvent*)> handler);
// The same, but a handler that returns true keeps the event from target.
void FilterEvent(QObject* target, QEvent::Type type, std::function<bool(QEvent*)> handler);

// The Shift argument that mouse and key handlers get: 1 Shift, 2 Ctrl, 4 Alt, added up.
int ShiftState(Qt::KeyboardModifiers modifiers);

}  // namespace songdeck::platform
