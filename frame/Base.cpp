#include "frame/Base.h"

#include "platform/GuiHelpers.h"
#include "platform/Helpers.h"
#include "frame/Options.h"
#include "common/SharedTables.h"
#include "frame/Startup.h"
#include "platform/MessageBox.h"
#include "tagedit/FilenameTag.h"
#include "tagedit/SuperTagging.h"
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
#include <QSlider>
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

constexpr int Twips = 15;  // twips per pixel at 96 dpi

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
};

void setColumns(QTreeView* view, std::initializer_list<Column> columns)
{
    QAbstractItemModel* model = view->model();
    if (auto* standard = qobject_cast<QStandardItemModel*>(model))
        standard->setColumnCount(int(columns.size()));
    int i = 0;
    for (const Column& c : columns)
        model->setHeaderData(i++, Qt::Horizontal, QString::fromLatin1(c.text));
    i = 0;
    for (const Column& c : columns) {
        view->setColumnHidden(i, c.twips == 0);  // a hidden column still holds a value per row
        if (c.twips > 0)
            view->header()->resizeSection(i, c.twips / Twips);
        ++i;
    }
}

}  // namespace

Base::Base(AppContext& context, QWidget* parent)
    : QMainWindow(parent), ctx_(context), g_(context.global)
{
    setObjectName(QStringLiteral("Base"));
    setWindowTitle(QStringLiteral("Songdeck"));
    resize(16200 / Twips, 11655 / Twips);
    buildMenus();
    buildPanels();
    setupLibrary();
    Main_Timer = named(new QTimer(this), QStringLiteral("Main_Timer"));
    Main_Timer->setInterval(200);
    connect(Main_Timer, &QTimer::timeout, this, [this] { Main_Timer_Timer(); });
    options_ = new Options(g_, this);
}

Base::~Base() = default;

