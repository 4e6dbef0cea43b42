#pragma once
// Holds a modeless window that is made on first use and unloads itself (destroys itself when
// its own Close button closes it): get() is then nullptr again, and the next use makes a fresh
// window. A window still loaded when the holder goes is destroyed with it.
//
// The window type need only be complete where get() is called, so a header can hold one with
// a forward declaration.
#include <QObject>
#include <QPointer>

namespace songdeck::platform {

template <typename Window>
class LoadedWindow {
public:
    LoadedWindow() = default;
    ~LoadedWindow() { delete window_.data(); }
    LoadedWindow(const LoadedWindow&) = delete;
    LoadedWindow& operator=(const LoadedWindow&) = delete;

    Window* get() const { return static_cast<Window*>(window_.data()); }
    explicit operator bool() const { return !window_.isNull(); }
    // Takes a new window, destroying the one held before.
    void reset(Window* window)
    {
        delete window_.data();
        window_ = window;
    }

private:
    QPointer<QObject> window_;
};

}  // namespace songdeck::platform
