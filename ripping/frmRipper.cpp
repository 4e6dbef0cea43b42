/*
 * Implements the CD ripper window. It reads a chosen drive's track table into a checkable list,
 * lets the user edit the disc and track texts, looks the disc up through cFreeDB, and rips the
 * checked rows through cCDAConverter along one of four routes. A shared RipperState holds the open
 * and busy flags, the disc id, the cover file and the per-track done, error and cancel flags that
 * the handlers set and the rip waits on. Busy sets RipperBusy for each disc read, lookup and rip,
 * and most handlers return early while it is set. Lookup events that arrive during a rip are
 * queued by afterRip in heldLookup_ and run when the rip ends. Form_Load prepares the window;
 * Form_Unload releases the components once.
 */
#include "ripping/frmRipper.h"

#include "common/Global.h"
#include "common/SharedTables.h"
#include "library/CoverPicture.h"
#include "library/FileOrganiser.h"
#include "library/TrackLibrary.h"
#include "platform/EventHook.h"
#include "platform/FileDialogs.h"
#include "platform/GuiHelpers.h"
#include "platform/Helpers.h"
#include "platform/JobFiber.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "tagedit/CoverArt.h"
#include "tagengine/Id3Module.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace songdeck::ripping {

namespace {

using platform::MessageBox;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

// The code to which both the Return key and the keypad Enter key are mapped before the key-up
// handlers compare it.
constexpr int KeyEnter = 13;

const QString Caption = QStringLiteral("CD Ripper");
// The disc id shown and stored when no disc has been read. CommandInfo_Click refuses a lookup
// while it is set.
const QString NoDiscId = QStringLiteral("00000000");
const QString BadDisc = QStringLiteral("No or bad CD in CD-rom Drive or CD-rom Drive not ready.");

// The track list's columns.
enum Column { ColTrack, ColArtist, ColTitle, ColTime };

template <typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Copies the widget's palette, changes one colour role and sets the palette back, leaving the
// other roles as they were.
void SetColor(QWidget* w, QPalette::ColorRole role, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(role, color);
    w->setPalette(p);
}

// A box's whole text selected, after the focus change has settled (a click places the cursor
// after the focus arrived).
void SelectWholeText(QLineEdit* box)
{
    // The deferred selection uses the box as its context, so it is dropped if the box is deleted
    // before it runs. The immediate call covers a focus change that needs no settling.
    QTimer::singleShot(0, box, [box] { box->setSelection(0, int(box->text().size())); });
    box->setSelection(0, int(box->text().size()));
}

}  // namespace

