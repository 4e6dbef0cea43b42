// The started main window follows its layout computation: both arrangements, the View items, the
// list swap, the minimum size, a maximised window on a small screen and the list columns. The
// window starts on a screen of tests/data/offscreen-screens.json: the large one (1920 x 1080)
// holds the smallest normal window with room to spare, the small one (1024 x 768) does not.
#include "StartedBase.h"

#include "frame/ColumnIcons.h"
#include "frame/MainLayout.h"
#include "platform/EventHook.h"
#include "platform/ScreenFit.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QWindow>

// Readable rectangles in failure messages.
static void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

using namespace songdeck;
using namespace songdeck::frame;
using platform::SettingsStore;

namespace {

struct Panels {
    bool tag1 = true, tag2 = true, mpeg = true;
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QAction* item(Base& w, const char* name)
{
    return w.MenuItem(QString::fromLatin1(name));
}

// Shows exactly the given bottom panels through the View menu.
void showPanels(Base& w, Panels p)
{
    const std::pair<const char*, bool> wanted[] = {
        {"mnu_view_tag1", p.tag1}, {"mnu_view_tag2", p.tag2}, {"mnu_view_mpeg", p.mpeg}};
    for (auto [name, shown] : wanted) {
        if (item(w, name)->isChecked() != shown)
            item(w, name)->trigger();
    }
    settle();
}

// The layout's input as the window stands.
MainLayoutInput shapeOf(Base& w)
{
    MainLayoutInput in;
    const QSize client = w.centralWidget()->size();
    in.client = QSizeF(PixelsToTwips(client.width(), w.logicalDpiX()), PixelsToTwips(client.height(), w.logicalDpiY()));
    const QSize room = RoomOn(w.screen(), &w) - (w.size() - client);
    in.room = QSizeF(PixelsToTwips(room.width(), w.logicalDpiX()), PixelsToTwips(room.height(), w.logicalDpiY()));
    in.state = w.isMaximized() ? WindowShow::Maximized : WindowShow::Normal;
    in.tag1Shown = !w.FrameTag1->isHidden();
    in.tag2Shown = !w.FrameTag2->isHidden();
    in.mpegShown = !w.FrameMPEG->isHidden();
    in.libraryChecked = item(w, "mnu_view_lib_or_play_0")->isChecked();
    in.libraryShown = !w.LibraryFrame->isHidden();
    in.playlistShown = !w.PlaylistFrame->isHidden();
    return in;
}

QScreen* screenOfHeight(int height)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().height() == height)
            return screen;
    }
    return nullptr;
}

QSize minimumClientPixels(Base& w)
{
    return QSize(TwipsToPixels(MinimumClientSize().width(), w.logicalDpiX()),
                 TwipsToPixels(MinimumClientSize().height(), w.logicalDpiY()));
}

// Resizes the window so that its client area has the given size.
void resizeClient(Base& w, QSize client)
{
    w.resize(w.size() + client - w.centralWidget()->size());
    settle();
}

// A panel's place in the client area (the bottom panels are inside their strip).
QRect placeIn(Base& w, const QWidget* panel)
{
    return QRect(panel->mapTo(w.centralWidget(), QPoint(0, 0)), panel->size());
}