void Base::buildMenus()
{
    std::function<void(QMenu*, const std::vector<MenuEntry>&)> fill =
        [&](QMenu* menu, const std::vector<MenuEntry>& entries) {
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
        connect(MenuItem(QStringLiteral("mnu_view_lib_or_play_%1").arg(i)), &QAction::triggered,
                this, [this, i] { mnu_view_lib_or_play_Click(i); });
    }
    connect(MenuItem(QStringLiteral("mnu_Library_Exit")), &QAction::triggered, this,
            [this] { mnu_Library_Exit_Click(); });
    connect(MenuItem(QStringLiteral("mnu_Extra_Options")), &QAction::triggered, this,
            [this] { mnu_Extra_Options_Click(); });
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
    ProgressBox = named(new QFrame(LibShield), QStringLiteral("ProgressBox"));
    ProgressBox->setFrameShape(QFrame::StyledPanel);
    Label17 = named(new QLabel(QStringLiteral("Reading Tree: ")), QStringLiteral("Label17"));
    Label18 = named(new QLabel, QStringLiteral("Label18"));
    ProgressBar1 = named(new QProgressBar, QStringLiteral("ProgressBar1"));
    auto* progress = new QVBoxLayout(ProgressBox);
    progress->addWidget(Label17);
    progress->addWidget(Label18);
    progress->addWidget(ProgressBar1);
    auto* shieldLayout = new QGridLayout(LibShield);
    shieldLayout->addWidget(ProgressBox, 0, 0, Qt::AlignCenter);
    ProgressBox->setMinimumWidth(2655 * 2 / Twips);
    FrameLibrary = listHolder(QStringLiteral("FrameLibrary"), MP3_List, LibShield);
    (new QVBoxLayout(LibraryFrame))->addWidget(FrameLibrary);

    PlaylistFrame = frame(QStringLiteral("PlaylistFrame"), QStringLiteral("Playlist"));
    Play_List = listView(QStringLiteral("Play_List"));
    PlaylistModel = new QStandardItemModel(this);
    Play_List->setModel(PlaylistModel);
    PlayShield = shield(QStringLiteral("PlayShield"));
    FramePlaylist = listHolder(QStringLiteral("FramePlaylist"), Play_List, PlayShield);
    (new QVBoxLayout(PlaylistFrame))->addWidget(FramePlaylist);
    PlaylistFrame->hide();  // one list at a time until View shows the other
    LibraryFrame->installEventFilter(this);
    PlaylistFrame->installEventFilter(this);

    Player_Frame = frame(QStringLiteral("Player_Frame"), QStringLiteral("Songdeck"));
    Volume_Slider = named(new QSlider(Qt::Horizontal), QStringLiteral("Volume_Slider"));
    Volume_Slider->setRange(0, 100);
    Volume_Slider->setValue(80);
    Balance_Slider = named(new QSlider(Qt::Horizontal), QStringLiteral("Balance_Slider"));
    Balance_Slider->setRange(-50, 50);
    Balance_Slider->setValue(0);
    sound = named(new QLabel, QStringLiteral("sound"));
    sound->setPixmap(style()->standardIcon(QStyle::SP_MediaVolume).pixmap(16, 16));
    sound->hide();
    mute = named(new QLabel, QStringLiteral("mute"));
    mute->setFixedSize(16, 16);
    mute->setScaledContents(true);
    auto* player = new QGridLayout(Player_Frame);
    player->addWidget(new QLabel(QStringLiteral("Volume")), 0, 0);
    player->addWidget(Volume_Slider, 0, 1);
    player->addWidget(new QLabel(QStringLiteral("Balance")), 1, 0);
    player->addWidget(Balance_Slider, 1, 1);
    player->addWidget(new QLabel(QStringLiteral("Mute")), 2, 0);
    player->addWidget(mute, 2, 1);
    player->addWidget(sound, 3, 0);
    player->setRowStretch(4, 1);
    Player_Frame->setFixedWidth(5655 / Twips);

    FrameTag1 = frame(QStringLiteral("FrameTag1"), QStringLiteral("ID3 Tag v1.1"));
    Tag1_Combo_Genre = named(new QComboBox, QStringLiteral("Tag1_Combo_Genre"));
    (new QVBoxLayout(FrameTag1))->addWidget(Tag1_Combo_Genre);
    FrameTag1->setFixedWidth(4095 / Twips);
    FrameTag1->setMinimumHeight(2895 / Twips);

    FrameTag2 = frame(QStringLiteral("FrameTag2"), QStringLiteral("ID3 Tag v2.3"));
    Tag2_Combo_Genre = named(new QComboBox, QStringLiteral("Tag2_Combo_Genre"));
    Tag2_Text_Time = named(new QLineEdit, QStringLiteral("Tag2_Text_Time"));
    Tag2_Text_Time->setReadOnly(true);
    auto* tag2 = new QVBoxLayout(FrameTag2);
    tag2->addWidget(Tag2_Combo_Genre);
    tag2->addWidget(Tag2_Text_Time);
    FrameTag2->setFixedWidth(8985 / Twips);
    FrameTag2->setMinimumHeight(2895 / Twips);

    FrameMPEG = frame(QStringLiteral("FrameMPEG"), QStringLiteral("MPEG info"));
    auto* mpeg = new QVBoxLayout(FrameMPEG);
    const std::pair<QLabel**, const char*> labels[] = {
        {&labSize, "labSize"}, {&labLength, "labLength"}, {&LabFramesCount, "LabFramesCount"},
        {&labBitRate, "labBitRate"}, {&LabFrameSize, "LabFrameSize"}, {&labLayer, "labLayer"},
        {&labFreqChan, "labFreqChan"}, {&labChannels, "labChannels"}, {&LabTagSize, "LabTagSize"}};
    const tagengine::MpegDisplay bare;  // the captions the panel shows without a track
    const QString captions[] = {bare.labSize, bare.labLength, bare.LabFramesCount,
                                bare.labBitRate, bare.LabFrameSize, bare.labLayer,
                                bare.labFreqChan, bare.labChannels, bare.LabTagSize};
    int i = 0;
    for (auto [label, name] : labels) {
        *label = named(new QLabel(captions[i++]), QString::fromLatin1(name));
        mpeg->addWidget(*label);
    }
    FrameMPEG->setFixedWidth(2415 / Twips);
    FrameMPEG->setMinimumHeight(2895 / Twips);

    SearchBox = named(new QFrame(central), QStringLiteral("SearchBox"));
    SearchBox->setFrameShape(QFrame::Panel);
    SearchBox->setAutoFillBackground(true);
    SearchBox->resize(7095 / Twips, 6855 / Twips);
    FrameSearch = frame(QStringLiteral("FrameSearch"), QString());
    (new QVBoxLayout(SearchBox))->addWidget(FrameSearch);
    SearchBox->hide();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FrameTag1);
    bottom->addWidget(FrameTag2);
    bottom->addWidget(FrameMPEG);
    bottom->addStretch();
    auto* grid = new QGridLayout(central);
    grid->addWidget(LibraryFrame, 0, 0);
    grid->addWidget(PlaylistFrame, 0, 0);
    grid->addWidget(Player_Frame, 0, 1);
    grid->addLayout(bottom, 1, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
}

QAction* Base::MenuItem(const QString& name) const { return items_.value(name, nullptr); }

QMenu* Base::TopMenu(const QString& name) const { return topMenus_.value(name, nullptr); }