// Sets RipperBusy for the life of a job and clears it on every way out.
class frmRipper::Busy {
public:
    // Deleting copying ensures that only one object clears the flag, and only once.
    explicit Busy(RipperState& state) : state_(state) { state_.RipperBusy = true; }
    ~Busy() { state_.RipperBusy = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    RipperState& state_;
};

frmRipper::frmRipper(Global& global, RipperState& state, library::NamingPatterns& patterns,
                     library::TrackLibrary& library, tagengine::Id3Module& engine, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint),
      g_(global),
      state_(state),
      patterns_(patterns),
      library_(library),
      engine_(engine)
{
    setObjectName(QStringLiteral("frmRipper"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Caption);
    buildControls();

    cCDAConverter1 = new cCDAConverter(this);
    cCDAConverter1->setObjectName(QStringLiteral("cCDAConverter1"));
    // The converter's signals reach their handlers directly, even during a rip, because the rip
    // waits on the flags those handlers set.
    connect(cCDAConverter1, &cCDAConverter::Progress, this, &frmRipper::cCDAConverter1_Progress);
    connect(cCDAConverter1, &cCDAConverter::Done, this, &frmRipper::cCDAConverter1_Done);
    connect(cCDAConverter1, &cCDAConverter::Error, this, &frmRipper::cCDAConverter1_Error);

    cFreeDB1 = new cFreeDB(this);
    cFreeDB1->setObjectName(QStringLiteral("cFreeDB1"));
    // The disc id is taken at once. The other lookup events go through afterRip, so during a rip
    // they are held until the rip has ended.
    connect(cFreeDB1, &cFreeDB::DiscId, this, &frmRipper::cFreeDB1_DiscId);
    connect(cFreeDB1, &cFreeDB::AlbumTitle, this,
            [this](const QString& t) { afterRip([this, t] { cFreeDB1_AlbumTitle(t); }); });
    connect(cFreeDB1, &cFreeDB::AlbumArtist, this,
            [this](const QString& a) { afterRip([this, a] { cFreeDB1_AlbumArtist(a); }); });
    connect(cFreeDB1, &cFreeDB::TrackInfo, this, [this](const QString& a, int n, const QString& t) {
        afterRip([this, a, n, t] { cFreeDB1_TrackInfo(a, n, t); });
    });
    connect(cFreeDB1, &cFreeDB::Status, this,
            [this](const QString& s) { afterRip([this, s] { cFreeDB1_Status(s); }); });
    connect(cFreeDB1, &cFreeDB::Finished, this, [this] { afterRip([this] { cFreeDB1_Finished(); }); });
    connect(cFreeDB1, &cFreeDB::Error, this,
            [this](int n, const QString& t) { afterRip([this, n, t] { cFreeDB1_Error(n, t); }); });
    // The entry's year, genre and extended data are not taken over.
    connect(cFreeDB1, &cFreeDB::AlbumYear, this, &frmRipper::cFreeDB1_IgnoredEvent);
    connect(cFreeDB1, &cFreeDB::AlbumGenre, this, &frmRipper::cFreeDB1_IgnoredEvent);
    connect(cFreeDB1, &cFreeDB::AlbumExtra, this, &frmRipper::cFreeDB1_IgnoredEvent);
}

frmRipper::~frmRipper()
{
    // Unloaded with its owner (the program ends): the components let go without telling anyone.
    if (!unloaded_) {
        releaseComponents();
        state_.RipperOpen = false;
    }
}

void frmRipper::buildControls()
{
    setFixedSize(10245 / TwipsPerPixel, 9660 / TwipsPerPixel);
    const QColor teal(0, 192, 192);
    SetColor(this, QPalette::Window, teal);
    setAutoFillBackground(true);

    Label1 = named(new QLabel(QStringLiteral("Drives:")), QStringLiteral("Label1"));
    Combo_CD_Drives = named(new QComboBox, QStringLiteral("Combo_CD_Drives"));
    // A fixed-width font, so that the drive entries line up.
    Combo_CD_Drives->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Combo_CD_Drives->setEditable(false);
    CommandRefresh = named(new QPushButton(QStringLiteral("Refresh")), QStringLiteral("CommandRefresh"));
    CommandRefresh->setEnabled(false);

    const char* const captions[] = {"Artist:", "Album:", "Genre:", "Year:", "Track's Artist:", "Track's Title:"};
    for (int i = 0; i < 6; ++i)
        Label4[i] = named(new QLabel(QString::fromLatin1(captions[i])), QStringLiteral("Label4_%1").arg(i));

    // The initial texts are placeholders; Combo_CD_Drives_Click puts them back each time a disc is
    // read.
    LabelArtist = named(new QLineEdit(QStringLiteral("Artist")), QStringLiteral("LabelArtist"));
    // LabelVA shares LabelArtist's grid cell; CheckVA_Click shows one of the two and hides the
    // other.
    LabelVA = named(new QLabel(QStringLiteral("Various Artists")), QStringLiteral("LabelVA"));
    LabelVA->setFrameShape(QFrame::Box);
    LabelVA->setAutoFillBackground(true);
    SetColor(LabelVA, QPalette::Window, palette().color(QPalette::Base));
    LabelVA->hide();
    LabelAlbum = named(new QLineEdit(QStringLiteral("Album")), QStringLiteral("LabelAlbum"));
    TextTrackArtist = named(new QLineEdit(QStringLiteral("Track's Artist")), QStringLiteral("TextTrackArtist"));
    // The track artist box and its Apply button are enabled only for a "Various Artists" album
    // (CheckVA_Click).
    TextTrackArtist->setEnabled(false);
    CommandApplyArtist = named(new QPushButton(QStringLiteral("Apply")), QStringLiteral("CommandApplyArtist"));
    CommandApplyArtist->setEnabled(false);
    TextTrackTitle = named(new QLineEdit(QStringLiteral("Track's Title")), QStringLiteral("TextTrackTitle"));
    CommandApplyTitle = named(new QPushButton(QStringLiteral("Apply")), QStringLiteral("CommandApplyTitle"));
    LabelGenre = named(new QLineEdit(QStringLiteral("Genre")), QStringLiteral("LabelGenre"));
    Combo_Genre = named(new QComboBox, QStringLiteral("Combo_Genre"));
    LabelYear = named(new QLineEdit(QStringLiteral("0000")), QStringLiteral("LabelYear"));
    LabelYear->setAlignment(Qt::AlignCenter);
    LabelYear->setMaxLength(4);
    LabelYear->setFixedWidth(60);
    Check_RipAll = named(new QCheckBox(QStringLiteral("Rip all tracks")), QStringLiteral("Check_RipAll"));
    Check_RipAll->setChecked(true);
    Label5 = named(new QLabel(QStringLiteral("FreeDB Disc_ID:")), QStringLiteral("Label5"));
    // Shows NoDiscId until a disc id is reported.
    LabelCDDB_ID = named(new QLabel(NoDiscId), QStringLiteral("LabelCDDB_ID"));
    LabelCDDB_ID->setFrameShape(QFrame::Box);
    LabelCDDB_ID->setAlignment(Qt::AlignCenter);
    LabelCDDB_ID->setAutoFillBackground(true);
    SetColor(LabelCDDB_ID, QPalette::Window, palette().color(QPalette::Base));
    CheckVA = named(new QCheckBox(QStringLiteral("\"Various Artists\" Album")), QStringLiteral("CheckVA"));

    CoverImage = named(new QLabel, QStringLiteral("CoverImage"));
    CoverImage->setFixedSize(2055 / TwipsPerPixel, 2055 / TwipsPerPixel);
    CoverImage->setFrameShape(QFrame::Box);
    CoverImage->setScaledContents(true);
    CoverImage->setPixmap(library::DefaultCoverPicture());
    CommandCover = named(new QPushButton(QStringLiteral("Browse Cover Art...")), QStringLiteral("CommandCover"));

    List_CD_Tracks = named(new QTreeWidget, QStringLiteral("List_CD_Tracks"));
    List_CD_Tracks->setRootIsDecorated(false);
    List_CD_Tracks->setAllColumnsShowFocus(true);
    List_CD_Tracks->setHeaderLabels(
        {QStringLiteral("Track"), QStringLiteral("Artist"), QStringLiteral("Title"), QStringLiteral("Time")});
    const int widths[] = {700, 4000, 4000, 1000};
    for (int c = 0; c < 4; ++c)
        List_CD_Tracks->setColumnWidth(c, widths[c] / TwipsPerPixel);
    SetColor(List_CD_Tracks, QPalette::Base, QColor(255, 255, 128));

    ProgressBar1 = named(new QProgressBar, QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    CommandCancel = named(new QPushButton(QStringLiteral("Cancel Rip")), QStringLiteral("CommandCancel"));
    // CommandCancel is enabled only while a rip runs.
    CommandCancel->setEnabled(false);
    SetColor(CommandCancel, QPalette::Button, QColor(255, 0, 0));
    CommandInfo = named(new QPushButton(QStringLiteral("Get CD Info...")), QStringLiteral("CommandInfo"));
    CommandOptions = named(new QPushButton(QStringLiteral("Options")), QStringLiteral("CommandOptions"));
    CommandRip = named(new QPushButton(QStringLiteral("Rip As MP3")), QStringLiteral("CommandRip"));
    CommandClose = named(new QPushButton(QStringLiteral("Close")), QStringLiteral("CommandClose"));
    SetColor(CommandClose, QPalette::Button, QColor(192, 224, 255));
    StatusBar1 = named(new QStatusBar, QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    Timer1 = named(new QTimer(this), QStringLiteral("Timer1"));
    // A one-second delay, started by cFreeDB1_Finished. Timer1_Timer stops the timer on its first
    // tick.
    Timer1->setInterval(1000);

    // Layout: the disc rows on the left, the cover on the right, then the list and the buttons.
    auto* fields = new QGridLayout;
    auto* drives = new QHBoxLayout;
    drives->addWidget(Combo_CD_Drives, 1);
    drives->addWidget(CommandRefresh);
    fields->addWidget(Label1, 0, 0);
    fields->addLayout(drives, 0, 1, 1, 3);
    fields->addWidget(Label4[0], 1, 0);
    fields->addWidget(LabelArtist, 1, 1, 1, 3);
    // The same cell as LabelArtist, so that the two widgets replace each other in place.
    fields->addWidget(LabelVA, 1, 1, 1, 3);
    fields->addWidget(Label4[1], 2, 0);
    fields->addWidget(LabelAlbum, 2, 1, 1, 3);
    fields->addWidget(Label4[4], 3, 0);
    fields->addWidget(TextTrackArtist, 3, 1, 1, 2);
    fields->addWidget(CommandApplyArtist, 3, 3);
    fields->addWidget(Label4[5], 4, 0);
    fields->addWidget(TextTrackTitle, 4, 1, 1, 2);
    fields->addWidget(CommandApplyTitle, 4, 3);
    auto* genre = new QHBoxLayout;
    genre->addWidget(LabelGenre, 1);
    genre->addWidget(Combo_Genre, 1);
    genre->addWidget(Label4[3]);
    genre->addWidget(LabelYear);
    fields->addWidget(Label4[2], 5, 0);
    fields->addLayout(genre, 5, 1, 1, 3);
    auto* switches = new QHBoxLayout;
    switches->addWidget(Check_RipAll);
    switches->addStretch();
    switches->addWidget(Label5);
    switches->addWidget(LabelCDDB_ID);
    switches->addStretch();
    switches->addWidget(CheckVA);
    fields->addLayout(switches, 6, 0, 1, 4);
    fields->setColumnStretch(1, 1);

    auto* cover = new QVBoxLayout;
    cover->addWidget(CoverImage, 0, Qt::AlignHCenter);
    cover->addWidget(CommandCover);
    cover->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(cover);

    auto* progress = new QHBoxLayout;
    progress->addWidget(ProgressBar1, 1);
    progress->addWidget(CommandCancel);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CommandInfo, CommandOptions, CommandRip, CommandClose})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(List_CD_Tracks, 1);
    layout->addLayout(progress);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    setTabOrder(Combo_CD_Drives, CommandRefresh);

    // ---- handlers ----
    connect(Combo_CD_Drives, &QComboBox::activated, this, [this] { Combo_CD_Drives_Click(); });
    connect(CommandRefresh, &QPushButton::clicked, this, [this] { CommandRefresh_Click(); });
    connect(Check_RipAll, &QCheckBox::toggled, this, [this] { Check_RipAll_Click(); });
    connect(CheckVA, &QCheckBox::toggled, this, [this] { CheckVA_Click(); });
    // A choice by the program (currentIndexChanged) or by the user, also of the chosen entry.
    connect(Combo_Genre, &QComboBox::currentIndexChanged, this, [this] { Combo_Genre_Click(); });
    connect(Combo_Genre, &QComboBox::activated, this, [this] { Combo_Genre_Click(); });
    connect(CommandApplyArtist, &QPushButton::clicked, this, [this] { CommandApplyArtist_Click(); });
    connect(CommandApplyTitle, &QPushButton::clicked, this, [this] { CommandApplyTitle_Click(); });
    // The boxes always show the selected row, also when the rip or the keyboard moves it, so
    // that typing never copies one row's text into another.
    connect(List_CD_Tracks, &QTreeWidget::currentItemChanged, this, [this] { List_CD_Tracks_Click(); });
    for (QLineEdit* box : {TextTrackArtist, TextTrackTitle}) {
        platform::OnEvent(box, QEvent::KeyRelease, [this, box](QEvent* e) {
            auto* key = static_cast<QKeyEvent*>(e);
            // Other keys pass on their Qt key code. The handlers receive a local copy, so setting
            // it to 0 does not change the key event.
            int code = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) ? KeyEnter : key->key();
            const int shift = platform::ShiftState(key->modifiers());
            if (box == TextTrackArtist)
                TextTrackArtist_KeyUp(code, shift);
            else
                TextTrackTitle_KeyUp(code, shift);
        });
    }
    const std::pair<QLineEdit*, void (frmRipper::*)()> focusHandlers[] = {
        {LabelArtist, &frmRipper::LabelArtist_GotFocus},         {LabelAlbum, &frmRipper::LabelAlbum_GotFocus},
        {LabelGenre, &frmRipper::LabelGenre_GotFocus},           {LabelYear, &frmRipper::LabelYear_GotFocus},
        {TextTrackArtist, &frmRipper::TextTrackArtist_GotFocus}, {TextTrackTitle, &frmRipper::TextTrackTitle_GotFocus}};
    for (const auto& [box, handler] : focusHandlers)
        platform::OnEvent(box, QEvent::FocusIn, [this, handler = handler](QEvent*) { (this->*handler)(); });
    connect(CommandCover, &QPushButton::clicked, this, [this] { CommandCover_Click(); });
    connect(CommandOptions, &QPushButton::clicked, this, [this] { CommandOptions_Click(); });
    connect(CommandClose, &QPushButton::clicked, this, [this] { CommandClose_Click(); });
    // Escape goes through CommandClose's click, so the busy check in CommandClose_Click applies to
    // it too.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            [this] { CommandClose->click(); });
    connect(CommandInfo, &QPushButton::clicked, this, [this] { CommandInfo_Click(); });
    connect(CommandRip, &QPushButton::clicked, this, [this] { CommandRip_Click(); });
    connect(CommandCancel, &QPushButton::clicked, this, [this] { CommandCancel_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] {
        // During a rip the tick is not repeated. Its work is queued through afterRip and runs once
        // the rip has ended.
        if (ripRunning_)
            Timer1->stop();  // its one tick is held until the rip has ended
        afterRip([this] { Timer1_Timer(); });
    });
}

// ---- loading and closing ----

void frmRipper::Form_Load()
{
    // Clears the shared state from an earlier opening before this window marks itself open.
    state_.Reset();
    state_.RipperOpen = true;
    // The Options dialog's Rip tab shows its choices here while the window is loaded.
    state_.SetRipCaption = [this](const QString& caption) { showRipCaption(caption); };
    state_.SetRipStatus = [this](const QString& status) { showRipStatus(status); };
    {
        // Busy lasts for the block, so that handlers fired by filling the combo boxes return
        // without acting.
        Busy busy(state_);
        cFreeDB1->Init();
        // The drive list is kept in the shared state as well as shown in the combo box.
        state_.RipperDrives = cCDAConverter1->GetCDDrives();
        Combo_CD_Drives->clear();
        if (state_.RipperDrives.isEmpty()) {
            MessageBox(QStringLiteral("No CD-rom station found."), MsgButtons::Ok, QStringLiteral("Error"),
                       MsgIcon::Exclamation);
        } else {
            Combo_CD_Drives->addItems(state_.RipperDrives);
            Combo_CD_Drives->setCurrentIndex(-1);  // a disc is read when the user picks its drive
            CoverImage->setPixmap(library::DefaultCoverPicture());
            state_.RipperCoverFile.clear();
            ShowRipTarget();
            Combo_Genre->clear();
            Combo_Genre->addItems(GenreList());
            Combo_Genre->setCurrentIndex(GenreUnknown);  // ignored while busy: the box keeps "Genre"
            LabelGenre->setEnabled(false);
        }
    }
    // With no drive the window unloads itself and schedules its own deletion. This runs after the
    // busy block, so RipperBusy has been cleared by then.
    if (state_.RipperDrives.isEmpty()) {
        Form_Unload();
        deleteLater();
    }
}

void frmRipper::ShowRipTarget()
{
    // Refreshes the Rip button caption and the status bar from the rip settings. showRipCaption
    // and showRipStatus leave the current text in place when they are given an empty string.
    showRipCaption(g_.Rip.RipButtonCaption());
    showRipStatus(g_.Rip.RipTargetStatus());
}

void frmRipper::showRipCaption(const QString& caption)
{
    if (!caption.isEmpty())
        CommandRip->setText(caption);
}

void frmRipper::showRipStatus(const QString& status)
{
    if (!status.isEmpty())
        StatusBar1->showMessage(status);
}

void frmRipper::Form_QueryUnload(bool& Cancel)
{
    // A close is refused while a disc read, lookup or rip holds the busy flag.
    Cancel = state_.RipperBusy;
}

void frmRipper::closeEvent(QCloseEvent* event)
{
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (cancel) {
        event->ignore();
        return;
    }
    event->accept();
    // After an accepted close the window unloads; the destructor then finds unloaded_ set and does
    // nothing.
    Form_Unload();
}

void frmRipper::releaseComponents()
{
    cCDAConverter1->CloseRipper();
    cFreeDB1->Close();
    Timer1->stop();
    // Queued lookup events are dropped, so that none of them runs after the components have been
    // closed.
    heldLookup_.clear();
}

void frmRipper::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    releaseComponents();
    state_.RipperOpen = false;
    // The callbacks are cleared so that the Options dialog no longer calls into this window.
    state_.SetRipCaption = nullptr;
    state_.SetRipStatus = nullptr;
    // Unloaded is optional and is called only when it has been set.
    if (Unloaded)
        Unloaded();
}

