#pragma once
// cCDAConverter: the CD-ripping component. It lists the CD drives, reads a disc's table of
// contents and rips one audio track at a time into a PCM sink (the encoder of the chosen output
// kind), from a drive through paranoia or from a cue/bin image.
//
// Track numbers everywhere (GetTrackType, GetTrackLength, TrackNumber) are the disc's own
// table-of-contents numbers, data tracks included: a disc that begins with a data track has its
// audio from track 2 on, and the ripper's rows and the CD-database entry count the same way.
//
// StartRip returns at once; the track is read and encoded on a worker thread, and Progress, Done
// and Error arrive as queued signals on the thread that owns the object. Every StartRip ends in
// exactly one Done or one Error.
#include "platform/CdDrives.h"
#include "ripping/CdDisc.h"
#include "ripping/EncoderSink.h"
#include "ripping/PcmSink.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace songdeck::ripping {

// Error numbers of the Error signal.
enum RipError : int {
    RipBusy = 1,         // a track is being ripped already
    RipNoDrive = 2,      // DriveIndex names no drive
    RipNoDisc = 3,       // no readable disc in the drive
    RipNoSuchTrack = 4,  // TrackNumber is not on the disc, or is a data track
    RipNoEncoder = 5,    // the output kind cannot be written
    RipReadFailed = 6,   // the disc could not be read
    RipWriteFailed = 7,  // the encoder or the output file failed
    RipCancelled = 8,    // Cancel stopped the track
};

class RipJob;

// The format properties (OutputKind, OutputFile, Mp3..., Wav..., Wma...) come from RipTarget and
// keep their values until they are set again; StartRip takes a copy of them.
class cCDAConverter : public QObject, public RipTarget {
    Q_OBJECT
public:
    explicit cCDAConverter(QObject* parent = nullptr);
    ~cCDAConverter() override;

    // Where the drive names come from: libcdio's device list unless replaced (a ".cue" file in
    // the list stands for a drive holding that image).
    std::function<QStringList()> ListDrives = platform::CdDriveList;
    // Makes the encoder for each track: the file of the track's output kind (EncoderSink.h).
    // Without one every rip fails with RipNoEncoder.
    PcmSinkFactory MakeSink = MakeEncoderSink;
    // How long Cancel waits for a track to stop before it gives the job up (a drive or encoder
    // that hangs): the Error follows then, and the stuck worker is left to end on its own.
    int StopTimeoutMs = 5000;

    // Drive list: the device paths (or image paths) of the CD drives; empty when there is none.
    QStringList GetCDDrives();
    // Releases the open disc; a running rip is cancelled and waited for (StopTimeoutMs at most).
    void CloseRipper();
    // Opens the drive at this position of the last GetCDDrives list; true when it holds a disc.
    bool OpenCDDrive(int driveIndex);
    // Reads the table of contents of the open disc; true when it has at least one track.
    bool ReadAudioTracks();
    int GetTrackCount() const;
    int GetFirstTrack() const { return toc_.FirstTrack; }
    int GetLastTrack() const { return toc_.LastTrack; }
    // 1 for an audio track, 2 for a data track, 0 for a number not on the disc.
    int GetTrackType(int trackNumber) const;
    // "mm:ss"; "" for a number not on the disc.
    QString GetTrackLength(int trackNumber) const;
    const DiscToc& Toc() const { return toc_; }

    // The rip's drive (a position in the drive list) and track (a table-of-contents number).
    int DriveIndex = 0;
    int TrackNumber = 1;

    void StartRip();
    // Stops the running track: it ends with Error(RipCancelled) and its output is dropped.
    void Cancel();
    bool IsRipping() const { return job_ != nullptr; }

signals:
    void Progress(int percent);
    void Done();
    void Error(int number, const QString& text);

private:
    friend class RipJob;
    void JobProgress(const RipJob* job, int percent);
    void JobEnded(const RipJob* job, int number, const QString& text);
    void OnStopTimeout();
    void FailLater(int number, const QString& text);
    void WaitForJob();

    QStringList drives_;
    CdSource disc_;
    DiscToc toc_;
    std::shared_ptr<RipJob> job_;
    QTimer stopTimer_;
};

}  // namespace songdeck::ripping
