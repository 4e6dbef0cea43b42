/*
 * Rips one CD track on a detached worker thread and reports back to the component through queued
 * calls. StartRip builds a shared RipJob that holds the drive path, the track number and the sink.
 * The worker then opens its own CdSource, reads the table of contents and feeds one-second blocks
 * from AudioReader into the sink until the track is done, cancelled or failed. Each job ends
 * through End, which posts at most one JobEnded and wakes WaitEnded. The component matches every
 * report against its current job_, so once Cancel's timer, CloseRipper or the destructor drops a
 * job, that job's late reports are ignored or never posted.
 */
#include "ripping/CDAConverter.h"

#include <QPointer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

namespace songdeck::ripping {

namespace {

// Sectors handed to the sink at a time: one second of audio.
constexpr int BlockSectors = CdSectorsPerSecond;
// Reads paranoia retries before it gives a sector up.
constexpr int ParanoiaRetries = 20;

// Reads raw audio sectors: from an image straight out of the file (it is exact already), from a
// drive through paranoia, which verifies and repairs what the drive returns.
class AudioReader {
public:
    // An image needs no drive handle. A drive gets a paranoia reader on top of the source's
    // libcdio handle; if any step fails, paranoia_ stays null and IsReady reports false.
    explicit AudioReader(const CdSource& source) : source_(source)
    {
        if (source.IsImage())
            return;
        char* messages = nullptr;
        // Diagnostic messages are not kept; any text libcdio still hands back is freed at once.
        drive_ = cdio_cddap_identify_cdio(source.Handle(), CDDA_MESSAGE_FORGETIT, &messages);
        if (messages)
            cdio_cddap_free_messages(messages);
        if (drive_ && cdio_cddap_open(drive_) == 0) {
            paranoia_ = cdio_paranoia_init(drive_);
            // The XOR clears the never-skip bit from full paranoia mode.
            if (paranoia_)
                cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
        }
    }
    ~AudioReader()
    {
        if (paranoia_)
            cdio_paranoia_free(paranoia_);
        // The CdIo handle belongs to the CdSource, so the drive is closed without freeing it.
        if (drive_)
            cdio_cddap_close_no_free_cdio(drive_);
    }
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    bool IsReady() const { return source_.IsImage() || paranoia_ != nullptr; }

    void Seek(int lsn)
    {
        // next_ is the position that image reads use; paranoia keeps its own cursor, so that
        // cursor has to be moved as well.
        next_ = lsn;
        if (paranoia_)
            cdio_paranoia_seek(paranoia_, lsn, SEEK_SET);
    }

    // Reads count sectors from the current position into buffer; false when the disc fails.
    bool Read(char* buffer, int count)
    {
        if (source_.IsImage()) {
            // An image delivers all count sectors in one call, starting at next_.
            if (cdio_read_audio_sectors(source_.Handle(), buffer, next_, uint32_t(count)) != DRIVER_OP_SUCCESS)
                return false;
            if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
                // An image holds little-endian samples; paranoia hands out the machine's order.
                for (qsizetype i = 0; i + 1 < qsizetype(count) * CdSectorBytes; i += 2)
                    std::swap(buffer[i], buffer[i + 1]);
            }
        } else {
            for (int i = 0; i < count; ++i) {
                // A drive delivers sectors one at a time, each after up to ParanoiaRetries
                // attempts; one null sector fails the whole Read.
                const int16_t* sector = cdio_paranoia_read_limited(paranoia_, nullptr, ParanoiaRetries);
                if (!sector)
                    return false;
                std::memcpy(buffer + qsizetype(i) * CdSectorBytes, sector, CdSectorBytes);
            }
        }
        // Both paths advance next_, so successive Reads continue where the last one ended.
        next_ += count;
        return true;
    }

private:
    // Held by reference, so the CdSource must outlive the reader. In Run the source is declared
    // first and therefore destroyed last.
    const CdSource& source_;
    cdrom_drive_t* drive_ = nullptr;
    cdrom_paranoia_t* paranoia_ = nullptr;
    int next_ = 0;
};

}  // namespace

// One track's rip, shared by the component (on its thread) and the worker that reads and encodes.
// The worker reports through Post, which reaches the component only while it still owns the job.
class RipJob : public std::enable_shared_from_this<RipJob> {
public:
    QString Drive;
    int Track = 0;
    std::unique_ptr<PcmSink> Sink;
    // Set from the component's thread and polled by the worker before each block and once after
    // the last one.
    std::atomic<bool> CancelRequested{false};

    explicit RipJob(cCDAConverter* owner) : owner_(owner) {}

    void Run();

    // The component lets go of the job: later reports go nowhere.
    void Detach()
    {
        std::lock_guard lock(mutex_);
        owner_ = nullptr;
    }

