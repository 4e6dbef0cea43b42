#include "frame/Base.h"

#include "common/SharedTables.h"
#include "frame/ColumnIcons.h"
#include "frame/MainLayout.h"
#include "frame/Options.h"
#include "frame/Startup.h"
#include "platform/CdDrives.h"
#include "platform/GuiHelpers.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLog.h"
#include "platform/ScreenFit.h"
#include "playback/LibraryToPlaylist.h"
#include "playback/Player.h"
#include "playback/PlaylistFiles.h"
#include "playback/frmPlayCover.h"
#include "tagedit/FilenameTag.h"
#include "tagedit/LibraryTagger.h"
#include "tagedit/SuperTagging.h"
#include "tagedit/TagPanelEditor.h"
#include "tagedit/TrackRows.h"
#include "tagedit/frmGenre.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace songdeck::frame {
namespace {

using platform::MessageBox;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

// One menu entry; a name of "-" is a separator line.
struct MenuEntry {
    const char* name;
    const char* caption = "";
    const char* shortcut = nullptr;
    std::vector<MenuEntry> items = {};
    bool checked = false;
};

const MenuEntry Separator{"-"};

std::vector<MenuEntry> menuBarEntries()
{
    return {
        // clang-format off
        {"mnu_library", "&Library", nullptr, {
            {"mnu_Library_Open", "&Open...", "Ctrl+O"},
            {"mnu_Library_Refresh", "&Refresh", "Ctrl+R"},
            {"mnu_Library_Sort", "&Sort", "Ctrl+S"},
            {"mnu_Library_Clear", "&Clear", "Ctrl+C"},
            Separator,
            {"mnu_Library_Find", "&Find...", "Ctrl+F"},
            Separator,
            {"mnu_Library_Print", "&Print", nullptr, {
                {"mnu_Library_Print_CurrentAlbum", "&Current Album"},
                {"mnu_Library_Print_CurrentArtistAlbums", "Current Ar&tist's Albums"},
                {"mnu_Library_Print_ArtistAlbums", "All '&Artist' Albums"},
                {"mnu_Library_Print_VariousArtistsAlbums", "All '&Various Artists' Albums"},
                {"mnu_Library_Print_All", "A&ll Albums"}}},
            Separator,
            {"mnu_Library_Exit", "E&xit", "Ctrl+X"}}},
        {"mnu_Tracks", "&Tracks", nullptr, {
            {"mnu_Import", "&Import", nullptr, {
                {"mnu_Import_Track", "&Track"},
                {"mnu_Import_Folder", "&Folder"},
                {"mnu_Import_Tree", "T&ree"}}},
            {"mnu_Remove", "&Remove (from list)", nullptr, {
                {"mnu_Remove_Track", "&Track"},
                {"mnu_Remove_Album", "&Album"},
                {"mnu_Remove_Selection", "&Selection"}}},
            {"mnu_Copy", "&Copy", nullptr, {
                {"mnu_Copy_Track", "&Track to..."},
                {"mnu_Copy_Album", "&Album to..."},
                {"mnu_Copy_Selection", "&Selection to..."}}},
            Separator,
            {"mnu_Erase", "&Erase", nullptr, {
                {"mnu_Erase_Track", "&Track"},
                {"mnu_Erase_Album", "&Album"},
                {"mnu_Erase_Selection", "&Selection"}}},
            Separator,
            {"mnu_Library_Rename", "&Rename", nullptr, {
                {"mnu_Library_Rename_Track", "&Track"},
                {"mnu_Library_Rename_Album", "&Album"},
                {"mnu_Library_Rename_Selection", "&Selection"},
                {"mnu_Library_Rename_All", "A&ll"}}},
            {"mnu_Library_Relocate", "Re&locate", nullptr, {
                {"mnu_Library_Relocate_Track", "&Track"},
                {"mnu_Library_Relocate_Album", "&Album"},
                {"mnu_Library_Relocate_Selection", "&Selection"},
                {"mnu_Library_Relocate_All", "A&ll"}}},
            Separator,
            {"mnu_Tag_Selection", "&Tag Selection", nullptr, {
                {"mnu_Tag_Selection_Artist", "&Artist..."},
                {"mnu_Tag_Selection_Album", "Al&bum..."},
                {"mnu_Tag_Selection_Year", "&Year..."},
                {"mnu_Tag_Selection_Genre", "&Genre..."},
                {"mnu_Tag_Selection_VA_On", "Various Artists &On"},
                {"mnu_Tag_Selection_VA_Off", "Various Artists O&ff"},
                {"mnu_Tag_Selection_Cover", "&Cover Art..."}}},
            {"mnu_Tag_QRetag", "&Quick Retag", nullptr, {
                {"mnu_Tag_QRetag_Track", "&Track"},
                {"mnu_Tag_QRetag_Selection", "&Selection"},
                {"mnu_Tag_QRetag_All", "A&ll"}}}}},
        {"mnu_convert", "&Convert", nullptr, {
            {"mnu_convert_track_0", "MP3 to WAV..."},
            {"mnu_convert_track_1", "WAV to MP3..."},
            {"mnu_convert_track_2", "MP3 to WMA..."},
            {"mnu_convert_track_3", "WMA to MP3..."},
            {"mnu_convert_track_4", "WAV to WMA..."},
            {"mnu_convert_track_5", "WMA to WAV..."}}},
        {"mnu_PlayList", "&PlayList", nullptr, {
            {"mnu_PlayList_Open", "&Open..."},
            {"mnu_PlayList_Save", "&Save"},
            {"mnu_PlayList_Save_As", "Save &As..."},
            Separator,
            {"mnu_PlayList_Merge", "&Merge..."},
            {"mnu_Playlist_Duplicates", "Scan &Duplicates..."},
            {"mnu_PlayList_Export", "&Export Tracks to..."},
            Separator,
            {"mnu_Playlist_Play", "&Play...", nullptr, {
                {"mnu_Playlist_PlayTrack", "&Track"},
                {"mnu_Playlist_PlayArtist", "&Artist"},
                {"mnu_Playlist_PlayAlbum", "Al&bum"},
                {"mnu_Playlist_PlaySelection", "&Selection"}}},
            {"mnu_Library_AddPlaylist", "&Add...", nullptr, {
                {"mnu_Library_AddPlaylist_Track", "&Track"},
                {"mnu_Library_AddPlaylist_Artist", "A&rtist"},
                {"mnu_Library_AddPlaylist_Album", "&Album"},
                {"mnu_Library_AddPlaylist_Selection", "&Selection"}}},
            Separator,
            {"mnu_PlayList_DeleteTrack", "&Delete Track"},
            {"mnu_PlayList_Clear", "&Clear PlayList"}}},
        {"mnu_view", "&View", nullptr, {
            {"mnu_view_lib_or_play_0", "&Library", nullptr, {}, true},
            {"mnu_view_lib_or_play_1", "&Playlist", nullptr, {}, false},
            Separator,
            {"mnu_view_tag1", "ID3 Tag v&1.1", nullptr, {}, true},
            {"mnu_view_tag2", "ID3 Tag v&2.3", nullptr, {}, true},
            {"mnu_view_mpeg", "&MPEG info", nullptr, {}, true}}},
        {"mnu_Extra", "&Extra", nullptr, {
            {"mnu_Extra_Options", "&Options..."},
            Separator,
            {"mnu_Extra_Rip", "&CD Ripper..."},
            Separator,
            {"mnu_Extra_Filename_Tag", "&Filename Tagging..."}}},
        {"mnu_help", "&Help", nullptr, {
            {"mnu_Extra_Help", "&Contents...", "F1"},
            Separator,
            {"mnu_Extra_AboutMP3", "About MP&3..."},
            {"mnu_Extra_AboutTag1", "About ID3 Tag v&1.1..."},
            {"mnu_Extra_AboutTag2", "About ID3 Tag v&2.3..."}}},
        // clang-format on
    };
}

template <typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QGroupBox* frame(const QString& name, const QString& caption)
{
    return named(new QGroupBox(caption), name);
}

struct Column {
    const char* text;
    int twips;
    const char* icon = nullptr;  // a key of the column-icon list
};

// Header texts and icons go through the model's header data, widths and hidden columns through the
// view, so that any list model with fixed columns serves.
void setColumns(QTreeView* view, std::initializer_list<Column> columns)
{
    QAbstractItemModel* model = view->model();
    QHeaderView* header = view->header();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    int i = 0;
    for (const Column& c : columns) {
        model->setHeaderData(i, Qt::Horizontal, QString::fromLatin1(c.text), Qt::DisplayRole);
        if (c.icon)
            model->setHeaderData(i, Qt::Horizontal, ColumnIcon(QString::fromLatin1(c.icon)), Qt::DecorationRole);
        view->setColumnHidden(i, c.twips == 0);  // a hidden column still holds a value per row
        if (c.twips > 0)
            header->resizeSection(i, TwipsToPixels(c.twips, view->logicalDpiX()));
        ++i;
    }
}

}  // namespace

