#pragma once
// Windows under a real window manager: an X server of the test's own (Xvfb) with openbox on it,
// and what the window manager made of the program's windows, read from the X server.
//
// A test program built with songdeck_add_test(... WINDOW_MANAGER <width>x<height>) gets both from
// the test main before its QApplication is made: each test process starts its own server on a free
// display, so tests run side by side without meeting.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

class QWidget;
struct xcb_connection_t;

namespace songdeck::test {

// Starts Xvfb with one screen of Size on a free display and openbox on it, and waits until openbox
// manages the screen; points DISPLAY at it and Qt at the xcb platform. Both end with the session,
// and with the test process should it die first. Failed() says why the session did not start.
class WindowManagerSession {
public:
    explicit WindowManagerSession(QSize Size);
    ~WindowManagerSession();
    WindowManagerSession(const WindowManagerSession&) = delete;
    WindowManagerSession& operator=(const WindowManagerSession&) = delete;
    QString Failed() const { return failed_; }

private:
    int server_ = -1;   // the X server's process
    int manager_ = -1;  // openbox's
    QString failed_;
};

// The window manager's view of the screen, through a connection of its own. Windows are the
// program's own (QWidget::winId()); the window manager puts each into a frame of its own.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // The windows the window manager stacks, from the bottom up (_NET_CLIENT_LIST_STACKING).
    QList<quint32> Stacking() const;
    // Whether upper lies above lower in the stacking order; false when either is not stacked.
    bool Above(const QWidget* upper, const QWidget* lower) const;
    // Whether the window manager gives window the keyboard focus (_NET_ACTIVE_WINDOW).
    bool Active(const QWidget* window) const;
    // Whether the window is iconified (its WM_STATE), and whether it shows: mapped, in a frame of
    // the window manager's.
    bool Iconic(const QWidget* window) const;
    bool Shows(const QWidget* window) const;
    // Whether the window manager holds the window maximised (its _NET_WM_STATE).
    bool Maximized(const QWidget* window) const;
    // The window manager's frame around a window, title bar and borders included, on the screen.
    QRect FrameGeometry(const QWidget* window) const;
    // The screen's free area, as the window manager gives it (_NET_WORKAREA of the desktop).
    QRect WorkArea() const;

    // What a pager or task bar asks of the window manager: to give a window the focus, bringing it
    // back when iconified (_NET_ACTIVE_WINDOW), and to iconify it (WM_CHANGE_STATE).
    void Activate(const QWidget* window) const;
    void Iconify(const QWidget* window) const;
    // A click of the left button at a place of the screen, as the user's mouse makes it (XTest).
    void Click(QPoint at) const;
    // Returns once the window manager has handled what reached it before (it answers a request of
    // a window of the test's own), or false after a while.
    bool Sync() const;

private:
    quint32 atom(const char* name) const;
    QList<quint32> windows(quint32 of, const char* property) const;
    void message(quint32 window, const char* type, const QList<quint32>& data) const;
    void afterTheProgram() const;
    xcb_connection_t* c_ = nullptr;
    quint32 root_ = 0;
    quint32 probe_ = 0;  // a window never mapped, whose frame the window manager is asked for
};

}  // namespace songdeck::test