// Every panel where the layout puts it, the lists and View items as it says, and the shown panels
// inside the client area (unless the screen is too small for them) without overlapping. These
// screens hold the strip of bottom panels: it does not scroll.
void expectFollowsLayout(Base& w, bool fitsClient = true)
{
    const MainLayout l = ComputeMainLayout(shapeOf(w));
    ASSERT_TRUE(l.arranged);
    ASSERT_FALSE(l.growClientTo);
    auto px = [&](const QRectF& r) { return TwipsToPixels(r, w.logicalDpiX(), w.logicalDpiY()); };
    EXPECT_FALSE(l.stripScrolls);
    EXPECT_EQ(w.BottomStrip->geometry(), px(l.Strip));
    EXPECT_FALSE(w.BottomStrip->horizontalScrollBar()->isVisible());
    const std::pair<QWidget*, QRectF> placed[] = {{w.LibraryFrame, l.LibraryFrame},
                                                  {w.PlaylistFrame, l.PlaylistFrame},
                                                  {w.Player_Frame, l.Player_Frame},
                                                  {w.FrameLibrary, l.FrameLibrary},
                                                  {w.FramePlaylist, l.FramePlaylist},
                                                  {w.ProgressBox, l.ProgressBox},
                                                  {w.Label17, l.Label17},
                                                  {w.Label18, l.Label18},
                                                  {w.ProgressBar1, l.ProgressBar1},
                                                  {w.SearchBox, l.SearchBox}};
    for (auto [widget, rect] : placed)
        EXPECT_EQ(widget->geometry(), px(rect)) << widget->objectName().toStdString();
    QWidget* const bottom[] = {w.FrameTag1, w.FrameTag2, w.FrameMPEG};
    for (int i = 0; i < 3; ++i) {
        if (const std::optional<QRectF> r = l.BottomPanel(i)) {
            EXPECT_EQ(placeIn(w, bottom[i]), px(*r)) << bottom[i]->objectName().toStdString();
        }
    }
    // A shown list fills its frame.
    if (w.LibraryFrame->isVisible()) {
        EXPECT_EQ(w.MP3_List->geometry(), QRect(QPoint(0, 0), w.FrameLibrary->size()));
    }
    if (w.PlaylistFrame->isVisible()) {
        EXPECT_EQ(w.Play_List->geometry(), QRect(QPoint(0, 0), w.FramePlaylist->size()));
    }

    EXPECT_EQ(w.LibraryFrame->isVisible(), l.libraryShown);
    EXPECT_EQ(w.PlaylistFrame->isVisible(), l.playlistShown);
    EXPECT_TRUE(w.LibraryFrame->isVisible() || w.PlaylistFrame->isVisible());
    EXPECT_EQ(item(w, "mnu_view_lib_or_play_0")->isEnabled(), !l.twoLists);
    EXPECT_EQ(item(w, "mnu_view_lib_or_play_1")->isEnabled(), !l.twoLists);
    EXPECT_EQ(item(w, "mnu_view_tag1")->isChecked(), w.FrameTag1->isVisible());
    EXPECT_EQ(item(w, "mnu_view_tag2")->isChecked(), w.FrameTag2->isVisible());
    EXPECT_EQ(item(w, "mnu_view_mpeg")->isChecked(), w.FrameMPEG->isVisible());

    const QRect client = w.centralWidget()->rect();
    std::vector<QWidget*> shown;
    for (QWidget* p : {static_cast<QWidget*>(w.LibraryFrame), static_cast<QWidget*>(w.PlaylistFrame),
                       static_cast<QWidget*>(w.Player_Frame), static_cast<QWidget*>(w.FrameTag1),
                       static_cast<QWidget*>(w.FrameTag2), static_cast<QWidget*>(w.FrameMPEG)}) {
        if (p->isVisible())
            shown.push_back(p);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        if (fitsClient) {
            EXPECT_TRUE(client.contains(placeIn(w, shown[i]))) << shown[i]->objectName().toStdString();
        }
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(placeIn(w, shown[i]).intersects(placeIn(w, shown[j])))
                << shown[i]->objectName().toStdString() << " and " << shown[j]->objectName().toStdString();
    }
}

}  // namespace

enum class Screen { Large, Small };

class MainWindow : public test::StartedBase {
protected:
    Base& makeOn(Screen which)
    {
        QScreen* screen = screenOfHeight(which == Screen::Large ? 1080 : 768);
        EXPECT_NE(screen, nullptr) << "run through ctest: the test needs the screens of "
                                      "tests/data/offscreen-screens.json";
        Base& w = make();
        if (screen)
            w.setScreen(screen);
        return w;
    }
    Base& startOn(Screen which)
    {
        Base& w = makeOn(which);
        EXPECT_TRUE(w.Form_Load());
        return w;
    }
};

