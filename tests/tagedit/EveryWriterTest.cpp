// What holds for every tag writer of the editors alike (the ID3v2.3 panel's Write, Tag Selection,
// Quick Retag, the album write and the file-name tagger): one play time for one file, a tag the
// engine cannot read is never replaced, and a write-protected track is left as it is.
#include "TaggingFixture.h"
#include "support/ForeignTags.h"

#include "tagedit/FilenameTagger.h"
#include "tagedit/TagPanelEditor.h"
#include "tagengine/Id3v2Versions.h"

#include <sys/stat.h>
#include <functional>

using namespace songdeck;
using namespace songdeck::test;
namespace MessageScript = platform::MessageScript;

namespace {

class EveryWriter : public TaggingFixture {
protected:
    struct Writer {
        const char* name;
        // Writes the tagged track, with the year where the writer takes one; true when written.
        std::function<bool(EveryWriter&, const QString& year)> write;
    };

    static bool PanelWrite(EveryWriter& f, const QString& year)
    {
        tagedit::TagPanelEditor editor(f.engine, f.g, f.state, f.rows, f.lib.Jobs());
        tagedit::Tag2Panel panel =
            editor.ShowTrack(f.path(TaggedName), f.rowOf(TaggedName) + 1, f.row(TaggedName).ID).Tag2;
        panel.Year = year;
        return editor.WriteTag2(panel).Result == tagedit::TagPanelEditor::Outcome::Written;
    }

    static bool SelectionWrite(EveryWriter& f, const QString& year)
    {
        return !f.tagger.TagSelectionValue(tagedit::TagField::Year, year, {f.rowOf(TaggedName)}).isEmpty();
    }

    static bool QuickRetag(EveryWriter& f, const QString&)
    {
        return !f.tagger.QuickRetag({f.rowOf(TaggedName)}, {}, {}).isEmpty();
    }

    static bool AlbumWrite(EveryWriter& f, const QString& year)
    {
        return !f.tagger.WriteAlbumTags(f.oneTrackAlbum(TaggedName, year), f.ui).isEmpty();
    }

    // The file-name tagger's Write of the tags versions names.
    static bool FileNameWriteOf(EveryWriter& f, const QString& year, tagedit::FtTagVersions versions)
    {
        tagedit::FilenameTagger tagger(f.engine, f.g.DataFolder);
        const QString file = f.path(TaggedName);
        tagger.TakeTrack({file, QFileInfo(file).path(), QFileInfo(file).fileName(), false, 0});
        tagedit::FtFields fields;
        fields.Artist = "Artist One";
        fields.Album = "First";
        fields.Title = "Opening";
        fields.Year = year;
        fields.Genre = "Rock";
        fields.GenrePosition = 17;
        return tagger.Write(fields, versions) == tagedit::FtWriteResult::Written;
    }

    static bool FileNameWrite(EveryWriter& f, const QString& year)
    {
        return FileNameWriteOf(f, year, tagedit::FtTagVersions::Both);
    }

    // The writers of the ID3v1.1 trailer alone.
    static bool Tag1PanelWrite(EveryWriter& f, const QString& year)
    {
        tagedit::TagPanelEditor editor(f.engine, f.g, f.state, f.rows, f.lib.Jobs());
        tagedit::Tag1Panel panel =
            editor.ShowTrack(f.path(TaggedName), f.rowOf(TaggedName) + 1, f.row(TaggedName).ID).Tag1;
        panel.Year = year;
        return editor.WriteTag1(panel) == tagedit::TagPanelEditor::Outcome::Written;
    }

    static bool FileNameV1Write(EveryWriter& f, const QString& year)
    {
        return FileNameWriteOf(f, year, tagedit::FtTagVersions::V1Only);
    }

