// The main window's library commands and its side of the library's long jobs. The work itself is
// library::TrackLibrary's; the handlers only hand it over.
#include "frame/Base.h"

#include "frame/Options.h"
#include "platform/FileDialogs.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeView>

namespace songdeck::frame {
namespace {

// Pending events are handled at most this often while a job runs.
constexpr int JobEventInterval = 30;

}  // namespace

void Base::setupLibrary()
{
    library::TrackLibrary& library = ctx_.Library;
    library.SetJobUi(this);
    library.SetHost(this);
    connect(this, &QObject::destroyed, [&library] {  // the library outlives the window
        library.SetJobUi(nullptr);
        library.SetHost(nullptr);
    });

    QHeaderView* header = MP3_List->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) { MP3_List_ColumnClick(section); });
    connect(LibraryModel, &library::LibraryListModel::sorted, header,
            [header](int column, Qt::SortOrder order) { header->setSortIndicator(column, order); });

    const std::pair<const char*, void (Base::*)()> commands[] = {
        {"mnu_Library_Open", &Base::mnu_Library_Open_Click},
        {"mnu_Library_Clear", &Base::mnu_Library_Clear_Click},
        {"mnu_Library_Sort", &Base::mnu_Library_Sort_Click},
        {"mnu_Library_Find", &Base::mnu_Library_Find_Click},
    };
    for (auto [name, handler] : commands)
        connect(MenuItem(QString::fromLatin1(name)), &QAction::triggered, this, [this, handler] { (this->*handler)(); });
}

// ---- commands ----

void Base::mnu_Library_Open_Click() { ctx_.Library.OpenLibraryFolder(platform::BrowseForFolder()); }

void Base::LoadLibrary() { ctx_.Library.LoadLibrary(); }

void Base::mnu_Library_Clear_Click()
{
    ctx_.Library.ClearLibrary();
    showMpegDisplay(tagengine::MpegDisplay());  // the captions the panel shows without a track
    clearTagPanels();
}

void Base::mnu_Library_Sort_Click()
{
    library::TrackLibrary& library = ctx_.Library;
    if (library.List().Count() == 0)
        return;
    const int selected = library.SelectedRow();
    const QString name = selected >= 0 ? library.List().Row(selected).FileName : QString();
    library.SortLibraryIfNotEmpty();
    library.MP3Find(name, 0, 1, true);
}

void Base::mnu_Library_Find_Click()
{
    MenuItem(QStringLiteral("mnu_Library_Find"))->setEnabled(false);
    ctx_.Searches.ResetSearchLevel2();
    SearchBox->show();
    SearchBox->raise();
}

void Base::MP3_List_ColumnClick(int column) { ctx_.Library.MP3_List_ColumnClick(column); }

// ---- library::JobUi ----

void Base::Lock() { DisableMainWindow(); }

void Base::Unlock() { EnableMainWindow(); }

void Base::ShowProgress(bool visible)
{
    showJobProgress();
    LibShield->setVisible(visible);
    if (visible)
        LibShield->raise();
}

void Base::ShowProgressBar(bool visible) { ProgressBar1->setVisible(visible); }

void Base::SetPhase(const QString& text) { Label17->setText(text); }

// The item text and the bar change with every item of a job, the bar repainting itself at
// once: they are shown when the window gets to handle its events.
void Base::SetItem(const QString& text) { jobItem_ = text; }

void Base::SetProgress(qint64 value, qint64 maximum)
{
    jobValue_ = value;
    jobMaximum_ = maximum;
}

void Base::showJobProgress()
{
    if (Label18->text() != jobItem_)
        Label18->setText(jobItem_);
    // A range of 0 to 0 would show a busy bar instead of a full one.
    const int top = int(std::clamp<qint64>(jobMaximum_, 1, INT_MAX));
    if (ProgressBar1->maximum() != top)
        ProgressBar1->setRange(0, top);
    ProgressBar1->setValue(int(std::clamp<qint64>(jobValue_, 0, top)));
}

void Base::ProcessEvents()
{
    if (jobEvents_.isValid() && !jobEvents_.hasExpired(JobEventInterval))
        return;
    showJobProgress();
    QCoreApplication::processEvents();
    jobEvents_.start();
}

// ---- library::LibraryHost ----

void Base::LoadLibraryOptions()
{
    g_.OptionsLoading = true;
    options_->LoadFilenamePatterns();
    options_->LoadFolderPatterns();
    options_->LoadTagOptions();
    options_->ShowFilenamePatterns();
    options_->ShowFolderPatterns();
    options_->ShowTagOptions();
    // MP3 rips go into the library when the user chose so for libraries.
    g_.LoadRipToLibrary();
    options_->ShowRipSettings();
    g_.OptionsLoading = false;
}

void Base::SetFactoryLibraryOptions()
{
    g_.OptionsLoading = true;
    options_->SetDefaultFilenamePatterns();
    options_->SetDefaultFolderPatterns();
    library::SaveFilenamePatterns(ctx_.Patterns, g_);
    library::SaveFolderPatterns(ctx_.Patterns, g_);
    options_->SetDefaultTagOptions();
    options_->AcceptTagOptions();
    g_.SaveTagOptions();
    g_.OptionsLoading = false;
}

void Base::ShowSelectedTrack() { MP3_List_Click(); }

void Base::ScrollToRow(int row) { MP3_List->scrollTo(LibraryModel->index(row, 0)); }

void Base::FocusList() { MP3_List->setFocus(); }

void Base::RequestMenuUpdate() { MenusNeedUpdate = true; }

}  // namespace songdeck::frame
