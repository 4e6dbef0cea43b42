// A track path that names a FIFO: every reader and writer of the engine refuses it at once (a
// plain open would wait for a writer for ever) and says "not a file" where it reports.
#include "EngineTest.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"

namespace songdeck::tagengine {
namespace {

namespace script = platform::MessageScript;

class NotAFileTest : public EngineTest {
protected:
    void SetUp() override { script::Start(); }
    void TearDown() override { script::Stop(); }
};

TEST_F(NotAFileTest, EveryReaderAndWriterRefusesAFifoWithoutWaiting)
{
    test::Fifo fifo(dir.file("fifo.mp3"));
    const QString path = fifo.path();
    const QString cover = dir.file("cover.jpg");

    m.ReadTagV1(path);
    ASSERT_EQ(script::Shown().size(), 1);
    EXPECT_EQ(script::Shown()[0].text, path + ": " + platform::NotAFileReason());
    m.Tag2Info.Artist = "from the track before";
    EXPECT_FALSE(m.ReadTagV2(path));  // reads as a file without a tag, and says it read none
    EXPECT_EQ(m.LastReadFailure, platform::NotAFileReason());
    EXPECT_NE(m.Tag2Info.Artist, "from the track before");
    EXPECT_FALSE(m.IsTagV2(path));
    EXPECT_FALSE(m.IsMpegAudio(path));
    EXPECT_FALSE(m.IsMpeg1Layer3(path));
    MpegInfo info;
    m.GetMpegInfo(path, info, 1);
    EXPECT_FALSE(info.Valid);
    EXPECT_LE(m.CountFrames(path), 0);
    EXPECT_EQ(m.GetDurationSeconds(path), 0);
    EXPECT_FALSE(m.ExtractCover(path, cover));
    EXPECT_FALSE(QFile::exists(cover));
    EXPECT_FALSE(m.LoadSyncedLyrics(path));
    EXPECT_FALSE(m.ApplyUnsyncFile(path));
    m.RemoveUnsyncFile(path);
    EXPECT_FALSE(m.StripToAudio(path, dir.file("audio.mp3")));

    m.Tag1Info.Title = "t";
    EXPECT_FALSE(m.WriteTagV1(path));
    m.Tag2Info.Artist = "a";
    EXPECT_FALSE(m.WriteTagV2InPlace(path));

    // A cover picked for a write that is a FIFO: the write fails and the track stays as it was.
    const QByteArray audio = SomeAudio();
    const QString track = Put("track.mp3", audio);
    test::Fifo picture(dir.file("picture.jpg"));
    options[8] = true;  // covers are written
    m.Tag2Info.NewCover = true;
    m.Tag2Info.NewCoverFile = picture.path();
    EXPECT_FALSE(m.WriteTagV2InPlace(track));
    EXPECT_EQ(test::ReadAll(track), audio);

    EXPECT_FALSE(fifo.Tripped());
    EXPECT_FALSE(picture.Tripped());
}

}  // namespace
}  // namespace songdeck::tagengine