TEST_F(MainWindow, FollowsTheLayoutInBothArrangements)
{
    Base& w = startOn(Screen::Large);
    settle();
    // A screen that holds the smallest normal window starts it at that size.
    const QSize minimum = minimumClientPixels(w);
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(w.centralWidget()->size(), minimum);
    expectFollowsLayout(w);

    struct Case {
        const char* name;
        Panels shown;
        int extraWidth;  // pixels beyond the minimum client width
        bool twoLists;
    };
    const Case cases[] = {
        {"all panels", {}, 0, false},
        {"ID3v2.3 only", {false, true, false}, 0, true},
        {"no bottom panel", {false, false, false}, 0, true},
        {"ID3v2.3 and MPEG", {false, true, true}, 0, false},
        {"ID3v2.3 and MPEG, wider", {false, true, true}, 110, true},
        {"both tag panels, wider", {true, true, false}, 110, false},
        {"all panels, wide", {}, 400, true},
        {"all panels again", {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resizeClient(w, minimum + QSize(c.extraWidth, 40));
        showPanels(w, c.shown);
        EXPECT_EQ(ComputeMainLayout(shapeOf(w)).twoLists, c.twoLists);
        expectFollowsLayout(w);

        // A dragged search panel is centred again at the next layout.
        w.SearchBox->move(5, 5);
        resizeClient(w, minimum + QSize(c.extraWidth, 0));
        expectFollowsLayout(w);
    }
}

TEST_F(MainWindow, ANormalWindowStaysAtLeastTheMinimumSize)
{
    Base& w = startOn(Screen::Large);
    settle();
    const QSize minimum = minimumClientPixels(w);
    for (QSize asked : {QSize(400, 300), QSize(minimum.width() - 1, minimum.height() + 50),
                        QSize(minimum.width() + 50, minimum.height() - 1)}) {
        resizeClient(w, asked);
        const QSize client = w.centralWidget()->size();
        EXPECT_EQ(client, asked.expandedTo(minimum));
        EXPECT_TRUE(item(w, "mnu_view_mpeg")->isEnabled());
        expectFollowsLayout(w);
    }
}

TEST_F(MainWindow, AMaximisedWindowOnASmallScreenGivesUpTheMpegPanel)
{
    Base& w = startOn(Screen::Small);
    settle();

    w.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMaximized(); }));
    settle();
    EXPECT_LT(w.width(), minimumClientPixels(w).width());  // the window fits the screen
    EXPECT_TRUE(w.FrameMPEG->isHidden());
    EXPECT_FALSE(item(w, "mnu_view_mpeg")->isChecked());
    EXPECT_FALSE(item(w, "mnu_view_mpeg")->isEnabled());
    expectFollowsLayout(w);

    // Restored on that screen, the window keeps to it: still smaller than the minimum, it does
    // without the MPEG panel as the maximised one did.
    w.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isMaximized(); }));
    settle();
    EXPECT_TRUE(w.screen()->availableGeometry().contains(w.frameGeometry()));
    EXPECT_FALSE(item(w, "mnu_view_mpeg")->isEnabled());
    expectFollowsLayout(w);

    // On a screen that holds the smallest normal window the item is available again; the panel
    // stays hidden until chosen.
    QScreen* large = screenOfHeight(1080);
    ASSERT_NE(large, nullptr);
    w.windowHandle()->setScreen(large);
    w.setGeometry(QRect(large->availableGeometry().topLeft() + QPoint(20, 40), w.minimumSizeHint()));
    resizeClient(w, minimumClientPixels(w));
    EXPECT_EQ(w.centralWidget()->size(), minimumClientPixels(w));
    EXPECT_TRUE(item(w, "mnu_view_mpeg")->isEnabled());
    EXPECT_TRUE(w.FrameMPEG->isHidden());
    item(w, "mnu_view_mpeg")->trigger();
    EXPECT_FALSE(w.FrameMPEG->isHidden());
    expectFollowsLayout(w);
}

