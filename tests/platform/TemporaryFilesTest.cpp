// Temporary files beside a user's file: a short name whatever the target's name, and the roads
// that write through them (copies, moves across file systems, safely written files) working for
// the longest names a track may have, and naming the cause when they fail.
#include "platform/FileMoves.h"
#include "platform/SafeFile.h"
#include "platform/TemporaryFiles.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <functional>

using namespace songdeck;
using namespace songdeck::platform;
using test::ReadAll;
using test::WriteAll;

namespace {

using test::FolderEntries;

// Name limits are counted in bytes, so the length is taken from the UTF-8 form; a note character
// below counts as four here, though QString holds it as two UTF-16 units.
int bytesOf(const QString& name)
{
    return int(name.toUtf8().size());
}

}  // namespace

// Checks each target name in turn: the pattern and the reserved file both stay within MaxNameBytes
// and end in the fixed tag. The hidden name then still begins with an uncut start of the target's
// own name.
TEST(TemporaryFiles, NamesFitWhateverTheTargetsName)
{
    test::ScratchDir dir;
    QStringList targets = test::LongTrackNames();
    QString notes;
    // Seventy notes make 280 UTF-8 bytes from only 70 characters, so a cut by characters instead
    // of bytes would overrun the limit.
    for (int i = 0; i < 70; ++i)
        notes += QString::fromUcs4(U"\U0001F3B5");  // four bytes each
    // "XXXXXX.mp3" carries the very letters a template replaces, so a pattern built from it must
    // still end in exactly one replaceable run before ".part".
    targets << "song.mp3" << notes << "XXXXXX.mp3";
    for (const QString& name : targets) {
        SCOPED_TRACE(name.toStdString());
        const QString target = dir.file(name);
        const QString pattern = QFileInfo(TemporaryPatternBeside(target, ".part")).fileName();
        EXPECT_LE(bytesOf(pattern), MaxNameBytes);
        EXPECT_TRUE(pattern.endsWith(".songdeck-XXXXXX.part"));

        QString error;
        const QString reserved = ReserveTemporaryBeside(target, &error);
        ASSERT_FALSE(reserved.isEmpty()) << error.toStdString();
        const QFileInfo info(reserved);
        EXPECT_EQ(info.absolutePath(), dir.path());
        EXPECT_TRUE(info.isFile());
        const QString temp = info.fileName();
        EXPECT_LE(bytesOf(temp), MaxNameBytes);
        // Hidden, and the start of the target's name, cut between characters, tells whose it is.
        ASSERT_TRUE(temp.startsWith('.'));
        // The readable part lies between the leading dot and ".songdeck-"; for "a.mp3" it is the
        // whole "a.mp3".
        const QString readable = temp.mid(1, temp.indexOf(".songdeck-") - 1);
        EXPECT_FALSE(readable.isEmpty());
        EXPECT_TRUE(name.startsWith(readable));
        // A cut inside a four-byte character would leave a lone surrogate, which does not come
        // back unchanged from UTF-8.
        EXPECT_EQ(QString::fromUtf8(readable.toUtf8()), readable);
        QFile::remove(reserved);

        // The pattern must also work when QTemporaryFile fills in its own six characters, not only
        // through ReserveTemporaryBeside.
        QTemporaryFile viaPattern(TemporaryPatternBeside(target));
        EXPECT_TRUE(viaPattern.open()) << viaPattern.errorString().toStdString();
    }
    // A short name keeps all of it.
    EXPECT_TRUE(QFileInfo(ReserveTemporaryBeside(dir.file("a.mp3"))).fileName().startsWith(".a.mp3.songdeck-"));
    EXPECT_EQ(FitUtf8(QString::fromUtf8("ab\u00e9\u65e5"), 4), QString::fromUtf8("ab\u00e9"));
    EXPECT_EQ(FitUtf8(QString::fromUtf8("ab\u00e9\u65e5"), 3), "ab");
}

TEST(TemporaryFiles, AFolderThatTakesNoFileIsNamedWithTheCause)
{
    test::ScratchDir dir;
    QString error;
    // A folder that does not exist yields an empty name, and the error carries the folder and the
    // system's reason.
    EXPECT_TRUE(ReserveTemporaryFile(dir.file("missing"), ".x-", ".mp3", &error).isEmpty());
    EXPECT_EQ(error, "No file can be written in " + dir.file("missing") + ": No such file or directory");
}