Base::Base(AppContext& context, QWidget* parent) : QMainWindow(parent), ctx_(context), g_(context.global)
{
    setObjectName(QStringLiteral("Base"));
    setWindowTitle(QStringLiteral("Songdeck"));
    buildMenus();
    buildPanels();
    setupLibrary();
    resize(minimumWindowSize());  // the panels are placed when the window is shown
    FitWindowsOnScreen(this);     // every window the program shows fits the screen it opens on
    Main_Timer = named(new QTimer(this), QStringLiteral("Main_Timer"));
    Main_Timer->setInterval(200);
    connect(Main_Timer, &QTimer::timeout, this, [this] { Main_Timer_Timer(); });
    options_ = new Options(g_, ctx_.Patterns, ctx_.Ripper, this);
    options_->Jobs = &ctx_.Jobs;
    connectTagEditCommands();
    connectHelpCommands();
    connectPlaylistCommands();
    connectFileCommands();
    connectImportCommands();
}

Base::~Base() = default;

void Base::buildMenus()
{
    std::function<void(QMenu*, const std::vector<MenuEntry>&)> fill = [&](QMenu* menu,
                                                                          const std::vector<MenuEntry>& entries) {
        for (const MenuEntry& e : entries) {
            const QString name = QString::fromLatin1(e.name);
            if (name == QLatin1String("-")) {
                menu->addSeparator();
            } else if (!e.items.empty()) {
                QMenu* sub = named(menu->addMenu(QString::fromLatin1(e.caption)), name);
                sub->menuAction()->setObjectName(name);
                items_.insert(name, sub->menuAction());
                fill(sub, e.items);
            } else {
                QAction* a = named(menu->addAction(QString::fromLatin1(e.caption)), name);
                if (e.shortcut)
                    a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
                if (name.startsWith(QLatin1String("mnu_view_"))) {
                    a->setCheckable(true);
                    a->setChecked(e.checked);
                }
                items_.insert(name, a);
            }
        }
    };
    for (const MenuEntry& top : menuBarEntries()) {
        const QString name = QString::fromLatin1(top.name);
        QMenu* menu = named(menuBar()->addMenu(QString::fromLatin1(top.caption)), name);
        menu->menuAction()->setObjectName(name);
        topMenus_.insert(name, menu);
        items_.insert(name, menu->menuAction());
        topMenuOrder_.append(name);
        fill(menu, top.items);
    }

    // Checkable items toggle themselves when clicked; the View commands keep their own check
    // marks (start-up runs them too), so the automatic toggle is undone first.
    auto viewCommand = [this](const char* item, void (Base::*command)()) {
        QAction* a = MenuItem(QString::fromLatin1(item));
        connect(a, &QAction::triggered, this, [this, a, command] {
            a->setChecked(!a->isChecked());
            (this->*command)();
        });
    };
    viewCommand("mnu_view_tag1", &Base::mnu_view_tag1_Click);
    viewCommand("mnu_view_tag2", &Base::mnu_view_tag2_Click);
    viewCommand("mnu_view_mpeg", &Base::mnu_view_mpeg_Click);
    for (int i = 0; i < 2; ++i) {
        connect(MenuItem(QStringLiteral("mnu_view_lib_or_play_%1").arg(i)), &QAction::triggered, this,
                [this, i] { mnu_view_lib_or_play_Click(i); });
    }
    for (int i = 0; i < 6; ++i) {
        connect(MenuItem(QStringLiteral("mnu_convert_track_%1").arg(i)), &QAction::triggered, this,
                [this, i] { mnu_convert_track_Click(i); });
    }
    connect(MenuItem(QStringLiteral("mnu_Library_Exit")), &QAction::triggered, this,
            [this] { mnu_Library_Exit_Click(); });
    connect(MenuItem(QStringLiteral("mnu_Extra_Options")), &QAction::triggered, this,
            [this] { mnu_Extra_Options_Click(); });
    ConnectPrintMenu();
    ConnectRipMenu();
}