void frmRipper::CommandClose_Click()
{
    if (state_.RipperBusy)
        return;
    close();
}

void frmRipper::CommandOptions_Click()
{
    if (state_.RipperBusy)
        return;
    // ShowOptions is optional. The caption and status are refreshed afterwards, because the user
    // may have changed the rip settings.
    if (ShowOptions)
        ShowOptions();
    ShowRipTarget();
    // Options belongs to the main window, which comes forward when it closes: the ripper the
    // user came from goes back in front.
    raise();
    activateWindow();
}

// ---- reading a disc ----

void frmRipper::Combo_CD_Drives_Click()
{
    if (state_.RipperBusy)
        return;
    // Busy covers every return below, including the refusals.
    Busy busy(state_);
    // Both components are closed, and the lookup is started afresh, before the new disc is read.
    cCDAConverter1->CloseRipper();
    cFreeDB1->Close();
    cFreeDB1->Init();
    Timer1->stop();
    heldLookup_.clear();
    setWindowTitle(Caption);  // a lookup under way ended with the reset: nothing reports on it
    // The drive list in the shared state is read again; the combo box keeps its entries.
    state_.RipperDrives = cCDAConverter1->GetCDDrives();
    // Refresh becomes usable once a drive has been picked.
    CommandRefresh->setEnabled(true);

    List_CD_Tracks->clear();
    LabelAlbum->setText(QStringLiteral("Album"));
    LabelArtist->setText(QStringLiteral("Artist"));
    LabelGenre->setText(QStringLiteral("Genre"));
    LabelYear->setText(QStringLiteral("0000"));
    LabelCDDB_ID->setText(NoDiscId);
    // The id is reset, so CommandInfo_Click refuses a lookup until cFreeDB1_DiscId stores a new
    // id.
    state_.RipperDiscId = NoDiscId;
    state_.RipperCoverFile.clear();
    CoverImage->setPixmap(library::DefaultCoverPicture());

    const int drive = Combo_CD_Drives->currentIndex();
    auto refuse = [](const QString& text, const QString& title) {
        MessageBox(text, MsgButtons::Ok, title, MsgIcon::Exclamation);
    };
    // -1 means that no drive entry is chosen.
    if (drive < 0)
        return refuse(BadDisc, QStringLiteral("Drive / CD Error"));
    state_.RipperDriveLetter = Combo_CD_Drives->currentText();
    if (!cCDAConverter1->OpenCDDrive(drive))
        return refuse(BadDisc, QStringLiteral("Drive / CD Error"));
    if (!cCDAConverter1->ReadAudioTracks()) {
        return refuse(QStringLiteral("Couldn't get any audio tracks. Make sure there's a good Audio CD present in "
                                     "the drive."),
                      QStringLiteral("Drive / Audio CD Error"));
    }
    // The id comes from the table just read (the disc is not read a second time).
    cFreeDB1->ReadDiscId(cCDAConverter1->Toc());

    const int count = cCDAConverter1->GetTrackCount();
    // The bar counts tracks while the table is read; the minimum of 1 keeps its range from being
    // empty when the count is zero.
    ProgressBar1->setRange(0, std::max(count, 1));
    ProgressBar1->setValue(0);
    int done = 0;
    // Rows carry the disc's own numbers: a data track leaves a gap, not a shift.
    for (int t = cCDAConverter1->GetFirstTrack(); t <= cCDAConverter1->GetLastTrack(); ++t) {
        // Only tracks of type 1 get a row. With tracks 1 to 10, where track 10 is of another type,
        // for example, rows are made for tracks 1 to 9.
        if (cCDAConverter1->GetTrackType(t) == 1) {
            const QString n = QString::number(t);
            // The artist and title start as placeholders such as "Artist 3" and "Title 3".
            auto* item = new QTreeWidgetItem(QStringList{n, QStringLiteral("Artist ") + n, QStringLiteral("Title ") + n,
                                                         cCDAConverter1->GetTrackLength(t)});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            List_CD_Tracks->addTopLevelItem(item);
        }
        // The value is capped at the maximum, in case the track range holds more tracks than the
        // count.
        ProgressBar1->setValue(std::min(++done, ProgressBar1->maximum()));
    }
    // The bar goes back to percent for the rip's progress.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    // The toggled handler returns while busy, so the rows are checked one by one here.
    Check_RipAll->setChecked(true);
    for (int i = 0; i < RowCount(); ++i)
        SetRowChecked(i, true);
    // A disc with no row of type 1 is refused like a missing disc.
    if (RowCount() == 0)
        return refuse(BadDisc, QStringLiteral("Drive / CD Error"));
    // Selecting a row also fills the boxes through currentItemChanged; the explicit call covers a
    // row that was already current.
    SelectRow(0);
    showRowInBoxes();
}

