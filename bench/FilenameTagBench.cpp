// The file-name tagger on a folder of 5,000 MP3 files:
//   ListFolder   the folder's names as QDir lists them, unsorted (the floor for any walk)
//   NextTrack    Next from a track in the middle of the folder: the folder is listed afresh and
//                the track found by name, as every Previous, Next and autoselect does
//   TakeTrack    handing a track over: its ID3v2.3 tag read (a cover extracted) and the word runs
//                of its name built
// Previous and Next read no file but the one they hand over, so a large folder costs one listing.
#include "support/Mp3Fixtures.h"
#include "tagedit/FilenameTagger.h"
#include "tagedit/FilenameWords.h"
#include "tagengine/Id3Module.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

namespace test = songdeck::test;
using songdeck::tagedit::FilenameTagger;
using songdeck::tagedit::FtTrack;

constexpr int FileCount = 5000;

struct Folder {
    QTemporaryDir temporary;
    QString path = temporary.path();
    QString data = path + "/data/";
    QString middle;

    Folder()
    {
        QDir().mkpath(data);
        const QByteArray track =
            test::Id3v2Tag({test::TextFrame("TPE1", "Artist"), test::TextFrame("TIT2", "Title"),
                            test::CommFrame("Comment"), test::ApicFrame(test::SamplePicture(30000))},
                           1024)
            + test::CbrStream(test::FrameSpec{}, 20);
        for (int i = 0; i < FileCount; ++i) {
            const QString name =
                QString("%1 - Some Artist - Some Album - Title Number %1.mp3").arg(i, 4, 10, QChar('0'));
            QFile out(path + "/" + name);
            if (!out.open(QIODevice::WriteOnly) || out.write(track) != track.size())
                qFatal("cannot write the benchmark files");
            if (i == FileCount / 2)
                middle = name;
        }
    }
};

Folder& TheFolder()
{
    static Folder folder;
    return folder;
}

struct Tagger {
    songdeck::TagOptionArray options = songdeck::FactoryTagOptions;
    songdeck::tagengine::Id3Module engine{TheFolder().data, options};
    FilenameTagger tagger{engine, TheFolder().data};
};

void BM_ListFolder(benchmark::State& state)
{
    Folder& folder = TheFolder();
    for (auto _ : state)
        benchmark::DoNotOptimize(QDir(folder.path).entryList({"*.mp3"}, QDir::Files, QDir::Unsorted));
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);

void BM_NextTrack(benchmark::State& state)
{
    Folder& folder = TheFolder();
    Tagger t;
    t.tagger.FtFolder = folder.path;
    t.tagger.FtFileName = folder.middle;
    for (auto _ : state) {
        const std::optional<FtTrack> next = t.tagger.Neighbour(1, nullptr);
        if (!next)
            state.SkipWithError("no next track");
        benchmark::DoNotOptimize(next);
    }
}
BENCHMARK(BM_NextTrack)->Unit(benchmark::kMillisecond);

void BM_TakeTrack(benchmark::State& state)
{
    Folder& folder = TheFolder();
    Tagger t;
    const FtTrack track{folder.path + "/" + folder.middle, folder.path, folder.middle, false, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.tagger.TakeTrack(track));
        benchmark::DoNotOptimize(songdeck::tagedit::FileNameWordRuns(track.FileName));
    }
}
BENCHMARK(BM_TakeTrack)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
