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

}  // namespace

bool WriteFrontCover(Bytes apicBody, bool unsynchronised, const QString& target)
{
    const ApicHead head = ReadApicHead(apicBody);
    if (!head.HasType || (head.Mime != "image/jpeg" && head.Mime != "image/jpg")
        || head.PictureType != PictureTypeFrontCover || !head.HasPicture)
        return false;
    const Bytes picture = apicBody.subspan(head.PictureOffset);
    if (unsynchronised)
        return WriteWhole(target, RemoveUnsync(picture));
    return WriteWhole(target, QByteArray::fromRawData(reinterpret_cast<const char*>(picture.data()),
                                                      qsizetype(picture.size())));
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
    FileBytes file(FileName);
    if (!file.isOpen())
        return false;
    const Bytes tagBytes = ReadTagBytes(file, Id3v2Header);
    bool found = false;
    WalkFrames(tagBytes, Id3v2Header, Id3v2FrameHeader, [&](Bytes body) {
        if (Id3v2FrameHeader.Id == "APIC")
            found = WriteFrontCover(body, false, Target);
        return !found;
    });
    return found;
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
