/*
 * Helpers for the CD tests. MakeToc builds an all-audio table of contents from track start
 * sectors. LibcddbDiscId gives libcddb's disc id for such a table, so the program's own id can be
 * checked against it. CollectingSink records the PCM a rip writes into a Record shared with the
 * test. The sink's methods run on the rip worker while the test thread waits in WaitHolding or
 * WaitEnded; both sides take the Record's mutex, and the condition variable wakes the waiter on
 * each change.
 */
#include "CdFixtures.h"
#include "support/TestEnv.h"

#include <cddb/cddb.h>
#include <QFile>
#include <chrono>

namespace songdeck::test {

using namespace songdeck::ripping;

DiscToc MakeToc(const std::vector<int>& startLsns, int leadoutLsn)
{
    DiscToc toc;
    toc.FirstTrack = 1;
    toc.LastTrack = int(startLsns.size());
    toc.LeadoutLsn = leadoutLsn;
    for (size_t i = 0; i < startLsns.size(); ++i) {
        // A track ends where the next one starts, and the last one ends at the lead-out. For
        // example, starts {0,150,375} with lead-out 675 give lengths 150, 225 and 300.
        const int end = i + 1 < startLsns.size() ? startLsns[i + 1] : leadoutLsn;
        toc.Tracks.push_back({int(i) + 1, true, startLsns[i], end - startLsns[i]});
    }
    return toc;
}

quint32 LibcddbDiscId(const DiscToc& toc)
{
    cddb_disc_t* disc = cddb_disc_new();
    for (const CdTrack& t : toc.Tracks) {
        cddb_track_t* track = cddb_track_new();
        // Each start is shifted by the pregap constant before it is handed to libcddb as a frame
        // offset.
        cddb_track_set_frame_offset(track, t.StartLsn + CdPregapSectors);
        cddb_disc_add_track(disc, track);
    }
    // The disc length is the shifted lead-out divided into whole seconds, truncated.
    cddb_disc_set_length(disc, unsigned((toc.LeadoutLsn + CdPregapSectors) / CdSectorsPerSecond));
    cddb_disc_calc_discid(disc);
    const quint32 id = cddb_disc_get_discid(disc);
    cddb_disc_destroy(disc);
    return id;
}

bool CollectingSink::Begin(const SinkFormat& format)
{
    std::lock_guard lock(r_->m);
    r_->Format = format;
    r_->Begun = true;
    return !r_->FailBegin;
}

bool CollectingSink::Write(const qint16* samples, qint64 frames)
{
    std::unique_lock lock(r_->m);
    // Only the first Write holds; once Released is set, later writes pass straight through.
    // Setting Holding and notifying lets WaitHolding see that the worker has arrived.
    if (r_->HoldFirstWrite && !r_->Released) {
        r_->Holding = true;
        r_->cv.notify_all();
        r_->cv.wait(lock, [this] { return r_->Released; });
    }
    // Frames of 2 channels at 2 bytes make 4 bytes per frame. The samples are kept even when
    // FailWrite makes the call report failure.
    r_->Bytes.append(reinterpret_cast<const char*>(samples), qsizetype(frames) * 4);
    return !r_->FailWrite;
}

bool CollectingSink::Finish()
{
    std::lock_guard lock(r_->m);
    r_->Finished = true;
    r_->cv.notify_all();
    return true;
}

void CollectingSink::Abort()
{
    std::lock_guard lock(r_->m);
    r_->Aborted = true;
    r_->cv.notify_all();
}

bool CollectingSink::WaitHolding(Record& r, int ms)
{
    std::unique_lock lock(r.m);
    // The wait also stops if the sink finished or aborted without holding, but then it returns
    // false, since only Holding counts as success.
    return r.cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return r.Holding || r.Finished || r.Aborted; })
           && r.Holding;
}

void CollectingSink::Release(Record& r)
{
    std::lock_guard lock(r.m);
    r.Released = true;
    r.cv.notify_all();
}

bool CollectingSink::WaitEnded(Record& r, int ms)
{
    std::unique_lock lock(r.m);
    return r.cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return r.Finished || r.Aborted; });
}

}  // namespace songdeck::test
