// Showing a library track in the main window's panels, as a click or an arrow key in the list
// does: both tags read, the front cover extracted and shown, the MPEG panel filled, the window
// repainted. The track is a 10 MB MP3 file with a 500x500 JPEG cover and an ID3v1.1 trailer.
//   BM_ShowTrack/0   its tag carries the play time and the frame count (TLEN, TFRM), as every
//                    tag this program writes does
//   BM_ShowTrack/1   a tag without them: the MPEG panel counts the frames of the whole file
#include "BenchMain.h"
#include "BenchWindow.h"
#include "frame/AppContext.h"
#include "frame/Base.h"
#include "library/LibraryListModel.h"
#include "support/LibraryFixtures.h"
#include "support/Mp3Fixtures.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

using namespace songdeck;
namespace test = songdeck::test;

constexpr qint64 TrackBytes = 10 * 1024 * 1024;

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The track, with or without TLEN and TFRM; returns its path.
QString MakeTrack(bool timed)
{
    const test::FrameSpec shape;
    const int frames = int(TrackBytes / test::MpegFrameLength(shape));
    QList<test::Id3Frame> tag = {test::TextFrame("TPE1", "Some Artist"),
                                 test::TextFrame("TALB", "Some Album"),
                                 test::TextFrame("TIT2", "Some Title"),
                                 test::TextFrame("TRCK", "7"),
                                 test::TextFrame("TYER", "2001"),
                                 test::TextFrame("TCON", "Rock"),
                                 test::CommFrame("A comment")};
    if (timed) {
        tag.append(test::TextFrame("TLEN", QString::number(qint64(frames) * 1152 * 1000 / 44100)));
        tag.append(test::TextFrame("TFRM", QString::number(frames)));
    }
    tag.append(test::ApicFrame(test::CoverJpeg(500, 7)));
    test::Id3v1Spec v1;
    v1.title = "Some Title";
    v1.artist = "Some Artist";
    const QString path = Scratch().filePath(timed ? "timed.mp3" : "untimed.mp3");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(test::Id3v2Tag(tag, 1024)) < 0
        || out.write(test::CbrStream(shape, frames)) < 0 || out.write(test::Id3v1Trailer(v1)) < 0)
        qFatal("cannot write the benchmark track");
    return path;
}

void BM_ShowTrack(benchmark::State& st)
{
    const QString track = MakeTrack(st.range(0) == 0);
    bench::StartedWindow started(Scratch().filePath("home"));
    frame::AppContext& ctx = started.ctx;
    frame::Base& w = *started.window;
    library::LibraryRow row;
    row.Folder = Scratch().path();
    row.FileName = QFileInfo(track).fileName();
    row.ID = 1;
    w.LibraryModel->Append({row});
    w.MP3_List->setCurrentIndex(w.LibraryModel->index(0, 0));
    QCoreApplication::processEvents();
    for (auto _ : st) {
        w.MP3_List_Click();
        QCoreApplication::processEvents();  // the panels repaint
    }
    if (ctx.TagEdit.TagPanelFile != row.FileName)
        qFatal("the track was not shown");
}
BENCHMARK(BM_ShowTrack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return songdeck::bench::RunBenchmarks<QApplication>(argc, argv);
}
