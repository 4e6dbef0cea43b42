/*
 * Reads a file's ID3v2 tag with TagLib and flattens each frame into a TagLibFrame of plain Qt
 * values, so tests can compare it without TagLib types. ReadTagWithTagLib opens the file without
 * reading audio properties and takes its ID3v2 tag without creating one. It then walks the frames
 * in tag order, finding each frame's kind by dynamic_cast and filling that kind's fields.
 * TagLibTag::all later filters the collected frames by ID.
 */
#include "TagLibOracle.h"

#include <QFile>

#include <attachedpictureframe.h>
#include <chapterframe.h>
#include <commentsframe.h>
#include <id3v2header.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <privateframe.h>
#include <synchronizedlyricsframe.h>
#include <tableofcontentsframe.h>
#include <textidentificationframe.h>
#include <unsynchronizedlyricsframe.h>

namespace songdeck::test {
namespace {

QString ToQString(const TagLib::String& s)
{
    // to8Bit(true) yields UTF-8, which QString::fromStdString decodes, so Greek or CJK text
    // survives.
    return QString::fromStdString(s.to8Bit(true));
}
QByteArray ToBytes(const TagLib::ByteVector& v)
{
    // The size is passed explicitly so that zero bytes inside picture and PRIV data are kept.
    return QByteArray(v.data(), qsizetype(v.size()));
}

// Whether a frame is stored compressed: TagLib keeps its frames' headers to itself and its frame
// classes.
struct FrameHeaderPeek : TagLib::ID3v2::Frame {
    static bool Compressed(const TagLib::ID3v2::Frame* frame)
    {
        // header() is protected in Frame, but a derived class may form the pointer-to-member
        // &FrameHeaderPeek::header, which names the inherited Frame::header, and apply it to any
        // Frame.
        return (frame->*(&FrameHeaderPeek::header))()->compression();
    }
};

}  // namespace

QList<TagLibFrame> TagLibTag::all(const QByteArray& id) const
{
    // A linear filter that keeps tag order. When the ID is absent the list is empty, so callers'
    // value(0) gives a default TagLibFrame.
    QList<TagLibFrame> out;
    for (const TagLibFrame& f : frames)
        if (f.id == id)
            out << f;
    return out;
}

std::optional<TagLibTag> ReadTagWithTagLib(const QString& path)
{
    // false means audio properties are not read; only the tag is needed.
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    // A file that fails to open and a file without an ID3v2 tag both end as nullopt.
    TagLib::ID3v2::Tag* tag = file.isOpen() ? file.ID3v2Tag(false) : nullptr;
    if (!tag)
        return std::nullopt;
    TagLibTag out;
    out.majorVersion = int(tag->header()->majorVersion());
    out.genre = ToQString(tag->genre());
    for (TagLib::ID3v2::Frame* frame : tag->frameList()) {
        TagLibFrame f;
        f.id = ToBytes(frame->frameID());
        f.compressed = FrameHeaderPeek::Compressed(frame);
        // This check sits outside the else-if chain, so text frames also reach the final else and
        // get text from toString as well as their separate fields.
        if (auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame))
            for (const TagLib::String& field : text->fieldList())
                f.fields << ToQString(field);
        if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame)) {
            f.pictureType = int(picture->type());
            f.description = ToQString(picture->description());
            f.data = ToBytes(picture->picture());
        } else if (auto* comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(frame)) {
            f.text = ToQString(comment->text());
            f.description = ToQString(comment->description());
            f.language = ToBytes(comment->language());
        } else if (auto* priv = dynamic_cast<TagLib::ID3v2::PrivateFrame*>(frame)) {
            f.owner = ToQString(priv->owner());
            f.data = ToBytes(priv->data());
        } else if (auto* synced = dynamic_cast<TagLib::ID3v2::SynchronizedLyricsFrame*>(frame)) {
            for (const auto& entry : synced->synchedText())
                f.lyrics.append({ToQString(entry.text), quint32(entry.time)});
        } else if (auto* unsynced = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frame)) {
            f.text = ToQString(unsynced->text());
            f.language = ToBytes(unsynced->language());
        } else if (auto* chapter = dynamic_cast<TagLib::ID3v2::ChapterFrame*>(frame)) {
            f.elementId = ToBytes(chapter->elementID());
            f.startMs = chapter->startTime();
            f.endMs = chapter->endTime();
            for (TagLib::ID3v2::Frame* inner : chapter->embeddedFrameList())
                f.embedded << ToQString(inner->frameID()) + " " + ToQString(inner->toString());
        } else if (auto* contents = dynamic_cast<TagLib::ID3v2::TableOfContentsFrame*>(frame)) {
            f.elementId = ToBytes(contents->elementID());
            for (const TagLib::ByteVector& child : contents->childElements())
                f.children << ToBytes(child);
            for (TagLib::ID3v2::Frame* inner : contents->embeddedFrameList())
                f.embedded << ToQString(inner->frameID()) + " " + ToQString(inner->toString());
        } else {
            // Frames of any other kind keep only TagLib's own rendering.
            f.text = ToQString(frame->toString());
        }
        out.frames << f;
    }
    return out;
}

}  // namespace songdeck::test
