// The main window's library commands and its side of the library's long jobs. The work itself is
// library::TrackLibrary's; the handlers only hand it over.
#include "frame/Base.h"

#include "frame/Options.h"
#include "platform/Helpers.h"
#include "platform/JobFiber.h"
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

// A library was opened, made or cleared: MP3 rips go into the open library when the user chose so
// for libraries (never without one), and the Options dialog and an open ripper window show where
// the next rip goes.
void followLibraryRipTarget(Global& g, Options& options, const ripping::RipperState& ripper)
{
    g.LoadRipToLibrary();
    options.ShowRipSettings();
    ripper.ShowRipTarget(g.Rip);
}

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
        connect(MenuItem(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] { (this->*handler)(); });
}

// ---- commands ----

void Base::mnu_Library_Open_Click()
{
    ctx_.Library.OpenLibrary();
}

void Base::LoadLibrary()
{
    ctx_.Library.LoadLibrary();
}

void Base::mnu_Library_Clear_Click()
{
    if (!ctx_.Library.ClearLibrary())
        return;
    followLibraryRipTarget(g_, *options_, ctx_.Ripper);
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

void Base::MP3_List_ColumnClick(int column)
{
    ctx_.Library.MP3_List_ColumnClick(column);
}

// ---- library::JobUi ----

void Base::Lock()
{
    DisableMainWindow();
    // The job's first event round is never skipped: the window shows the lock and the panel at
    // once, and a window opened then finds the job running beside it.
    jobEvents_.invalidate();
}

void Base::Unlock()
{
    EnableMainWindow();
}

void Base::ShowProgress(bool visible)
{
    LibShield->setVisible(visible);
    if (visible)
        LibShield->raise();
}

void Base::ShowProgressBar(bool visible)
{
    ProgressBar1->setVisible(visible);
}

// The phase, the item and the bar always describe the same item: each takes what the job tells
// it at once, and all three are painted together whenever the window paints (in the job's event
// rounds, or under a box that asks about the item at hand), so a job's last item is what it ends
// showing.
void Base::SetPhase(const QString& text)
{
    if (Label17->text() != text)
        Label17->setText(text);
}

void Base::SetItem(const QString& text)
{
    if (Label18->text() != text)
        Label18->setText(text);
}

void Base::SetProgress(qint64 value, qint64 maximum)
{
    // A range of 0 to 0 would show a busy bar: a job of a single step (or none) at its step is
    // complete.
    const int top = int(std::clamp<qint64>(maximum, 1, INT_MAX));
    const int at = maximum <= 0 ? (value >= maximum ? top : 0) : int(std::clamp<qint64>(value, 0, top));
    if (ProgressBar1->maximum() == top && ProgressBar1->value() == at)
        return;
    // The bar would paint itself at once, ahead of the two lines: it is painted with them.
    ProgressBar1->setUpdatesEnabled(false);
    if (ProgressBar1->maximum() != top)
        ProgressBar1->setRange(0, top);
    ProgressBar1->setValue(at);
    ProgressBar1->setUpdatesEnabled(true);
}

void Base::ProcessEvents()
{
    if (jobEvents_.isValid() && !jobEvents_.hasExpired(JobEventInterval))
        return;
    platform::JobFiber::ProcessEvents();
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
    followLibraryRipTarget(g_, *options_, ctx_.Ripper);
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
    followLibraryRipTarget(g_, *options_, ctx_.Ripper);
    g_.OptionsLoading = false;
}

void Base::ShowSelectedTrack()
{
    MP3_List_Click();
}

void Base::ScrollToRow(int row)
{
    MP3_List->scrollTo(LibraryModel->index(row, 0));
}

void Base::FocusList()
{
    MP3_List->setFocus();
}

void Base::RequestMenuUpdate()
{
    MenusNeedUpdate = true;
}

}  // namespace songdeck::frame
