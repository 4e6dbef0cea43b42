// The Library menu's print items run the print jobs over whatever model the library list shows.
#include "StartedBase.h"

#include "library/LibraryRow.h"
#include "platform/PrintDialog.h"
#include "platform/PrinterSpooler.h"
#include "support/Mp3Fixtures.h"
#include "support/PdfPages.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTreeView>

using namespace songdeck;
using frame::Base;
using platform::PrintDialogAnswer;
namespace PrintDialogScript = platform::PrintDialogScript;

namespace {

// Each test starts the scripted print dialog after the base set-up and stops it before the base
// tear-down, the reverse order on the way out, so answers queued in one test do not reach another.
class PrintMenu : public test::StartedBase {
protected:
    void SetUp() override
    {
        StartedBase::SetUp();
        PrintDialogScript::Start();
    }
    void TearDown() override
    {
        PrintDialogScript::Stop();
        StartedBase::TearDown();
    }

    // A list model of the library's 13 columns; rows are artist, album, track, VA.
    QStandardItemModel* listOf(const QList<QStringList>& rows)
    {
        // The model is parented to the started main window, so it goes away with it; each row
        // given must hold four strings (artist, album, track, VA) or the indexing below runs past
        // its end.
        auto* model = new QStandardItemModel(0, library::LibraryColumnCount, base.get());
        for (const QStringList& r : rows) {
            QStringList columns(library::LibraryColumnCount);
            // The file name joins artist and track, so {"Band", "Second", "2", "No"} becomes
            // "Band2.mp3".
            columns[library::ColFileName] = r[0] + r[2] + ".mp3";
            columns[library::ColArtist] = r[0];
            columns[library::ColAlbum] = r[1];
            columns[library::ColTrack] = r[2];
            columns[library::ColTitle] = "Title " + r[2];
            columns[library::ColTime] = "2:00";
            columns[library::ColVA] = r[3];
            columns[library::ColFolder] = home.path();
            QList<QStandardItem*> items;
            for (const QString& c : columns)
                items << new QStandardItem(c);
            model->appendRow(items);
        }
        // Replacing the list's model is what makes the print commands read these rows instead of
        // the library's own.
        base->MP3_List->setModel(model);
        return model;
    }

    // Two printers with Office as the default; a test only puts this spooler into the context
    // after start() has made it.
    std::shared_ptr<platform::ScriptedSpooler> spooler =
        std::make_shared<platform::ScriptedSpooler>(QStringList{"Office", "Laser"}, "Office");
    QString pdf() const { return home.path() + "/sheets.pdf"; }
};

TEST_F(PrintMenu, AllAlbumsPrintsFromTheMenuAndLeavesTheWindowUnlocked)
{
    SONGDECK_REQUIRE_TOOLS("pdftotext");
    Base& w = start();
    ctx->Printing.Spooler = spooler;
    // Track 2 of "Second" comes before track 1 here, so the page showing 01 before 02 proves the
    // print sorts tracks within an album.
    listOf({{"Band", "Second", "2", "No"}, {"Various", "Hits", "1", "Yes"}, {"Band", "Second", "1", "No"}});
    // The answer picks the Laser printer and still writes the pages to pdf(), which the test then
    // reads back.
    PrintDialogScript::QueueAnswer(PrintDialogAnswer::Printer("Laser", pdf()));

    w.MenuItem("mnu_Library_Print_All")->trigger();

    ASSERT_EQ(PrintDialogScript::Shown().size(), 1);
    EXPECT_EQ(PrintDialogScript::Shown()[0].owner, &w);
    const auto pages = test::ReadPdfPages(pdf());
    ASSERT_TRUE(pages && pages->size() == 1);
    // The artist album first (no genre or year in these rows), then the various-artists album.
    EXPECT_EQ(pages->at(0).strings().mid(0, 8),
              QStringList({"Band", "Second", "01", "Title 1", "2:00", "02", "Title 2", "2:00"}));
    EXPECT_TRUE(pages->at(0).find("Hits"));
    EXPECT_TRUE(pages->at(0).find("Various Artists"));

    // One various-artists row: no sort, so the phase line keeps the first pass's last text.
    EXPECT_EQ(w.Label17->text(), "Reading Library: Sorting Albums from Band");
    EXPECT_EQ(w.Label18->text(), "");
    EXPECT_FALSE(w.LibShield->isVisible());
    EXPECT_TRUE(w.TopMenu("mnu_library")->menuAction()->isEnabled());
    EXPECT_TRUE(w.LibraryFrame->isEnabled());
    // The chosen printer is made the default for the job and Office is then put back, so the
    // spooler ends where it started.
    EXPECT_EQ(spooler->DefaultRequests, QStringList({"Laser", "Office"}));
    EXPECT_EQ(spooler->DefaultPrinter(), "Office");
    EXPECT_FALSE(QFile::exists(dataFolder() + "PrintCover.jpg"));
}

TEST_F(PrintMenu, TheCurrentAlbumIsTheSelectedRowsAlbum)
{
    SONGDECK_REQUIRE_TOOLS("pdftotext");
    Base& w = start();
    ctx->Printing.Spooler = spooler;
    QStandardItemModel* model = listOf({{"Band", "First", "1", "No"}, {"Band", "Second", "1", "No"}});
    // Row 1 is the "Second" album, so only that album may appear on the page and "First" must not.
    w.MP3_List->setCurrentIndex(model->index(1, 0));
    // A print to file picks no printer, which is why no default change is asked for below.
    PrintDialogScript::QueueAnswer(PrintDialogAnswer::ToFile(pdf()));

    w.MenuItem("mnu_Library_Print_CurrentAlbum")->trigger();

    const auto pages = test::ReadPdfPages(pdf());
    ASSERT_TRUE(pages && pages->size() == 1);
    EXPECT_TRUE(pages->at(0).find("Second"));
    EXPECT_FALSE(pages->at(0).find("First"));
    EXPECT_EQ(w.Label17->text(), "Collecting Tracks from current Album");
    EXPECT_TRUE(spooler->DefaultRequests.isEmpty());
}

TEST_F(PrintMenu, AnEmptyListShowsNoDialog)
{
    Base& w = start();
    ctx->Printing.Spooler = spooler;
    // With no rows at all, none of the five print items may open the dialog or a message, and the
    // Library menu must be left enabled.
    listOf({});
    for (const char* item :
         {"mnu_Library_Print_CurrentAlbum", "mnu_Library_Print_CurrentArtistAlbums", "mnu_Library_Print_ArtistAlbums",
          "mnu_Library_Print_VariousArtistsAlbums", "mnu_Library_Print_All"})
        w.MenuItem(item)->trigger();
    EXPECT_TRUE(PrintDialogScript::Shown().isEmpty());
    EXPECT_TRUE(platform::MessageScript::Shown().isEmpty());
    EXPECT_TRUE(w.TopMenu("mnu_library")->menuAction()->isEnabled());
}

}  // namespace
