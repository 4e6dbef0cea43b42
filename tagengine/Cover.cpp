// Front-cover pictures of the ID3v2.3 tag, and unsynchronisation of picture files.
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"
#include "tagengine/ReaderCore.h"

#include <QFile>
#include <QSaveFile>

namespace songdeck::tagengine {

using namespace id3v2;

namespace {

// A new file of that name: an older one is removed first rather than cut to nothing and written
// again, which some file systems answer by flushing it to disk on close.
bool WriteWhole(const QString& path, const QByteArray& data)
{
    QFile::remove(path);
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::NewOnly) && out.write(data) == data.size() && out.flush();
}

// Replaces a file's content in one step (a new file renamed over it).
bool ReplaceContent(const QString& path, const QByteArray& data)
{
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit();
}

// The JPEG of an APIC frame's body when it is a front cover; a null array otherwise. Unless it
// was unsynchronised, the array points into apicBody.
QByteArray frontCoverJpeg(Bytes apicBody, bool unsynchronised)
{
    const ApicHead head = ReadApicHead(apicBody);
    if (!head.HasType || (head.Mime != "image/jpeg" && head.Mime != "image/jpg")
        || head.PictureType != PictureTypeFrontCover || !head.HasPicture)
        return {};
    const Bytes picture = apicBody.subspan(head.PictureOffset);
    if (unsynchronised)
        return RemoveUnsync(picture);
    return QByteArray::fromRawData(reinterpret_cast<const char*>(picture.data()), qsizetype(picture.size()));
}

}  // namespace

bool WriteFrontCover(Bytes apicBody, bool unsynchronised, const QString& target)
{
    const QByteArray picture = frontCoverJpeg(apicBody, unsynchronised);
    return !picture.isNull() && WriteWhole(target, picture);
}

bool Id3Module::ReadApicToFile(const QString& FileName, qint64 Pos, const QString& Target)
{
    FileBytes file(FileName);
    return file.isOpen()
           && WriteFrontCover(FrameBodyAt(file, Pos, Id3v2FrameHeader.Size), Id3v2Header.Flags & FlagUnsynchronised,
                              Target);
}

bool Id3Module::ExtractCover(const QString& FileName, const QString& Target)
{
    const QByteArray picture = FrontCover(FileName);
    return !picture.isNull() && WriteWhole(Target, picture);
}

QByteArray Id3Module::FrontCover(const QString& FileName)
{
    FileBytes file(FileName);
    return FrontCover(file);
}

QByteArray Id3Module::FrontCover(FileBytes& file)
{
    if (!file.isOpen())
        return {};
    const TagFrames tag = ReadTagFrames(file);
    QByteArray picture;
    WalkFrames(tag, Id3v2Header, Id3v2FrameHeader, [&](Bytes body) {
        if (Id3v2FrameHeader.Id != "APIC")
            return true;
        picture = frontCoverJpeg(body, false);
        // Its own copy, made here: a body freed of unsynchronisation lives only during the walk.
        if (!picture.isNull())
            picture.detach();
        return picture.isNull();
    });
    return picture;
}

void Id3Module::RemoveUnsyncFile(const QString& FileName)
{
    FileBytes file(FileName);
    if (file.isOpen())
        ReplaceContent(FileName, RemoveUnsync(file.read(0, file.size())));
}

bool Id3Module::ApplyUnsyncFile(const QString& FileName)
{
    FileBytes file(FileName);
    if (!file.isOpen())
        return false;
    bool changed = false;
    const QByteArray data = ApplyUnsync(file.read(0, file.size()), &changed);
    return changed && ReplaceContent(FileName, data);
}

}  // namespace songdeck::tagengine
