#pragma once
// Read-only access to a file for the engine's readers: ranges of bytes read on demand, so that
// reading a tag reads the tag and counting frames streams through the file in large blocks.
// Opening never creates a missing file, and never waits: only a regular file is opened. A reader
// looks at many files (a scan, a playlist's checks), so a file costs the few system calls it needs:
// the regular-file open, one look at its size, a positioned read a range and a close.
#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <span>

namespace songdeck::tagengine {

class FileBytes {
public:
    explicit FileBytes(const QString& path);
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    bool isOpen() const { return open_; }
    // Why the file could not be read (errno): of the open that failed (ENODEV for what is no
    // regular file), or of the first read that failed; 0 while every read went well. A reader
    // that finds no tag in a file it could not read has read nothing: it tells the two apart by
    // this.
    int error() const { return error_; }
    qint64 size() const { return size_; }
    // What the open file was when it was opened (valid while isOpen()).
    const struct stat& facts() const { return facts_; }

    // The bytes from offset on, length of them or fewer at the end of the file (none when the
    // file cannot be read there). The span stays valid until the next call.
    std::span<const uchar> read(qint64 offset, qint64 length);
    // The same bytes as an array that stays valid: the block read, shared without a copy, when
    // they are all of it.
    QByteArray readShared(qint64 offset, qint64 length);
    // How many bytes from offset on the last block read holds (0 when offset lies outside it). A
    // walk through the file takes them before it asks for more, so that no byte is read twice.
    qint64 heldFrom(qint64 offset) const
    {
        const qint64 held = bufferOffset_ + buffer_.size() - offset;
        return offset >= bufferOffset_ && held > 0 ? held : 0;
    }
    // The bytes read from the file so far: what the walks over it cost.
    qint64 bytesRead() const { return bytesRead_; }

private:
    int fd_ = -1;
    bool open_ = false;
    int error_ = 0;
    qint64 size_ = 0;
    struct stat facts_ {};
    QByteArray buffer_;
    qint64 bufferOffset_ = 0;
    qint64 bytesRead_ = 0;
};

}  // namespace songdeck::tagengine
