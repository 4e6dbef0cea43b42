// Ripping one track of a disc image to MP3 (read on the component's worker, encoded by LAME,
// waited for as the ripper window waits) next to the lame command line encoding the same audio
// from a WAV file with the same settings, measured in the same run. User counters:
//   ratio_to_lame  our time over the lame command's
//   lame_s         the lame command's time per track
//
// lame runs with --noreplaygain: the ripper computes no ReplayGain, so both do the same work.
// The track is SONGDECK_BENCH_SECONDS (60 by default) of generated audio; SONGDECK_BENCH_DIR
// keeps the image and the files for a look afterwards.
#include "BenchFiles.h"
#include "BenchMain.h"
#include "ripping/CDAConverter.h"
#include "ripping/CdDisc.h"
#include "support/CueImages.h"
#include "support/Mp3Fixtures.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QtEndian>

#include <chrono>

namespace {

using namespace songdeck;
using namespace songdeck::ripping;
namespace test = songdeck::test;
using Clock = std::chrono::steady_clock;

// The PCM as a WAV file: the canonical 44-byte header, 44.1 kHz, 16 bits, stereo.
QByteArray WavFile(const QByteArray& pcm)
{
    QByteArray header(44, '\0');
    auto put32 = [&header](int at, quint32 v) { qToLittleEndian(v, header.data() + at); };
    auto put16 = [&header](int at, quint16 v) { qToLittleEndian(v, header.data() + at); };
    header.replace(0, 4, "RIFF");
    put32(4, quint32(36 + pcm.size()));
    header.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, 44100);
    put32(28, 44100 * 4);
    put16(32, 4);
    put16(34, 16);
    header.replace(36, 4, "data");
    put32(40, quint32(pcm.size()));
    return header + pcm;
}

struct Disc {
    bench::BenchFolder files;
    QString folder = files.path();
    QString cue, wav;

    Disc()
    {
        const test::CueImage image =
            test::MakeCueImage(folder, "disc", {{true, bench::BenchSeconds() * CdSectorsPerSecond}});
        cue = image.CuePath;
        wav = folder + "/disc.wav";
        QFile file(wav);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(WavFile(image.Pcm[0])) < 0)
            qFatal("cannot write %s", qPrintable(wav));
    }
};

Disc& TheDisc()
{
    static Disc d;
    return d;
}

struct Setting {
    const char* name;
    bool vbr;
    int kbps;  // the constant bitrate, or the highest VBR bitrate
    int vbrQuality;
    QStringList lameArgs;
};

const Setting Settings[] = {
    {"CBR 128 kbit/s", false, 128, 0, {"-b", "128"}},
    {"VBR quality 2, at most 256 kbit/s", true, 256, 2, {"-V", "2", "-B", "256"}},
};

// Rips the track as the ripper window does: StartRip, then the event loop until Done or Error.
bool RipOnce(cCDAConverter& cd)
{
    bool ok = false;
    QEventLoop loop;
    const auto done = QObject::connect(&cd, &cCDAConverter::Done, &loop, [&] {
        ok = true;
        loop.quit();
    });
    const auto error = QObject::connect(&cd, &cCDAConverter::Error, &loop, [&] { loop.quit(); });
    cd.StartRip();
    loop.exec();
    QObject::disconnect(done);
    QObject::disconnect(error);
    return ok;
}

void BM_RipToMp3(benchmark::State& state)
{
    const Setting& s = Settings[state.range(0)];
    Disc& disc = TheDisc();
    cCDAConverter cd;
    cd.ListDrives = [&disc] { return QStringList{disc.cue}; };
    cd.DriveIndex = 0;
    cd.TrackNumber = 1;
    cd.OutputKind = 2;
    cd.Mp3Vbr = s.vbr;
    cd.Mp3Bitrate = s.kbps;
    cd.Mp3MaxVbrBitrate = s.kbps;
    cd.Mp3VbrQuality = s.vbrQuality;
    cd.OutputFile = disc.folder + "/ours.mp3";
    const QString theirs = disc.folder + "/lame.mp3";

    double oursTotal = 0;
    double lameTotal = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (!RipOnce(cd)) {
            state.SkipWithError("the rip failed");
            return;
        }
        const double ours = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(ours);
        oursTotal += ours;

        start = Clock::now();
        QString error;
        if (!test::RunTool("lame",
                           QStringList{"--quiet", "--noreplaygain"} + s.lameArgs + QStringList{disc.wav, theirs},
                           &error)) {
            state.SkipWithError(("lame failed: " + error).toStdString().c_str());
            return;
        }
        lameTotal += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.SetLabel(s.name);
    state.counters["ratio_to_lame"] = lameTotal > 0 ? oursTotal / lameTotal : 0;
    state.counters["lame_s"] = lameTotal / double(state.iterations());
}

BENCHMARK(BM_RipToMp3)->DenseRange(0, 1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return songdeck::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