void frmRipper::CommandRefresh_Click()
{
    if (state_.RipperBusy)
        return;
    Combo_CD_Drives_Click();
}

// ---- disc and track data ----

void frmRipper::Check_RipAll_Click()
{
    if (state_.RipperBusy)
        return;
    const bool on = Check_RipAll->isChecked();
    // Checks or unchecks every row to match the box.
    for (int i = 0; i < RowCount(); ++i)
        SetRowChecked(i, on);
}

void frmRipper::CheckVA_Click()
{
    if (state_.RipperBusy)
        return;
    // For a "Various Artists" album the album artist line gives way to LabelVA, and the per-track
    // artist becomes editable.
    const bool on = CheckVA->isChecked();
    LabelArtist->setVisible(!on);
    LabelVA->setVisible(on);
    TextTrackArtist->setEnabled(on);
    CommandApplyArtist->setEnabled(on);
}

void frmRipper::Combo_Genre_Click()
{
    if (state_.RipperBusy)
        return;
    const int index = Combo_Genre->currentIndex();
    // -1 comes from an emptied combo box and is ignored.
    if (index < 0)
        return;
    // The user-defined entry unlocks the genre box for typing and keeps its text. Any other entry
    // copies its name into the box and locks it.
    if (index == GenreUserDefined) {
        LabelGenre->setEnabled(true);
        return;
    }
    LabelGenre->setText(GenreList().at(index));
    LabelGenre->setEnabled(false);
}

