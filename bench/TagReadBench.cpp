// Reading tags and counting frames of a folder of MP3 files, next to reading the same files:
//   PlainRead     every byte of every file, in 1 MB blocks
//   ReadTagV2     the ID3v2.3 tag of every file (a cover included)
//   ReadTagV24    the ID3v2.4 tag of each of 100 other files as mutagen writes one (UTF-8 texts, a
//                 date, a cover of 300 KB), each read once: every read converts its tag anew
//   CountFrames   the MPEG frames of every file
// Frame counting is header arithmetic over the file's bytes, so it should run near PlainRead.
// The folder (100 files of about 5 MB, a tag with a cover, an ID3v1 trailer) is made once in the
// temporary folder, or taken from SONGDECK_BENCH_DIR when that names a folder (made there when
// empty), so that `time cat "$SONGDECK_BENCH_DIR"/*.mp3 > /dev/null` can be set beside it.
#include "support/Mp3Fixtures.h"
#include "tagengine/Id3Module.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

using songdeck::tagengine::Id3Module;
using songdeck::tagengine::TagOptionArray;
namespace test = songdeck::test;

constexpr int FileCount = 100;
constexpr int FileBytes = 5 * 1024 * 1024;

struct Folder {
    std::unique_ptr<QTemporaryDir> temporary;
    QString path;
    QStringList files;
    qint64 bytes = 0;

    Folder()
    {
        path = qEnvironmentVariable("SONGDECK_BENCH_DIR");
        if (path.isEmpty()) {
            temporary = std::make_unique<QTemporaryDir>();
            path = temporary->path();
        }
        QDir().mkpath(path);
        const test::FrameSpec shape;
        const QByteArray audio = test::CbrStream(shape, FileBytes / test::MpegFrameLength(shape));
        const QByteArray cover = test::SamplePicture(40000);
        for (int i = 0; i < FileCount; ++i) {
            const QString file = QDir(path).filePath(QString("track%1.mp3").arg(i, 3, 10, QLatin1Char('0')));
            if (!QFile::exists(file)) {
                const QByteArray tag = test::Id3v2Tag(
                    {test::TextFrame("TPE1", QString("Artist %1").arg(i)), test::TextFrame("TALB", "Album"),
                     test::TextFrame("TIT2", QString("Title %1").arg(i)), test::TextFrame("TRCK", "1"),
                     test::TextFrame("TLEN", "300000"), test::TextFrame("TFRM", "12000"),
                     test::TextFrame("TCON", "Rock"), test::CommFrame("Comment"), test::ApicFrame(cover)},
                    2048);
                QFile out(file);
                const QByteArray data =
                    tag + audio + test::Id3v1Trailer({"Title", "Artist", "Album", "1999", "", 1, 17});
                if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
                    qFatal("cannot write the benchmark files");
            }
            files << file;
            bytes += QFile(file).size();
        }
    }
};

Folder& TheFolder()
{
    static Folder folder;
    return folder;
}

// A UTF-8 text frame of version 4, as mutagen writes one.
test::Id3Frame Utf8Frame(const QByteArray& id, const QString& text)
{
    return test::RawFrame(id, "\x03" + text.toUtf8());
}

// 100 files, each with a version 4 tag of its own (the artist differs) and a little audio.
struct Version4Folder {
    QTemporaryDir temporary;
    QStringList files;

    Version4Folder()
    {
        const QByteArray audio = test::CbrStream(test::FrameSpec{}, 100);
        const QByteArray cover = test::SamplePicture(300 * 1024);
        for (int i = 0; i < FileCount; ++i) {
            test::Id3v24Shape shape;
            shape.padding = 1024;
            shape.frames = {Utf8Frame("TPE1", QString("Ärtist %1").arg(i)),
                            Utf8Frame("TALB", "Album"),
                            Utf8Frame("TIT2", QString("Title %1").arg(i)),
                            Utf8Frame("TRCK", "3/12"),
                            Utf8Frame("TDRC", "2004-05-06"),
                            Utf8Frame("TCON", "Rock"),
                            test::RawFrame("COMM", QByteArray("\x03eng\0", 5) + "A comment"),
                            test::RawFrame("APIC", QByteArray("\x03image/jpeg\0\x03", 13) + "Cover" + '\0' + cover)};
            const QString file = temporary.filePath(QString("v24-%1.mp3").arg(i, 3, 10, QLatin1Char('0')));
            QFile out(file);
            const QByteArray data = test::Id3v24Tag(shape) + audio;
            if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
                qFatal("cannot write the benchmark files");
            files << file;
        }
    }
};

void BM_PlainRead(benchmark::State& state)
{
    Folder& folder = TheFolder();
    QByteArray buffer(1 << 20, '\0');
    for (auto _ : state) {
        for (const QString& name : folder.files) {
            QFile f(name);
            if (!f.open(QIODevice::ReadOnly))
                state.SkipWithError("cannot open a file");
            while (f.read(buffer.data(), buffer.size()) > 0) {
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * folder.bytes);
}

void BM_ReadTagV2(benchmark::State& state)
{
    Folder& folder = TheFolder();
    const TagOptionArray options{};
    Id3Module m(QDir::tempPath() + "/", options);
    const QString cover = QDir(folder.path).filePath("cover.jpg");
    for (auto _ : state) {
        for (const QString& name : folder.files) {
            m.Tag2Info.CoverExtractFile = cover;
            m.ReadTagV2(name);
            benchmark::DoNotOptimize(m.Tag2Info.Artist);
        }
    }
    QFile::remove(cover);
    state.SetBytesProcessed(state.iterations() * folder.bytes);
}

void BM_ReadTagV24(benchmark::State& state)
{
    static Version4Folder folder;
    const TagOptionArray options{};
    Id3Module m(QDir::tempPath() + "/", options);
    const QString cover = folder.temporary.filePath("cover.jpg");
    for (auto _ : state) {
        for (const QString& name : folder.files) {
            m.Tag2Info.CoverExtractFile = cover;
            m.ReadTagV2(name);
            benchmark::DoNotOptimize(m.Tag2Info.Artist);
        }
    }
    if (!m.Tag2Info.CoverFlag || m.Tag2Info.Year != "2004")
        state.SkipWithError("the tag was not read");
}

void BM_CountFrames(benchmark::State& state)
{
    Folder& folder = TheFolder();
    const TagOptionArray options{};
    Id3Module m(QDir::tempPath() + "/", options);
    qint64 frames = 0;
    for (auto _ : state) {
        for (const QString& name : folder.files)
            frames += m.CountFrames(name);
    }
    if (frames != state.iterations() * FileCount * (FileBytes / test::MpegFrameLength(test::FrameSpec{})))
        state.SkipWithError("wrong frame count");
    state.SetBytesProcessed(state.iterations() * folder.bytes);
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTagV2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTagV24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
