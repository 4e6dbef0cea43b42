/*
 * Starts a private Xvfb server and an openbox window manager for tests that need real window
 * management, and gives tests an XCB connection of their own (XServer) to read and drive what
 * openbox does with the program's windows. WindowManagerSession spawns Xvfb with -displayfd, reads
 * the display number from a pipe, starts openbox on that display and waits until openbox publishes
 * its check window and work area; only then does it set DISPLAY and QT_QPA_PLATFORM for the
 * QApplication made after it. XServer reads EWMH and ICCCM properties off the root and the windows
 * and sends client messages to the root. Its acting methods first flush the program's own requests
 * and call Sync, so openbox has handled them before the test's request arrives.
 */
#include "support/WindowManager.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace songdeck::test {

namespace {

// How long a loaded machine may take to start a server or a window manager.
constexpr int StartMs = 60000;

// A window's state in WM_STATE and WM_CHANGE_STATE (ICCCM).
constexpr quint32 IconicState = 3;

// Runs a program with its output on stderr, DISPLAY set to display where given, and keeps fd
// open in it; it is sent SIGTERM should the test process die first.
pid_t spawn(const QList<QByteArray>& args, const QByteArray& display, int keep = -1)
{
    // Taken before fork so the child can tell whether its parent died before the death signal was
    // set up.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // PR_SET_PDEATHSIG only covers a parent that dies after it is set; if the parent is already
    // gone, getppid no longer matches and the child exits with 127.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    // Clearing FD_CLOEXEC lets this one descriptor survive execvp (Xvfb's end of the pipe, made
    // with O_CLOEXEC), while the other end stays closed in the program.
    if (keep >= 0)
        fcntl(keep, F_SETFD, 0);
    // The program's standard output goes to stderr, so nothing it prints lands in the test's
    // stdout.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    if (!display.isEmpty())
        setenv("DISPLAY", display.constData(), 1);
    // Keeps the child off any session manager of the surrounding desktop.
    unsetenv("SESSION_MANAGER");
    std::vector<char*> argv;
    // argv points into args' buffers, which stay alive until execvp replaces the process.
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Ends a process: SIGTERM, then SIGKILL should it not go within a while.
void end(pid_t pid)
{
    // A pid of 0 or below is skipped, since kill with it would signal a whole process group or
    // every process.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    QElapsedTimer waited;
    waited.start();
    // Polls every 10 ms; after 10 s it sends SIGKILL and reaps the process so no zombie is left.
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (waited.elapsed() > 10000) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        usleep(10000);
    }
}

bool exited(pid_t pid)
{
    // Non-zero is either the reaped pid or an error such as a child already reaped; both count as
    // exited.
    return waitpid(pid, nullptr, WNOHANG) != 0;
}

// Reads the display number Xvfb writes once it takes connections; "" when it ends first.
QByteArray displayNumber(int fd, pid_t server)
{
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    // Xvfb writes the number followed by a newline; reading stops at that newline, at the end of
    // the pipe, when Xvfb exits or after StartMs.
    while (!number.endsWith('\n') && waited.elapsed() < StartMs) {
        pollfd p{fd, POLLIN, 0};
        // Polling in 100 ms steps lets the loop also notice an exited server and the deadline.
        if (poll(&p, 1, 100) > 0) {
            char buffer[16];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0)
                return {};
            number.append(buffer, got);
        } else if (exited(server)) {
            return {};
        }
    }
    // For example "1\n" gives "1"; digits that never got their newline give an empty result.
    return number.endsWith('\n') ? number.trimmed() : QByteArray();
}

quint32 internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
    const quint32 atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

QList<quint32> cardinals(xcb_connection_t* c, quint32 window, quint32 property, quint32 type)
{
    QList<quint32> values;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr);
    // A missing property or one of another type comes back with format 0, so only a 32-bit
    // property of the right type fills the list; the value length is in bytes, hence the division
    // by 4.
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// A window's X window: its window handle's, which Qt makes anew when the window's flags change as
// it shows (QWidget::winId() may still name the one before).
quint32 idOf(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return quint32(handle ? handle->winId() : window->winId());
}

