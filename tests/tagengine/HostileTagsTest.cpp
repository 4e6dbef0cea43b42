// Tags made to keep a reader busy or to make it hold much, within what one tag's compressed frames
// may inflate to: long runs of genre references, lyrics of countless tiny entries, texts of the
// largest size and of countless one-letter values. Every reading of them ends, holding a small
// multiple of the inflated tag. Each file is read in a child process of its own, whose peak of
// resident memory beyond what it held before is what it took (the timing is bench/'s business).
#include "EngineTest.h"

#include "support/ForeignTags.h"
#include "tagengine/Id3v2Versions.h"

#include <malloc.h>
#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace songdeck::tagengine {
namespace {

constexpr qint64 Limit = id3v2::TagInflateLimit;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool MemoryIsMeasurable = false;  // the sanitizer keeps freed memory back on purpose
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool MemoryIsMeasurable = false;
#else
constexpr bool MemoryIsMeasurable = true;
#endif
#else
constexpr bool MemoryIsMeasurable = true;
#endif

// A line "Key:   1234 kB" of /proc/self/status, in kB; -1 when missing.
long StatusKb(const char* key)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            kb = std::atol(line + std::strlen(key));
    std::fclose(status);
    return kb;
}

// Runs read in a child process: its peak of resident memory above the start, in MB; -1 when the
// child did not end well (it is stopped after a couple of minutes).
double PeakMbOf(const std::function<void()>& read)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        ::alarm(120);
        // Large blocks straight from the system and back to it when freed, so that the peak is
        // what was held at once, not blocks the heap kept after the parent's work.
        ::mallopt(M_MMAP_THRESHOLD, 256 << 10);
        ::mallopt(M_TRIM_THRESHOLD, 1 << 20);
        ::malloc_trim(0);
        if (FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {  // the peak starts from here
            std::fputs("5", clear);
            std::fclose(clear);
        }
        const long before = StatusKb("VmRSS:");
        read();
        const long peak = StatusKb("VmHWM:") - before;
        const ssize_t written = ::write(pipeFds[1], &peak, sizeof peak);
        ::_exit(written == sizeof peak ? 0 : 1);
    }
    ::close(pipeFds[1]);
    long peakKb = -1;
    const bool got = child > 0 && ::read(pipeFds[0], &peakKb, sizeof peakKb) == sizeof peakKb;
    ::close(pipeFds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? double(peakKb) / 1024 : -1;
}

QByteArray Repeated(const QByteArray& piece, qint64 size)
{
    return piece.repeated(size / piece.size());
}

// Set in the run of the test below that has a process of its own.
constexpr char FreshProcessVariable[] = "SONGDECK_TEST_FRESH_PROCESS";

