// Every writer of library rows, run through the main window against a library database that
// refuses writes (read-only, or on a full disk): list and table still agree, every row names its
// file, every file of the library has its row (or a box names it), and the user was told why.
#include "StartedBase.h"

#include "library/LibraryText.h"
#include "platform/InputBox.h"
#include "ripping/frmRipper.h"
#include "support/CueImages.h"
#include "support/FailingDisk.h"
#include "support/LibraryFixtures.h"
#include "tagedit/FilenameTag.h"
#include "tagedit/SuperTagging.h"

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

using namespace songdeck;
using namespace songdeck::frame;
namespace MessageScript = platform::MessageScript;
namespace DialogScript = platform::DialogScript;
using library::LibraryRow;
using test::FailingDisk;
using test::FaultWords;

namespace {

enum class Writer {
    RenameAll,
    RelocateAll,
    RemoveSelection,
    EraseSelection,
    ImportTrack,
    Refresh,
    QuickRetag,
    TagSelection,
    AlbumWrite,
    TagPanelWrite,
    FilenameTagWrite,
    RipToLibrary,
};

struct Case {
    const char* name;
    Writer writer;
    FailingDisk::Fault how;
};

class RefusedWrites : public test::StartedBase, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        StartedBase::SetUp();
        platform::InputScript::Start();
    }
    void TearDown() override
    {
        platform::InputScript::Stop();
        StartedBase::TearDown();
    }
    void openLibrary()
    {
        start();
        root = home.path() + "/Music";
        for (int i = 1; i <= 3; ++i)
            test::WriteTrack(QString("%1/in/t%2.mp3").arg(root).arg(i),
                             test::Song("Artist One", "First", QString::number(i), QString("Song %1").arg(i)));
        DialogScript::QueueAnswer({root});
        base->MenuItem("mnu_Library_Open")->trigger();
        ASSERT_EQ(ctx->Library.List().Count(), 3);
        MessageScript::Stop();
        MessageScript::Start();
    }
    void trigger(const char* item)
    {
        base->UpdateMenuStates();
        base->MenuItem(QString::fromLatin1(item))->trigger();
    }
    void selectAll()
    {
        ctx->Library.SelectRow(0);
        base->MP3_List->selectAll();
    }
    void run(Writer writer)
    {
        Base& w = *base;
        switch (writer) {
        case Writer::RenameAll:
            ctx->Library.SelectRow(0);
            trigger("mnu_Library_Rename_All");
            break;
        case Writer::RelocateAll:
            ctx->Library.SelectRow(0);
            trigger("mnu_Library_Relocate_All");
            break;
        case Writer::RemoveSelection:
            selectAll();
            trigger("mnu_Remove_Selection");
            break;
        case Writer::EraseSelection:
            selectAll();
            trigger("mnu_Erase_Selection");
            break;
        case Writer::ImportTrack:
            DialogScript::QueueAnswer(
                {test::WriteTrack(home.path() + "/Incoming/new.mp3", test::Song("Solo", "Debut", "1", "New"))});
            trigger("mnu_Import_Track");
            break;
        case Writer::Refresh:
            // A changed file to read again and a new one to add.
            test::WriteTrack(root + "/in/t2.mp3", test::Song("Artist One", "First", "2", "Song Two Again"));
            test::WriteTrack(root + "/in/t4.mp3", test::Song("Artist One", "First", "4", "Song 4"));
            ctx->Library.SelectRow(0);
            trigger("mnu_Library_Refresh");
            break;
        case Writer::QuickRetag:
            ctx->Library.SelectRow(0);
            trigger("mnu_Tag_QRetag_All");
            break;
        case Writer::TagSelection:
            selectAll();
            platform::InputScript::QueueAnswer("Selected Artist");
            trigger("mnu_Tag_Selection_Artist");
            break;
        case Writer::AlbumWrite:
            selectAll();
            QTimer::singleShot(0, base.get(), [this] {
                tagedit::SuperTagging* album = base->SuperTaggingWindow();
                album->TextAlbum->setText("Album Written");
                album->CommandOK->click();
            });
            w.cmdAlbumTag_Click();
            break;
        case Writer::TagPanelWrite:
            ctx->Library.SelectRow(0);
            w.MP3_List_Click();
            w.Tag2_Text_Artist->setText("New Artist");
            w.Command_Write_Tag2->click();
            break;
        case Writer::FilenameTagWrite: {
            trigger("mnu_Extra_Filename_Tag");
            ctx->Library.SelectRow(0);
            w.MP3_List_Click();
            tagedit::FtFields fields;
            fields.Artist = "Named Artist";
            fields.Album = "First";
            fields.Title = "Named";
            w.FilenameTagWindow()->Tagger.Write(fields, tagedit::FtTagVersions::V2Only);
            break;
        }
        case Writer::RipToLibrary: {
            const test::CueImage disc = test::MakeCueImage(home.path(), "disc", {{true, 150}});
            ctx->ListCdDrives = [disc] { return QStringList{disc.CuePath}; };
            ctx->global.Rip.RipAs = 0;
            ctx->global.Rip.RipMp3ToLibrary = true;
            trigger("mnu_Extra_Rip");
            ripping::frmRipper* ripper = w.RipperWindow.get();
            ASSERT_NE(ripper, nullptr);
            ripper->Combo_CD_Drives->setCurrentIndex(0);
            ripper->Combo_CD_Drives_Click();
            QCoreApplication::processEvents();
            ripper->LabelArtist->setText("Band");
            ripper->LabelAlbum->setText("Record");
            ripper->CommandRip->click();
            break;
        }
        }
    }
    // Every row of the list and of the table, by ID.
    QList<LibraryRow> listed()
    {
        QList<LibraryRow> rows;
        for (int i = 0; i < ctx->Library.List().Count(); ++i)
            rows << ctx->Library.List().Row(i);
        std::sort(rows.begin(), rows.end(), [](const LibraryRow& a, const LibraryRow& b) { return a.ID < b.ID; });
        return rows;
    }
    QList<LibraryRow> stored()
    {
        QList<LibraryRow> rows;
        ctx->Library.Database().ReadAll([&](LibraryRow& r) { rows << r; });
        return rows;
    }
    QString boxes()
    {
        QStringList all;
        for (const auto& b : MessageScript::Shown())
            all << b.title + ": " + b.text;
        return all.join("\n");
    }

    FailingDisk disk;  // under the library database the window opens
    QString root;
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