    // Waits until the worker has ended, at most ms; true when it has.
    bool WaitEnded(int ms)
    {
        std::unique_lock lock(mutex_);
        return ended_cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ended_; });
    }

private:
    void Post(std::function<void(cCDAConverter*, const RipJob*)> report)
    {
        // The lock covers both the owner check and the queuing, so a Detach cannot fall between
        // them. The lambda holds a shared pointer to the job, which keeps the job alive until the
        // queued call has run, even after the component has dropped it.
        std::lock_guard lock(mutex_);
        if (!owner_)
            return;
        QMetaObject::invokeMethod(
            owner_,
            [owner = owner_, self = shared_from_this(), report = std::move(report)] { report(owner, self.get()); },
            Qt::QueuedConnection);
    }
    void Progress(int percent)
    {
        Post([percent](cCDAConverter* c, const RipJob* j) { c->JobProgress(j, percent); });
    }
    void End(int number, const QString& text)
    {
        // ended_ is set only after the report is queued (or skipped for a detached job), so
        // WaitEnded returns once nothing more will be posted.
        Sink.reset();  // the sink lives and dies on the worker, like every call it gets
        Post([number, text](cCDAConverter* c, const RipJob* j) { c->JobEnded(j, number, text); });
        std::lock_guard lock(mutex_);
        ended_ = true;
        ended_cv_.notify_all();
    }
    void Fail(int number, const QString& text)
    {
        // begun_ is set just before Sink->Begin, so a sink whose Begin failed is aborted too; a
        // sink that was never begun is not.
        if (begun_)
            Sink->Abort();
        End(number, text);
    }
    QString SinkError(const QString& fallback) const
    {
        const QString text = Sink->ErrorText();
        return text.isEmpty() ? fallback : text;
    }

    std::mutex mutex_;
    std::condition_variable ended_cv_;
    bool ended_ = false;
    bool begun_ = false;
    cCDAConverter* owner_;
};

void RipJob::Run()
{
    // The worker opens its own source on the job's drive path; the component's disc_ is never
    // touched from this thread.
    const CdSource source(Drive);
    if (!source.HasDisc())
        return Fail(RipNoDisc, QStringLiteral("There is no readable disc in %1.").arg(Drive));
    const DiscToc toc = source.ReadToc();
    const CdTrack* track = toc.Track(Track);
    if (!track || !track->Audio)
        return Fail(RipNoSuchTrack, QStringLiteral("Track %1 is not an audio track of this disc.").arg(Track));
    AudioReader reader(source);
    if (!reader.IsReady())
        return Fail(RipReadFailed, QStringLiteral("The drive %1 cannot read audio.").arg(Drive));

    SinkFormat format;
    // For example, a 22500-sector track (five minutes) declares 22500 × 588 = 13,230,000 frames.
    format.TotalFrames = qint64(track->Sectors) * CdFramesPerSector;
    begun_ = true;
    if (!Sink->Begin(format))
        return Fail(RipWriteFailed, SinkError(QStringLiteral("The encoder could not start.")));

    // One block holds BlockSectors raw sectors; the last block of a track may be filled only in
    // part.
    std::vector<char> block(size_t(BlockSectors) * CdSectorBytes);
    reader.Seek(track->StartLsn);
    int done = 0;
    int shown = -1;
    while (done < track->Sectors) {
        if (CancelRequested)
            return Fail(RipCancelled, QStringLiteral("Ripping was cancelled."));
        const int count = std::min(BlockSectors, track->Sectors - done);
        if (!reader.Read(block.data(), count))
            return Fail(
                RipReadFailed,
                QStringLiteral("Track %1 could not be read at sector %2.").arg(Track).arg(track->StartLsn + done));
        // The raw sector bytes go to the sink as 16-bit samples, and count sectors make count ×
        // 588 frames.
        if (!Sink->Write(reinterpret_cast<const qint16*>(block.data()), qint64(count) * CdFramesPerSector))
            return Fail(RipWriteFailed, SinkError(QStringLiteral("The ripped audio could not be written.")));
        done += count;
        // Progress is posted only when the whole percent changes. For 22500 sectors read 75 at a
        // time, the first block gives 0 and every third block adds one, so there are 101 reports,
        // from 0 to 100.
        const int percent = int(qint64(done) * 100 / track->Sectors);
        if (percent != shown) {
            shown = percent;
            Progress(percent);
        }
    }
    // A cancel that arrives during the last block still fails the track before the file is
    // completed.
    if (CancelRequested)
        return Fail(RipCancelled, QStringLiteral("Ripping was cancelled."));
    if (!Sink->Finish())
        return Fail(RipWriteFailed, SinkError(QStringLiteral("The ripped file could not be completed.")));
    End(0, QString());
}