TEST_F(EngineTest, HostileTagsAreReadSoonAndWithinASmallMultipleOfTheTag)
{
    if (!qEnvironmentVariableIsSet(FreshProcessVariable)) {
        // A reading's child is a copy of this process, heap and all: after other tests (the
        // fuzzer's inputs read the same kinds of tags) its blocks land among what they left, and
        // its peak depends on them (136 MB for the genre of different values, against 112 at
        // most). The test runs again in a process that ran nothing else.
        const QString name =
            QStringLiteral("EngineTest.") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& key : env.keys()) {
            if (key.startsWith(QLatin1String("GTEST_")))  // no repeating, shuffling or filtering of ours
                env.remove(key);
        }
        env.insert(FreshProcessVariable, "1");
        QProcess again;
        again.setProcessChannelMode(QProcess::MergedChannels);
        again.setProcessEnvironment(env);
        again.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + name});
        ASSERT_TRUE(again.waitForFinished(600000));
        const QByteArray out = again.readAll();
        EXPECT_EQ(again.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(again.exitCode(), 0) << out.right(4000).toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.right(4000).toStdString();
        return;
    }

    const QByteArray audio = SomeAudio(20);
    // A plain TCON of 80 KB, and what one frame may inflate to, less room for its head.
    const qint64 big = Limit - 64;
    const struct {
        const char* name;
        QByteArray tag;
    } files[] = {
        {"80 KB of genre references",
         test::Id3v2Tag({test::RawFrame("TCON", QByteArray(1, '\0') + Repeated("(17)", 80 << 10))})},
        {"genre references inflating to the limit",
         test::Id3v2Tag({test::Compressed3Frame("TCON", QByteArray(1, '\0') + Repeated("(17)", big))})},
        {"2.4: genre references inflating to the limit",
         test::Id3v24TagOf({test::Compressed4Frame("TCON", QByteArray(1, '\0') + Repeated("(17)", big))})},
        {"2.4: different genre values inflating to the limit",
         test::Id3v24TagOf({test::Compressed4Frame(
             "TCON", QByteArray(1, '\0') +
                         [&] {
                             QByteArray values;
                             for (int i = 0; values.size() < big - 8; ++i)
                                 values += QByteArray::number(i, 36) + '\0';
                             return values;
                         }())})},
        {"2.4: synchronised lyrics of 5-byte entries",
         test::Id3v24TagOf({test::Compressed4Frame(
             "SYLT", QByteArray("\0eng\x02\x01\0", 7) + Repeated(QByteArray("a\0\0\0\0", 5), big))})},
        {"synchronised lyrics of 5-byte entries",
         test::Id3v2Tag({test::Compressed3Frame(
             "SYLT", QByteArray("\0eng\x02\x01\0", 7) + Repeated(QByteArray("\na\0\0\0\0", 6), big))})},
        {"2.4: a comment at the limit",
         test::Id3v24TagOf({test::Compressed4Frame("COMM", QByteArray("\0eng\0", 5) + Repeated("x", big))})},
        {"2.4: a title at the limit",
         test::Id3v24TagOf({test::Compressed4Frame("TIT2", QByteArray(1, '\0') + Repeated("x", big))})},
        {"2.4: a title of one-letter values",
         test::Id3v24TagOf({test::Compressed4Frame("TIT2", "\x03" + Repeated(QByteArray("a\0", 2), big))})},
        {"a Latin-1 title of one-letter values",
         test::Id3v2Tag({test::Compressed3Frame("TIT2", QByteArray(1, '\0') + Repeated(QByteArray("a\0", 2), big))})},
        {"a UTF-8 title of one-letter values",
         test::Id3v2Tag({test::Compressed3Frame("TIT2", "\x03" + Repeated(QByteArray("\xC3\xA9\0", 3), big))})},
        {"a UTF-16 title of one-letter values",
         test::Id3v2Tag({test::Compressed3Frame("TIT2", "\x01\xFF\xFE" + Repeated(QByteArray("a\0\0\0", 4), big))})},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString path = Put("hostile.mp3", f.tag + audio);
        const double peakMb = PeakMbOf([&] {
            m.Tag2Info.CoverExtractFile = dataFolder + "cover.jpg";
            m.ReadTagV2(path);
            m.LoadSyncedLyrics(path);
            m.FrontCover(path);
            m.ReadTagValues(path, dataFolder + "tagger-cover.jpg");
            m.HasUnreadableTagV2(path);
        });
        ASSERT_GE(peakMb, 0) << "the reading did not end";
        // 16 MB inflated: the frame kept, its text decoded (twice its bytes) and, for a genre of
        // countless different values, the names made of that text (up to 92 MB here) are as much
        // as a reading needs; the file-name tagger reads while the panel's values are still held
        // (up to 99 MB). Before, such tags held 130 to 400 MB, or never ended.
        if (MemoryIsMeasurable) {
            EXPECT_LT(peakMb, 7 * Limit / (1 << 20)) << "MB held at once";
        }
    }
}

}  // namespace
}  // namespace songdeck::tagengine
