// The track swap: a track is replaced only by a complete new file renamed over it, and every way
// a write can fail leaves the old file as it was and no temporary file behind.
#include "WriterFixtures.h"
#include "tagengine/TrackFileSwap.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace songdeck::test {
namespace {

using tagengine::ReplaceTrackFile;

// Hidden and system entries are included, so a dot-prefixed temporary file left behind is caught.
// QDir sorts by name by default, which the ordered lists the tests compare against rely on.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Truncate makes the file start from zero; the result is false when the open fails or fewer bytes
// are written than given.
bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Keeps the permission, set-id and sticky bits. It returns -1 when stat fails, so a missing file
// never matches 0640.
int Mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Runs body in a child process and returns its exit code (-1 when it did not exit normally).
int InChild(const std::function<int()>& body)
{
    // The child ends with _exit, so it runs no atexit handlers or test teardown of its own. Only
    // the low eight bits of body's result reach the parent, so bodies return small codes.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    // -1 covers a failed fork, a failed wait and a child ended by a signal, such as SIGXFSZ when
    // it is not ignored.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(TrackFileSwap, ReplacesOnlyWithACompleteFileAndNeverLeavesATemporaryOne)
{
    const struct {
        const char* name;
        // Stands in for the real writer and is given the track path and the temporary path to
        // fill.
        std::function<bool(const QString& source, const QString& temp)> writer;
        bool result;
        // The exact listing expected afterwards, so any leftover temporary file fails the case.
        QStringList entries;
        QByteArray trackAfter;
    } cases[] = {
        {"complete new file", [](auto&, auto& temp) { return WriteFile(temp, "new"); }, true, {"track.mp3"}, "new"},
        {"writer fails half way",
         [](auto&, auto& temp) { return WriteFile(temp, "ne") && false; },
         false,
         {"track.mp3"},
         "old"},
        {"writer reports success but leaves no file",
         [](auto&, auto& temp) { return QFile::remove(temp); },
         false,
         {"track.mp3"},
         "old"},
        {"writer reports success with an empty file",
         [](auto&, auto& temp) { return WriteFile(temp, ""); },
         false,
         {"track.mp3"},
         "old"},
        {"track removed while writing",
         [](auto& source, auto& temp) { return QFile::remove(source) && WriteFile(temp, "new"); },
         false,
         {},
         {}},
        {"track replaced by another file while writing",
         [](auto& source, auto& temp) {
             // A new file is renamed over the track path, so the path now names a different file
             // holding "other" while the temporary file is written.
             const QString other = QFileInfo(source).absolutePath() + "/other";
             return WriteFile(other, "other") && ::rename(QFile::encodeName(other), QFile::encodeName(source)) == 0
                    && WriteFile(temp, "new");
         },
         false,
         {"track.mp3"},
         "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps one case's leftovers out of the next case's listing.
        ScratchDir dir;
        const QString track = dir.file("track.mp3");
        WriteAll(track, "old");
        ::chmod(QFile::encodeName(track).constData(), 0640);
        // Captured even in failing cases, to check where the temporary file was placed.
        QString usedTemp;
        const bool result = ReplaceTrackFile(track, [&](const QString& source, const QString& temp) {
            usedTemp = temp;
            EXPECT_EQ(source, track);
            return c.writer(source, temp);
        });
        EXPECT_EQ(result, c.result);
        // The new file is written beside the track, under a hidden name.
        EXPECT_EQ(QFileInfo(usedTemp).absolutePath(), dir.path());
        EXPECT_TRUE(QFileInfo(usedTemp).fileName().startsWith(".track.mp3.songdeck-"));
        EXPECT_EQ(Entries(dir.path()), c.entries);
        // With the track removed the expected listing is empty and there is no content to read.
        if (!c.entries.isEmpty()) {
            EXPECT_EQ(ReadAll(track), c.trackAfter);
        }
        // A freshly created temporary file takes its mode from the umask, so 0640 on success shows
        // the track's mode was carried over.
        if (c.result) {
            EXPECT_EQ(Mode(track), 0640);
        }
    }
}

// The hidden temporary name is longer than the track name, by at least the ".", "songdeck-" parts
// checked above, so names from LongTrackNames test that this still works.
TEST(TrackFileSwap, TheLongestNamesAreReplaced)
{
    ScratchDir dir;
    for (const QString& name : LongTrackNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString track = dir.file(name);
        WriteAll(track, "old");
        QString error;
        EXPECT_TRUE(ReplaceTrackFile(
            track, [](auto&, auto& temp) { return WriteFile(temp, "new"); }, &error))
            << error.toStdString();
        EXPECT_EQ(ReadAll(track), "new");
        // Each track is removed, so an empty folder at the end shows that no name left a temporary
        // file.
        QFile::remove(track);
    }
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

TEST(TrackFileSwap, ReplacesTheFileBehindALinkAndKeepsTheLink)
{
    ScratchDir dir;
    QDir().mkpath(dir.file("music"));
    const QString target = dir.file("music/track.mp3");
    const QString link = dir.file("link.mp3");
    WriteAll(target, "old");
    // Without the link the remaining checks have nothing to test, so the test stops here.
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(ReplaceTrackFile(link, [](auto&, auto& temp) { return WriteFile(temp, "new"); }));
    // The link itself must stay a link, not become a regular file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(target), "new");
    // The temporary file belongs beside the real file in music, and none may remain there.
    EXPECT_EQ(Entries(dir.file("music")), QStringList{"track.mp3"});
}

class FailedWrite : public WriterTest {
protected:
    void SetUp() override
    {
        WriterTest::SetUp();
        // A track whose tag holds only an artist frame; its bytes are kept to compare after each
        // failed write.
        MakeTrack(Id3v2Tag({TextFrame("TPE1", "Old")}));
        original = ReadAll(track);
        FillTag2Info();
    }
    QByteArray original;
};

TEST_F(FailedWrite, ReadOnlyFolderLeavesTheTrackAsItWas)
{
    // A folder of its own that another user can reach: root ignores permissions, so the write
    // runs as an unprivileged user in a child process.
    QTemporaryDir base(QDir::tempPath() + "/songdeck-ro-XXXXXX");
    ASSERT_TRUE(base.isValid());
    const QString folder = base.path() + "/music";
    QDir().mkpath(folder);
    const QString roTrack = folder + "/track.mp3";
    ASSERT_TRUE(QFile::copy(track, roTrack));
    ::chmod(QFile::encodeName(base.path()), 0755);
    ::chmod(QFile::encodeName(roTrack), 0644);
    ::chmod(QFile::encodeName(folder), 0555);
    const int code = InChild([&] {
        // When running as root it switches to group, then user, 65534. Group comes first because
        // once the user is changed the process may no longer change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 2;
        if (module.WriteTagV2InPlace(roTrack))
            return 1;
        // The cause, with the folder that refused the new file.
        return module.LastWriteFailure == "No file can be written in " + folder + ": Permission denied" ? 0 : 3;
    });
    ::chmod(QFile::encodeName(folder), 0755);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadAll(roTrack), original);
    EXPECT_EQ(Entries(folder), QStringList{"track.mp3"});
}

TEST_F(FailedWrite, FullFileSystemLeavesTheTrackAsItWasAndNamesTheCause)
{
    // The file-size limit stands in for a full disk: writing past it fails like a full one, and
    // the box tells the system's reason, whatever step met it.
    const QByteArray big = SamplePicture(20000);
    const struct {
        const char* name;
        QByteArray oldTag;
        bool newCover;
    } cases[] = {
        {"audio", Id3v2Tag({TextFrame("TPE1", "Old")}), false},
        {"carried frame", Id3v2Tag({ApicFrame(big, 4)}), false},
        {"listed frame", Id3v2Tag({TextFrame("TCOM", QString(big.size(), 'x'))}), false},
        {"new cover", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeTrack(c.oldTag);
        original = ReadAll(track);
        module.Tag2Info.NewCover = c.newCover;
        module.Tag2Info.NewCoverFile = MakePicture("cover.jpg", big);
        // The limit falls inside the copy of the old tag; a 1000-byte tag would give 700. With no
        // old tag, 4000 is below the 20000-byte cover.
        const rlim_t limit = c.oldTag.isEmpty() ? 4000 : rlim_t(c.oldTag.size() / 2 + 200);
        const int code = InChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limit are both set, so the child cannot raise the limit again.
            const rlimit fileSize{limit, limit};
            if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
                return 2;
            // Started in the child, so the boxes read below are the ones this write showed.
            platform::MessageScript::Start();
            const bool written = module.WriteTagV2InPlace(track);
            const auto shown = platform::MessageScript::Shown();
            if (written || shown.size() != 1)
                return 1;
            const QString cause = "Writing the new copy of the track in " + dir.path() + " failed: File too large";
            if (shown[0].title != "File error" || !shown[0].text.contains("\n\r" + cause + "\n\r")) {
                // Prints the box, because the child's exit code alone would not show what it said.
                fprintf(stderr, "%s: %s\n", qPrintable(shown[0].title), qPrintable(shown[0].text));
                return 3;
            }
            return module.LastWriteFailure == cause ? 0 : 4;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(ReadAll(track), original);
        // Only the fixture's own files may remain, so no temporary copy was left.
        EXPECT_EQ(Entries(dir.path()), (QStringList{"cover.jpg", "data", "track.mp3"}));
    }
}

TEST_F(FailedWrite, SourceThatChangesMidWriteIsNotReplaced)
{
    // The writers let pending events run while they copy; an event changes the track then.
    const struct {
        const char* name;
        std::function<void()> change;
        bool trackExists;
        QString box;
    } cases[] = {
        {"cut short", [&] { QFile(track).resize(original.size() / 2); }, true,
         "Error 22: Copy Audio & appendices to NewFileName"},
        {"removed", [&] { QFile::remove(track); }, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stopped and started again for each case, so the boxes read at the end belong to this
        // case.
        platform::MessageScript::Stop();
        platform::MessageScript::Start();
        // Rewritten for each case, since the previous case cut the track short or removed it.
        WriteAll(track, original);
        // Queued, not run now: it runs when events are next processed, which in this test happens
        // only inside the writer.
        QMetaObject::invokeMethod(qApp, c.change, Qt::QueuedConnection);
        EXPECT_FALSE(module.WriteTagV2InPlace(track));
        EXPECT_EQ(QFileInfo::exists(track), c.trackExists);
        const QStringList expected = c.trackExists ? QStringList{"data", "track.mp3"} : QStringList{"data"};
        EXPECT_EQ(Entries(dir.path()), expected);
        const auto shown = platform::MessageScript::Shown();
        // The first box's title, or empty when none was shown; the removal case expects no box.
        EXPECT_EQ(shown.isEmpty() ? QString() : shown[0].title, c.box);
    }
}

}  // namespace
}  // namespace songdeck::test