quint32 rootOf(xcb_connection_t* c)
{
    // The root window of the server's first screen.
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Waits until a window manager has taken the screen: it names its check window on the root, and
// says what it leaves of the screen to windows.
bool managed(const QByteArray& display, pid_t manager)
{
    // A connection of its own, apart from the program's and XServer's, closed again before
    // returning.
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const quint32 root = rootOf(c);
    const quint32 check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    const quint32 area = internAtom(c, "_NET_WORKAREA");
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Listening to property changes on the root makes the poll wake as soon as openbox sets a
    // property instead of sleeping the full 100 ms.
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    bool done = false;
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < StartMs && !exited(manager)) {
        // Both are needed: the check window shows a running window manager, and the work area is
        // what windows are then placed in.
        done = !cardinals(c, root, check, XCB_ATOM_WINDOW).isEmpty()
               && !cardinals(c, root, area, XCB_ATOM_CARDINAL).isEmpty();
        if (!done) {
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&p, 1, 100);
            // Queued events are dropped only so the next poll does not return at once; the
            // properties themselves are read again each round.
            while (xcb_generic_event_t* event = xcb_poll_for_event(c))
                std::free(event);
        }
    }
    xcb_disconnect(c);
    return done;
}

}  // namespace

WindowManagerSession::WindowManagerSession(QSize Size)
{
    int pipe[2];
    // O_CLOEXEC keeps the pipe out of spawned programs; spawn clears it only for the write end
    // handed to Xvfb.
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        failed_ = QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // For example a size of 1280x800 gives "1280x800x24", a 24-bit screen.
    const QByteArray screen = QByteArray::number(Size.width()) + 'x' + QByteArray::number(Size.height()) + "x24";
    server_ = spawn(
        {"Xvfb", "-displayfd", QByteArray::number(pipe[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, {},
        pipe[1]);
    // With the parent's write end closed, a Xvfb that dies leaves the pipe at end of file and the
    // read ends.
    close(pipe[1]);
    const QByteArray number = displayNumber(pipe[0], server_);
    close(pipe[0]);
    if (number.isEmpty()) {
        failed_ = QStringLiteral("Xvfb did not start (is it installed?)");
        return;
    }
    // For example "1" becomes ":1".
    const QByteArray display = ':' + number;
    manager_ = spawn({"openbox", "--sm-disable"}, display);
    if (!managed(display, manager_)) {
        failed_ = QStringLiteral("openbox did not take the screen of %1 (is it installed?)").arg(QString(display));
        return;
    }
    // Set only once openbox holds the screen, so the QApplication built afterwards connects to
    // this server.
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
}

WindowManagerSession::~WindowManagerSession()
{
    // openbox first, while the server it is a client of still runs.
    end(manager_);
    end(server_);
}

// Connects to DISPLAY, which the session pointed at its server; on a failed connection the
// constructor stops there and no probe window is made.
XServer::XServer() : c_(xcb_connect(nullptr, nullptr))
{
    if (xcb_connection_has_error(c_))
        return;
    root_ = rootOf(c_);
    probe_ = xcb_generate_id(c_);
    // A 1x1 window that is never mapped, used only by Sync to ask openbox a question and wait for
    // its answer.
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, probe_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(c_);
}

XServer::~XServer()
{
    xcb_disconnect(c_);
}

quint32 XServer::atom(const char* name) const
{
    return internAtom(c_, name);
}

QList<quint32> XServer::windows(quint32 of, const char* property) const
{
    // Reads the property as WINDOW ids, as EWMH stores the stacking list and the active window.
    return cardinals(c_, of, atom(property), XCB_ATOM_WINDOW);
}

QList<quint32> XServer::Stacking() const
{
    return windows(root_, "_NET_CLIENT_LIST_STACKING");
}

bool XServer::Above(const QWidget* upper, const QWidget* lower) const
{
    const QList<quint32> stacking = Stacking();
    const qsizetype up = stacking.indexOf(idOf(upper));
    const qsizetype low = stacking.indexOf(idOf(lower));
    // The stacking list runs bottom to top, so a higher index is above; false when either window
    // is not listed.
    return up >= 0 && low >= 0 && up > low;
}

bool XServer::Active(const QWidget* window) const
{
    const QList<quint32> active = windows(root_, "_NET_ACTIVE_WINDOW");
    // Only the first value names the active window.
    return !active.isEmpty() && active[0] == idOf(window);
}

bool XServer::Iconic(const QWidget* window) const
{
    const quint32 state = atom("WM_STATE");
    // WM_STATE's type is the WM_STATE atom itself, hence the atom passed twice; its first value is
    // the state.
    const QList<quint32> values = cardinals(c_, idOf(window), state, state);
    return !values.isEmpty() && values[0] == IconicState;
}

bool XServer::Shows(const QWidget* window) const
{
    const quint32 id = idOf(window);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, id), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, id), nullptr);
    // openbox reparents each window it manages into a frame, so a window still directly under the
    // root is mapped but not yet managed.
    const bool framed = tree && tree->parent != root_;
    std::free(tree);
    return viewable && framed;
}

