// Moving, renaming and copying track files: nothing is replaced unless asked, nothing is lost
// when a step fails, and a move across file systems leaves a complete copy before the source goes.
#include "platform/FileMoves.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace songdeck;
using namespace songdeck::platform;
using test::ReadAll;
using test::WriteAll;

using test::FolderEntries;

// Both calls report TargetExists while b exists, and a and b keep their contents.
TEST(FileMoves, RenamesNeverReplaceWhatStandsAtTheTarget)
{
    test::ScratchDir dir;
    const QString a = dir.file("a.mp3"), b = dir.file("b.mp3"), c = dir.file("c.mp3");
    WriteAll(a, "track a");
    WriteAll(b, "track b");

    EXPECT_EQ(RenameNoReplace(a, b), FileMove::TargetExists);
    EXPECT_EQ(MoveTrackFile(a, b, Overwrite::No), FileMove::TargetExists);
    EXPECT_EQ(ReadAll(a), "track a");
    EXPECT_EQ(ReadAll(b), "track b");

    // c is free, so the rename goes ahead and a no longer exists.
    EXPECT_EQ(RenameNoReplace(a, c), FileMove::Done);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(ReadAll(c), "track a");

    // Folders too; a missing source or folder fails with a reason and changes nothing.
    QDir().mkpath(dir.file("x/in"));
    QDir().mkpath(dir.file("y"));
    // y already exists, even though it is empty, so it blocks the rename. X differs from x only in
    // case, and it carries x's subfolder with it.
    EXPECT_EQ(RenameNoReplace(dir.file("x"), dir.file("y")), FileMove::TargetExists);
    EXPECT_EQ(RenameNoReplace(dir.file("x"), dir.file("X")), FileMove::Done);
    EXPECT_TRUE(QFileInfo(dir.file("X/in")).isDir());
    QString why;
    // A missing source, or a target folder that does not exist, gives Failed with a non-empty
    // reason and leaves c untouched.
    EXPECT_EQ(MoveTrackFile(dir.file("gone.mp3"), dir.file("d.mp3"), Overwrite::No, &why), FileMove::Failed);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(MoveTrackFile(c, dir.file("no/such/folder/c.mp3"), Overwrite::No, &why), FileMove::Failed);
    EXPECT_EQ(ReadAll(c), "track a");

    // Asked to, a move replaces the target in one step.
    EXPECT_EQ(MoveTrackFile(c, b, Overwrite::Yes), FileMove::Done);
    EXPECT_EQ(ReadAll(b), "track a");
    // After the replacing move, only X, b.mp3 and y are left: c is gone and no stray file stays
    // behind.
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({"X", "b.mp3", "y"}));

    // Two names of one file are never a move or a copy: nothing may unlink the only copy.
    ASSERT_EQ(::link(QFile::encodeName(b).constData(), QFile::encodeName(dir.file("B.mp3")).constData()), 0);
    EXPECT_TRUE(SameFile(b, dir.file("B.mp3")));
    EXPECT_TRUE(SameFile(b, dir.file("y/../b.mp3")));
    EXPECT_FALSE(SameFile(b, dir.file("y")));
    EXPECT_EQ(MoveTrackFile(b, dir.file("B.mp3"), Overwrite::Yes), FileMove::Failed);
    EXPECT_EQ(CopyTrackFile(b, dir.file("y/../b.mp3"), Overwrite::Yes), FileMove::Failed);
    EXPECT_EQ(ReadAll(b), "track a");
}

TEST(FileMoves, CopiesAreCompleteAndAskedForBeforeTheyReplace)
{
    test::ScratchDir dir;
    const QString source = dir.file("song.mp3");
    // The size is 3 MiB plus 17 bytes. The i/4096 term shifts the byte pattern in each 4096-byte
    // block, so a block written at the wrong offset would change the content.
    QByteArray bytes(3 * 1024 * 1024 + 17, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 4096);
    WriteAll(source, bytes);
    // The unusual permissions and the fixed modification time, 1'500'000'000 seconds, must both
    // show up on the copy.
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1'500'000'000);
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QDir().mkpath(dir.file("out"));
    const QString copy = dir.file("out/song.mp3");

    EXPECT_EQ(CopyTrackFile(source, copy, Overwrite::No), FileMove::Done);
    EXPECT_EQ(ReadAll(copy), bytes);
    EXPECT_EQ(ReadAll(source), bytes);
    EXPECT_EQ(QFileInfo(copy).lastModified(), modified);
    EXPECT_EQ(QFile::permissions(copy), QFile::permissions(source));

    WriteAll(copy, "the user's own file");
    // A target that already exists is kept with Overwrite::No. With Yes, it is replaced by the
    // whole source.
    EXPECT_EQ(CopyTrackFile(source, copy, Overwrite::No), FileMove::TargetExists);
    EXPECT_EQ(ReadAll(copy), "the user's own file");
    EXPECT_EQ(CopyTrackFile(source, copy, Overwrite::Yes), FileMove::Done);
    EXPECT_EQ(ReadAll(copy), bytes);

    // A failed copy leaves neither a partial file nor a temporary one behind.
    QString why;
    EXPECT_EQ(CopyTrackFile(dir.file("missing.mp3"), dir.file("out/missing.mp3"), Overwrite::No, &why),
              FileMove::Failed);
    EXPECT_FALSE(why.isEmpty());
    // The failed copy adds nothing to out, not even a temporary file.
    EXPECT_EQ(FolderEntries(dir.file("out")), QStringList({"song.mp3"}));
}

TEST(FileMoves, AMoveToAnotherFileSystemCopiesSyncsAndThenRemovesTheSource)
{
    test::ScratchDir dir;
    QTemporaryDir other(QStringLiteral("/dev/shm/songdeck-test-XXXXXX"));
    // /dev/shm serves as the second file system. The test is skipped if it cannot be made or
    // shares a file system with the scratch folder.
    if (!other.isValid() || test::SameFileSystem(other.path(), dir.path()))
        GTEST_SKIP() << "no second file system here";
    const QString source = dir.file("song.mp3");
    const QByteArray bytes(200'000, 'x');
    WriteAll(source, bytes);
    const QString target = other.filePath("song.mp3");

    WriteAll(target, "already there");
    // Across file systems, Overwrite::No still leaves both the source and the target as they were.
    EXPECT_EQ(MoveTrackFile(source, target, Overwrite::No), FileMove::TargetExists);
    EXPECT_EQ(ReadAll(source), bytes);
    EXPECT_EQ(ReadAll(target), "already there");

    EXPECT_EQ(MoveTrackFile(source, target, Overwrite::Yes), FileMove::Done);
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(ReadAll(target), bytes);
    // The replacing move removes the source, fills the target with all of its bytes, and leaves no
    // temporary file beside it.
    EXPECT_EQ(FolderEntries(other.path()), QStringList({"song.mp3"}));

    // Moving back to a free name needs no overwrite, and it empties the other file system's
    // folder.
    EXPECT_EQ(MoveTrackFile(target, dir.file("back.mp3"), Overwrite::No), FileMove::Done);
    EXPECT_EQ(ReadAll(dir.file("back.mp3")), bytes);
    EXPECT_TRUE(FolderEntries(other.path()).isEmpty());
}
