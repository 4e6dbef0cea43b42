#include "tagengine/FileBytes.h"

#include "platform/RegularFile.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace songdeck::tagengine {

FileBytes::FileBytes(const QString& path)
{
    fd_ = platform::OpenRegularFileToRead(path, &facts_);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    open_ = true;
    size_ = std::max<qint64>(qint64(facts_.st_size), 0);
}

FileBytes::~FileBytes()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::span<const uchar> FileBytes::read(qint64 offset, qint64 length)
{
    if (!open_ || offset < 0 || length <= 0 || offset >= size_)
        return {};
    length = std::min(length, size_ - offset);
    const auto* data = reinterpret_cast<const uchar*>(buffer_.constData());
    // Still in the last block read?
    if (offset >= bufferOffset_ && offset + length <= bufferOffset_ + buffer_.size())
        return {data + (offset - bufferOffset_), static_cast<std::size_t>(length)};
    // A short read takes a little more: the look at a tag's header is then followed by the tag
    // itself, or the first frame after a small tag, without another call.
    constexpr qint64 LeastRead = 8192;
    const qint64 wanted = std::min(std::max(length, LeastRead), size_ - offset);
    if (!buffer_.isDetached())
        buffer_ = QByteArray();  // shared by readShared: the holder keeps it, a new block is read
    buffer_.resize(wanted);
    qint64 got = 0;
    while (got < wanted) {
        const ssize_t n = ::pread(fd_, buffer_.data() + got, size_t(wanted - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && error_ == 0)
            error_ = errno;
        if (n <= 0)
            break;
        got += n;
    }
    buffer_.resize(got);
    bufferOffset_ = offset;
    bytesRead_ += got;
    data = reinterpret_cast<const uchar*>(buffer_.constData());
    return {data, static_cast<std::size_t>(std::min(got, length))};
}

QByteArray FileBytes::readShared(qint64 offset, qint64 length)
{
    const std::span<const uchar> bytes = read(offset, length);
    if (!bytes.empty() && bytes.data() == reinterpret_cast<const uchar*>(buffer_.constData())
        && qint64(bytes.size()) == buffer_.size())
        return buffer_;
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

}  // namespace songdeck::tagengine
