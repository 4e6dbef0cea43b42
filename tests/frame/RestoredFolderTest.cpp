// The library folder restored from a backup behind the open program: the live folder moved aside
// and the copy moved in, or removed and copied back (cp -a). The database the program has open
// is then the one moved aside (or one no name reaches), no longer the folder's: every road that
// would write a track, a row or a file of the library refuses at once, in the words of the folder
// gone, and changes nothing in the restored folder, in the one moved aside, in the open database
// or among the thumbnails. Library > Open of the folder then reads it anew.
#include "LibraryWriters.h"

#include <QProcess>

using namespace songdeck;
using library::LibraryRow;
using test::Writer;

namespace {

enum class Restore { MovedAside, RemovedAndCopied };

struct Case {
    const char* name;
    Writer writer;
    const char* title;  // of the refusal's box
    Restore restore;
};

class RestoredFolder : public test::LibraryWriters, public ::testing::WithParamInterface<Case> {};

// The paths of a tree (test::TreeOf) that are new, gone or of other bytes in now.
QStringList changed(const QMap<QString, QByteArray>& then, const QMap<QString, QByteArray>& now)
{
    QStringList paths;
    for (auto it = then.begin(); it != then.end(); ++it) {
        if (now.value(it.key()) != it.value())
            paths << it.key();
    }
    for (auto it = now.begin(); it != now.end(); ++it) {
        if (!then.contains(it.key()))
            paths << it.key();
    }
    return paths;
}

TEST_P(RestoredFolder, EveryWriterRefusesAndChangesNothing)
{
    const Case& c = GetParam();
    openLibrary();
    const QString backup = root + "-backup";
    const QString aside = root + "-aside";
    // The folder that holds the files as they were before the restore: the one moved aside, or
    // the backup the removed folder was copied back from.
    const QString before = c.restore == Restore::MovedAside ? aside : backup;
    const QList<LibraryRow> rows = listed();
    QMap<QString, QByteArray> restored, kept, thumbnails;
    qsizetype shownBefore = 0, dialogsBefore = 0, inputsBefore = 0;
    run(c.writer, [&] {
        ASSERT_EQ(QProcess::execute("cp", {"-a", root, backup}), 0);
        if (c.restore == Restore::MovedAside) {
            ASSERT_TRUE(QDir().rename(root, aside));
            ASSERT_TRUE(QDir().rename(backup, root));
        } else {
            ASSERT_TRUE(QDir(root).removeRecursively());
            ASSERT_EQ(QProcess::execute("cp", {"-a", backup, root}), 0);
        }
        restored = test::TreeOf(root);
        kept = test::TreeOf(before);
        thumbnails = test::TreeOf(ctx->global.CoverCacheFolder);
        shownBefore = platform::MessageScript::Shown().size();
        dialogsBefore = platform::DialogScript::Shown().size();
        inputsBefore = platform::InputScript::Shown().size();
    });
    ASSERT_FALSE(restored.isEmpty());

    // Said once, in the words of the folder gone, before any question.
    const QString said = boxes(shownBefore);
    EXPECT_TRUE(
        said.startsWith(QString(c.title) + ": The library folder " + root + " no longer holds the library's database"))
        << said.toStdString();
    EXPECT_EQ(platform::MessageScript::Shown().size(), shownBefore + 1) << said.toStdString();
    EXPECT_EQ(platform::DialogScript::Shown().size(), dialogsBefore);
    EXPECT_EQ(platform::InputScript::Shown().size(), inputsBefore);
    EXPECT_EQ(changed(restored, test::TreeOf(root)), QStringList());
    EXPECT_EQ(changed(kept, test::TreeOf(before)), QStringList());
    EXPECT_EQ(changed(thumbnails, test::TreeOf(ctx->global.CoverCacheFolder)), QStringList());
    EXPECT_EQ(test::FolderEntries(copyTarget()), QStringList());
    EXPECT_EQ(listed(), rows);
    EXPECT_EQ(stored(), rows);

    // Opened again, the folder is the library's: its own database, its own tracks.
    platform::DialogScript::Stop();  // the answers the command did not ask for
    platform::DialogScript::Start();
    platform::DialogScript::QueueAnswer({root});
    trigger("mnu_Library_Open");
    EXPECT_EQ(ctx->global.LibraryFolder, root);
    EXPECT_EQ(ctx->Library.FolderGone(), "");
    QStringList paths;
    for (const LibraryRow& r : listed())
        paths << r.Path();
    paths.sort();
    EXPECT_EQ(paths, QStringList({root + "/in/t1.mp3", root + "/in/t2.mp3", root + "/in/t3.mp3"}));
}

std::vector<Case> everyWriter()
{
    const struct {
        const char* name;
        Writer writer;
        const char* title;
    } writers[] = {
        {"RenameAll", Writer::RenameAll, "Rename failure"},
        {"RelocateAll", Writer::RelocateAll, "Relocate failure"},
        {"RemoveSelection", Writer::RemoveSelection, "Remove failure"},
        {"CopySelection", Writer::CopySelection, "Copy failure"},
        {"ImportTrack", Writer::ImportTrack, "Import failure"},
        {"ImportFolder", Writer::ImportFolder, "Import failure"},
        {"QuickRetag", Writer::QuickRetag, "Tag update error"},
        {"TagSelection", Writer::TagSelection, "Tag update error"},
        {"AlbumWrite", Writer::AlbumWrite, "Tag update error"},
        {"TagPanelWrite", Writer::TagPanelWrite, "Tag update error"},
        {"Tag1PanelWrite", Writer::Tag1PanelWrite, "Tag update error"},
        {"FilenameTagWrite", Writer::FilenameTagWrite, "Tag update error"},
        {"FilenameTagFolderWrite", Writer::FilenameTagFolderWrite, "Tag update error"},
        {"RipToLibrary", Writer::RipToLibrary, "CD Ripper"},
    };
    std::vector<Case> cases;
    for (const auto& w : writers) {
        cases.push_back({w.name, w.writer, w.title, Restore::MovedAside});
        cases.push_back({w.name, w.writer, w.title, Restore::RemovedAndCopied});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, RestoredFolder, ::testing::ValuesIn(everyWriter()),
                         [](const ::testing::TestParamInfo<Case>& p) {
                             return std::string(p.param.name)
                                    + (p.param.restore == Restore::MovedAside ? "MovedAside" : "RemovedAndCopied");
                         });

}  // namespace
