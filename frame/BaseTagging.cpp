// Base's handlers of the taggers that write many tracks: Tracks > Tag Selection, Tracks > Quick
// Retag and the ID3v2.3 panel's album commands. They hand the work to tagedit::LibraryTagger.
#include "frame/Base.h"

#include "platform/MessageBox.h"
#include "tagedit/LibraryTagger.h"
#include "tagedit/SuperTagging.h"
#include "tagedit/TagPanelEditor.h"
#include "tagedit/frmGenre.h"

#include <QAction>
#include <QPushButton>
#include <QTreeView>
#include <numeric>

namespace songdeck::frame {

using tagedit::TagField;

// Each table entry ties a menu item, found by its object name, to a handler; the lambda calls the
// stored member pointer on this, and passing this as context ends the connections when Base is
// destroyed. The two buttons are wired separately because they emit clicked, not triggered.
void Base::connectTaggingCommands()
{
    const std::pair<const char*, void (Base::*)()> items[] = {
        {"mnu_Tag_Selection_Artist", &Base::mnu_Tag_Selection_Artist_Click},
        {"mnu_Tag_Selection_Album", &Base::mnu_Tag_Selection_Album_Click},
        {"mnu_Tag_Selection_Year", &Base::mnu_Tag_Selection_Year_Click},
        {"mnu_Tag_Selection_Genre", &Base::mnu_Tag_Selection_Genre_Click},
        {"mnu_Tag_Selection_VA_On", &Base::mnu_Tag_Selection_VA_On_Click},
        {"mnu_Tag_Selection_VA_Off", &Base::mnu_Tag_Selection_VA_Off_Click},
        {"mnu_Tag_Selection_Cover", &Base::mnu_Tag_Selection_Cover_Click},
        {"mnu_Tag_QRetag_Track", &Base::mnu_Tag_QRetag_Track_Click},
        {"mnu_Tag_QRetag_Selection", &Base::mnu_Tag_QRetag_Selection_Click},
        {"mnu_Tag_QRetag_All", &Base::mnu_Tag_QRetag_All_Click},
    };
    for (auto [name, handler] : items)
        connect(MenuItem(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] { (this->*handler)(); });
    connect(CommandSuperTag, &QPushButton::clicked, this, [this] { CommandSuperTag_Click(); });
    connect(cmdAlbumTag, &QPushButton::clicked, this, [this] { cmdAlbumTag_Click(); });
}

std::vector<int> Base::CollectSelectedTracks()
{
    // The row list comes from the tagger, so the menu commands and the album checks below read the
    // selection the same way.
    return tagger_->CollectSelectedTracks();
}

// Refreshes the tag panels only when the written paths include the track they show, e.g. written
// {a.mp3, b.mp3} with a.mp3 shown reloads it, and b.mp3 alone leaves it. An empty shown path means
// there is nothing to refresh.
void Base::afterTagging(const QStringList& written)
{
    const QString shown = tagPanels_->ShownPath();
    if (shown.isEmpty() || !written.contains(shown))
        return;
    // The panels would otherwise show, and a Write would put back, the values the track had.
    showTrack(tagPanels_->ShowTrack(shown, ctx_.TagEdit.TagPanelIndex, ctx_.TagEdit.TagPanelID));
    // Runs after the panels are reloaded, for the same path.
    ShowMpegInfo(shown);
}

// ---- Tag Selection ----

void Base::mnu_Tag_Selection_Artist_Click()
{
    // Artist, Album, Year, Genre and Cover pass this window and the genre window to the tagger as
    // the dialog context.
    tagger_->TagSelection(TagField::Artist, CollectSelectedTracks(), this, *frmGenreWindow());
}

void Base::mnu_Tag_Selection_Album_Click()
{
    tagger_->TagSelection(TagField::Album, CollectSelectedTracks(), this, *frmGenreWindow());
}

void Base::mnu_Tag_Selection_Year_Click()
{
    tagger_->TagSelection(TagField::Year, CollectSelectedTracks(), this, *frmGenreWindow());
}

void Base::mnu_Tag_Selection_Genre_Click()
{
    tagger_->TagSelection(TagField::Genre, CollectSelectedTracks(), this, *frmGenreWindow());
}

void Base::mnu_Tag_Selection_VA_On_Click()
{
    // VA takes a fixed value, so it goes through TagSelectionValue without any dialog context,
    // unlike the other selection commands.
    tagger_->TagSelectionValue(TagField::VA, QStringLiteral("On"), CollectSelectedTracks());
}

void Base::mnu_Tag_Selection_VA_Off_Click()
{
    tagger_->TagSelectionValue(TagField::VA, QStringLiteral("Off"), CollectSelectedTracks());
}

void Base::mnu_Tag_Selection_Cover_Click()
{
    tagger_->TagSelection(TagField::Cover, CollectSelectedTracks(), this, *frmGenreWindow());
}

// ---- quick re-tagging: each command that runs shows the current track again ----

void Base::mnu_Tag_QRetag_Track_Click()
{
    // Only the current row is retagged, even when more rows are selected.
    const QModelIndex current = MP3_List->currentIndex();
    if (!current.isValid())
        return;
    tagger_->QuickRetag({current.row()});
    // Re-runs the list click so the current track's panels show the new tags.
    MP3_List_Click();
}

void Base::mnu_Tag_QRetag_Selection_Click()
{
    // A current row is required even though the work uses the whole selection.
    if (!MP3_List->currentIndex().isValid())
        return;
    tagger_->QuickRetag(CollectSelectedTracks());
    MP3_List_Click();
}

void Base::mnu_Tag_QRetag_All_Click()
{
    const int count = LibraryModel->rowCount();
    if (!MP3_List->currentIndex().isValid() || count == 0)
        return;
    // Builds every row index, e.g. count 3 gives {0, 1, 2}; the earlier return on zero rows keeps
    // the vector from being empty.
    std::vector<int> rows(static_cast<size_t>(count));
    std::iota(rows.begin(), rows.end(), 0);
    tagger_->QuickRetag(rows, QStringLiteral("Retagging all Files..."), QStringLiteral("Retagging Track "));
    MP3_List_Click();
}

// ---- albums ----

void Base::CommandSuperTag_Click()
{
    if (!MP3_List->currentIndex().isValid() || LibraryModel->rowCount() == 0)
        return;
    // An album of one track is no album: the dialog opens for two or more.
    if (tagger_->SelectedRows().size() < 2) {
        platform::MessageBox(QStringLiteral("Use [Shift] and/or [Ctrl] keys in combination with [Up] [Down] or mouse "
                                            "to make multiple selection in library list."),
                             platform::MsgButtons::Ok, QStringLiteral("Multiple file selection required"));
        return;
    }
    // The same album window serves both this command and cmdAlbumTag_Click; Written is read only
    // after Open returns.
    tagedit::SuperTagging* window = SuperTaggingWindow();
    window->Open();
    afterTagging(window->Written);
}

void Base::cmdAlbumTag_Click()
{
    const QModelIndex current = MP3_List->currentIndex();
    // The && short-circuits, so SelectAlbum runs only with a valid current row; a false result
    // leaves the window closed.
    if (!current.isValid() || !tagger_->SelectAlbum(current.row()))
        return;
    // The current index is read again after SelectAlbum, so the scroll follows the selection it
    // made.
    MP3_List->scrollTo(MP3_List->currentIndex());
    tagedit::SuperTagging* window = SuperTaggingWindow();
    window->Open();
    afterTagging(window->Written);
}

}  // namespace songdeck::frame
