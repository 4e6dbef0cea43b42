#pragma once
// Where a benchmark program keeps the files it makes, and how long its audio is.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <memory>

namespace songdeck::bench {

// A temporary folder removed at the end, or SONGDECK_BENCH_DIR when it is set, so that the
// files can be looked at (or timed with other tools) afterwards.
class BenchFolder {
public:
    BenchFolder()
    {
        const QByteArray keep = qgetenv("SONGDECK_BENCH_DIR");
        if (keep.isEmpty()) {
            temp_ = std::make_unique<QTemporaryDir>();
            path_ = temp_->path();
        } else {
            path_ = QString::fromLocal8Bit(keep);
            QDir().mkpath(path_);
        }
    }
    const QString& path() const { return path_; }

private:
    std::unique_ptr<QTemporaryDir> temp_;
    QString path_;
};

// The length of the generated audio: SONGDECK_BENCH_SECONDS, or the program's own default.
inline int BenchSeconds(int byDefault = 60)
{
    const int seconds = qEnvironmentVariableIntValue("SONGDECK_BENCH_SECONDS");
    return seconds > 0 ? seconds : byDefault;
}

}  // namespace songdeck::bench