// Every road that writes a file beside its target, with each of the longest names.
TEST(TemporaryFiles, CopiesMovesAndSafeWritesTakeTheLongestNames)
{
    test::ScratchDir dir;
    // /dev/shm is tried as a second file system; when it is missing or shares a file system with
    // the scratch folder, the cross-file-system road is skipped.
    QTemporaryDir other(QStringLiteral("/dev/shm/songdeck-test-XXXXXX"));
    const bool secondFileSystem = other.isValid() && !test::SameFileSystem(other.path(), dir.path());
    const QByteArray bytes(100'000, 'm');
    const struct Road {
        const char* what;
        std::function<bool(const QString& source, const QString& target)> run;
        bool acrossFileSystems;
    } roads[] = {
        {"copy",
         [](const QString& s, const QString& t) { return CopyTrackFile(s, t, Overwrite::No) == FileMove::Done; },
         false},
        {"copy over",
         [](const QString& s, const QString& t) {
             // A target already holding "old" makes Overwrite::Yes really replace a file.
             WriteAll(t, "old");
             return CopyTrackFile(s, t, Overwrite::Yes) == FileMove::Done;
         },
         false},
        {"move across file systems",
         [](const QString& s, const QString& t) { return MoveTrackFile(s, t, Overwrite::No) == FileMove::Done; }, true},
        {"safe write", [&bytes](const QString&, const QString& t) { return WriteFileSafely(t, bytes); }, false},
    };
    for (const Road& road : roads) {
        if (road.acrossFileSystems && !secondFileSystem)
            continue;
        for (const QString& name : test::LongTrackNames()) {
            SCOPED_TRACE(std::string(road.what) + " " + name.toStdString());
            // For the cross-file-system road the source is written on the other file system so
            // that the move cannot be a rename.
            const QString from = (road.acrossFileSystems ? other.path() : dir.path()) + "/" + name;
            const QString folder = dir.file("out");
            // The output folder is emptied every round, so the check below that it holds only the
            // target shows that no temporary file was left behind.
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            WriteAll(from, bytes);
            const QString to = folder + "/" + name;
            EXPECT_TRUE(road.run(from, to));
            EXPECT_EQ(ReadAll(to), bytes);
            EXPECT_EQ(FolderEntries(folder), QStringList{name});
        }
    }
}

TEST(TemporaryFiles, AFailedCopyNamesTheCauseAndTheFile)
{
    test::ScratchDir dir;
    const QString source = dir.file("song.mp3");
    WriteAll(source, QByteArray(200'000, 's'));
    const QString out = dir.file("out");
    QDir().mkpath(out);
    const QString target = out + "/" + test::LongTrackNames()[1];

    // A file that cannot grow (as on a full disk): the copy tells the system's reason.
    const int full = test::WithFileSizeLimit(50'000, [&] {
        QString why;
        const bool named = CopyTrackFile(source, target, Overwrite::No, &why) == FileMove::Failed
                           && why == "Writing " + target + " failed: File too large";
        return named && FolderEntries(out).isEmpty() ? 0 : 1;
    });
    EXPECT_EQ(full, 0);

    // A folder the user may not write to.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(out).constData(), 0555);
    const int denied = test::AsOtherUser([&] {
        QString why;
        const bool named = CopyTrackFile(source, target, Overwrite::No, &why) == FileMove::Failed
                           && why == "No file can be written in " + out + ": Permission denied";
        return named ? 0 : 1;
    });
    ::chmod(QFile::encodeName(out).constData(), 0755);
    EXPECT_EQ(denied, 0);
    EXPECT_TRUE(FolderEntries(out).isEmpty());
}

TEST(TemporaryFiles, OnlyTheNamesMadeHereAreTakenForLeftovers)
{
    test::ScratchDir dir;
    QStringList made;
    // The long track names plus two short ones, one of them with no extension.
    for (const QString& name : test::LongTrackNames() + QStringList{"a.mp3", "x"}) {
        made << QFileInfo(ReserveTemporaryBeside(dir.file(name))).fileName();
        made << QFileInfo(TemporaryLinkBeside(dir.file(name), "a.mp3")).fileName();
    }
    for (const QString& name : made)
        EXPECT_TRUE(IsTemporaryNameBeside(name)) << name.toStdString();
    const QString thumb = QFileInfo(ReserveTemporaryFile(dir.path(), "thumb-", ".part")).fileName();
    EXPECT_TRUE(IsTemporaryName(thumb, "thumb-", ".part"));

    // Near misses that must not pass for leftovers: seven or five characters after the tag, no
    // leading dot, a dash among the six, no target part, or no tag at all.
    for (const char* name : {".a.mp3.songdeck-backup1", ".a.mp3.songdeck-abcde", "a.mp3.songdeck-abcdef",
                             ".a.mp3.songdeck-abc-ef", ".songdeck-abcdef", ".hidden", "a.mp3"})
        EXPECT_FALSE(IsTemporaryNameBeside(name)) << name;
    // Wrong tail text, wrong suffix, seven characters, or a letter before the prefix.
    for (const char* name : {"thumb-notes.part", "thumb-abcdef.bmp", "thumb-abcdefg.part", "xthumb-abcdef.part"})
        EXPECT_FALSE(IsTemporaryName(name, "thumb-", ".part")) << name;

    // Whose a leftover is: the file it was made beside, also through a copy written beside it.
    const QString reserved = ReserveTemporaryBeside(dir.file("Songdeck.mdb"));
    const QString beside = QFileInfo(ReserveTemporaryBeside(reserved)).fileName();
    for (const QString& name : {QFileInfo(reserved).fileName(), beside})
        EXPECT_TRUE(IsTemporaryNameFor(name, "Songdeck.mdb")) << name.toStdString();
    // The owner must match the whole name; "Songdeck.mdb" is not taken as "Songdeck.mdb-wal".
    EXPECT_FALSE(IsTemporaryNameFor(beside, "Songdeck.mdb-wal"));
    for (const char* name : {".Songdeck.mdbx.songdeck-abcdef", ".Songdeck.mdb.songdeck-abcdef.songdeck-abc",
                             "Songdeck.mdb.songdeck-abcdef", ".a.mp3.songdeck-abcdef"})
        EXPECT_FALSE(IsTemporaryNameFor(name, "Songdeck.mdb")) << name;
}