void Base::buildPanels()
{
    auto* central = new QWidget;
    setCentralWidget(central);

    auto listView = [](const QString& name) {
        auto* view = named(new QTreeView, name);
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);  // large libraries stay fast
        view->setAllColumnsShowFocus(true);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return view;
    };
    auto shield = [](const QString& name) {
        auto* s = named(new QFrame, name);
        s->setFrameShape(QFrame::NoFrame);
        s->setAutoFillBackground(true);
        s->hide();
        return s;
    };
    // A list with its shield stacked over it in one cell.
    auto listHolder = [](const QString& name, QWidget* list, QWidget* cover) {
        auto* holder = named(new QWidget, name);
        auto* l = new QGridLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(list, 0, 0);
        l->addWidget(cover, 0, 0);
        return holder;
    };

    LibraryFrame = frame(QStringLiteral("LibraryFrame"), QStringLiteral("Library"));
    MP3_List = listView(QStringLiteral("MP3_List"));
    LibraryModel = &ctx_.Library.List();
    MP3_List->setModel(LibraryModel);
    MP3_List->setSelectionModel(&ctx_.Library.Selection());
    LibShield = shield(QStringLiteral("LibShield"));
    // The progress panel and its lines are placed by the window's layout, sized from the shield.
    ProgressBox = named(new QFrame(LibShield), QStringLiteral("ProgressBox"));
    ProgressBox->setFrameShape(QFrame::StyledPanel);
    // The lock disables the library frame, and the panel with it: its lines and bar keep the
    // colours of an enabled panel, so what the job does stays readable.
    QPalette readable = ProgressBox->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        readable.setColor(QPalette::Disabled, r, readable.color(QPalette::Active, r));
    }
    ProgressBox->setPalette(readable);
    Label17 = named(new QLabel(QStringLiteral("Reading Tree: "), ProgressBox), QStringLiteral("Label17"));
    Label18 = named(new QLabel(ProgressBox), QStringLiteral("Label18"));
    ProgressBar1 = named(new QProgressBar(ProgressBox), QStringLiteral("ProgressBar1"));
    FrameLibrary = listHolder(QStringLiteral("FrameLibrary"), MP3_List, LibShield);
    FrameLibrary->setParent(LibraryFrame);

    PlaylistFrame = frame(QStringLiteral("PlaylistFrame"), QStringLiteral("Playlist"));
    Play_List = listView(QStringLiteral("Play_List"));
    PlaylistModel = new playback::PlaylistModel(this);
    Play_List->setModel(PlaylistModel);
    PlayShield = shield(QStringLiteral("PlayShield"));
    FramePlaylist = listHolder(QStringLiteral("FramePlaylist"), Play_List, PlayShield);
    FramePlaylist->setParent(PlaylistFrame);
    PlaylistFrame->hide();  // one list at a time until View shows the other
    LibraryFrame->installEventFilter(this);
    PlaylistFrame->installEventFilter(this);

    Player_Frame = frame(QStringLiteral("Player_Frame"), QStringLiteral("Songdeck"));
    buildPlayerPanel();

    FrameTag1 = frame(QStringLiteral("FrameTag1"), QStringLiteral("ID3 Tag v1.1"));
    FrameTag2 = frame(QStringLiteral("FrameTag2"), QStringLiteral("ID3 Tag v2.3"));
    buildTagPanels();

    FrameMPEG = frame(QStringLiteral("FrameMPEG"), QStringLiteral("MPEG info"));
    auto* mpeg = new QVBoxLayout(FrameMPEG);
    // Nine lines of up to 24 characters in the panel's fixed extent: tight spacing, a small font.
    mpeg->setSpacing(0);
    mpeg->setContentsMargins(6, 6, 6, 6);
    QFont lineFont = FrameMPEG->font();
    lineFont.setPointSize(8);
    const std::pair<QLabel**, const char*> labels[] = {
        {&labSize, "labSize"},         {&labLength, "labLength"},       {&LabFramesCount, "LabFramesCount"},
        {&labBitRate, "labBitRate"},   {&LabFrameSize, "LabFrameSize"}, {&labLayer, "labLayer"},
        {&labFreqChan, "labFreqChan"}, {&labChannels, "labChannels"},   {&LabTagSize, "LabTagSize"}};
    const tagengine::MpegDisplay bare;  // the captions the panel shows without a track
    const QString captions[] = {bare.labSize,     bare.labLength,    bare.LabFramesCount,
                                bare.labBitRate,  bare.LabFrameSize, bare.labLayer,
                                bare.labFreqChan, bare.labChannels,  bare.LabTagSize};
    int i = 0;
    for (auto [label, name] : labels) {
        *label = named(new QLabel(captions[i++]), QString::fromLatin1(name));
        (*label)->setFont(lineFont);
        mpeg->addWidget(*label);
    }

    SearchBox = named(new QFrame(central), QStringLiteral("SearchBox"));
    SearchBox->setFrameShape(QFrame::Panel);
    SearchBox->setAutoFillBackground(true);
    buildSearchPanel();
    SearchBox->hide();

    // The bottom panels sit side by side in a strip that scrolls sideways on a client area too
    // narrow for them; a control that gets the keyboard focus there is scrolled into view.
    BottomStrip = named(new QScrollArea(central), QStringLiteral("BottomStrip"));
    BottomStrip->setFrameShape(QFrame::NoFrame);
    BottomStrip->setFocusPolicy(Qt::NoFocus);  // Tab goes from panel to panel as before
    BottomStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BottomStrip->setWidget(new QWidget);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && BottomStrip->widget()->isAncestorOf(now))
            BottomStrip->ensureWidgetVisible(now);
    });

    // The panels are placed as whole rectangles by Form_Resize whenever the client area changes.
    for (QWidget* panel : {LibraryFrame, PlaylistFrame, Player_Frame})
        panel->setParent(central);
    for (QWidget* panel : {FrameTag1, FrameTag2, FrameMPEG})
        panel->setParent(BottomStrip->widget());
    SearchBox->raise();
    central->installEventFilter(this);
}