void frmRipper::CommandApplyArtist_Click()
{
    if (state_.RipperBusy)
        return;
    // If no row is selected, SelectedRow gives -1, no item is found, and nothing is written.
    setRowText(SelectedRow(), ColArtist, TextTrackArtist->text());
}

void frmRipper::CommandApplyTitle_Click()
{
    if (state_.RipperBusy)
        return;
    setRowText(SelectedRow(), ColTitle, TextTrackTitle->text());
}

void frmRipper::TextTrackArtist_KeyUp(int& KeyCode, int)
{
    // Each key other than Enter copies the box into the selected row, so the list follows the
    // typing.
    if (KeyCode != KeyEnter) {
        setRowText(SelectedRow(), ColArtist, TextTrackArtist->text());
        return;
    }
    // Enter applies the text and moves to the title box.
    CommandApplyArtist_Click();
    KeyCode = 0;
    TextTrackTitle->setFocus();
}

void frmRipper::TextTrackTitle_KeyUp(int& KeyCode, int)
{
    if (KeyCode != KeyEnter) {
        setRowText(SelectedRow(), ColTitle, TextTrackTitle->text());
        return;
    }
    CommandApplyTitle_Click();
    KeyCode = 0;
    // Enter moves down one row. On the last row, or with no selection, the focus goes to the genre
    // box; in a four-row list, for example, Enter on row 3 gives next 4, which is not below 4.
    const int next = SelectedRow() + 1;
    if (SelectedRow() < 0 || next >= RowCount()) {
        Combo_Genre->setFocus();
        return;
    }
    SelectRow(next);
    showRowInBoxes();
    // A VA album continues in the artist box, whose focus handler selects its text. Otherwise the
    // title box already has the focus, so no FocusIn follows, and its text is selected here.
    if (CheckVA->isChecked()) {
        TextTrackArtist->setFocus();
    } else {
        TextTrackTitle->setFocus();
        SelectWholeText(TextTrackTitle);
    }
}

void frmRipper::List_CD_Tracks_Click()
{
    showRowInBoxes();
}

void frmRipper::showRowInBoxes()
{
    // Setting the boxes' text sends no key release, so the rows are not written back.
    const int row = SelectedRow();
    if (row < 0)
        return;
    TextTrackArtist->setText(List_CD_Tracks->topLevelItem(row)->text(ColArtist));
    TextTrackTitle->setText(List_CD_Tracks->topLevelItem(row)->text(ColTitle));
}

void frmRipper::LabelArtist_GotFocus()
{
    // Each focus handler selects its box's whole text, so that typing replaces it.
    SelectWholeText(LabelArtist);
}
void frmRipper::LabelAlbum_GotFocus()
{
    SelectWholeText(LabelAlbum);
}
void frmRipper::LabelGenre_GotFocus()
{
    SelectWholeText(LabelGenre);
}
void frmRipper::LabelYear_GotFocus()
{
    SelectWholeText(LabelYear);
}
void frmRipper::TextTrackArtist_GotFocus()
{
    SelectWholeText(TextTrackArtist);
}
void frmRipper::TextTrackTitle_GotFocus()
{
    SelectWholeText(TextTrackTitle);
}

