#include "tagengine/FileBytes.h"

namespace songdeck::tagengine {

FileBytes::FileBytes(const QString& path) : file_(path)
{
    if (path.isEmpty() || !file_.open(QIODevice::ReadOnly | QIODevice::ExistingOnly)) {
        error_ = path.isEmpty() ? QStringLiteral("No file name") : file_.errorString();
        return;
    }
    open_ = true;
    const qint64 size = file_.size();
    if (size <= 0)
        return;
    map_ = file_.map(0, size);
    if (map_) {
        bytes_ = {map_, static_cast<std::size_t>(size)};
        return;
    }
    // Not mappable (a pipe, a special file system): read it instead.
    data_ = file_.readAll();
    if (file_.error() != QFileDevice::NoError) {
        error_ = file_.errorString();
        open_ = false;
        data_.clear();
        return;
    }
    bytes_ = {reinterpret_cast<const uchar*>(data_.constData()), static_cast<std::size_t>(data_.size())};
}

FileBytes::~FileBytes()
{
    if (map_)
        file_.unmap(map_);
}

}  // namespace songdeck::tagengine
