// Opening a user's file never waits: a FIFO, a folder or a device where a file is expected is
// refused at once as "not a file", for reading and for writing, also behind a symbolic link.
#include "platform/FileMoves.h"
#include "platform/RegularFile.h"
#include "support/TestEnv.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QFile>

using namespace songdeck;
using namespace songdeck::platform;

// Every case goes through four openers: the path check, the descriptor opener under three flag
// sets, the reader that fills a stat, and the QFile overload; only the plain file and the link to
// it count as files.
TEST(RegularFile, OnlyARegularFileIsOpenedAndNothingEverWaits)
{
    test::ScratchDir dir;
    test::WriteAll(dir.file("track.mp3"), "audio");
    test::Fifo fifo(dir.file("fifo.mp3"));
    QFile::link(dir.file("track.mp3"), dir.file("link.mp3"));
    QFile::link(fifo.path(), dir.file("fifo-link.mp3"));

    const struct {
        QString path;
        bool file;
    } cases[] = {
        {dir.file("track.mp3"), true},      {dir.file("link.mp3"), true}, {fifo.path(), false},
        {dir.file("fifo-link.mp3"), false}, {dir.path(), false},          {"/dev/null", false},
        {dir.file("missing.mp3"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(IsRegularFile(c.path), c.file);
        // A FIFO opened for writing with no reader would block under a plain open(), so the
        // write-only and read-write sets are the ones that show nothing waits.
        for (const int flags : {O_RDONLY, O_WRONLY | O_APPEND, O_RDWR}) {
            const int fd = OpenRegularFile(c.path, flags);
            EXPECT_EQ(fd >= 0, c.file) << flags;
            if (fd >= 0) {
                EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);  // blocking as usual once opened
                ::close(fd);
            } else if (c.path != dir.file("missing.mp3")) {
                // A refusal of an existing non-file sets errno to ENODEV; a missing path keeps
                // whatever errno the failed open left.
                EXPECT_EQ(errno, ENODEV);
            }
        }
        struct stat facts {};
        const int reader = OpenRegularFileToRead(c.path, &facts);
        EXPECT_EQ(reader >= 0, c.file);
        if (reader >= 0) {
            // The stat is filled for the opened file itself: 5 is the byte length of "audio", also
            // through the link.
            EXPECT_EQ(facts.st_size, 5);
            ::close(reader);
        }
        QFile file(c.path);
        QString error;
        EXPECT_EQ(OpenRegularFile(file, QIODevice::ReadOnly, &error), c.file);
        if (c.file) {
            EXPECT_EQ(file.readAll(), "audio");
        } else if (c.path != dir.file("missing.mp3")) {
            // The QFile overload gives the same reason text for a pipe, folder or device; a
            // missing file's message is left unchecked.
            EXPECT_EQ(error, NotAFileReason());
        }
    }

    // What a copy or a move meets where its source should be.
    QString error;
    // A FIFO as a copy's source fails with that same reason and leaves no destination file behind.
    EXPECT_EQ(CopyTrackFile(fifo.path(), dir.file("copy.mp3"), Overwrite::No, &error), FileMove::Failed);
    EXPECT_EQ(error, NotAFileReason());
    EXPECT_FALSE(QFile::exists(dir.file("copy.mp3")));
    EXPECT_FALSE(fifo.Tripped());
}

TEST(RegularFile, QFileModesCreateTruncateAndAppendAsQFileDoes)
{
    test::ScratchDir dir;
    const QString path = dir.file("log.txt");
    QFile created(path);
    ASSERT_TRUE(OpenRegularFile(created, QIODevice::WriteOnly));  // made when missing
    created.write("first\n");
    created.close();
    QFile appended(path);
    ASSERT_TRUE(OpenRegularFile(appended, QIODevice::Append));
    appended.write("second\n");
    appended.close();
    EXPECT_EQ(test::ReadAll(path), "first\nsecond\n");
    QFile replaced(path);
    // WriteOnly alone truncates, so "first\nsecond\n" becomes "new\n".
    ASSERT_TRUE(OpenRegularFile(replaced, QIODevice::WriteOnly));
    replaced.write("new\n");
    replaced.close();
    EXPECT_EQ(test::ReadAll(path), "new\n");

    QFile fresh(path);
    QString error;
    // NewOnly on an existing file fails with a message; ExistingOnly on an absent one fails and
    // creates nothing.
    EXPECT_FALSE(OpenRegularFile(fresh, QIODevice::WriteOnly | QIODevice::NewOnly, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile absent(dir.file("absent.txt"));
    EXPECT_FALSE(OpenRegularFile(absent, QIODevice::ReadWrite | QIODevice::ExistingOnly));
    EXPECT_FALSE(QFile::exists(dir.file("absent.txt")));
}