    static const std::vector<Writer>& Writers()
    {
        static const std::vector<Writer> all = {
            {"ID3v2.3 panel", PanelWrite}, {"Tag Selection", SelectionWrite},   {"Quick Retag", QuickRetag},
            {"album", AlbumWrite},         {"file-name tagger", FileNameWrite},
        };
        return all;
    }
};

}  // namespace

// Every writer times the audio the same way, to the millisecond, whatever TLEN the file had, and
// writing the same file twice writes the same TLEN and TFRM.
TEST_F(EveryWriter, TimesTheAudioTheSameWayToTheMillisecond)
{
    makeLibrary();
    const QByteArray audio = CbrStream(FrameSpec{}, 40);  // 40 frames of 1152 samples at 44100 Hz: 1044.9 ms
    const QList<Id3Frame> own = {TextFrame("TPE1", "Artist One"), TextFrame("TALB", "First"),
                                 TextFrame("TIT2", "Opening")};
    const struct {
        const char* name;
        QByteArray file;
    } files[] = {
        {"no TLEN", Id3v2Tag(own) + audio},
        {"TLEN that is no number", Id3v2Tag(own + QList<Id3Frame>{TextFrame("TLEN", "abcd")}) + audio},
        {"TLEN too short", Id3v2Tag(own + QList<Id3Frame>{TextFrame("TLEN", "0")}) + audio},
    };
    for (const auto& f : files) {
        for (const Writer& w : Writers()) {
            SCOPED_TRACE(std::string(f.name) + ", " + w.name);
            WriteAll(path(TaggedName), f.file);
            for (const QString& year : {QString("1999"), QString("2000")}) {
                ASSERT_TRUE(w.write(*this, year)) << year.toStdString();
                const auto frames = MutagenFrames(path(TaggedName));
                EXPECT_EQ(FrameText(frames, "TLEN"), "1044") << year.toStdString();
                EXPECT_EQ(FrameText(frames, "TFRM"), "40") << year.toStdString();
            }
            EXPECT_EQ(row(TaggedName).Time, "00:01");
            EXPECT_TRUE(MessageScript::Shown().isEmpty());
        }
    }
}

// A track whose ID3v2 tag the engine cannot read (another major version, a broken header, frames
// that would inflate past what one tag may hold) keeps that tag and its ID3v1.1 trailer: every
// writer leaves the file as it is and says why. A write that fails after the tag was read (a
// header stating more bytes than the file has, so no audio follows) leaves it byte for byte too.
TEST_F(EveryWriter, LeavesATagItCannotReadAsItIs)
{
    makeLibrary();
    const QByteArray audio = CbrStream(FrameSpec{}, 40);
    const QByteArray future =
        QByteArray("ID3\x05\x00\x00\x00\x00\x00\x14", 10) + FrameBytes(TextFrame("TPE1", "Kept")) + QByteArray(6, '\0');
    const quint32 half = quint32(tagengine::id3v2::TagInflateLimit / 2 + 1);
    QByteArray pastTheFile = Id3v24TagOf({TextFrame("TIT2", "Title")});
    pastTheFile.replace(6, 4, QByteArray("\x17\x6B\x61\x00", 4));  // syncsafe 50,000,000
    const struct {
        const char* name;
        QByteArray file;
        const char* title;  // of the message that says why
    } files[] = {
        {"another major version", future + audio + SampleId3v1Trailer(), "Unreadable Tag"},
        {"2.3, a frame inflating past the limit",
         Id3v2Tag({TextFrame("TIT2", "Title"),
                   HostileCompressedFrame("PRIV", quint32(tagengine::id3v2::TagInflateLimit + 1), 3)})
             + audio,
         "Unreadable Tag"},
        {"2.4, two frames inflating past the limit together",
         Id3v24TagOf({TextFrame("TIT2", "Title"), HostileCompressedFrame("PRIV", half, 4),
                      HostileCompressedFrame("GEOB", half, 4)})
             + audio,
         "Unreadable Tag"},
        {"2.4, a header stating more than the file holds", pastTheFile + audio, "Tag update error"},
        // A frame the write replaces, compressed, whose data does not unpack: its value is not
        // known, so neither writing another nor keeping it beside one would do.
        {"2.3, a compressed title whose data does not unpack",
         [&] {
             Id3Frame title = Compressed3Frame("TIT2", TextFrame("TIT2", "Lost").body);
             title.body[title.body.size() - 2] = char(title.body[title.body.size() - 2] ^ 0x5A);
             return Id3v2Tag({TextFrame("TPE1", "Artist One"), title}) + audio;
         }(),
         "Tag update error"},
    };
    for (const auto& f : files) {
        for (const Writer& w : Writers()) {
            SCOPED_TRACE(std::string(f.name) + ", " + w.name);
            WriteAll(path(TaggedName), f.file);
            MessageScript::Start();
            EXPECT_FALSE(w.write(*this, "1999"));
            EXPECT_TRUE(ReadAll(path(TaggedName)) == f.file) << "the file changed";
            const auto shown = MessageScript::Shown();
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].title.toStdString(), f.title);
            EXPECT_TRUE(shown[0].text.contains(path(TaggedName))) << shown[0].text.toStdString();
        }
    }

    const QByteArray file = future + audio + SampleId3v1Trailer();
    // In a run of several tracks it is one line of the end report; the others are written.
    WriteAll(path(TaggedName), file);
    MessageScript::Start();
    const QStringList written = tagger.QuickRetag({rowOf(TaggedName), rowOf(ClosingName)}, {}, {});
    EXPECT_EQ(written, QStringList{path(ClosingName)});
    EXPECT_EQ(ReadAll(path(TaggedName)), file);
    const auto shown = MessageScript::Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.contains(path(TaggedName) + ": its ID3v2 tag cannot be read, nothing was written"))
        << shown[0].text.toStdString();
}