cCDAConverter::cCDAConverter(QObject* parent) : QObject(parent)
{
    // The timer runs once per Cancel, and its timeout gives the job up.
    stopTimer_.setSingleShot(true);
    connect(&stopTimer_, &QTimer::timeout, this, &cCDAConverter::OnStopTimeout);
}

cCDAConverter::~cCDAConverter()
{
    // A running rip is cancelled and waited for, for at most StopTimeoutMs.
    WaitForJob();
}

QStringList cCDAConverter::GetCDDrives()
{
    // The list is kept because OpenCDDrive and StartRip index into the last list read.
    drives_ = ListDrives ? ListDrives() : QStringList();
    return drives_;
}

void cCDAConverter::CloseRipper()
{
    WaitForJob();
    disc_ = CdSource();
    toc_ = {};
}

bool cCDAConverter::OpenCDDrive(int driveIndex)
{
    // The previous disc is closed first, so a failed open leaves no disc and no table of contents.
    disc_ = CdSource();
    toc_ = {};
    if (driveIndex < 0 || driveIndex >= drives_.size())
        return false;
    disc_ = CdSource(drives_[driveIndex]);
    return disc_.HasDisc();
}

bool cCDAConverter::ReadAudioTracks()
{
    toc_ = disc_.ReadToc();
    return !toc_.IsEmpty();
}

int cCDAConverter::GetTrackCount() const
{
    return int(toc_.Tracks.size());
}

int cCDAConverter::GetTrackType(int trackNumber) const
{
    const CdTrack* t = toc_.Track(trackNumber);
    return t ? (t->Audio ? 1 : 2) : 0;
}

QString cCDAConverter::GetTrackLength(int trackNumber) const
{
    const CdTrack* t = toc_.Track(trackNumber);
    return t ? FormatTrackLength(t->Sectors) : QString();
}

void cCDAConverter::StartRip()
{
    // Errors raised before a job exists go through FailLater, so they arrive queued after StartRip
    // has returned, like the worker's reports.
    if (job_)
        return FailLater(RipBusy, tr("A track is being ripped already."));
    // StartRip reads the drive list itself when GetCDDrives was never called.
    if (drives_.isEmpty())
        GetCDDrives();
    if (DriveIndex < 0 || DriveIndex >= drives_.size())
        return FailLater(RipNoDrive, tr("There is no CD drive number %1.").arg(DriveIndex));
    QString error;
    // The sink is made on the component's thread from the current format properties; from then on
    // only the worker uses it.
    std::unique_ptr<PcmSink> sink = MakeSink ? MakeSink(*this, &error) : nullptr;
    if (!sink)
        return FailLater(RipNoEncoder, error.isEmpty()
                                           ? tr("This kind of audio file cannot be written (%1).").arg(OutputKind)
                                           : error);

    auto job = std::make_shared<RipJob>(this);
    job->Drive = drives_[DriveIndex];
    job->Track = TrackNumber;
    job->Sink = std::move(sink);
    // job_ is set before the thread starts. The thread's own copy of the shared pointer keeps the
    // job alive after the component lets go of it.
    job_ = job;
    std::thread([job] { job->Run(); }).detach();
}

void cCDAConverter::Cancel()
{
    // A second Cancel does nothing: it neither restarts the timer nor changes the flag.
    if (!job_ || job_->CancelRequested)
        return;
    job_->CancelRequested = true;
    stopTimer_.start(StopTimeoutMs);
}

void cCDAConverter::JobProgress(const RipJob* job, int percent)
{
    // Reports from a job that is no longer job_ are ignored.
    if (job == job_.get())
        emit Progress(percent);
}

void cCDAConverter::JobEnded(const RipJob* job, int number, const QString& text)
{
    if (job != job_.get())
        return;
    // job_ is cleared before the signal goes out, so a slot connected to Done or Error can start
    // the next rip.
    job_.reset();
    stopTimer_.stop();
    if (number == 0)
        emit Done();
    else
        emit Error(number, text);
}

void cCDAConverter::OnStopTimeout()
{
    if (!job_)
        return;
    // The worker keeps running on its shared copy; once detached, its reports go nowhere.
    job_->Detach();
    job_.reset();
    emit Error(RipCancelled, tr("The track did not stop in time; its rip was given up."));
}

void cCDAConverter::FailLater(int number, const QString& text)
{
    // The queued call is bound to this object, so it is dropped if the object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, number, text] { emit Error(number, text); }, Qt::QueuedConnection);
}

void cCDAConverter::WaitForJob()
{
    stopTimer_.stop();
    if (!job_)
        return;
    job_->CancelRequested = true;
    // Waits at most StopTimeoutMs; the job is detached and dropped whether or not it has ended.
    job_->WaitEnded(StopTimeoutMs);
    job_->Detach();
    job_.reset();
}

}  // namespace songdeck::ripping
