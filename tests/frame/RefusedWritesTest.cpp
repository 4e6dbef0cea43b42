// Every writer of library rows, run through the main window against a library database that
// refuses writes (read-only, or on a full disk): list and table still agree, every row names its
// file, every file of the library has its row (or a box names it), and the user was told why.
#include "LibraryWriters.h"

#include "support/FailingDisk.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMenu>

using namespace songdeck;
using namespace songdeck::frame;
using library::LibraryRow;
using test::FailingDisk;
using test::FaultWords;
using test::Writer;

namespace {

struct Case {
    const char* name;
    Writer writer;
    FailingDisk::Fault how;
};

class RefusedWrites : public test::LibraryWriters, public ::testing::WithParamInterface<Case> {
protected:
    FailingDisk disk;  // under the library database the window opens
};

TEST_P(RefusedWrites, ListTableAndFilesAgreeAndTheUserIsTold)
{
    const Case& c = GetParam();
    openLibrary();
    disk.Set(c.how);
    run(c.writer);
    disk.Set(FailingDisk::Fault::None);

    const QList<LibraryRow> rows = listed();
    EXPECT_EQ(rows, stored());
    QStringList paths;
    for (const LibraryRow& r : rows) {
        EXPECT_TRUE(QFileInfo::exists(r.Path())) << r.Path().toStdString();
        paths << r.Path();
    }
    paths.sort();
    // A file without a row is one the box names (a ripped track is kept for the user).
    QStringList files;
    QDirIterator it(root, {"*.mp3"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!paths.contains(file) && !boxes().contains(file))
            files << file;
    }
    EXPECT_EQ(files, QStringList()) << "files without a row";
    EXPECT_EQ(ctx->global.LibraryTrackCount, rows.size());
    EXPECT_TRUE(boxes().contains(FaultWords(c.how))) << boxes().toStdString();
    // The tag writers wrote the files: only the rows stayed behind.
    EXPECT_FALSE(boxes().contains("could not be tagged")) << boxes().toStdString();
    EXPECT_TRUE(base->TopMenu("mnu_library")->menuAction()->isEnabled());
}

std::vector<Case> everyWriter()
{
    const std::pair<const char*, Writer> writers[] = {
        {"RenameAll", Writer::RenameAll},
        {"RelocateAll", Writer::RelocateAll},
        {"RemoveSelection", Writer::RemoveSelection},
        {"EraseSelection", Writer::EraseSelection},
        {"ImportTrack", Writer::ImportTrack},
        {"Refresh", Writer::Refresh},
        {"QuickRetag", Writer::QuickRetag},
        {"TagSelection", Writer::TagSelection},
        {"AlbumWrite", Writer::AlbumWrite},
        {"TagPanelWrite", Writer::TagPanelWrite},
        {"FilenameTagWrite", Writer::FilenameTagWrite},
        {"RipToLibrary", Writer::RipToLibrary},
    };
    std::vector<Case> cases;
    for (const auto& [name, writer] : writers) {
        cases.push_back({name, writer, FailingDisk::Fault::ReadOnly});
        cases.push_back({name, writer, FailingDisk::Fault::Full});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, RefusedWrites, ::testing::ValuesIn(everyWriter()),
                         [](const ::testing::TestParamInfo<Case>& p) {
                             return std::string(p.param.name)
                                    + (p.param.how == FailingDisk::Fault::ReadOnly ? "ReadOnly" : "DiskFull");
                         });

}  // namespace
