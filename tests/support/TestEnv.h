#pragma once
// Test helpers: a temporary home for the whole test run, scratch folders per test, and small
// file utilities.
#include <QByteArray>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QWidget;

namespace songdeck::test {

// Points HOME and the XDG folders at a fresh temporary folder for as long as it lives, so tests
// never touch a real user's files.
class TestHome {
public:
    TestHome();
    ~TestHome();
    QString path() const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray saved_[5];
};

// A scratch folder for one test, removed with it. path() has no trailing "/".
class ScratchDir {
public:
    ScratchDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& data);
// Every entry of a folder, hidden ones included, in name order.
QStringList FolderEntries(const QString& folder);
// Every entry below folder, hidden ones included, by path: a file by its bytes' hash, a folder as
// "folder".
QMap<QString, QByteArray> TreeOf(const QString& folder);
// True when both paths exist on one file system (a move between them is a rename).
bool SameFileSystem(const QString& a, const QString& b);

// The source folder of the tests (for tests/data).
QString SourceDir();

// Runs work in a child process as an unprivileged user (root ignores permissions) and returns
// its result, or -1 when the child could not run.
int AsOtherUser(const std::function<int()>& work);

// Runs work in a child process in which no file may grow beyond maxBytes (a write past it fails
// with "File too large", as a full disk fails it with its own error) and returns its result, or
// -1 when the child could not run.
int WithFileSizeLimit(qint64 maxBytes, const std::function<int()>& work);

// The longest track names the program meets, each ending in ".mp3": 255 bytes of ASCII, the most
// a name may hold, and 85 Japanese characters (three bytes each in UTF-8).
QStringList LongTrackNames();

// A FIFO made by a test where a file is expected. Code that opened it blocking would wait for
// ever; after Deadline a watchdog opens it itself, which lets such an open return, and the test
// sees Tripped() and fails instead of hanging.
class Fifo {
public:
    static constexpr int DeadlineMs = 20000;
    explicit Fifo(const QString& path);
    ~Fifo();
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;
    const QString& path() const { return path_; }
    bool Tripped() const;

private:
    struct Watch;
    QString path_;
    std::unique_ptr<Watch> watch_;
};

// A Unix socket bound at path, left there when its descriptor closes.
void MakeSocket(const QString& path);

// What of a window leaves the area (a screen's free area): its outer frame, or a button it
// shows, named; "" when the whole window and every button lie on it.
QString OutsideArea(const QWidget* window, const QRect& area);

}  // namespace songdeck::test
