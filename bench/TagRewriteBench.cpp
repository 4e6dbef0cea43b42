// A tag rewrite of a 10 MB track next to a plain copy of the same file. The rewrite reads the
// file once and writes it once, so it should cost about what a copy costs:
//   WriteTagV2        vs PlainCopy        (new file only, nothing forced to disk)
//   WriteTagV2InPlace vs PlainCopySynced  (the swap: new file beside the track, fsync, rename)
//   WriteTagV2Unsynchronised: WriteTagV2 with a new 60 KB cover and the Unsynchronisation
//   switch, which builds the tag in memory and unsynchronises it as a whole
// The files live in the temporary folder (TMPDIR), so its file system decides the figures.
#include "BenchMain.h"
#include "support/Mp3Fixtures.h"
#include "tagengine/Id3Module.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <functional>

namespace {

using songdeck::tagengine::Id3Module;
using songdeck::tagengine::TagOptionArray;
namespace test = songdeck::test;

struct Files {
    QTemporaryDir dir;
    QString track = dir.filePath("track.mp3");
    QString copy = dir.filePath("copy.mp3");
    QString working = dir.filePath("working.mp3");
    QString dataFolder = dir.path() + "/";
    QString cover = dir.filePath("cover.jpg");
    qint64 size = 0;

    Files()
    {
        // An ID3v2.3 tag with a cover and frames to carry over, then about 10 MB of CBR audio.
        const QByteArray tag =
            test::Id3v2Tag({test::TextFrame("TPE1", "Artist"), test::TextFrame("TIT2", "Title"),
                            test::ApicFrame(test::SamplePicture(60000)), test::TextFrame("TXXX", "note")},
                           1024);
        const test::FrameSpec shape;
        const QByteArray audio = test::CbrStream(shape, 10 * 1024 * 1024 / test::MpegFrameLength(shape));
        QFile f(track);
        if (!f.open(QIODevice::WriteOnly) || f.write(tag + audio) != tag.size() + audio.size())
            qFatal("cannot write the benchmark track");
        size = f.size();
        f.close();
        QFile::copy(track, working);
        QFile c(cover);
        const QByteArray picture = test::SamplePicture(60000);
        if (!c.open(QIODevice::WriteOnly) || c.write(picture) != picture.size())
            qFatal("cannot write the benchmark cover");
    }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

TagOptionArray FactoryOptions()
{
    TagOptionArray o;
    o.fill(true);
    o[11] = o[12] = o[14] = false;
    return o;
}

void Fill(Id3Module& module)
{
    module.Tag2Info.Artist = "New Artist";
    module.Tag2Info.Album = "New Album";
    module.Tag2Info.Title = "New Title";
    module.Tag2Info.Track = "03";
    module.Tag2Info.Genre = "Rock";
    module.Tag2Info.Comment = "Comment";
}

void PlainCopy(bool synced)
{
    Files& f = TheFiles();
    std::filesystem::copy_file(f.track.toStdString(), f.copy.toStdString(),
                               std::filesystem::copy_options::overwrite_existing);
    if (synced) {
        const int fd = ::open(QFile::encodeName(f.copy).constData(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
    }
}

void BM_PlainCopy(benchmark::State& state)
{
    for (auto _ : state)
        PlainCopy(false);
    state.SetBytesProcessed(state.iterations() * TheFiles().size);
}

void BM_PlainCopySynced(benchmark::State& state)
{
    for (auto _ : state)
        PlainCopy(true);
    state.SetBytesProcessed(state.iterations() * TheFiles().size);
}

void RunWriter(benchmark::State& state, const std::function<bool(Id3Module&, const Files&)>& write,
               bool unsynchronise = false)
{
    Files& f = TheFiles();
    TagOptionArray options = FactoryOptions();
    options[14] = unsynchronise;
    Id3Module module(f.dataFolder, options);
    Fill(module);
    module.Tag2Info.NewCover = unsynchronise;
    module.Tag2Info.NewCoverFile = f.cover;
    for (auto _ : state) {
        if (!write(module, f))
            state.SkipWithError("the writer failed");
    }
    state.SetBytesProcessed(state.iterations() * f.size);
}

void BM_WriteTagV2(benchmark::State& state)
{
    RunWriter(state, [](Id3Module& module, const Files& f) { return module.WriteTagV2(f.track, f.copy); });
}

void BM_WriteTagV2InPlace(benchmark::State& state)
{
    RunWriter(state, [](Id3Module& module, const Files& f) { return module.WriteTagV2InPlace(f.working); });
}

void BM_WriteTagV2Unsynchronised(benchmark::State& state)
{
    RunWriter(
        state, [](Id3Module& module, const Files& f) { return module.WriteTagV2(f.track, f.copy); }, true);
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteTagV2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteTagV2Unsynchronised)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopySynced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteTagV2InPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The writers process pending events while they copy, as they do in the program.
    return songdeck::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
