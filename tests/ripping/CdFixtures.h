#pragma once
// Fixtures of the CD tests: cue/bin images of generated audio, tables of contents built by hand,
// and a PCM sink that keeps what it is given.
#include "ripping/CdDisc.h"
#include "ripping/PcmSink.h"
#include "support/CueImages.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace songdeck::test {

// A table of contents from the tracks' first sectors (all audio) and the lead-out.
ripping::DiscToc MakeToc(const std::vector<int>& startLsns, int leadoutLsn);

// The disc id libcddb computes for a table of contents.
quint32 LibcddbDiscId(const ripping::DiscToc& toc);

// Keeps every sample it is given. It can fail at a chosen call, and hold the worker in its first
// Write until the test releases it.
class CollectingSink : public ripping::PcmSink {
public:
    struct Record {
        std::mutex m;
        std::condition_variable cv;
        ripping::SinkFormat Format;
        QByteArray Bytes;
        bool Begun = false, Finished = false, Aborted = false;
        bool FailBegin = false, FailWrite = false;
        bool HoldFirstWrite = false, Holding = false, Released = false;

        void Reset()
        {
            std::lock_guard lock(m);
            Format = {};
            Bytes.clear();
            Begun = Finished = Aborted = FailBegin = FailWrite = false;
            HoldFirstWrite = Holding = Released = false;
        }
    };
    explicit CollectingSink(std::shared_ptr<Record> record) : r_(std::move(record)) {}

    bool Begin(const ripping::SinkFormat& format) override;
    bool Write(const qint16* samples, qint64 frames) override;
    bool Finish() override;
    void Abort() override;
    QString ErrorText() const override { return QStringLiteral("test sink failed"); }

    // Waits until the worker sits in the held Write (or the sink ended).
    static bool WaitHolding(Record& r, int ms);
    static void Release(Record& r);
    // Waits until Finish or Abort was called.
    static bool WaitEnded(Record& r, int ms);

private:
    std::shared_ptr<Record> r_;
};

}  // namespace songdeck::test
