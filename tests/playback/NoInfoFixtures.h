#pragma once
// MP3 files as many real ones are: without a Xing/Info frame, so that GStreamer knows their
// duration only once it has parsed some of their audio (sooner with a length frame in the tag).
// Each kind is a second of audio made by lame (lame -t) or ffmpeg, tagged by mutagen.
#include "support/Mp3Fixtures.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>
#include <vector>

namespace songdeck::test {

struct NoInfoKind {
    const char* name;
    int sampleRate = 44100;  // 22050: MPEG 2
    int bitrateKbps = 128;
    int vbrQuality = -1;  // 0..9: VBR
    bool mono = false;
    bool ffmpeg = false;             // encoded by ffmpeg without its Xing frame
    int tagVersion = 0;              // 3 or 4: a tag written by mutagen
    const char* tagStatements = "";  // its frames (mutagen statements adding to `tags`)
    int junkBytes = 0;               // bytes that are no audio before the first frame (after the tag)
};

// Every kind the player must start, on MPEG 1 Layer III (what the library and playlist files take)
// or on MPEG 2 as well.
inline std::vector<NoInfoKind> NoInfoKinds(bool withMpeg2)
{
    std::vector<NoInfoKind> kinds = {
        {.name = "CBR"},
        {.name = "VBR", .vbrQuality = 4},
        {.name = "CBR with a length frame",
         .tagVersion = 3,
         .tagStatements = "tags.add(TLEN(encoding=0, text='1000')); tags.add(TIT2(encoding=1, text='Length'))"},
        {.name = "VBR in an ID3v2.4 tag",
         .vbrQuality = 2,
         .tagVersion = 4,
         .tagStatements = "tags.add(TPE1(encoding=3, text='Vier')); tags.add(TIT2(encoding=3, text='Tag'))"},
        {.name = "CBR with junk before the first frame",
         .tagVersion = 3,
         .tagStatements = "tags.add(TIT2(encoding=0, text='Junk'))",
         .junkBytes = 700},
        {.name = "ffmpeg CBR", .ffmpeg = true},
        {.name = "lame's mono 32 kbit/s", .bitrateKbps = 32, .mono = true},
    };
    if (withMpeg2) {
        kinds.push_back({.name = "MPEG 2 CBR", .sampleRate = 22050, .bitrateKbps = 64});
        kinds.push_back({.name = "MPEG 2 VBR with a length frame in an ID3v2.4 tag",
                         .sampleRate = 22050,
                         .vbrQuality = 6,
                         .tagVersion = 4,
                         .tagStatements = "tags.add(TLEN(encoding=3, text='1000'))"});
    }
    return kinds;
}

// Makes the kind as folder/name; "" when a tool failed (error says why).
inline QString MakeNoInfoMp3(const QString& folder, const QString& name, const NoInfoKind& kind, double seconds,
                             QString* error)
{
    AudioSpec shape;
    shape.seconds = seconds;
    shape.sampleRate = kind.sampleRate;
    shape.bitrateKbps = kind.bitrateKbps;
    shape.vbrQuality = kind.vbrQuality;
    shape.mono = kind.mono;
    shape.channels = kind.mono ? 1 : 2;
    // lame writes no Info frame for its lowest rates anyway; elsewhere it is turned off.
    shape.infoHeader = kind.bitrateKbps <= 32;
    const QString path =
        kind.ffmpeg ? MakeMp3WithFfmpeg(folder, name, shape, error) : MakeMp3(folder, name, shape, error);
    if (path.isEmpty())
        return {};
    if (kind.junkBytes > 0)
        WriteAll(path, QByteArray(kind.junkBytes, 'J') + ReadAll(path));
    if (kind.tagVersion != 0
        && !WriteTagWithMutagen(path, QString::fromUtf8(kind.tagStatements), kind.tagVersion, QString(), error))
        return {};
    return path;
}

// Each kind a second long, as folder/<prefix><n>.mp3 with n from 1; a kind that cannot be made
// fails the test and leaves "" in its place.
inline QStringList MakeNoInfoMp3s(const QString& folder, const QString& prefix, const std::vector<NoInfoKind>& kinds)
{
    QStringList paths;
    for (const NoInfoKind& kind : kinds) {
        QString error;
        paths << MakeNoInfoMp3(folder, prefix + QString::number(paths.size() + 1) + ".mp3", kind, 1.0, &error);
        EXPECT_FALSE(paths.back().isEmpty()) << kind.name << ": " << error.toStdString();
    }
    return paths;
}

}  // namespace songdeck::test
