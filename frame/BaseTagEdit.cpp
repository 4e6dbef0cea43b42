// Base's handlers of the tag editing panels and the taggers; they hand the work to tagedit/.
#include "frame/Base.h"

#include "library/LibraryRow.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "tagedit/FilenameTag.h"

#include <QAction>
#include <QTreeView>

namespace songdeck::frame {

void Base::connectTagEditCommands()
{
    connect(MenuItem(QStringLiteral("mnu_Extra_Filename_Tag")), &QAction::triggered, this,
            [this] { mnu_Extra_Filename_Tag_Click(); });
    connect(MP3_List, &QAbstractItemView::clicked, this, [this] { MP3_List_Click(); });
}

tagedit::FilenameTag* Base::FilenameTagWindow()
{
    if (!filenameTag_) {
        filenameTag_ = new tagedit::FilenameTag(ctx_.Engine, g_, ctx_.TagEdit, this);
        filenameTag_->LibraryList = MP3_List;
        filenameTag_->Tagger.TrackWritten = [this](const tagedit::FtWrittenTrack& track) {
            FilenameTagTrackWritten(track);
        };
        connect(filenameTag_, &tagedit::FilenameTag::Closed, this,
                [this] { MenuItem(QStringLiteral("mnu_Extra_Filename_Tag"))->setEnabled(true); });
    }
    return filenameTag_;
}

void Base::mnu_Extra_Filename_Tag_Click()
{
    MenuItem(QStringLiteral("mnu_Extra_Filename_Tag"))->setEnabled(false);
    FilenameTagWindow()->Open();
}

void Base::MP3_List_Click()
{
    const QModelIndex current = MP3_List->currentIndex();
    if (!current.isValid())
        return;
    const QAbstractItemModel* list = MP3_List->model();
    const int row = current.row();
    const QString folder = list->data(list->index(row, library::ColFolder)).toString();
    const QString file = list->data(list->index(row, library::ColFileName)).toString();
    const QString path = AddBackslash(folder) + file;
    if (!FileExists(path)) {
        platform::MessageBox(path, platform::MsgButtons::Ok, QStringLiteral("File not found"));
        return;
    }
    // The tag panels are filled here with the tag editors.
    ShowMpegInfo(path);
    if (ctx_.TagEdit.FilenameTagActive) {
        tagedit::FilenameTag* window = FilenameTagWindow();
        window->InitFilenameTag(path, folder, file, true, row + 1);
        window->activateWindow();
        window->setFocus();
    }
}

void Base::FilenameTagTrackWritten(const tagedit::FtWrittenTrack& Track)
{
    // TO CONNECT with the library's writers and the playlist: the first library row whose path
    // is Track.Path gets the new values (Track.TagV2Written) or only the file's new date and
    // length (UpdateLibraryEntree), its database row the same by the row's ID (UpdateRecord), and
    // the first playlist entry of that path its artist, album, title and time (RefreshPlaylistRow,
    // only when Track.TagV2Written).
    Q_UNUSED(Track);
}

}  // namespace songdeck::frame
