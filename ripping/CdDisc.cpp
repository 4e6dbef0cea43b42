/*
 * Opens a CD drive or a bin/cue image through libcdio and turns its track list into a DiscToc.
 * ReadToc first collects each track's start and kind. It then derives every length from the next
 * track's start or from the lead-out, trimming the session gap before a later data session. Any
 * unreadable or non-ascending entry yields an empty table, never a partial one.
 */
#include "ripping/CdDisc.h"

#include "platform/CdDrives.h"

#include <cdio/cdio.h>
#include <QFile>
#include <QFileInfo>

namespace songdeck::ripping {

namespace {
// On a multi-session disc (audio first, a data session after it) the second session begins
// 11400 sectors after the end of the audio: lead-out and lead-in of the first session lie between.
constexpr int SessionGapSectors = 11400;
}  // namespace

const CdTrack* DiscToc::Track(int number) const
{
    for (const CdTrack& t : Tracks)
        if (t.Number == number)
            return &t;
    return nullptr;
}

QString FormatTrackLength(int sectors)
{
    // Example: 33390 sectors give 33390 / 75 = 445 seconds, shown as "07:25". Zero or fewer give
    // "00:00", and the field widths are minimums, so 100 minutes print as "100:00".
    const int seconds = sectors > 0 ? sectors / CdSectorsPerSecond : 0;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool IsCueImage(const QString& drive)
{
    // Both the suffix and an existing file are needed; a .cue path that names no file is opened as
    // a device.
    return drive.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive) && QFileInfo(drive).isFile();
}

CdSource::CdSource(const QString& drive)
{
    if (drive.isEmpty())
        return;
    platform::InstallCdioLogHandler();
    image_ = IsCueImage(drive);
    const QByteArray path = QFile::encodeName(drive);
    // A failed open leaves cdio_ null, which IsOpen, HasDisc and ReadToc all report as no disc.
    cdio_ = cdio_open(path.constData(), image_ ? DRIVER_BINCUE : DRIVER_DEVICE);
}

CdSource::~CdSource()
{
    if (cdio_)
        cdio_destroy(cdio_);
}

CdSource::CdSource(CdSource&& other) noexcept : cdio_(other.cdio_), image_(other.image_)
{
    other.cdio_ = nullptr;
}

CdSource& CdSource::operator=(CdSource&& other) noexcept
{
    if (this != &other) {
        // The handle held so far is destroyed before the other one's is taken over.
        if (cdio_)
            cdio_destroy(cdio_);
        cdio_ = other.cdio_;
        image_ = other.image_;
        other.cdio_ = nullptr;
    }
    return *this;
}

bool CdSource::HasDisc() const
{
    if (!cdio_)
        return false;
    const track_t count = cdio_get_num_tracks(cdio_);
    return count != CDIO_INVALID_TRACK && count > 0;
}

DiscToc CdSource::ReadToc() const
{
    DiscToc toc;
    if (!HasDisc())
        return toc;
    const track_t first = cdio_get_first_track_num(cdio_);
    const track_t count = cdio_get_num_tracks(cdio_);
    const lsn_t leadout = cdio_get_track_lsn(cdio_, CDIO_CDROM_LEADOUT_TRACK);
    if (first == CDIO_INVALID_TRACK || leadout == CDIO_INVALID_LSN)
        return toc;

    lsn_t lastSession = 0;
    // If the session cannot be read, 0 turns off the session trimming below.
    if (cdio_get_last_session(cdio_, &lastSession) != DRIVER_OP_SUCCESS)
        lastSession = 0;

    for (int n = first; n < first + count; ++n) {
        const lsn_t start = cdio_get_track_lsn(cdio_, track_t(n));
        // One unreadable track start discards the whole table.
        if (start == CDIO_INVALID_LSN)
            return {};
        CdTrack t;
        t.Number = n;
        t.Audio = cdio_get_track_format(cdio_, track_t(n)) == TRACK_FORMAT_AUDIO;
        t.StartLsn = start;
        toc.Tracks.push_back(t);
    }
    for (size_t i = 0; i < toc.Tracks.size(); ++i) {
        CdTrack& t = toc.Tracks[i];
        // Example: the last audio track starts at 180000 and a data track at 200000 in the last
        // session. The end moves to 200000 − 11400 = 188600, which gives 8600 sectors; the check
        // against the start keeps the trim from making a length zero or negative.
        int end = i + 1 < toc.Tracks.size() ? toc.Tracks[i + 1].StartLsn : leadout;
        // The last audio track before a data session ends where its own session ends.
        if (t.Audio && i + 1 < toc.Tracks.size() && !toc.Tracks[i + 1].Audio && lastSession > 0
            && toc.Tracks[i + 1].StartLsn >= lastSession && t.StartLsn < lastSession
            && end - SessionGapSectors > t.StartLsn)
            end -= SessionGapSectors;
        if (end <= t.StartLsn)
            return {};  // a table of contents whose tracks do not ascend is not one we can rip
        t.Sectors = end - t.StartLsn;
    }
    toc.FirstTrack = first;
    toc.LastTrack = first + count - 1;
    toc.LeadoutLsn = leadout;
    return toc;
}

DiscToc ReadDiscToc(const QString& drive)
{
    return CdSource(drive).ReadToc();
}

}  // namespace songdeck::ripping
