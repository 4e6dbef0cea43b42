/*
 * Implements the test helpers: a temporary home whose environment variables are put back on
 * destruction, file and folder snapshots, child processes run as another user or under a file-size
 * limit, and special files (a FIFO with a watchdog thread, a bound Unix socket) that tests place
 * where a regular file is expected. TestHome has to be built before anything reads the XDG
 * variables. AsOtherUser and WithFileSizeLimit fork, so work runs in a copy of the process and
 * only its exit status comes back. Fifo's watchdog thread shares a Watch with the destructor,
 * which ends it by setting ended under the mutex.
 */
#include "support/TestEnv.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace songdeck::test {
namespace {
// Matched by index with sub in the constructor and with saved_.
const char* const Vars[5] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"};
}

TestHome::TestHome() : dir_(std::make_unique<QTemporaryDir>())
{
    const QString base = dir_->path();
    const QString sub[5] = {"", "/.config", "/.local/share", "/run", "/.cache"};
    for (int i = 0; i < 5; ++i) {
        // qgetenv gives a null array for an unset variable, which the destructor then unsets
        // instead of setting it to an empty value.
        saved_[i] = qgetenv(Vars[i]);
        QDir().mkpath(base + sub[i]);
        qputenv(Vars[i], QFile::encodeName(base + sub[i]));
    }
    // Owner-only permissions, which the XDG base directory spec requires of the runtime folder.
    QFile::setPermissions(base + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Test mode would send QStandardPaths to folders of its own and ignore the variables just set.
    QStandardPaths::setTestModeEnabled(false);
}

TestHome::~TestHome()
{
    for (int i = 0; i < 5; ++i) {
        if (saved_[i].isNull())
            qunsetenv(Vars[i]);
        else
            qputenv(Vars[i], saved_[i]);
    }
}

QString TestHome::path() const
{
    return dir_->path();
}

ScratchDir::ScratchDir()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a scratch folder");
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A short write counts as failure as well, so a test never goes on with a partly written file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QStringList FolderEntries(const QString& folder)
{
    // NoSort and then QStringList::sort, which compares case-sensitively, so the order does not
    // depend on QDir's own sorting.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    names.sort();
    return names;
}

QMap<QString, QByteArray> TreeOf(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // Keys are full paths that start with folder as passed in, so two trees compare equal only
        // when read from the same folder path.
        tree.insert(info.filePath(),
                    info.isDir() ? QByteArray("folder")
                                 : QCryptographicHash::hash(ReadAll(info.filePath()), QCryptographicHash::Sha1));
    }
    return tree;
}

bool SameFileSystem(const QString& a, const QString& b)
{
    struct stat sa {
    }, sb{};
    // Equal st_dev means one device; a path that cannot be stat'ed gives false.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev;
}

QString SourceDir()
{
    // SONGDECK_TESTS_DIR is a macro given at build time.
    return QStringLiteral(SONGDECK_TESTS_DIR);
}

int AsOtherUser(const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        int code = 2;
        // As root the child drops to the fixed group id and then the user id (group first, as
        // setgid would fail after setuid); a child that is not root runs work as it is, and one
        // that fails to drop exits with 2 without running work.
        if (::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0))
            code = work();
        ::_exit(code);
    }
    int status = 0;
    // A failed wait or a child ended by a signal reads as -1, like a failed fork.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int WithFileSizeLimit(qint64 maxBytes, const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
        // Soft and hard limit are both maxBytes, so work cannot raise the soft limit again.
        const struct rlimit limit {
            rlim_t(maxBytes), rlim_t(maxBytes)
        };
        ::_exit(::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? work() : 2);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

QStringList LongTrackNames()
{
    static const char32_t Japanese[] = U"日本の歌と夜明けの音楽";
    QString japanese;
    // Count is 11: the characters are repeated in turn until the name holds 81, all in the BMP, so
    // 81 code units are 81 characters; with ".mp3" that makes 85 characters and 243 + 4 = 247
    // bytes in UTF-8.
    constexpr int Count = int(std::size(Japanese)) - 1;  // without the terminating zero
    for (int i = 0; japanese.size() < 81; ++i)
        japanese += QString::fromUcs4(&Japanese[i % Count], 1);
    // 251 'a's plus ".mp3" are 255 bytes.
    return {QString(251, QLatin1Char('a')) + QStringLiteral(".mp3"), japanese + QStringLiteral(".mp3")};
}

// Shared by the Fifo and its watchdog thread; kept on the heap so its address stays fixed for the
// thread's lambda.
struct Fifo::Watch {
    std::mutex mutex;
    std::condition_variable done;
    bool ended = false;
    std::atomic<bool> tripped{false};
    std::thread thread;
};

Fifo::Fifo(const QString& path) : path_(path), watch_(std::make_unique<Watch>())
{
    // The mode 0666 is further reduced by the process umask.
    if (::mkfifo(QFile::encodeName(path).constData(), 0666) != 0)
        throw std::runtime_error("mkfifo failed: " + path.toStdString());
    Watch* w = watch_.get();
    const QByteArray name = QFile::encodeName(path);
    w->thread = std::thread([w, name] {
        std::unique_lock lock(w->mutex);
        // Returns at once when the destructor sets ended within DeadlineMs; a false result means
        // the full deadline passed.
        if (w->done.wait_for(lock, std::chrono::milliseconds(DeadlineMs), [w] { return w->ended; }))
            return;
        // Someone waits on the FIFO: a reader and a writer at once let every blocked open return.
        w->tripped = true;
        // O_NONBLOCK keeps the watchdog itself from blocking; the descriptor is held for at most
        // 200 ms, or until the destructor wakes the wait, and then closed.
        const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK);
        w->done.wait_for(lock, std::chrono::milliseconds(200), [w] { return w->ended; });
        if (fd >= 0)
            ::close(fd);
    });
}

Fifo::~Fifo()
{
    {
        std::lock_guard lock(watch_->mutex);
        // ended is set under the mutex so the thread cannot test the predicate and then miss the
        // notify before it waits.
        watch_->ended = true;
    }
    watch_->done.notify_all();
    // Join returns soon either way: the thread is woken from whichever wait it is in.
    watch_->thread.join();
}

bool Fifo::Tripped() const
{
    return watch_->tripped;
}

void MakeSocket(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // >= keeps a byte for the terminating zero, which the zero-initialised address already holds.
    if (size_t(name.size()) >= sizeof(address.sun_path))
        throw std::runtime_error("socket path too long: " + path.toStdString());
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind creates the socket file; closing the descriptor leaves that file behind, a socket no
    // one listens on.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!bound)
        throw std::runtime_error("no socket could be bound at " + path.toStdString());
}

QString OutsideArea(const QWidget* window, const QRect& area)
{
    // frameGeometry includes the title bar and borders a window manager adds, not just the client
    // area.
    if (!area.contains(window->frameGeometry()))
        return QStringLiteral("the window");
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Each visible button's rectangle in global coordinates; only the first button found
        // outside is named.
        if (button->isVisible() && !area.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
            return QStringLiteral("the button ") + button->text();
    }
    return {};
}

}  // namespace songdeck::test