QAction* Base::MenuItem(const QString& name) const
{
    return items_.value(name, nullptr);
}

QMenu* Base::TopMenu(const QString& name) const
{
    return topMenus_.value(name, nullptr);
}

tagedit::SuperTagging* Base::SuperTaggingWindow()
{
    if (!superTagging_)
        superTagging_ = new tagedit::SuperTagging(ctx_.Engine, g_, ctx_.TagEdit, Tagger(), this);
    return superTagging_;
}

tagedit::frmGenre* Base::frmGenreWindow()
{
    if (!frmGenre_)
        frmGenre_ = new tagedit::frmGenre(this);
    return frmGenre_;
}

// ---- start-up ----

bool Base::Form_Load()
{
    if (!ctx_.Instance.TryLock()) {
        MessageBox(QStringLiteral("Songdeck already running"), MsgButtons::Ok);
        exiting_ = true;  // ends without the close question
        close();
        return false;
    }
    // The instance lock is held until the process ends. What start-up stores is written to the
    // settings file once, at its end.
    platform::SettingsStore::Batch settings(g_.Store);

    if (!EstablishFolders(g_, log_, QCoreApplication::applicationDirPath(), QDateTime::currentDateTime())) {
        MessageBox(QStringLiteral("The start-up log ") + g_.LogFilePath
                       + QStringLiteral(" cannot be created.\nSongdeck starts without it."),
                   MsgButtons::Ok, QStringLiteral("Start-up log"), MsgIcon::Exclamation);
    }
    if (const QString why = g_.Store.Unusable(); !why.isEmpty()) {
        log_.Write(QStringLiteral("Settings file ") + g_.Store.path() + QStringLiteral(" cannot be used: ") + why);
        MessageBox(QStringLiteral("The settings file ") + g_.Store.path() + QStringLiteral(" cannot be used. ") + why
                       + QStringLiteral("\nSongdeck starts with its default settings. Changes you make are kept until "
                                        "it ends but not stored, and nothing is written in its place."),
                   MsgButtons::Ok, QStringLiteral("Settings"), MsgIcon::Exclamation);
    }
    // What the libraries report from here on goes to the same log; libcdio's own handler would
    // end the program on a disc it cannot read.
    platform::SetProgramLogPath(g_.LogFilePath);
    platform::InstallCdioLogHandler();

    log_.Write(QStringLiteral("Initiating start-up variables"));
    ResetRunTimeState(ctx_.Player, ctx_.Search, ctx_.Ripper);

    log_.Write(QStringLiteral("Getting number of Option sections in Register"));
    g_.LoadOptionSectionCount();
    log_.Write(QStringLiteral("Option sections count = ") + QString::number(g_.OptionSectionCount));

    log_.Write(QStringLiteral("Initiating controls on main form"));
    // The lists and shields sit at the top left of their holders by their layouts.
    player_->StartUp();

    // The normal size fits the screen's free area: a maximised window comes back to it (Restore).
    resize(minimumWindowSize().boundedTo(roomOnScreen()));
    CenterForm(this);
    // A screen smaller than the smallest normal window takes the window maximised, as the layout
    // lays out such a screen. Settled before the window shows: a window manager may miss a
    // maximise asked for while it maps the window, which would then stay at its normal size.
    if (g_.StoredStartMaximized() || !screenHoldsNormalWindow())
        setWindowState(windowState() | Qt::WindowMaximized);
    show();
    QCoreApplication::processEvents();
    log_.Write(QStringLiteral("Main form is now being build"));

    log_.Write(QStringLiteral("Initiating ListView layout for Library and Playlist"));
    InitListViewColumns();

    log_.Write(QStringLiteral("Initiating combo's and array's"));
    InitiateCombosAndArrays();

    log_.Write(QStringLiteral("Setting default rename, relocate and tag options to 'Options' window"));
    g_.OptionsLoading = true;
    options_->SetDefaultFilenamePatterns();
    options_->AcceptRenameOptions();
    options_->SetDefaultFolderPatterns();
    options_->AcceptRelocateOptions();
    options_->SetDefaultTagOptions();
    options_->AcceptTagOptions();
    options_->SetDefaultGeneralOptionsOnForm();
    options_->AcceptGeneralOptions();
    g_.OptionsLoading = false;

    g_.OptionsLoading = true;
    g_.LoadGeneralSettings();
    options_->ShowGeneralSettings();
    g_.OptionsLoading = false;

    const int cdDrives = int(ctx_.ListCdDrives().size());
    g_.CdDrivePresent = cdDrives > 0;
    // The rip settings are read with or without a CD drive: the converter uses them too, and the
    // Options dialog's OK stores what its Rip tab shows. Showing them fills the WMA lists from the
    // encoders present, which decides WmaAvailable. With a CD drive they are stored back at once.
    g_.OptionsLoading = true;
    g_.LoadRipSettings();
    options_->ShowRipSettings();
    if (cdDrives > 0)
        g_.SaveRipSettings();
    g_.OptionsLoading = false;

    if (g_.WmaAvailable) {
        log_.Write(QStringLiteral("WMA available"));
    } else {
        log_.Write(QStringLiteral("WMA not available"));
        MenuItem(QStringLiteral("mnu_convert_track_2"))->setVisible(false);
        MenuItem(QStringLiteral("mnu_convert_track_4"))->setVisible(false);
        options_->RipAsWMA->hide();
    }

    if (!g_.General.ShowTagV1)
        mnu_view_tag1_Click();
    if (!g_.General.ShowTagV2)
        mnu_view_tag2_Click();
    if (!g_.General.MpegViewOn)
        mnu_view_mpeg_Click();

    if (g_.General.StartupMode == 1)
        PrepareLastUsedLibrary(g_, log_);

    log_.Write(QStringLiteral("Getting Playlist folder"));
    g_.PlaylistFolder = g_.Store.Get(QStringLiteral("Folders"), QStringLiteral("Playlist"), g_.PlaylistFolder);
    log_.Write(QStringLiteral("Playlist folder is set to ") + g_.PlaylistFolder);

    if (!g_.LibraryFolder.isEmpty()) {
        if (ExistsOrLink(g_.LibraryDatabasePath)) {  // a dangling link's load says why it cannot open
            log_.Write(QStringLiteral("Opening ") + g_.LibraryDatabasePath);
            g_.Store.Set(QStringLiteral("Folders"), QStringLiteral("Library"), g_.LibraryFolder);
            // Also brings the library's own tag options into the Options dialog, before its OK
            // could store the factory ones over them.
            LoadLibrary();
        } else {
            g_.LibraryFolder.clear();
            g_.LibraryTrackCount = 0;
            g_.Store.Set(QStringLiteral("Folders"), QStringLiteral("Library"), QString());
        }
    }
    log_.Write(QStringLiteral("Setting up available 'Menu' functions"));
    MenusNeedUpdate = true;

    log_.Write(QStringLiteral("Enabling timer events"));
    Main_Timer->start();

    log_.Close();
    MP3_List->setFocus();
    return true;
}

