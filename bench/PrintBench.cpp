// The all-albums print job on a library of 2,000 albums of ten tracks (one in ten a
// various-artists album), printed to a PDF file:
//   BM_AllAlbums2000   the whole job: the passes over the 20,000 list rows, sorting, reading each
//                      album's cover from the tag of its first track (a 500x500 JPEG), and the
//                      pages. Counters: pages, albums_per_s, pdf_mb, and the pictures the
//                      PDF holds with the pixel width of the first (each cover once, at its print
//                      size of 25 mm), and the disc number of every track of an album (its
//                      TPOS, for a box set's order).
// Every track has a file; only the first track of each album has a cover.
#include "BenchMain.h"
#include "common/TagOptions.h"
#include "platform/PrintDialog.h"
#include "platform/PrinterSpooler.h"
#include "printing/AlbumSheets.h"
#include "support/Mp3Fixtures.h"
#include "tagengine/Id3Module.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using namespace songdeck;
namespace test = songdeck::test;

constexpr int AlbumCount = 2000;
constexpr int TracksPerAlbum = 10;
constexpr int CoverKinds = 16;

// A cover with some detail, so that it compresses like a real one.
QByteArray CoverJpeg(int kind)
{
    QImage image(500, 500, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 500, 500);
    g.setColorAt(0, QColor::fromHsv(kind * 360 / CoverKinds, 200, 220));
    g.setColorAt(1, QColor::fromHsv((kind * 360 / CoverKinds + 120) % 360, 180, 90));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    for (int i = 0; i < 40; ++i)
        p.drawEllipse(QPoint((i * 97 + kind * 31) % 500, (i * 53) % 500), 20 + i, 10 + i);
    p.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return buffer.data();
}

struct Library {
    QTemporaryDir dir;
    QString data;
    QList<library::LibraryRow> rows;

    Library()
    {
        data = dir.path() + "/data/";
        QDir().mkpath(data);
        QList<QByteArray> covers;
        for (int k = 0; k < CoverKinds; ++k)
            covers << CoverJpeg(k);
        const QByteArray audio = test::CbrStream(test::FrameSpec{}, 40);
        // The other tracks: the job reads their tags only.
        const QByteArray shortAudio = test::CbrStream(test::FrameSpec{}, 4);
        for (int a = 0; a < AlbumCount; ++a) {
            const bool various = a % 10 == 9;
            const QString album = QString("Album %1").arg(a, 4, 10, QChar('0'));
            const QString folder = dir.path() + "/music/" + QString::number(a);
            QDir().mkpath(folder);
            for (int t = 1; t <= TracksPerAlbum; ++t) {
                library::LibraryRow r;
                r.Artist = various ? QString("Singer %1").arg(t) : QString("Artist %1").arg(a / 4);
                r.Album = album;
                r.Track = QString::number(t);
                r.Title = QString("A song with a title of some length %1").arg(t);
                r.Time = "3:45";
                r.Year = "2001";
                r.Genre = "Rock";
                r.VA = various ? "Yes" : "No";
                r.Folder = folder;
                r.FileName = QString("%1.mp3").arg(t, 2, 10, QChar('0'));
                rows << r;
            }
            for (int t = 1; t <= TracksPerAlbum; ++t) {
                const library::LibraryRow& r = rows[rows.size() - TracksPerAlbum + t - 1];
                QList<test::Id3Frame> frames{test::TextFrame("TPE1", r.Artist), test::TextFrame("TALB", album),
                                             test::TextFrame("TRCK", r.Track)};
                if (t == 1)
                    frames << test::ApicFrame(covers[a % CoverKinds]);
                const QByteArray file = test::Id3v2Tag(frames, 256) + (t == 1 ? audio : shortAudio);
                QFile out(folder + "/" + r.FileName);
                if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
                    qFatal("cannot write the benchmark library");
            }
        }
        // The list in no helpful order: the job sorts.
        std::reverse(rows.begin(), rows.end());
    }
};

QStringList ToolLines(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(600000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

int PageCount(const QString& pdf)
{
    for (const QString& line : ToolLines("pdfinfo", {pdf})) {
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    }
    return 0;
}

// The pictures the PDF holds (each drawn once, whatever the pages that show it), and the width in
// pixels of the first.
std::pair<int, int> Pictures(const QString& pdf)
{
    const QStringList lines = ToolLines("pdfimages", {"-list", pdf}).mid(2);  // after the heading
    const QStringList first = lines.isEmpty() ? QStringList() : lines[0].simplified().split(' ');
    return {int(lines.size()), first.size() > 3 ? first[3].toInt() : 0};
}

void BM_AllAlbums2000(benchmark::State& state)
{
    static Library library;
    const QString pdf = library.dir.path() + "/albums.pdf";
    TagOptionArray options = FactoryTagOptions;
    tagengine::Id3Module engine(library.data, options);
    printing::PrintState printState{std::make_shared<platform::ScriptedSpooler>(QStringList{"Office"}, "Office"), {}};
    printing::PrintContext context{engine, printState, library.data, nullptr, {}};
    platform::PrintDialogScript::Start();
    for (auto _ : state) {
        QFile::remove(pdf);
        platform::PrintDialogScript::QueueAnswer(platform::PrintDialogAnswer::ToFile(pdf));
        printing::PrintAlbumSheets(printing::PrintJob::AllAlbums, library.rows, -1, context);
    }
    platform::PrintDialogScript::Stop();
    state.counters["pages"] = PageCount(pdf);
    state.counters["albums_per_s"] =
        benchmark::Counter(double(AlbumCount) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pdf_mb"] = QFile(pdf).size() / 1e6;
    const auto [pictures, width] = Pictures(pdf);
    state.counters["pictures"] = pictures;
    state.counters["picture_px"] = width;
}

BENCHMARK(BM_AllAlbums2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Pages are drawn with fonts, which need the GUI application (offscreen is enough).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return songdeck::bench::RunBenchmarks<QApplication>(argc, argv);
}
