#pragma once
// A read-only view of a whole file for the engine's readers. The file is mapped into memory
// when it can be (so frame walks cost no system call per frame) and read in one piece
// otherwise. Opening never creates a missing file.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <span>

namespace songdeck::tagengine {

class FileBytes {
public:
    explicit FileBytes(const QString& path);
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    bool isOpen() const { return open_; }
    std::span<const uchar> bytes() const { return bytes_; }
    qint64 size() const { return qint64(bytes_.size()); }
    QString errorString() const { return error_; }

private:
    QFile file_;
    uchar* map_ = nullptr;
    QByteArray data_;
    std::span<const uchar> bytes_;
    bool open_ = false;
    QString error_;
};

}  // namespace songdeck::tagengine
