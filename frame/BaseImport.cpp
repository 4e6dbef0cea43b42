// Base's Library > Refresh and Tracks > Import commands; the work is library::TrackLibrary's
// (refresh) and library::TrackImporter's (import).
#include "frame/Base.h"

#include "library/TrackLibrary.h"

#include <QAction>

namespace songdeck::frame {

void Base::connectImportCommands()
{
    importer_ = std::make_unique<library::TrackImporter>(ctx_.Library, *files_, g_, ctx_.Engine);
    importer_->SetJobUi(this);
    importer_->SetHost(this);
    importer_->SetDialogOwner(this);

    const std::pair<const char*, void (Base::*)()> commands[] = {
        {"mnu_Library_Refresh", &Base::mnu_Library_Refresh_Click},
        {"mnu_Import_Track", &Base::mnu_Import_Track_Click},
        {"mnu_Import_Folder", &Base::mnu_Import_Folder_Click},
        {"mnu_Import_Tree", &Base::mnu_Import_Tree_Click},
    };
    for (auto [name, handler] : commands)
        connect(MenuItem(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] { (this->*handler)(); });
}

void Base::mnu_Library_Refresh_Click()
{
    ctx_.Library.RefreshLibrary();
}

// An import whose file or folder lies inside the library offers Refresh instead.
void Base::mnu_Import_Track_Click()
{
    if (importer_->ImportTrackCommand() == library::TrackImporter::Next::Refresh)
        mnu_Library_Refresh_Click();
}

void Base::mnu_Import_Folder_Click()
{
    if (importer_->ImportFolderCommand(false) == library::TrackImporter::Next::Refresh)
        mnu_Library_Refresh_Click();
}

void Base::mnu_Import_Tree_Click()
{
    if (importer_->ImportFolderCommand(true) == library::TrackImporter::Next::Refresh)
        mnu_Library_Refresh_Click();
}

}  // namespace songdeck::frame
