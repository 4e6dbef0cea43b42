// The taggers of the library on tracks other programs tagged: a frame outside the ID3v2.3 list no
// longer hides the values after it from the write, and a write that fails leaves the track, its
// ID3v1.1 trailer included, byte for byte as it was.
#include "TaggingFixture.h"
#include "support/ForeignTags.h"

#include "tagedit/FilenameTagger.h"

using namespace songdeck;
using namespace songdeck::test;

namespace {

class ForeignTagWrites : public TaggingFixture {
protected:
    bool FileNameWrite(const QString& year)
    {
        tagedit::FilenameTagger ft(engine, g.DataFolder);
        const QString file = path(TaggedName);
        ft.TakeTrack({file, QFileInfo(file).path(), QFileInfo(file).fileName(), false, 0});
        tagedit::FtFields fields;
        fields.Artist = "Foreign Artist";
        fields.Album = "Foreign Album";
        fields.Title = "Foreign Title";
        fields.Year = year;
        fields.Genre = "Rock";
        fields.GenrePosition = 17;
        return ft.Write(fields, tagedit::FtTagVersions::Both) == tagedit::FtWriteResult::Written;
    }

    bool AlbumWrite(const QString& year)
    {
        return !tagger.WriteAlbumTags(oneTrackAlbum(TaggedName, year), ui).isEmpty();
    }
};

// A tag with a chapter frame before its year, comment, track and cover: Tag Selection writes the
// new year and keeps the rest; the file-name tagger keeps the cover its read now finds; the album
// write of an entry it was given no number for keeps the track.
TEST_F(ForeignTagWrites, AFrameOutsideTheListKeepsTheValuesAfterItThroughAWrite)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    makeLibrary();
    const QByteArray foreign = TagWithUnknownFrame(cover) + CbrStream(FrameSpec{}, 40);

    WriteAll(path(TaggedName), foreign);
    ASSERT_FALSE(tagger.TagSelectionValue(tagedit::TagField::Album, "New Album", {rowOf(TaggedName)}).isEmpty());
    auto frames = MutagenFrames(path(TaggedName));
    EXPECT_EQ(FrameText(frames, "TALB"), "New Album");
    EXPECT_EQ(FrameText(frames, "TYER"), "1990");
    EXPECT_EQ(FrameText(frames, "TRCK"), "6");
    EXPECT_EQ(FrameText(frames, "COMM"), "kept comment");
    EXPECT_TRUE(frames.contains("APIC"));
    EXPECT_TRUE(frames.contains("CHAP"));

    WriteAll(path(TaggedName), foreign);
    ASSERT_TRUE(FileNameWrite("1990"));
    frames = MutagenFrames(path(TaggedName));
    EXPECT_TRUE(frames.contains("APIC"));
    EXPECT_TRUE(frames.contains("CHAP"));
    EXPECT_EQ(FrameText(frames, "TYER"), "1990");
    EXPECT_EQ(QByteArray::fromBase64(frames.value("APIC").value("data").toString().toLatin1()), cover);

    WriteAll(path(TaggedName), foreign);
    ASSERT_TRUE(AlbumWrite("1991"));
    frames = MutagenFrames(path(TaggedName));
    EXPECT_EQ(FrameText(frames, "TYER"), "1991");
    EXPECT_EQ(FrameText(frames, "TRCK"), "6");
}

// A version 2.4 header that states 50,000,000 bytes on a small file: no audio follows it, the
// ID3v2 write fails, and the ID3v1.1 trailer is not written either.
TEST_F(ForeignTagWrites, AFailedWriteLeavesTheTrackByteForByteAsItWas)
{
    makeLibrary();
    QByteArray tag = Id3v24TagOf({TextFrame("TIT2", "Title")});
    tag.replace(6, 4, QByteArray("\x17\x6B\x61\x00", 4));  // syncsafe 50,000,000
    const QByteArray file = tag + CbrStream(FrameSpec{}, 40);
    const struct {
        const char* name;
        std::function<bool()> write;
    } roads[] = {
        {"Tag Selection",
         [&] { return !tagger.TagSelectionValue(tagedit::TagField::Year, "1999", {rowOf(TaggedName)}).isEmpty(); }},
        {"album", [&] { return AlbumWrite("1999"); }},
        {"file-name tagger", [&] { return FileNameWrite("1999"); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        WriteAll(path(TaggedName), file);
        platform::MessageScript::Start();
        EXPECT_FALSE(road.write());
        EXPECT_EQ(ReadAll(path(TaggedName)), file);
    }
}

}  // namespace