void frmRipper::CommandCover_Click()
{
    if (state_.RipperBusy)
        return;
    QString& coversFolder = g_.General.CoversFolder;
    // The first use sets the covers folder to the user's pictures folder and keeps it in the
    // general settings.
    if (coversFolder.isEmpty())
        coversFolder = GetSpecialFolderPath(FolderPictures);
    const QString chosen =
        platform::ShowFileDialog(this, platform::FileDialogOpen, QStringLiteral("Open"), QString(),
                                 QStringLiteral("JPEG Image Files (*.jpg)"), coversFolder, QStringLiteral("jpg"), 0);
    // Only an existing regular file ending in .jpg, in any letter case, is accepted.
    if (chosen.isEmpty() || !platform::IsRegularFile(chosen)
        || !chosen.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive))
        return;
    // The chosen picture is copied into the data folder under a fixed name, and RipperCoverFile
    // refers to that copy.
    const QString copy = g_.DataFolder + QStringLiteral("RipCover.jpg");
    // Choosing the copy itself skips the copying.
    if (chosen != copy) {
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(copy);
        if (!QFile::copy(chosen, copy)) {
            MessageBox(QStringLiteral("The picture %1 cannot be copied to %2.").arg(chosen, copy), MsgButtons::Ok,
                       QStringLiteral("Browse Cover Art"), MsgIcon::Exclamation);
            // A failed copy leaves no cover for the rip and shows the default picture.
            state_.RipperCoverFile.clear();
            CoverImage->setPixmap(library::DefaultCoverPicture());
            return;
        }
    }
    state_.RipperCoverFile = copy;
    CoverImage->setPixmap(tagedit::LoadCoverPicture(copy));
}

// ---- rows ----

int frmRipper::RowCount() const
{
    // Each row is a top-level item, so the item count is the row count.
    return List_CD_Tracks->topLevelItemCount();
}

TrackRowValues frmRipper::RowValues(int Row) const
{
    const QTreeWidgetItem* item = List_CD_Tracks->topLevelItem(Row);
    // A row outside the list gives default values.
    if (!item)
        return {};
    // The track number is parsed from the first column's text, which holds the disc's own track
    // number.
    return {item->text(ColTrack).toInt(), item->text(ColArtist), item->text(ColTitle), item->text(ColTime)};
}

bool frmRipper::RowChecked(int Row) const
{
    const QTreeWidgetItem* item = List_CD_Tracks->topLevelItem(Row);
    // A row outside the list counts as unchecked.
    return item && item->checkState(ColTrack) == Qt::Checked;
}

void frmRipper::SetRowChecked(int Row, bool Checked)
{
    if (QTreeWidgetItem* item = List_CD_Tracks->topLevelItem(Row))
        item->setCheckState(ColTrack, Checked ? Qt::Checked : Qt::Unchecked);
}

int frmRipper::SelectedRow() const
{
    QTreeWidgetItem* item = List_CD_Tracks->currentItem();
    // -1 when no row is current.
    return item ? List_CD_Tracks->indexOfTopLevelItem(item) : -1;
}

void frmRipper::SelectRow(int Row)
{
    QTreeWidgetItem* item = List_CD_Tracks->topLevelItem(Row);
    if (!item)
        return;
    // Making the row current emits currentItemChanged, which fills the boxes; the row is also
    // scrolled into view.
    List_CD_Tracks->setCurrentItem(item);
    List_CD_Tracks->scrollToItem(item);
}

void frmRipper::setRowText(int Row, int Column, const QString& Text)
{
    // A row outside the list, such as -1, is ignored.
    if (QTreeWidgetItem* item = List_CD_Tracks->topLevelItem(Row))
        item->setText(Column, Text);
}

int frmRipper::rowOfTrack(int TrackNumber) const
{
    // Searches by disc track number and gives -1 when no row has it, for example for a data track.
    for (int i = 0; i < RowCount(); ++i) {
        if (RowValues(i).Track == TrackNumber)
            return i;
    }
    return -1;
}

DiscFields frmRipper::Disc() const
{
    // A snapshot of the disc fields, used for naming the folders and files and for writing tags.
    DiscFields d;
    d.Artist = LabelArtist->text();
    d.Album = LabelAlbum->text();
    d.Genre = LabelGenre->text();
    d.Year = LabelYear->text();
    // Without a genre choice, the index falls back to GenreUnknown.
    d.GenreIndex = Combo_Genre->currentIndex() >= 0 ? Combo_Genre->currentIndex() : GenreUnknown;
    d.VariousArtists = CheckVA->isChecked();
    d.CoverFile = state_.RipperCoverFile;
    return d;
}

// ---- the CD-database lookup ----

void frmRipper::afterRip(std::function<void()> f)
{
    // During a rip the work waits in heldLookup_, and rip runs it after the tracks; otherwise it
    // runs at once.
    if (ripRunning_)
        heldLookup_.push_back(std::move(f));
    else
        f();
}

void frmRipper::focusTrackBox()
{
    // The box that takes the next edit: the artist box for a VA album, and the title box
    // otherwise.
    QLineEdit* box = CheckVA->isChecked() ? TextTrackArtist : TextTrackTitle;
    box->setFocus();
    SelectWholeText(box);
}

void frmRipper::CommandInfo_Click()
{
    if (state_.RipperBusy)
        return;
    // Busy lasts only while the query is started; its results arrive later through the lookup
    // events.
    Busy busy(state_);
    // Without a disc id there is nothing to look up.
    if (state_.RipperDiscId == NoDiscId || state_.RipperDiscId.isEmpty()) {
        MessageBox(QStringLiteral("Please selecte a legal audio CD drive."), MsgButtons::Ok,
                   platform::DefaultMessageTitle, MsgIcon::Information);
        return;
    }
    if (!cFreeDB1->IsOnline()) {
        MessageBox(QStringLiteral("There is not an internet connection..."), MsgButtons::Ok,
                   platform::DefaultMessageTitle, MsgIcon::Information);
    } else {
        // The server and client settings are set before each query.
        cFreeDB1->ServerHost = LookupServerHost;
        cFreeDB1->ServerPort = LookupServerPort;
        cFreeDB1->ClientName = QStringLiteral("clsCDDB");
        cFreeDB1->ClientHost = LookupClientHost;
        cFreeDB1->UserName = QStringLiteral("clsCDDB");
        cFreeDB1->ClientVersion = QStringLiteral("v0.5");
        cFreeDB1->Query();
    }
    // Whatever the lookup does, the track box receives the focus.
    focusTrackBox();
}

void frmRipper::cFreeDB1_DiscId(const QString& DiscId)
{
    LabelCDDB_ID->setText(DiscId);
    state_.RipperDiscId = DiscId;
}

void frmRipper::cFreeDB1_AlbumTitle(const QString& Title)
{
    LabelAlbum->setText(Title);
}

void frmRipper::cFreeDB1_AlbumArtist(const QString& Artist)
{
    // The artist "Various" marks a "Various Artists" album and is shown in full.
    const bool various = Artist == QLatin1String("Various");
    LabelArtist->setText(various ? QStringLiteral("Various Artists") : Artist);
    if (CheckVA->isChecked() == various)
        CheckVA_Click();  // the controls follow the switch even when it keeps its value
    else
        CheckVA->setChecked(various);
}

