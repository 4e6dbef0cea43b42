#include "tagengine/DiscNumber.h"

#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"
#include "tagengine/ReaderCore.h"

namespace songdeck::tagengine {

QString ReadDiscNumber(Id3Module& engine, const QString& path)
{
    FileBytes file(path);
    const id3v2::TagFrames tag = engine.ReadTagFrames(file);
    QString disc;
    id3v2::WalkFrames(tag, engine.Id3v2Header, engine.Id3v2FrameHeader, [&](id3v2::Bytes body) {
        if (engine.Id3v2FrameHeader.Id != "TPOS")
            return true;
        disc = id3v2::TrimBlanks(id3v2::OwnTextReading("TPOS", body));
        return false;
    });
    return disc;
}

}  // namespace songdeck::tagengine
