#include "platform/GuiHelpers.h"

#include "platform/JobFiber.h"
#include "platform/ScreenFit.h"

#include <xcb/xcb.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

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
    const QRect frame = OuterFrame(Window);
    MoveFrameTo(Window, QPoint(area.left() + (area.width() - frame.width()) / 2,
                               area.top() + (area.height() - frame.height()) / 2));
}

void CenterOver(QWidget* Window, const QWidget* Owner)
{
    const QRect owner = OuterFrame(Owner);
    const QRect window = OuterFrame(Window);
    MoveFrameTo(Window, QPoint(owner.left() + (owner.width() - window.width()) / 2,
                               owner.top() + (owner.height() - window.height()) / 2));
}

void KeepOnScreen(QWidget* Window)
{
    const QRect frame = OuterFrame(Window);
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
        MoveFrameTo(Window, QPoint(left, top));
}

namespace {

// Sets or clears the stay-on-top hint of a window that is being shown or already shows. Its
// widget keeps the hint among its flags, so that a window made again carries it; the window
// system hears of it through the window itself, since setWindowFlag would hide the window.
void setStaysOnTop(QWidget* window, bool on)
{
    window->overrideWindowFlags(window->windowFlags().setFlag(Qt::WindowStaysOnTopHint, on));
    if (QWindow* handle = window->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
}

// Windows a window manager stacks: not menus and tool tips, which stand above everything anyway.
bool stackedWindow(const QWidget* window)
{
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

// The X server the program's windows are on; none on another window system.
xcb_connection_t* xServer()
{
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The window a window is transient for (its WM_TRANSIENT_FOR), 0 for none.
quint32 transientFor(xcb_connection_t* c, quint32 window)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
    quint32 owner = 0;
    if (reply && xcb_get_property_value_length(reply) == sizeof(quint32))
        owner = *static_cast<const quint32*>(xcb_get_property_value(reply));
    std::free(reply);
    return owner;
}

void setTransientFor(xcb_connection_t* c, quint32 window, quint32 owner)
{
    if (owner)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &owner);
    else
        xcb_delete_property(c, window, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(c);
}

// A shown window made transient for the program's whole window group, each of whose windows it
// then stays above (a window transient for the root window, as window managers take it), and
// given back the window it was transient for. A window manager keeps a transient above the
// windows it belongs to by itself, whatever raises them: a click on one, a task bar or a pager.
// Iconifying one of them leaves a window that belongs to the group where it is.
class GroupTransient {
public:
    explicit GroupTransient(QWidget* window) : window_(window)
    {
        xcb_connection_t* c = xServer();
        if (!c || !window->windowHandle())
            return;
        id_ = quint32(window->windowHandle()->winId());
        owner_ = transientFor(c, id_);
        setTransientFor(c, id_, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root);
    }
    // Back to the window it belongs to in the program, or to the one it belonged to before,
    // unless it was hidden since (the window system hears anew whom a window belongs to as it
    // shows).
    void end() const
    {
        xcb_connection_t* c = xServer();
        const QWindow* handle = window_ ? window_->windowHandle() : nullptr;
        if (!c || !id_ || !handle || !window_->isVisible() || quint32(handle->winId()) != id_)
            return;
        const QWindow* owner = handle->transientParent();
        setTransientFor(c, id_, owner && owner->handle() ? quint32(owner->winId()) : owner_);
    }
    const QWidget* window() const { return window_; }

private:
    QPointer<QWidget> window_;
    quint32 id_ = 0;
    quint32 owner_ = 0;
};

class NewWindowsAbove : public QObject {
public:
    explicit NewWindowsAbove(QWidget* onTop) : QObject(onTop), onTop_(onTop) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == onTop_ && comesBack(event) && holdingModal())
            QTimer::singleShot(0, this, [this] { modalAbove(); });
        // Only what the program itself shows and hides: not a window system's restore or minimise.
        if (event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && window != onTop_ && window->isWindow() && stackedWindow(window))
            follow(window);
        else if (event->type() == QEvent::Hide && window == onTop_)
            lowerAll();
        return false;
    }

private:
    void follow(QWidget* window)
    {
        raised_.removeIf([](const QPointer<QWidget>& gone) { return gone.isNull(); });
        const qsizetype at = raised_.indexOf(window);
        if (onTop_->isVisible()) {
            keepAbove(window);
            if (QApplication::activeWindow() == onTop_)
                belongToOnTop(window);
            if (window->isModal())
                QTimer::singleShot(0, window, [this, window] { toGroup(window); });
        } else if (at >= 0) {  // raised while the window on top was up, shown again after it went
            setStaysOnTop(window, false);
            raised_.removeAt(at);
        }
    }
    void keepAbove(QWidget* window)
    {
        if (!raised_.contains(window) && !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            setStaysOnTop(window, true);
            raised_.append(window);
        }
    }
    // A modal window holds every window's input: it belongs to the whole program for the window
    // system, so that the window manager keeps it above OnTop and gives it the focus however OnTop
    // comes up, and leaves it up when OnTop is iconified. Once the window shows: the window system
    // hears whom a window belongs to as it is shown.
    void toGroup(QWidget* window)
    {
        // Shown again, it belongs anew to whom the program says.
        std::erase_if(grouped_, [window](const GroupTransient& g) {
            return !g.window() || !g.window()->isVisible() || g.window() == window;
        });
        if (onTop_->isVisible() && window->isVisible())
            grouped_.emplace_back(window);
    }
    // OnTop comes back: brought back from the task bar or a pager (the window system's restore, or
    // the program's own), or given the focus. A window manager then puts it above every window of
    // its layer, the modal window shown above it included.
    static bool comesBack(const QEvent* event)
    {
        if (event->type() == QEvent::WindowActivate)
            return true;
        return event->type() == QEvent::WindowStateChange
               && static_cast<const QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized);
    }
    // The open modal window that holds OnTop's input: one modal to the whole program (the program's
    // dialogs and boxes are), or to a window OnTop is a part of.
    QWidget* holdingModal() const
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == onTop_ || !modal->isVisible())
            return nullptr;
        if (modal->windowModality() == Qt::ApplicationModal)
            return modal;
        for (const QWidget* owner = modal->parentWidget(); owner; owner = owner->parentWidget()) {
            if (owner == onTop_)
                return modal;
        }
        return nullptr;
    }
    // A modal window beneath OnTop would hold every window's input where no one sees it: once OnTop
    // is back (after the window manager's own raise and focus), the modal window comes above it
    // again and takes the focus, whichever window opened it and whenever it was shown.
    void modalAbove()
    {
        QWidget* modal = holdingModal();
        if (!modal || !onTop_->isVisible() || onTop_->isMinimized())
            return;
        keepAbove(modal);
        modal->raise();
        modal->activateWindow();
    }
    // A window opened from OnTop (shown while OnTop has the focus) belongs to it for the window
    // system, whichever window owns it in the program (OnTop's commands may run another window's,
    // whose dialogs that window owns). A window manager puts a new window that does not belong to
    // the focused window beneath that one, even in one layer with it, while it keeps a window above
    // the one it belongs to and lets it take the focus.
    void belongToOnTop(QWidget* window)
    {
        QWindow* handle = window->windowHandle();
        QWindow* onTop = onTop_->windowHandle();
        if (!handle || !onTop || handle->transientParent() == onTop)
            return;
        lent_.removeIf([](const auto& lent) { return lent.first.isNull(); });
        lent_.append(std::pair(QPointer<QWindow>(handle), QPointer<QWindow>(handle->transientParent())));
        handle->setTransientParent(onTop);
    }
    void lowerAll()
    {
        for (const QPointer<QWidget>& window : std::as_const(raised_)) {
            if (window)
                setStaysOnTop(window, false);
        }
        raised_.clear();
        // A window lent to OnTop belongs to its owner again: a window manager hides or minimises a
        // window along with the one it belongs to.
        for (const auto& [window, owner] : std::as_const(lent_)) {
            if (window)
                window->setTransientParent(owner);
        }
        lent_.clear();
        for (const GroupTransient& window : grouped_)
            window.end();
        grouped_.clear();
    }

    QWidget* onTop_;
    QList<QPointer<QWidget>> raised_;
    std::vector<GroupTransient> grouped_;  // modal windows that belong to the whole program meanwhile
    QList<std::pair<QPointer<QWindow>, QPointer<QWindow>>> lent_;  // a window and the one it belonged to
};

}  // namespace

void KeepNewWindowsAbove(QWidget* OnTop)
{
    new NewWindowsAbove(OnTop);  // a child of OnTop: the rule ends with it
}

void SetTextFromStart(QLineEdit* Box, const QString& Text)
{
    Box->setText(Text);
    Box->setCursorPosition(0);
}

}  // namespace songdeck