bool XServer::Maximized(const QWidget* window) const
{
    const QList<quint32> states = cardinals(c_, idOf(window), atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
    return states.contains(atom("_NET_WM_STATE_MAXIMIZED_VERT"))
           && states.contains(atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

QRect XServer::FrameGeometry(const QWidget* window) const
{
    // The frame is the window's ancestor that is a child of the root.
    quint32 frame = idOf(window);
    // Climbs with query_tree until the parent is the root; a failed query also stops the walk.
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, frame), nullptr);
        const quint32 parent = tree ? tree->parent : root_;
        std::free(tree);
        if (parent == root_ || parent == XCB_WINDOW_NONE)
            break;
        frame = parent;
    }
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, frame), nullptr);
    QRect r;
    if (g)
        r = QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    std::free(g);
    return r;
}

QRect XServer::WorkArea() const
{
    const QList<quint32> area = cardinals(c_, root_, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
    const QList<quint32> desktop = cardinals(c_, root_, atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    // _NET_WORKAREA holds four values per desktop, so desktop 1 uses entries 4 to 7; no current
    // desktop counts as desktop 0, and a list too short gives an empty rectangle.
    const qsizetype at = 4 * (desktop.isEmpty() ? 0 : desktop[0]);
    if (area.size() < at + 4)
        return {};
    return QRect(int(area[at]), int(area[at + 1]), int(area[at + 2]), int(area[at + 3]));
}

void XServer::message(quint32 window, const char* type, const QList<quint32>& data) const
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(type);
    // A client message carries at most five 32-bit values; more are dropped and missing ones stay
    // zero.
    for (qsizetype i = 0; i < data.size() && i < 5; ++i)
        event.data.data32[i] = data[i];
    // Sent to the root with the substructure masks, the way EWMH has clients address the window
    // manager.
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c_);
}

void XServer::afterTheProgram() const
{
    // What the program asked of the X server so far (a window it hid, the focus it gave) reaches
    // the window manager before what the test asks next: requests of two connections reach the
    // server in either order.
    QCoreApplication::processEvents();
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* program = x11->connection();
        // A round trip on the program's own connection: once its reply arrives, the server has
        // processed every earlier request of that connection.
        std::free(xcb_get_input_focus_reply(program, xcb_get_input_focus(program), nullptr));
    }
    Sync();
}

void XServer::Activate(const QWidget* window) const
{
    afterTheProgram();
    // The last value, the window the requester thinks active, is left 0.
    message(idOf(window), "_NET_ACTIVE_WINDOW", {2 /* a pager */, XCB_CURRENT_TIME, 0});
}

void XServer::Iconify(const QWidget* window) const
{
    afterTheProgram();
    // ICCCM's WM_CHANGE_STATE with IconicState asks the window manager to iconify the window.
    message(idOf(window), "WM_CHANGE_STATE", {IconicState});
}

bool XServer::Sync() const
{
    const quint32 extents = atom("_NET_FRAME_EXTENTS");
    // Deleted first so the loop waits for a fresh answer rather than finding the last one.
    xcb_delete_property(c_, probe_, extents);
    // openbox answers by setting _NET_FRAME_EXTENTS on the probe, and by then it has handled what
    // reached the server before this request.
    message(probe_, "_NET_REQUEST_FRAME_EXTENTS", {});
    QElapsedTimer waited;
    waited.start();
    // Checks every millisecond and gives up with false after 10 s.
    while (cardinals(c_, probe_, extents, XCB_ATOM_CARDINAL).isEmpty()) {
        if (waited.elapsed() > 10000)
            return false;
        usleep(1000);
    }
    return true;
}

void XServer::Click(QPoint at) const
{
    // QProcess::execute waits for xdotool to finish, so the click has been sent when Click
    // returns; at is in screen coordinates.
    afterTheProgram();
    // The server takes XTest's motion and button in the order given: the click lands where the
    // pointer was moved.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
}

}  // namespace songdeck::test