void frmRipper::cFreeDB1_TrackInfo(const QString& Artist, int TrackNumber, const QString& Title)
{
    // The entry numbers tracks as the disc does, as the rows do.
    const int row = rowOfTrack(TrackNumber);
    if (row < 0)
        return;
    // For a Various Artists entry the title is split into artist and title. The row's artist
    // changes only when the title holds an artist part.
    if (Artist != QLatin1String("Various")) {
        setRowText(row, ColArtist, Artist);
        setRowText(row, ColTitle, Title);
    } else {
        const SplitTitle split = SplitVariousArtistsTitle(Title);
        if (split.HasArtist)
            setRowText(row, ColArtist, split.Artist);
        setRowText(row, ColTitle, split.Title);
    }
    // Changing the first row refreshes the boxes, which show that row after a disc read.
    if (row == 0) {
        SelectRow(0);
        showRowInBoxes();
    }
}

void frmRipper::cFreeDB1_Status(const QString& Text)
{
    // Shows the lookup's progress in the title bar.
    setWindowTitle(Caption + QStringLiteral(" - ") + Text);
}

void frmRipper::cFreeDB1_Finished()
{
    setWindowTitle(Caption);
    // One second later Timer1_Timer selects the first row and focuses the track box.
    Timer1->start();
}

void frmRipper::cFreeDB1_Error(int Number, const QString& Text)
{
    MessageBox(Text + QLatin1Char('(') + QString::number(Number) + QLatin1Char(')'), MsgButtons::Ok,
               platform::DefaultMessageTitle, MsgIcon::Critical);
}

void frmRipper::cFreeDB1_IgnoredEvent(const QString&) {}

void frmRipper::Timer1_Timer()
{
    // Stopped at once, so the timer fires only once for each lookup.
    Timer1->stop();
    SelectRow(0);
    List_CD_Tracks_Click();
    focusTrackBox();
}

// ---- ripping ----

void frmRipper::CommandRip_Click()
{
    // With no route for the current settings, the click does nothing.
    const std::optional<RipRoute> route = RouteFor(g_.Rip);
    if (!route)
        return;
    switch (*route) {
    case RipRoute::Library:
        return RipToLibrary();
    case RipRoute::Mp3Folder:
        return RipToMp3Folder();
    case RipRoute::Wav:
        return RipToWav();
    case RipRoute::Wma:
        return RipToWma();
    }
}

void frmRipper::RipToLibrary()
{
    runRip(RipRoute::Library);
}
void frmRipper::RipToMp3Folder()
{
    runRip(RipRoute::Mp3Folder);
}
void frmRipper::RipToWav()
{
    runRip(RipRoute::Wav);
}
void frmRipper::RipToWma()
{
    runRip(RipRoute::Wma);
}

TagOutcome frmRipper::TagRippedTrack(int Row, const QString& FileName)
{
    // Tags with the shared engine, using the current disc fields and the row's values.
    return TagRippedFile(engine_, Disc(), RowValues(Row), FileName);
}

void frmRipper::runRip(RipRoute route)
{
    if (state_.RipperBusy)
        return;  // this window's own rip or disc read: a second click does nothing
    const QString title = Caption;
    if (route == RipRoute::Library) {
        // The library route needs a library folder and an open library.
        if (g_.LibraryFolder.isEmpty() || !library_.LibraryOpen()) {
            MessageBox(QStringLiteral("No library is open.\nOpen a library before you rip into it, or let MP3 rips go "
                                      "to a folder (Options, Rip tab)."),
                       MsgButtons::Ok, title, MsgIcon::Exclamation);
            return;
        }
    }
    // Every route is a job of the program: the tag writer handles events while it copies audio,
    // and no other job may run in that gap, nor a rip in theirs.
    library_.Jobs().Run(QStringLiteral("ripping tracks from the CD"), [this, route] { rip(route); });
}