void Base::InitListViewColumns()
{
    setColumns(MP3_List, {{"Filename", 7500, "File"},
                          {"Artist", 3800, "Artist"},
                          {"Album", 4000, "Album"},
                          {"Track", 1000, "Track"},
                          {"Title", 4000, "Title"},
                          {"Time", 1000, "Time"},
                          {"Year", 1000, "Year"},
                          {"Genre", 2000, "Genre"},
                          {"VA", 900, "VA"},
                          {"Folder", 8000, "Folder"},
                          {"ID", 0},
                          {"Last Changed", 0},
                          {"Filelength", 0}});
    setColumns(Play_List, {{"Artist", 3800, "Artist"},
                           {"Album", 4000, "Album"},
                           {"Title", 4000, "Title"},
                           {"Time", 1000, "Time"},
                           {"Folder", 0},
                           {"Filename", 0}});
}

void Base::InitiateCombosAndArrays()
{
    const QStringList& genres = GenreList();
    QComboBox* genreBoxes[] = {Tag1_Combo_Genre, Tag2_Combo_Genre, FilenameTagWindow()->FT_Tag2_Combo_Genre,
                               SuperTaggingWindow()->Combo_Genre, frmGenreWindow()->Tag2_Combo_Genre};
    // A filled box would show its first entry; each stays empty until a value is set, so that an
    // untouched box is never read as genre 0 or the first separator.
    for (QComboBox* box : genreBoxes) {
        box->addItems(genres);
        box->setCurrentIndex(-1);
    }
    for (QComboBox* box : options_->Combo_Separator) {
        box->addItems(SeparatorNames());
        box->setCurrentIndex(-1);
    }
    BitrateTable();
}