tagedit::FilenameTag* Base::FilenameTagWindow()
{
    if (!filenameTag_)
        filenameTag_ = new tagedit::FilenameTag(this);
    return filenameTag_;
}

tagedit::SuperTagging* Base::SuperTaggingWindow()
{
    if (!superTagging_)
        superTagging_ = new tagedit::SuperTagging(this);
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
    // The instance lock is held until the process ends.

    if (!EstablishFolders(g_, log_, QCoreApplication::applicationDirPath(),
                          QDateTime::currentDateTime())) {
        MessageBox(QStringLiteral("The start-up log ") + g_.LogFilePath
                       + QStringLiteral(" cannot be created.\nSongdeck starts without it."),
                   MsgButtons::Ok, QStringLiteral("Start-up log"), MsgIcon::Exclamation);
    }

    log_.Write(QStringLiteral("Initiating start-up variables"));
    ResetRunTimeState(ctx_.Player, ctx_.Search, ctx_.Ripper);

    log_.Write(QStringLiteral("Getting number of Option sections in Register"));
    g_.LoadOptionSectionCount();
    log_.Write(QStringLiteral("Option sections count = ") + QString::number(g_.OptionSectionCount));

    log_.Write(QStringLiteral("Initiating controls on main form"));
    // The lists and shields sit at the top left of their holders by their layouts.
    mute->setPixmap(sound->pixmap());
    Balance_Slider->setToolTip(QString::number(Balance_Slider->value()));
    Volume_Slider->setToolTip(QString::number(Volume_Slider->value()) + QLatin1Char('%'));
    ctx_.Player.MuteVolume = playback::PlayerState::VolumeOf(Volume_Slider->minimum());
    ctx_.Player.PlayVolume = playback::PlayerState::VolumeOf(Volume_Slider->value());

    CenterForm(this);
    show();
    QCoreApplication::processEvents();
    log_.Write(QStringLiteral("Main form is now being build"));

    log_.Write(QStringLiteral("Initiating ListView layout for Library and Playlist"));
    InitListViewColumns();

    log_.Write(QStringLiteral("Initiating combo's and array's"));
    InitiateCombosAndArrays();

    log_.Write(QStringLiteral("Setting default rename, relocate and tag options to 'Options' window"));
    g_.OptionsLoading = true;
    // The factory rename and relocate patterns go into the dialog here with the naming-pattern work.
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
    if (cdDrives > 0) {
        // The rip settings are loaded, shown and saved here with the rip work (which also decides
        // WmaAvailable).
    }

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

    if (g_.General.StartMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);

    if (g_.General.StartupMode == 1)
        PrepareLastUsedLibrary(g_, log_);

    log_.Write(QStringLiteral("Getting Playlist folder"));
    g_.PlaylistFolder = g_.Store.Get(QStringLiteral("Folders"), QStringLiteral("Playlist"), g_.PlaylistFolder);
    log_.Write(QStringLiteral("Playlist folder is set to ") + g_.PlaylistFolder);

    if (!g_.LibraryFolder.isEmpty()) {
        if (FileExists(g_.LibraryDatabasePath)) {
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
    setColumns(MP3_List,
               {{"Filename", 7500}, {"Artist", 3800}, {"Album", 4000}, {"Track", 1000},
                {"Title", 4000}, {"Time", 1000}, {"Year", 1000}, {"Genre", 2000}, {"VA", 900},
                {"Folder", 8000}, {"ID", 0}, {"Last Changed", 0}, {"Filelength", 0}});
    setColumns(Play_List,
               {{"Artist", 3800}, {"Album", 4000}, {"Title", 4000}, {"Time", 1000}, {"Folder", 0},
                {"Filename", 0}});
}

void Base::InitiateCombosAndArrays()
{
    const QStringList& genres = GenreList();
    QComboBox* genreBoxes[] = {Tag1_Combo_Genre, Tag2_Combo_Genre,
                               FilenameTagWindow()->FT_Tag2_Combo_Genre,
                               SuperTaggingWindow()->Combo_Genre, frmGenreWindow()->Tag2_Combo_Genre};
    for (QComboBox* box : genreBoxes)
        box->addItems(genres);
    for (QComboBox* box : options_->Combo_Separator)
        box->addItems(SeparatorNames());
    BitrateTable();
}

// ---- lock and menu states ----

void Base::setMainWindowEnabled(bool enabled)
{
    for (const QString& name : topMenuOrder_)
        topMenus_.value(name)->menuAction()->setEnabled(enabled);
    QWidget* const panels[] = {LibraryFrame, PlaylistFrame, Player_Frame, FrameTag1, FrameTag2,
                               FrameMPEG, FrameSearch, FilenameTagWindow(), SearchBox};
    for (QWidget* w : panels)
        w->setEnabled(enabled);
}

void Base::DisableMainWindow() { setMainWindowEnabled(false); }

void Base::EnableMainWindow() { setMainWindowEnabled(true); }

void Base::UpdateMenuStates()
{
    const bool library = !g_.LibraryFolder.isEmpty();
    const bool playlist = ctx_.Player.PlayListCount != 0;
    const std::pair<const char*, bool> rules[] = {
        {"mnu_Library_Open", true},
        {"mnu_Library_Refresh", library}, {"mnu_Library_Sort", library},
        {"mnu_Library_Clear", library}, {"mnu_Library_Print", library},
        {"mnu_Library_Exit", true},
        {"mnu_Import", library}, {"mnu_Remove", library}, {"mnu_Copy", library},
        {"mnu_Erase", library}, {"mnu_Library_Rename", library}, {"mnu_Library_Relocate", library},
        {"mnu_Tag_Selection", library}, {"mnu_Tag_QRetag", library},
        {"mnu_PlayList_Open", true},
        {"mnu_PlayList_Save", playlist}, {"mnu_PlayList_Save_As", playlist},
        {"mnu_PlayList_Merge", playlist}, {"mnu_PlayList_Export", playlist},
        {"mnu_Playlist_Duplicates", playlist},
        {"mnu_Playlist_Play", library}, {"mnu_Library_AddPlaylist", library},
        {"mnu_PlayList_DeleteTrack", playlist}, {"mnu_PlayList_Clear", playlist},
        {"mnu_view", true}, {"mnu_Extra_Options", true},
    };
    for (auto [name, enabled] : rules) {
        if (QAction* item = MenuItem(QString::fromLatin1(name)))
            item->setEnabled(enabled);
    }
}

void Base::Main_Timer_Timer()
{
    tickCounter_ = (tickCounter_ + 1) % 10;
    // The title marquee and the play clock join here with the player.
    if (MenusNeedUpdate) {
        UpdateMenuStates();
        MenusNeedUpdate = false;
    }
}

void Base::ShowMpegInfo(const QString& FileName)
{
    showMpegDisplay(ctx_.Engine.MpegDisplayFor(FileName, Tag2_Text_Time->text()));
}

void Base::showMpegDisplay(const tagengine::MpegDisplay& d)
{
    const std::pair<QLabel*, const QString*> texts[] = {
        {labSize, &d.labSize},         {labLength, &d.labLength},     {LabFramesCount, &d.LabFramesCount},
        {labBitRate, &d.labBitRate},   {LabFrameSize, &d.LabFrameSize}, {labLayer, &d.labLayer},
        {labFreqChan, &d.labFreqChan}, {labChannels, &d.labChannels}, {LabTagSize, &d.LabTagSize}};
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
    // The layout places the remaining panels.
}

void Base::mnu_view_tag1_Click() { toggleView(QStringLiteral("mnu_view_tag1"), FrameTag1); }
void Base::mnu_view_tag2_Click() { toggleView(QStringLiteral("mnu_view_tag2"), FrameTag2); }
void Base::mnu_view_mpeg_Click() { toggleView(QStringLiteral("mnu_view_mpeg"), FrameMPEG); }

void Base::LibraryFrame_DblClick()
{
    LibraryFrame->hide();
    PlaylistFrame->show();
    Play_List->setFocus();
}

void Base::PlaylistFrame_DblClick()
{
    PlaylistFrame->hide();
    LibraryFrame->show();
    MP3_List->setFocus();
}

bool Base::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == LibraryFrame)
            LibraryFrame_DblClick();
        else if (watched == PlaylistFrame)
            PlaylistFrame_DblClick();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Options ----

void Base::mnu_Extra_Options_Click()
{
    g_.OptionsLoading = true;
    // The naming patterns and the rip settings are shown here with their tabs.
    options_->ShowTagOptions();
    g_.OptionsLoading = false;
    const QRect main = frameGeometry();
    const QRect dialog = options_->frameGeometry();
    options_->move(main.left() + (main.width() - dialog.width()) / 2,
                   main.top() + (main.height() - dialog.height()) / 2);
    options_->exec();
}

// ---- shut-down ----

void Base::Form_QueryUnload(bool& Cancel)
{
    const MsgAnswer answer = MessageBox(QStringLiteral("Do you really want to quit ?"),
                                        MsgButtons::YesNo, QStringLiteral("Quit Songdeck"));
    Cancel = answer != MsgAnswer::Yes;
    if (!Cancel)
        mnu_Library_Exit_Click();
}

void Base::mnu_Library_Exit_Click()
{
    // The player's media objects are released here once the player exists.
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
