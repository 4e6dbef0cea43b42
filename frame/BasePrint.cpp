// The Library menu's print jobs: the main window hands its list's rows, the selected row, its
// progress panel and its lock to the album-sheet jobs.
#include "frame/Base.h"

#include "printing/AlbumSheets.h"
#include "printing/PrintTracks.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QTreeView>

namespace songdeck::frame {

using printing::PrintJob;

void Base::ConnectPrintMenu()
{
    // Each entry maps a Print submenu action's name to the handler that picks its PrintJob.
    const std::pair<const char*, void (Base::*)()> items[] = {
        {"mnu_Library_Print_CurrentAlbum", &Base::mnu_Library_Print_CurrentAlbum_Click},
        {"mnu_Library_Print_CurrentArtistAlbums", &Base::mnu_Library_Print_CurrentArtistAlbums_Click},
        {"mnu_Library_Print_ArtistAlbums", &Base::mnu_Library_Print_ArtistAlbums_Click},
        {"mnu_Library_Print_VariousArtistsAlbums", &Base::mnu_Library_Print_VariousArtistsAlbums_Click},
        {"mnu_Library_Print_All", &Base::mnu_Library_Print_All_Click},
    };
    for (auto [name, handler] : items)
        connect(MenuItem(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] { (this->*handler)(); });
}

void Base::mnu_Library_Print_CurrentAlbum_Click()
{
    PrintAlbumSheets(PrintJob::CurrentAlbum);
}
void Base::mnu_Library_Print_CurrentArtistAlbums_Click()
{
    PrintAlbumSheets(PrintJob::CurrentArtistAlbums);
}
void Base::mnu_Library_Print_ArtistAlbums_Click()
{
    PrintAlbumSheets(PrintJob::ArtistAlbums);
}
void Base::mnu_Library_Print_VariousArtistsAlbums_Click()
{
    PrintAlbumSheets(PrintJob::VariousArtistsAlbums);
}
void Base::mnu_Library_Print_All_Click()
{
    PrintAlbumSheets(PrintJob::AllAlbums);
}

// Each print handler arrives here with its job. The rows of the list and the chosen row are
// gathered and handed, with a progress context, to printing::PrintAlbumSheets.
void Base::PrintAlbumSheets(PrintJob job)
{
    const QAbstractItemModel* model = MP3_List->model();
    // With no model, or an empty list, nothing is printed and no progress shows.
    if (!model || model->rowCount() == 0)
        return;
    // The row the user last selected.
    int current = MP3_List->currentIndex().row();
    // Without a current index, the first selected index is used. With neither, current stays -1
    // and is passed on as -1.
    if (current < 0 && MP3_List->selectionModel()) {
        const QModelIndexList selected = MP3_List->selectionModel()->selectedIndexes();
        if (!selected.isEmpty())
            current = selected.constFirst().row();
    }

    printing::PrintProgress progress;
    progress.DisableMainWindow = [this] { DisableMainWindow(); };
    progress.EnableMainWindow = [this] { EnableMainWindow(); };
    // Showing the shield also shows the progress bar. Hiding it hides only the shield, so the bar
    // keeps whatever visibility it had.
    progress.ShowShield = [this](bool shown) {
        if (shown)
            ProgressBar1->setVisible(true);
        LibShield->setVisible(shown);
    };
    // repaint paints the label at once instead of waiting for the event loop, so the text changes
    // while the job is still running.
    progress.Phase = [this](const QString& text) {
        Label17->setText(text);
        Label17->repaint();
    };
    progress.Item = [this](const QString& text) {
        Label18->setText(text);
        Label18->repaint();
    };
    progress.Range = [this](int minimum, int maximum) { ProgressBar1->setRange(minimum, maximum); };
    progress.Value = [this](int value) { ProgressBar1->setValue(value); };

    // The progress callbacks are moved into the context. They capture this, so they must not be
    // called once the window is gone.
    printing::PrintContext context{ctx_.Engine, ctx_.Printing, g_.DataFolder, this, std::move(progress), &ctx_.Jobs};
    printing::PrintAlbumSheets(job, printing::LibraryListRows(*model), current, context);
}

}  // namespace songdeck::frame