// ---- lock and menu states ----

void Base::setMainWindowEnabled(bool enabled)
{
    for (const QString& name : topMenuOrder_)
        topMenus_.value(name)->menuAction()->setEnabled(enabled);
    QWidget* const panels[] = {LibraryFrame, PlaylistFrame, Player_Frame,        FrameTag1, FrameTag2,
                               FrameMPEG,    FrameSearch,   FilenameTagWindow(), SearchBox};
    for (QWidget* w : panels)
        w->setEnabled(enabled);
}

void Base::DisableMainWindow()
{
    setMainWindowEnabled(false);
}

void Base::EnableMainWindow()
{
    setMainWindowEnabled(true);
}

void Base::UpdateMenuStates()
{
    const bool library = !g_.LibraryFolder.isEmpty();
    const bool playlist = ctx_.Player.PlayListCount != 0;
    const std::pair<const char*, bool> rules[] = {
        {"mnu_Library_Open", true},
        {"mnu_Library_Refresh", library},
        {"mnu_Library_Sort", library},
        {"mnu_Library_Clear", library},
        {"mnu_Library_Print", library},
        {"mnu_Library_Exit", true},
        {"mnu_Import", library},
        {"mnu_Remove", library},
        {"mnu_Copy", library},
        {"mnu_Erase", library},
        {"mnu_Library_Rename", library},
        {"mnu_Library_Relocate", library},
        {"mnu_Tag_Selection", library},
        {"mnu_Tag_QRetag", library},
        {"mnu_PlayList_Open", true},
        {"mnu_PlayList_Save", playlist},
        {"mnu_PlayList_Save_As", playlist},
        {"mnu_PlayList_Merge", playlist},
        {"mnu_PlayList_Export", playlist},
        {"mnu_Playlist_Duplicates", playlist},
        {"mnu_Playlist_Play", library},
        {"mnu_Library_AddPlaylist", library},
        {"mnu_PlayList_DeleteTrack", playlist},
        {"mnu_PlayList_Clear", playlist},
        {"mnu_view", true},
        {"mnu_Extra_Options", true},
    };
    for (auto [name, enabled] : rules) {
        if (QAction* item = MenuItem(QString::fromLatin1(name)))
            item->setEnabled(enabled);
    }
}

void Base::Main_Timer_Timer()
{
    tickCounter_ = (tickCounter_ + 1) % 10;
    ScrollSongTitle();
    if (MenusNeedUpdate) {
        UpdateMenuStates();
        MenusNeedUpdate = false;
    }
    if (tickCounter_ == 0 || tickCounter_ == 5)
        UpdatePlayPosition();
    // The end of a track is acted on within a tick of its real end.
    player_->CheckTrackEnd();
}

