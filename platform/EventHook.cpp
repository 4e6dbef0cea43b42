/*
 * Attaches a handler for one event type by installing a filter object whose parent is the target,
 * so Qt deletes the filter with the target. OnEvent wraps its handler to return false, so the
 * event still reaches the target. FilterEvent passes its handler's result through.
 */
#include "platform/EventHook.h"

#include <QObject>

namespace songdeck::platform {
namespace {

class Hook : public QObject {
public:
    Hook(QObject* target, QEvent::Type type, std::function<bool(QEvent*)> handler)
        : QObject(target), type_(type), handler_(std::move(handler))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Events of other types, or for other watched objects, go on without calling the handler.
        return watched == parent() && event->type() == type_ && handler_(event);
    }

private:
    QEvent::Type type_;
    std::function<bool(QEvent*)> handler_;
};

}  // namespace

int ShiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
           | (modifiers & Qt::AltModifier ? 4 : 0);
}

void OnEvent(QObject* target, QEvent::Type type, std::function<void(QEvent*)> handler)
{
    new Hook(target, type, [handler = std::move(handler)](QEvent* event) {
        handler(event);
        return false;
    });
}

void FilterEvent(QObject* target, QEvent::Type type, std::function<bool(QEvent*)> handler)
{
    new Hook(target, type, std::move(handler));
}

}  // namespace songdeck::platform
