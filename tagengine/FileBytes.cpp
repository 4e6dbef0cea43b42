#include "tagengine/FileBytes.h"

#include "platform/RegularFile.h"

#include <algorithm>

namespace songdeck::tagengine {

FileBytes::FileBytes(const QString& path) : file_(path)
{
    open_ = platform::OpenRegularFile(file_, QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (open_)
        size_ = std::max<qint64>(file_.size(), 0);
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
    buffer_.resize(length);
    qint64 got = 0;
    if (file_.seek(offset)) {
        while (got < length) {
            const qint64 n = file_.read(buffer_.data() + got, qint64(buffer_.size()) - got);
            if (n <= 0)
                break;
            got += n;
        }
    }
    buffer_.resize(got);
    bufferOffset_ = offset;
    data = reinterpret_cast<const uchar*>(buffer_.constData());
    return {data, static_cast<std::size_t>(got)};
}

}  // namespace songdeck::tagengine