void Base::ShowMpegInfo(const QString& FileName)
{
    showMpegDisplay(ctx_.Engine.MpegDisplayFor(FileName, Tag2_Text_Time->text()));
}

void Base::showMpegDisplay(const tagengine::MpegDisplay& d)
{
    const std::pair<QLabel*, const QString*> texts[] = {
        {labSize, &d.labSize},         {labLength, &d.labLength},       {LabFramesCount, &d.LabFramesCount},
        {labBitRate, &d.labBitRate},   {LabFrameSize, &d.LabFrameSize}, {labLayer, &d.labLayer},
        {labFreqChan, &d.labFreqChan}, {labChannels, &d.labChannels},   {LabTagSize, &d.LabTagSize}};
    for (auto [label, text] : texts)
        label->setText(*text);
}

// ---- views ----

void Base::mnu_view_lib_or_play_Click(int Index)
{
    if (Index != 0 && Index != 1)
        return;
    MenuItem(QStringLiteral("mnu_view_lib_or_play_0"))->setChecked(Index == 0);
    MenuItem(QStringLiteral("mnu_view_lib_or_play_1"))->setChecked(Index == 1);
    LibraryFrame->setVisible(Index == 0);
    PlaylistFrame->setVisible(Index == 1);
}

void Base::toggleView(const QString& item, QWidget* panel)
{
    QAction* a = MenuItem(item);
    if (a->isChecked()) {
        a->setChecked(false);
        panel->hide();
    } else {
        a->setChecked(true);
        panel->show();
        panel->raise();
    }
    Form_Resize();
}

void Base::mnu_view_tag1_Click()
{
    toggleView(QStringLiteral("mnu_view_tag1"), FrameTag1);
}
void Base::mnu_view_tag2_Click()
{
    toggleView(QStringLiteral("mnu_view_tag2"), FrameTag2);
}
void Base::mnu_view_mpeg_Click()
{
    toggleView(QStringLiteral("mnu_view_mpeg"), FrameMPEG);
}

// The swap works only where the two lists share one place; the View menu's check marks stay.
void Base::LibraryFrame_DblClick()
{
    if (twoLists_)
        return;
    LibraryFrame->hide();
    PlaylistFrame->show();
    Play_List->setFocus();
}

void Base::PlaylistFrame_DblClick()
{
    if (twoLists_)
        return;
    PlaylistFrame->hide();
    LibraryFrame->show();
    MP3_List->setFocus();
}

bool Base::screenHoldsNormalWindow() const
{
    const QScreen* s = screen();
    if (!s)
        return true;
    const QRect area = s->availableGeometry();
    return HoldsNormalWindow(
        QSizeF(PixelsToTwips(area.width(), logicalDpiX()), PixelsToTwips(area.height(), logicalDpiY())));
}

