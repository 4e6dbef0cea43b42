// Showing a track whose ID3v2.4 tag holds compressed frames (13 MB once inflated: a cover, three
// private frames, synchronised lyrics):
//   ReadTagOnce   a fresh engine reads the tag (ReadTagV2)
//   ShowTrack     a fresh engine does what showing the track does: the tag, the cover, the
//                 lyrics and the file-name tagger's reading
//   ReadManyValues a fresh engine reads a version 2.3 title of one-letter values, compressed up to
//                 what a tag may inflate to, in Latin-1 (0), UTF-16 (1) and UTF-8 (3): each
//                 encoding's values are joined in one pass, so the three run near one another
// The tag is converted and inflated once per file, so ShowTrack should run near ReadTagOnce.
#include "support/ForeignTags.h"
#include "tagengine/Id3Module.h"
#include "tagengine/Id3v2Versions.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

using songdeck::tagengine::Id3Module;
using songdeck::tagengine::TagOptionArray;
namespace test = songdeck::test;

// Bytes that zlib packs a few to one, as real pictures and data do not, so that inflating costs.
QByteArray Compressible(int size, int seed)
{
    QByteArray out(size, '\0');
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = char('a' + (x >> 28));
    }
    return out;
}

struct Track {
    QTemporaryDir dir;
    QString path = dir.filePath("compressed.mp3");

    Track()
    {
        const QByteArray picture = test::SamplePicture(300) + Compressible(4 << 20, 1);
        QList<test::Id3Frame> frames = {
            test::TextFrame("TIT2", "Title"), test::TextFrame("TPE1", "Artist"),
            test::Compressed4Frame("APIC", test::ApicFrame(picture).body),
            test::Compressed4Frame("SYLT", test::SyltFrame({{"\nLine", 1000}, {"\nNext", 2000}}).body)};
        for (int i = 0; i < 3; ++i)
            frames << test::Compressed4Frame("PRIV", "owner" + QByteArray(1, '\0') + Compressible(3 << 20, i + 2));
        QFile out(path);
        const QByteArray data = test::Id3v24TagOf(frames, 1024) + test::CbrStream(test::FrameSpec{}, 200);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
            qFatal("cannot write the benchmark file");
    }
};

Track& TheTrack()
{
    static Track track;
    return track;
}

void BM_ReadTagOnce(benchmark::State& state)
{
    const QString path = TheTrack().path;
    const TagOptionArray options{};
    for (auto _ : state) {
        Id3Module m(QDir::tempPath() + "/", options);
        m.ReadTagV2(path);
        benchmark::DoNotOptimize(m.Tag2Info.Title);
    }
}

void BM_ShowTrack(benchmark::State& state)
{
    const QString path = TheTrack().path;
    const TagOptionArray options{};
    for (auto _ : state) {
        Id3Module m(QDir::tempPath() + "/", options);
        m.ReadTagV2(path);
        benchmark::DoNotOptimize(m.FrontCover(path));
        benchmark::DoNotOptimize(m.LoadSyncedLyrics(path));
        const songdeck::tagengine::Tag2Reading byTagger = m.ReadTagValues(path, QString());
        if (m.Tag2Info.Title != "Title" || byTagger.Title != "Title")
            state.SkipWithError("the tag was not read");
    }
}

// A file whose version 2.3 title holds one-letter values in this encoding, up to the inflate limit.
struct ManyValues {
    QTemporaryDir dir;
    QString path = dir.filePath("values.mp3");

    explicit ManyValues(int encoding)
    {
        const QByteArray value = encoding == 1 ? QByteArray(
                                     "\xFF\xFE"
                                     "a\0\0\0",
                                     6)
                                 : encoding == 3 ? QByteArray("\xC3\xA9\0", 3)
                                                 : QByteArray("a\0", 2);
        const qint64 size = songdeck::tagengine::id3v2::TagInflateLimit - 64;
        const QByteArray body = char(encoding) + value.repeated(size / value.size());
        QFile out(path);
        const QByteArray data =
            test::Id3v2Tag({test::Compressed3Frame("TIT2", body)}) + test::CbrStream(test::FrameSpec{}, 20);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
            qFatal("cannot write the benchmark file");
    }
};

void BM_ReadManyValues(benchmark::State& state)
{
    static std::map<int, std::unique_ptr<ManyValues>> files;
    auto& file = files[int(state.range(0))];
    if (!file)
        file = std::make_unique<ManyValues>(int(state.range(0)));
    const TagOptionArray options{};
    for (auto _ : state) {
        Id3Module m(QDir::tempPath() + "/", options);
        m.ReadTagV2(file->path);
        if (m.Tag2Info.Title.size() < 1000)
            state.SkipWithError("the title was not read");
    }
}

BENCHMARK(BM_ReadTagOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowTrack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadManyValues)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