TEST_F(MainWindow, StartingMaximisedOnASmallScreenHidesTheMpegPanel)
{
    {
        SettingsStore store(SettingsStore::DefaultPath());
        store.Set("View", "Format", "True");
    }
    Base& w = startOn(Screen::Small);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMaximized(); }));
    settle();
    EXPECT_TRUE(w.FrameMPEG->isHidden());
    EXPECT_FALSE(item(w, "mnu_view_mpeg")->isEnabled());
    expectFollowsLayout(w);
}

// The stored choice starts the window maximised on a screen that holds the normal window too,
// and the window shows maximised from the start: asked for once it showed, a window manager could
// miss it.
TEST_F(MainWindow, TheStoredChoiceShowsTheWindowMaximisedFromTheStart)
{
    {
        SettingsStore store(SettingsStore::DefaultPath());
        store.Set("View", "Format", "True");
    }
    Base& w = makeOn(Screen::Large);
    bool maximisedAtShow = false;
    platform::OnEvent(&w, QEvent::Show, [&](QEvent*) { maximisedAtShow = w.isMaximized(); });
    ASSERT_TRUE(w.Form_Load());
    EXPECT_TRUE(maximisedAtShow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMaximized(); }));
    settle();
    EXPECT_TRUE(item(w, "mnu_view_mpeg")->isEnabled());
    expectFollowsLayout(w);
}

TEST_F(MainWindow, DoubleClickSwapsTheListsOnlyWhenTheyShareOnePlace)
{
    Base& w = startOn(Screen::Large);
    settle();
    ASSERT_FALSE(ComputeMainLayout(shapeOf(w)).twoLists);
    const QRect libraryPlace = w.LibraryFrame->geometry();

    // View > Playlist shows the playlist in the library's place.
    item(w, "mnu_view_lib_or_play_1")->trigger();
    EXPECT_TRUE(w.PlaylistFrame->isVisible());
    EXPECT_FALSE(w.LibraryFrame->isVisible());
    EXPECT_EQ(w.PlaylistFrame->geometry(), libraryPlace);
    EXPECT_TRUE(item(w, "mnu_view_lib_or_play_1")->isChecked());
    EXPECT_FALSE(item(w, "mnu_view_lib_or_play_0")->isChecked());

    // A double-click on the frame, outside its list, brings the library back; the menu still
    // names the playlist.
    const QPoint edge(4, w.PlaylistFrame->height() - 4);
    QTest::mouseDClick(w.PlaylistFrame, Qt::LeftButton, {}, edge);
    EXPECT_TRUE(w.LibraryFrame->isVisible());
    EXPECT_FALSE(w.PlaylistFrame->isVisible());
    EXPECT_EQ(w.focusWidget(), w.MP3_List);
    EXPECT_TRUE(item(w, "mnu_view_lib_or_play_1")->isChecked());
    // A later layout keeps the list in view.
    resizeClient(w, w.centralWidget()->size() + QSize(30, 30));
    EXPECT_TRUE(w.LibraryFrame->isVisible());
    expectFollowsLayout(w);

    QTest::mouseDClick(w.LibraryFrame, Qt::LeftButton, {}, QPoint(4, w.LibraryFrame->height() - 4));
    EXPECT_TRUE(w.PlaylistFrame->isVisible());
    EXPECT_FALSE(w.LibraryFrame->isVisible());
    EXPECT_EQ(w.focusWidget(), w.Play_List);
    item(w, "mnu_view_mpeg")->trigger();  // a View toggle lays out again: the playlist stays
    EXPECT_TRUE(w.PlaylistFrame->isVisible());
    item(w, "mnu_view_mpeg")->trigger();

    // With both lists shown the double-click does nothing and the list items are disabled.
    showPanels(w, {false, false, true});
    ASSERT_TRUE(ComputeMainLayout(shapeOf(w)).twoLists);
    EXPECT_TRUE(w.LibraryFrame->isVisible() && w.PlaylistFrame->isVisible());
    EXPECT_FALSE(item(w, "mnu_view_lib_or_play_0")->isEnabled());
    QTest::mouseDClick(w.LibraryFrame, Qt::LeftButton, {}, QPoint(4, w.LibraryFrame->height() - 4));
    QTest::mouseDClick(w.PlaylistFrame, Qt::LeftButton, {}, QPoint(4, w.PlaylistFrame->height() - 4));
    EXPECT_TRUE(w.LibraryFrame->isVisible() && w.PlaylistFrame->isVisible());

    // Back to one list: the checked list (the playlist) is the one shown.
    showPanels(w, {});
    EXPECT_TRUE(w.PlaylistFrame->isVisible());
    EXPECT_FALSE(w.LibraryFrame->isVisible());
    EXPECT_TRUE(item(w, "mnu_view_lib_or_play_0")->isEnabled());
    expectFollowsLayout(w);
}