QSize Base::roomOnScreen() const
{
    const QScreen* s = screen();
    return s ? RoomOn(s, this) : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

QSize Base::minimumWindowSize() const
{
    const QSizeF client = MinimumClientSize();
    return QSize(TwipsToPixels(client.width(), logicalDpiX()),
                 TwipsToPixels(client.height(), logicalDpiY()) + menuBar()->sizeHint().height());
}

void Base::Form_Resize()
{
    QWidget* client = centralWidget();
    const double dpiX = logicalDpiX();
    const double dpiY = logicalDpiY();
    const WindowShow state = isMinimized()                     ? WindowShow::Minimized
                             : isMaximized() || isFullScreen() ? WindowShow::Maximized
                                                               : WindowShow::Normal;
    const QSize room = roomOnScreen();
    if (state == WindowShow::Normal) {
        // The window manager keeps a dragged window at the minimum; on a screen smaller than
        // that the hint is the screen's free area less the window's frame, so that the window
        // fits it, restored or maximised.
        const QSize hint = minimumWindowSize().boundedTo(room);
        if (minimumSize() != hint) {
            const QSize before = size();
            setMinimumSize(hint);
            if (size() != before)
                KeepOnScreen(this);  // grown to the minimum at its place, it may reach past the screen's edge
        }
        // A normal window larger than the free area (as it was on a larger screen) comes back
        // within it; its own resize event lays it out.
        if (width() > room.width() || height() > room.height()) {
            const QSize before = client->size();
            resize(size().boundedTo(room));
            KeepOnScreen(this);
            if (client->size() != before)
                return;
        }
    }

    MainLayoutInput in;
    in.client = QSizeF(PixelsToTwips(client->width(), dpiX), PixelsToTwips(client->height(), dpiY));
    const QSize clientRoom = room - (size() - client->size());
    in.room = QSizeF(PixelsToTwips(clientRoom.width(), dpiX), PixelsToTwips(clientRoom.height(), dpiY));
    in.state = state;
    in.tag1Shown = !FrameTag1->isHidden();
    in.tag2Shown = !FrameTag2->isHidden();
    in.mpegShown = !FrameMPEG->isHidden();
    in.libraryChecked = MenuItem(QStringLiteral("mnu_view_lib_or_play_0"))->isChecked();
    in.libraryShown = !LibraryFrame->isHidden();
    in.playlistShown = !PlaylistFrame->isHidden();
    in.scrollBarHeight = PixelsToTwips(BottomStrip->horizontalScrollBar()->sizeHint().height(), dpiY);
    const MainLayout l = ComputeMainLayout(in);
    auto px = [&](const QRectF& twips) { return TwipsToPixels(twips, dpiX, dpiY); };

    QWidget* const bottom[] = {FrameTag1, FrameTag2, FrameMPEG};
    if (!l.arranged) {  // minimised: the bottom panels move up to each other, nothing else
        const std::optional<double> lefts[] = {l.tag1Left, l.tag2Left, l.mpegLeft};
        for (int i = 0; i < 3; ++i) {
            if (lefts[i])
                bottom[i]->move(TwipsToPixels(*lefts[i], dpiX), bottom[i]->y());
        }
        return;
    }
    if (l.growClientTo) {
        const QSize before = client->size();
        const QSize needed(TwipsToPixels(l.growClientTo->width(), dpiX), TwipsToPixels(l.growClientTo->height(), dpiY));
        resize(size() + (needed - before).expandedTo(QSize(0, 0)));
        KeepOnScreen(this);  // grown at its place, it may reach past the screen's edge
        if (client->size() != before)
            return;  // its own resize event laid the window out at the new size
    }

    twoLists_ = l.twoLists;
    Player_Frame->setGeometry(px(l.Player_Frame));
    LibraryFrame->setGeometry(px(l.LibraryFrame));
    PlaylistFrame->setGeometry(px(l.PlaylistFrame));
    LibraryFrame->setVisible(l.libraryShown);
    PlaylistFrame->setVisible(l.playlistShown);
    // The panels keep their places in the strip, which starts at the client's left edge.
    const QRect strip = px(l.Strip);
    BottomStrip->setHorizontalScrollBarPolicy(l.stripScrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    BottomStrip->setGeometry(strip);
    BottomStrip->widget()->resize(px(QRectF(l.Strip.topLeft(), QSizeF(l.stripWidth, BottomPanelHeight))).size());
    for (int i = 0; i < 3; ++i) {
        if (const std::optional<QRectF> r = l.BottomPanel(i))
            bottom[i]->setGeometry(px(*r).translated(0, -strip.top()));
    }
    FrameLibrary->setGeometry(px(l.FrameLibrary));
    FramePlaylist->setGeometry(px(l.FramePlaylist));
    ProgressBox->setGeometry(px(l.ProgressBox));
    Label17->setGeometry(px(l.Label17));
    Label18->setGeometry(px(l.Label18));
    ProgressBar1->setGeometry(px(l.ProgressBar1));
    SearchBox->setGeometry(px(l.SearchBox));

    MenuItem(QStringLiteral("mnu_view_lib_or_play_0"))->setEnabled(l.listItemsEnabled);
    MenuItem(QStringLiteral("mnu_view_lib_or_play_1"))->setEnabled(l.listItemsEnabled);
    QAction* mpeg = MenuItem(QStringLiteral("mnu_view_mpeg"));
    switch (l.mpegItem) {
    case MpegViewItem::Enable:
        mpeg->setEnabled(true);
        break;
    case MpegViewItem::HidePanelThenDisable:
        mnu_view_mpeg_Click();  // hides the panel and lays the window out again
        mpeg->setEnabled(false);
        break;
    case MpegViewItem::Leave:
        break;
    }
}

void Base::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A window not shown yet (maximised before it shows) is laid out once it shows.
    if (event->type() == QEvent::WindowStateChange && isVisible())
        Form_Resize();
}

bool Base::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == LibraryFrame)
            LibraryFrame_DblClick();
        else if (watched == PlaylistFrame)
            PlaylistFrame_DblClick();
    } else if (event->type() == QEvent::Resize && watched == centralWidget()) {
        Form_Resize();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Options ----

void Base::mnu_Extra_Options_Click()
{
    // Options is modal: opened in an event round of a running job, the job would wait for it.
    if (!ctx_.Jobs.Free())
        return;
    g_.OptionsLoading = true;
    options_->ShowFilenamePatterns();
    options_->ShowFolderPatterns();
    options_->ShowRipSettings();
    options_->ShowTagOptions();
    g_.OptionsLoading = false;
    CenterOver(options_, this);
    options_->exec();
}

// ---- shut-down ----

void Base::Form_QueryUnload(bool& Cancel)
{
    const MsgAnswer answer =
        MessageBox(QStringLiteral("Do you really want to quit ?"), MsgButtons::YesNo, QStringLiteral("Quit Songdeck"));
    Cancel = answer != MsgAnswer::Yes;
    if (!Cancel)
        mnu_Library_Exit_Click();
}

void Base::mnu_Library_Exit_Click()
{
    player_->Release();
    DeleteScratchFiles(g_.DataFolder);
    exiting_ = true;
    Main_Timer->stop();
    hide();
    ctx_.EndProcess(0);
}

void Base::closeEvent(QCloseEvent* event)
{
    if (exiting_) {
        event->accept();
        return;
    }
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

}  // namespace songdeck::frame