void frmRipper::rip(RipRoute route)
{
    const QString title = Caption;
    // Its tracks and rows would go into a database the library folder no longer holds.
    if (route == RipRoute::Library && library_.RefuseWhileFolderGone(title))
        return;
    // Busy covers the whole loop and is cleared on every return below.
    Busy busy(state_);
    // ripRunning_ makes afterRip queue lookup events; stopRequested_ tells a user stop apart from
    // other errors.
    ripRunning_ = true;
    stopRequested_ = false;

    // The disc fields are locked while ripping. LabelGenre is locked too but is not unlocked at
    // the end; Combo_Genre_Click unlocks it for the user-defined entry.
    QWidget* const locked[] = {LabelArtist, LabelAlbum, LabelYear, Combo_Genre};
    for (QWidget* w : locked)
        w->setEnabled(false);
    LabelGenre->setEnabled(false);
    CommandCancel->setEnabled(true);
    CommandCancel->setText(QStringLiteral("Cancel Rip"));

    // The cancel and error flags from an earlier rip are cleared before the loop.
    state_.RipCancel = false;
    ProgressBar1->setRange(0, 100);
    state_.RipError = false;
    cCDAConverter1->DriveIndex = Combo_CD_Drives->currentIndex();

    QString lostV1;
    bool aborted = false;
    const int count = RowCount();
    // Unchecked rows are skipped. A cancel or an error takes effect between tracks.
    for (int i = 0; i < count; ++i) {
        ProgressBar1->setValue(0);
        if (!RowChecked(i))
            continue;
        if (state_.RipCancel || state_.RipError)
            break;
        SelectRow(i);
        // The disc fields and row values are read for each track, so an edit made during the rip
        // to a later row is used.
        const DiscFields disc = Disc();
        const TrackRowValues row = RowValues(i);
        const QString folder = RipFolder(patterns_, g_, route, disc);
        if (folder.isEmpty()) {
            MessageBox(QStringLiteral("There is no folder to rip into: choose one in the Options (Rip tab)."),
                       MsgButtons::Ok, title, MsgIcon::Exclamation);
            break;
        }
        // The target path joins the route's folder with the file name built from the naming
        // patterns.
        const QString target = AddBackslash(folder) + RipFileName(patterns_, route, disc, row);
        cCDAConverter1->TrackNumber = row.Track;
        SetRipFormat(*cCDAConverter1, route, g_.Rip);
        // Every route asks before a file is replaced; the old file stays until the new one is
        // complete, and an MP3 track's until it is tagged too (RipFile).
        const bool replace = FileExists(target);
        if (replace) {
            // For the library route the question also names any other library track that uses the
            // file.
            const QString other =
                route == RipRoute::Library ? library::OtherTrackNote(library_.List(), target) : QString();
            if (!library::AskReplacement(target, other)) {
                // A declined replacement unchecks the row, and the rip goes on with the next row.
                SetRowChecked(i, false);
                continue;
            }
        }
        RipFile file(route, target, replace);
        // An empty written path means that RipFile could not prepare a file, and its error is
        // shown.
        if (file.Written().isEmpty()) {
            MessageBox(file.Error(), MsgButtons::Ok, title, MsgIcon::Exclamation);
            break;
        }
        cCDAConverter1->OutputFile = file.Written();
        setWindowTitle(Caption + QStringLiteral(" - Ripping track ") + QString::number(row.Track));

        // The flag is reset before the start, so the previous track's Done cannot end this wait.
        state_.RipTrackDone = false;
        cCDAConverter1->StartRip();
        // The wait ends when the Done or Error handler sets its flag, or when the wait is ended
        // from outside.
        if (!platform::JobFiber::WaitUntil([this] { return state_.RipTrackDone || state_.RipError; })) {
            // The wait was ended from outside (the program is closing): the track is dropped.
            cCDAConverter1->Cancel();
            aborted = true;
        }
        if (aborted || state_.RipError)
            break;

        TagOutcome tagged;
        // Only the MP3 routes are tagged. Each character lost from the v1.1 tag is collected once
        // across all tracks, for a single message at the end.
        if (route == RipRoute::Library || route == RipRoute::Mp3Folder) {
            setWindowTitle(Caption + QStringLiteral(" - Updating ID3v2.3 Tag"));
            tagged = TagRippedTrack(i, file.Written());
            for (const QChar c : tagged.LostV1Characters) {
                if (!lostV1.contains(c))
                    lostV1 += c;
            }
        }
        // The ripped file replaces or takes the target name only now, after the rip and the
        // tagging.
        const RipFile::Placed placed = file.PutInPlace();
        if (placed == RipFile::Placed::Declined) {
            SetRowChecked(i, false);
            continue;
        }
        if (placed == RipFile::Placed::Failed) {
            MessageBox(file.Error(), MsgButtons::Ok, title, MsgIcon::Exclamation);
            break;
        }
        if (route == RipRoute::Library) {
            setWindowTitle(Caption + QStringLiteral(" - Adding to Library"));
            // The library entry uses the tag written to the file.
            if (EnterRippedTrack(library_, tagged.Tag, target) == LibraryEntry::Failed) {
                MessageBox(QStringLiteral("%1 was ripped but could not be entered into the library:\n%2")
                               .arg(target, library_.RowError()),
                           MsgButtons::Ok, title, MsgIcon::Exclamation);
                break;
            }
        }
        // A finished row is unchecked, so a later rip of the same disc skips it.
        SetRowChecked(i, false);
    }
    {
        // "Rip all tracks" says whether every row is still to be ripped; its own handling (which
        // would check or uncheck the rows) stays out of it.
        bool all = true;
        for (int i = 0; i < RowCount() && all; ++i)
            all = RowChecked(i);
        // The signal is blocked so that Check_RipAll_Click does not check or uncheck the rows.
        const QSignalBlocker quiet(Check_RipAll);
        Check_RipAll->setChecked(all);
    }
    ProgressBar1->setValue(0);
    // The library route saves the search cache once, after all its tracks.
    if (route == RipRoute::Library)
        library_.SaveSearchCacheIfDirty();

    for (QWidget* w : locked)
        w->setEnabled(true);
    CommandCancel->setEnabled(false);
    CommandCancel->setText(QStringLiteral("Cancel Rip"));
    ProgressBar1->setValue(0);
    setWindowTitle(Caption);
    // Cleared before the held events run, so that events arriving meanwhile run at once rather
    // than being queued.
    ripRunning_ = false;
    // An aborted rip ends without the v1.1 message and without running the held lookup events.
    if (aborted)
        return;
    if (!lostV1.isEmpty()) {
        MessageBox(QStringLiteral("The ID3 tag v1.1 can only hold Latin-1 characters. These characters were written "
                                  "as \"?\" in it: %1\nThe ID3 tag v2.3 of the ripped tracks holds the full text.")
                       .arg(lostV1),
                   MsgButtons::Ok, QStringLiteral("Tag v1.1"), MsgIcon::Information);
    }
    // What the lookup reported meanwhile comes in now.
    std::vector<std::function<void()>> held;
    // The swap empties the member before the held events run.
    held.swap(heldLookup_);
    for (const auto& f : held)
        f();
}

void frmRipper::CommandCancel_Click()
{
    if (!ripRunning_)
        return;
    // The first click asks for a cancel after the current track and relabels the button. A second
    // click stops the track that is ripping.
    if (!state_.RipCancel) {
        MessageBox(QStringLiteral("Ripping will be canceled after current track."), MsgButtons::Ok,
                   QStringLiteral("Cancel Rip"), MsgIcon::None);
        state_.RipCancel = true;
        // A track that does not end (a drive that hangs) can still be stopped.
        CommandCancel->setText(QStringLiteral("Stop Track"));
        return;
    }
    if (cCDAConverter1->IsRipping()) {
        // Marked first, so that the cancel error which follows shows no message.
        stopRequested_ = true;
        cCDAConverter1->Cancel();
    }
}

void frmRipper::cCDAConverter1_Progress(int Percent)
{
    // Clamped to 0 to 100; 120, for example, shows as 100.
    ProgressBar1->setValue(std::clamp(Percent, 0, 100));
}

void frmRipper::cCDAConverter1_Done()
{
    // Ends rip's wait for this track.
    state_.RipTrackDone = true;
}

void frmRipper::cCDAConverter1_Error(int Number, const QString& Text)
{
    // A track the user stopped needs no message.
    if (!(stopRequested_ && Number == RipCancelled)) {
        MessageBox(Text + QLatin1Char('(') + QString::number(Number) + QLatin1Char(')'), MsgButtons::Ok, QString(),
                   MsgIcon::Critical);
    }
    // Every error, including a user stop, ends the wait and stops the loop after this track.
    state_.RipError = true;
}

}  // namespace songdeck::ripping
