/*
 * Builds and runs the duplicate-scan dialog. It reads each playlist entry's artist and title from
 * the player's model, groups equal pairs with FindDuplicateGroups, and shows one group at a time
 * as a list with check boxes. Removing checked tracks deletes them through the player, then
 * rescans and picks the group to show next. The group texts, first positions, position lists and
 * shown rows are shared by all handlers and rebuilt by every scan. Form_Load must run before exec,
 * because it fills the groups and sets PlayerState::DuplicatesFound, which decides whether the
 * dialog opens at all.
 */
#include "playback/FrmScanDups.h"

#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "playback/DuplicateScan.h"
#include "playback/Player.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

namespace songdeck::playback {
namespace {

using platform::MessageBox;
using platform::MsgButtons;
using platform::MsgIcon;

// Joins the two lines of each message box text.
const QString CrLf = QStringLiteral("\r\n");

// Colours are given as the window's design states them: 0x00BBGGRR.
QColor bgr(unsigned value)
{
    // The low byte is red: 0x0080C0FF gives red 0xFF, green 0xC0, blue 0x80.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Changes one role in a copy of the widget's palette so the other roles keep their values, and
// turns on autoFillBackground for each widget it colours.
void colour(QWidget* w, QPalette::ColorRole role, unsigned value)
{
    QPalette p = w->palette();
    p.setColor(role, bgr(value));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace

FrmScanDups::FrmScanDups(Player& player, PlayerState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      player_(player),
      s_(state)
{
    setObjectName(QStringLiteral("FrmScanDups"));
    setWindowTitle(QStringLiteral("Scan (and remove) duplicate tracks from current playlist"));
    const double dpi = logicalDpiX();
    // Design sizes are in twips, 1440 to the inch: at 96 dpi, 1440 twips become 96 pixels.
    auto px = [dpi](double twips) { return int(std::lround(twips * dpi / 1440.0)); };
    auto place = [&px](QWidget* w, double left, double top, double width, double height) {
        w->setGeometry(px(left), px(top), px(width), px(height));
    };
    // At 96 dpi, 10230 by 8100 twips become 682 by 540 pixels.
    setFixedSize(px(10230), px(8100));
    colour(this, QPalette::Window, 0x0080C0FF);

    QFont bold = font();
    bold.setPointSizeF(9.75);
    bold.setBold(true);

    Text0 = new QPlainTextEdit(this);
    Text0->setObjectName(QStringLiteral("Text0"));
    Text0->setReadOnly(true);
    Text0->setFont(bold);
    place(Text0, 120, 120, 9975, 1215);

    List_Tracks = new QTreeWidget(this);
    List_Tracks->setObjectName(QStringLiteral("List_Tracks"));
    List_Tracks->setRootIsDecorated(false);
    List_Tracks->setAllColumnsShowFocus(true);
    List_Tracks->setHeaderLabels(
        {QStringLiteral("Artist"), QStringLiteral("Album"), QStringLiteral("Title"), QStringLiteral("Time")});
    // "Time" keeps its 1000 twips (or its text's width, if more) at the right edge; artist, album
    // and title share the rest of the list's width, whether or not a scroll bar takes some.
    QHeaderView* header = List_Tracks->header();
    header->setStretchLastSection(false);
    for (int i = 0; i < 3; ++i)
        header->setSectionResizeMode(i, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::Fixed);
    // At 96 dpi, px(1000) is 66.67, rounded to 67 pixels.
    header->resizeSection(3, std::max(px(1000), header->sectionSizeHint(3)));
    colour(List_Tracks->viewport(), QPalette::Base, 0x0080FFFF);
    colour(List_Tracks, QPalette::Base, 0x0080FFFF);
    place(List_Tracks, 120, 1330, 9975, 5355);
    // List_Tracks_Click reads the current item rather than the clicked one, and acts only while
    // that item is selected.
    connect(List_Tracks, &QTreeWidget::itemClicked, this, [this] { List_Tracks_Click(); });

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFont(bold);
    colour(Text1, QPalette::Base, 0x00FFFF80);
    place(Text1, 120, 6695, 9975, 615);

    // A back value of 0xFFFFFFFF keeps the default button look. Every other value becomes a
    // style-sheet background. autoDefault is off, so Enter does not press a button.
    auto button = [&](QPushButton*& b, const char* name, const QString& caption, double left, double width,
                      unsigned back, void (FrmScanDups::*handler)()) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        if (back != 0xFFFFFFFF)
            b->setStyleSheet(QStringLiteral("background-color: %1").arg(bgr(back).name()));
        place(b, left, 7440, width, 495);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    button(cmdRescan, "cmdRescan", QStringLiteral("&Restart Scan"), 120, 1575, 0x00C0C000,
           &FrmScanDups::cmdRescan_Click);
    button(cmdPrev, "cmdPrev", QStringLiteral("&Previous"), 1800, 1575, 0xFFFFFFFF, &FrmScanDups::cmdPrev_Click);
    button(cmdNext, "cmdNext", QStringLiteral("&Next"), 3480, 1575, 0xFFFFFFFF, &FrmScanDups::cmdNext_Click);
    button(cmdRemove, "cmdRemove", QStringLiteral("Re&move Checked Tracks"), 5640, 2295, 0x008080FF,
           &FrmScanDups::cmdRemove_Click);
    button(cmdClose, "cmdClose", QStringLiteral("&Close"), 8520, 1575, 0x000080FF, &FrmScanDups::cmdClose_Click);
}

// DupScanDone is set whether or not any group was found.
void FrmScanDups::Form_Load()
{
    ScanPlaylistDuplicates();
    if (s_.DuplicatesFound) {
        CurrentGroup = 1;
        ShowDuplicateGroup();
    }
    s_.DupScanDone = true;
}

// Resets every group field before scanning, so a rescan never keeps groups from an earlier
// playlist.
void FrmScanDups::ScanPlaylistDuplicates()
{
    GroupCount = 0;
    CurrentGroup = 0;
    GroupText.clear();
    GroupFirst.clear();
    groupPositions_.clear();
    const int n = s_.PlayListCount;
    const PlaylistModel& model = player_.List().Model();
    ScanArtists.clear();
    ScanTitles.clear();
    ScanArtists.reserve(n);
    ScanTitles.reserve(n);
    for (int i = 1; i <= n; ++i) {
        const bool row = model.HasRow(i);
        // A position with no model row is scanned as an empty artist and title, so two such
        // positions form a group of their own.
        ScanArtists.append(row ? model.Row(i).Artist : QString());
        ScanTitles.append(row ? model.Row(i).Title : QString());
    }
    // Paths are kept by the same 1-based positions, at index position - 1.
    ScanPaths = s_.PlayListPaths.mid(0, n);
    for (const DuplicateGroup& g : FindDuplicateGroups(ScanArtists, ScanTitles)) {
        GroupText.append(DuplicateGroupText(ScanArtists[g.First - 1], ScanTitles[g.First - 1]));
        GroupFirst.append(g.First);
        groupPositions_.append(g.Positions);
    }
    GroupCount = int(GroupFirst.size());
    if (GroupCount > 0) {
        // The flag is only ever set here, never cleared. Callers clear it before a rescan.
        s_.DuplicatesFound = true;
        CurrentGroup = 1;
    }
}

// Clears the list first. An out-of-range CurrentGroup leaves it empty and both text boxes
// unchanged. Text1 starts with the group's first occurrence.
void FrmScanDups::ShowDuplicateGroup()
{
    List_Tracks->clear();
    ShownRows.clear();
    ShownCount = 0;
    if (CurrentGroup < 1 || CurrentGroup > GroupCount)
        return;
    const int f = GroupFirst[CurrentGroup - 1];
    // Three lines (the text box breaks lines at a line feed).
    Text0->setPlainText(QStringLiteral("Track") + GroupText[CurrentGroup - 1]
                        + QStringLiteral("occurs more than once in the current playlist.\n")
                        + QStringLiteral("Click a track from the list below to view filename.\n")
                        + QStringLiteral("Check box(es) to select for removal."));
    Text1->setText(QStringLiteral("Filename: ") + GetFileNamePart(ScanPaths[f - 1]));
    const PlaylistModel& model = player_.List().Model();
    for (int position : groupPositions_[CurrentGroup - 1]) {
        // Positions without a model row are skipped, so ShownRows maps list row k to a playlist
        // position, and ShownCount can be less than the group's size.
        if (!model.HasRow(position))
            continue;
        const PlaylistRow& row = model.Row(position);
        auto* item = new QTreeWidgetItem(List_Tracks, {row.Artist, row.Album, row.Title, row.Time});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        ShownRows.append(position);
    }
    ShownCount = int(ShownRows.size());
    // Previous is off on the first group and Next on the last. With one group, both are off.
    cmdPrev->setEnabled(CurrentGroup != 1);
    cmdNext->setEnabled(CurrentGroup != GroupCount);
}

void FrmScanDups::cmdPrev_Click()
{
    if (CurrentGroup > 1) {
        --CurrentGroup;
        ShowDuplicateGroup();
    }
}

void FrmScanDups::cmdNext_Click()
{
    if (CurrentGroup < GroupCount) {
        ++CurrentGroup;
        ShowDuplicateGroup();
    }
}

void FrmScanDups::List_Tracks_Click()
{
    const QTreeWidgetItem* item = List_Tracks->currentItem();
    if (!item || !item->isSelected())
        return;
    const int k = List_Tracks->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    if (k >= 0 && k < ShownCount)
        Text1->setText(QStringLiteral("Filename: ") + GetFileNamePart(ScanPaths[ShownRows[k] - 1]));
}

void FrmScanDups::noMoreDuplicates()
{
    MessageBox(QStringLiteral("No more duplicates found in the current playlist.") + CrLf
                   + QStringLiteral("The window will be closed."),
               MsgButtons::Ok, QStringLiteral("Scan Result"), MsgIcon::Exclamation);
    closeWindow();
}

// Nothing happens when no box is checked. Checking every row is refused, because one entry of the
// group must stay.
void FrmScanDups::cmdRemove_Click()
{
    const int g = CurrentGroup;
    int checked = 0;
    for (int k = ShownCount; k >= 1; --k) {
        if (List_Tracks->topLevelItem(k - 1)->checkState(0) == Qt::Checked)
            ++checked;
    }
    if (checked == 0)
        return;
    if (checked == ShownCount) {
        MessageBox(QStringLiteral("Removing all instances of a duplicate track is not allowed.") + CrLf
                       + QStringLiteral("At least one track from the list must be unchecked."),
                   MsgButtons::Ok, QStringLiteral("Can't remove all tracks"), MsgIcon::Exclamation);
        return;
    }
    // Last to first, so that a removal does not move the entries still to be removed.
    const QVector<int> shown = ShownRows;
    QVector<bool> ticked(ShownCount);
    for (int k = 0; k < ShownCount; ++k)
        ticked[k] = List_Tracks->topLevelItem(k)->checkState(0) == Qt::Checked;
    int removed = 0;
    for (int k = ShownCount; k >= 1; --k) {
        if (ticked[k - 1]) {
            player_.Playlist_Track_Delete(shown[k - 1]);
            ++removed;
        }
    }
    const int remaining = ShownCount - removed;
    const int groupsBefore = GroupCount;
    // One group with one entry left means no duplicates remain, so no rescan is needed.
    if (remaining == 1 && groupsBefore == 1) {
        noMoreDuplicates();
        return;
    }
    // Cleared because ScanPlaylistDuplicates only sets it.
    s_.DuplicatesFound = false;
    ScanPlaylistDuplicates();
    if (GroupCount == 0) {
        noMoreDuplicates();
        return;
    }
    // Keeps the same group number, which now shows the group that followed, unless this group
    // vanished and too few groups remain. Example: g = 3 of 3, one entry left, rescan finds 2
    // groups: 1 != 1 is false and 2 >= 3 is false, so CurrentGroup becomes 2.
    CurrentGroup = remaining != 1 || GroupCount >= g ? g : g - 1;
    // Keeps CurrentGroup within 1..GroupCount in every case.
    CurrentGroup = qBound(1, CurrentGroup, GroupCount);
    ShowDuplicateGroup();
}

void FrmScanDups::cmdRescan_Click()
{
    // Cleared first, since the scan only ever sets the flag.
    s_.DuplicatesFound = false;
    ScanPlaylistDuplicates();
    if (s_.DuplicatesFound) {
        CurrentGroup = 1;
        ShowDuplicateGroup();
    } else {
        noMoreDuplicates();
    }
}

void FrmScanDups::cmdClose_Click()
{
    closeWindow();
}

// Escape goes through the same path as Close, so the dialog still ends with Accepted.
void FrmScanDups::reject()
{
    cmdClose_Click();
}

void FrmScanDups::closeWindow()
{
    // Set before done so that closeEvent accepts any close that follows.
    closing_ = true;
    done(QDialog::Accepted);
}

void FrmScanDups::closeEvent(QCloseEvent* event)
{
    // Only the window's own code closes it; the close box does nothing.
    if (closing_)
        event->accept();
    else
        event->ignore();
}

// With fewer than two entries, it returns without any message.
void RunDuplicateScan(Player& player, PlayerState& state, QWidget* parent)
{
    if (state.PlayListCount < 2)
        return;
    state.DupScanDone = false;
    state.DuplicatesFound = false;
    // The window lives on the stack and is destroyed on return. With no duplicates it is never
    // shown, and only the message below appears.
    FrmScanDups window(player, state, parent);
    window.Form_Load();
    if (state.DuplicatesFound) {
        window.exec();
    } else {
        MessageBox(QStringLiteral("No duplicate tracks found in current playlist."), MsgButtons::Ok,
                   QStringLiteral("Scan result"), MsgIcon::Information);
    }
}

}  // namespace songdeck::playback