TEST_F(MainWindow, ListColumnsCarryTextsIconsAndWidths)
{
    Base& w = start();
    struct Column {
        const char* text;
        int twips;
        const char* icon;
    };
    const std::pair<QTreeView*, std::vector<Column>> lists[] = {
        {w.MP3_List,
         {{"Filename", 7500, "File"},
          {"Artist", 3800, "Artist"},
          {"Album", 4000, "Album"},
          {"Track", 1000, "Track"},
          {"Title", 4000, "Title"},
          {"Time", 1000, "Time"},
          {"Year", 1000, "Year"},
          {"Genre", 2000, "Genre"},
          {"VA", 900, "VA"},
          {"Folder", 8000, "Folder"},
          {"ID", 0, nullptr},
          {"Last Changed", 0, nullptr},
          {"Filelength", 0, nullptr}}},
        {w.Play_List,
         {{"Artist", 3800, "Artist"},
          {"Album", 4000, "Album"},
          {"Title", 4000, "Title"},
          {"Time", 1000, "Time"},
          {"Folder", 0, nullptr},
          {"Filename", 0, nullptr}}},
    };
    for (const auto& [view, columns] : lists) {
        SCOPED_TRACE(view->objectName().toStdString());
        const QAbstractItemModel* model = view->model();
        ASSERT_EQ(model->columnCount(), int(columns.size()));
        EXPECT_EQ(view->header()->defaultAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        for (int i = 0; i < int(columns.size()); ++i) {
            const Column& c = columns[i];
            EXPECT_EQ(model->headerData(i, Qt::Horizontal).toString(), c.text);
            const QIcon icon = model->headerData(i, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
            EXPECT_EQ(icon.isNull(), c.icon == nullptr) << c.text;
            if (c.icon) {
                EXPECT_EQ(icon.cacheKey(), ColumnIcon(c.icon).cacheKey()) << c.text;
            }
            EXPECT_EQ(view->isColumnHidden(i), c.twips == 0) << c.text;
            if (c.twips) {
                EXPECT_EQ(view->header()->sectionSize(i), TwipsToPixels(c.twips, view->logicalDpiX())) << c.text;
            }
        }
    }
}

TEST(ColumnIcons, EveryKeyHasItsOwnSmallPicture)
{
    ASSERT_EQ(ColumnIconKeys().size(), 10);
    QSet<QByteArray> pictures;
    for (const QString& key : ColumnIconKeys()) {
        const QIcon icon = ColumnIcon(key);
        ASSERT_FALSE(icon.isNull()) << key.toStdString();
        EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16))) << key.toStdString();
        EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32))) << key.toStdString();
        const QImage image = icon.pixmap(16, 16).toImage();
        pictures.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(pictures.size(), 10);  // no two alike
    EXPECT_TRUE(ColumnIcon("Nothing").isNull());
}