// A write-protected track (one of the user's own made 0444, or another account's at 0444 in the
// user's own library folder) is refused by every writer alike, the ID3v2.3 writers too, whose
// swap the folder would let through: one box in the same words, and the file keeps its bytes,
// owner and mode.
TEST_F(EveryWriter, LeavesAWriteProtectedTrackAsItIs)
{
    makeLibrary();
    std::vector<Writer> writers = Writers();
    writers.push_back({"ID3v1.1 panel", Tag1PanelWrite});
    writers.push_back({"file-name tagger, ID3v1.1 alone", FileNameV1Write});

    const QString track = path(TaggedName);
    const struct {
        const char* name;
        uid_t owner;
    } cases[] = {
        {"the user's own", 65534},
        {"another account's", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray before;
        struct stat kept {};
        int code = -1;
        const QStringList boxes = AsLibraryUser(
            [&] {
                for (std::size_t i = 0; i < writers.size(); ++i) {
                    struct stat now {};
                    if (writers[i].write(*this, "1999") || ReadAll(track) != before
                        || ::stat(QFile::encodeName(track).constData(), &now) != 0 || now.st_uid != kept.st_uid
                        || now.st_mode != kept.st_mode)
                        return int(i) + 1;  // the writer that wrote
                }
                return 0;
            },
            code,
            [&] {
                ASSERT_EQ(::chown(QFile::encodeName(track).constData(), c.owner, c.owner), 0);
                ASSERT_EQ(::chmod(QFile::encodeName(track).constData(), 0444), 0);
                ASSERT_EQ(::stat(QFile::encodeName(track).constData(), &kept), 0);
                before = ReadAll(track);
            });
        EXPECT_EQ(code, 0) << (code > 0 ? writers[std::size_t(code) - 1].name : "");
        const QString refusal = "Tag update error: The track is read-only, so nothing was written to it:\n" + track;
        EXPECT_EQ(boxes.join("\n\n").toStdString(),
                  QStringList(qsizetype(writers.size()), refusal).join("\n\n").toStdString());
        EXPECT_EQ(ReadAll(track), before);
    }
}
