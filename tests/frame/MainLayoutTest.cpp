// The main window's layout computation, in twips: both arrangements, their thresholds, the
// minimum size, the maximised-window rule and the placing inside the frames.
#include "frame/MainLayout.h"

#include <gtest/gtest.h>

using namespace songdeck::frame;

namespace {

// Which of the three bottom panels are shown. Every flag defaults to true, so `{}` means all
// three, as the `all` sets below do.
struct Panels {
    bool tag1 = true, tag2 = true, mpeg = true;
};

// An input from the outer size the rules are stated in.
MainLayoutInput input(double W, double H, Panels p = {}, WindowShow state = WindowShow::Normal)
{
    // The rules are stated in outer window sizes, but ComputeMainLayout takes the client size. The
    // frame extras are taken off here, so every case can be written in outer twips.
    MainLayoutInput in;
    in.client = QSizeF(W - FrameExtraWidth, H - FrameExtraHeight);
    in.state = state;
    in.tag1Shown = p.tag1;
    in.tag2Shown = p.tag2;
    in.mpegShown = p.mpeg;
    return in;
}

// Formats a rectangle as "(x, y, w x h)" for the failure messages streamed after the frame
// comparisons.
std::string str(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

}  // namespace

TEST(MainLayout, BottomStripPlacesTheShownPanelsFromTheLeft)
{
    // Expected lefts and the strip's right end for one combination of shown panels.
    struct Case {
        Panels shown;
        double tag1, tag2, mpeg;  // lefts, -1 for a hidden panel
        double right;
    };
    // From the table, each shown panel's left is the previous left plus a fixed step: 4200 after
    // the ID3v1 panel and 9090 after the ID3v2.3 panel, starting at 120. stripRight is the last
    // left plus 4215, 9105 or 2535, depending on which panel is last. With all three shown, 13440
    // + 2535 = 15975; with none, it stays at 240.
    const Case cases[] = {
        {{false, false, false}, -1, -1, -1, 240},    {{true, false, false}, 120, -1, -1, 4335},
        {{false, true, false}, -1, 120, -1, 9225},   {{false, false, true}, -1, -1, 120, 2655},
        {{true, true, false}, 120, 4320, -1, 13425}, {{true, false, true}, 120, -1, 4320, 6855},
        {{false, true, true}, -1, 120, 9210, 11745}, {{true, true, true}, 120, 4320, 13440, 15975},
    };
    // The strip's lefts, right end and height do not depend on the window state, so every case is
    // checked in all three states.
    for (const Case& c : cases) {
        for (WindowShow state : {WindowShow::Normal, WindowShow::Minimized, WindowShow::Maximized}) {
            SCOPED_TRACE(testing::Message() << c.right << " state " << int(state));
            // 16200 x 11655 is the outer size the arrangement cases call the minimum.
            const MainLayout l = ComputeMainLayout(input(16200, 11655, c.shown, state));
            EXPECT_EQ(l.tag1Left.value_or(-1), c.tag1);
            EXPECT_EQ(l.tag2Left.value_or(-1), c.tag2);
            EXPECT_EQ(l.mpegLeft.value_or(-1), c.mpeg);
            EXPECT_EQ(l.stripRight, c.right);
            // The strip is 3120 high once any panel is shown, and 120 with none.
            EXPECT_EQ(l.stripHeight, c.shown.tag1 || c.shown.tag2 || c.shown.mpeg ? 3120 : 120);
            // A minimised window is not arranged: only the strip's lefts are given.
            EXPECT_EQ(l.arranged, state != WindowShow::Minimized);
            // Each shown panel's rectangle starts at its expected left, with its top 3855 above
            // the outer bottom (11655 - 3855 = 7800). It takes its own width constant and the
            // shared panel height.
            if (l.arranged) {
                const double widths[] = {Tag1Width, Tag2Width, MpegWidth};
                const double lefts[] = {c.tag1, c.tag2, c.mpeg};
                for (int i = 0; i < 3; ++i) {
                    const std::optional<QRectF> r = l.BottomPanel(i);
                    // An ASSERT, so a hidden panel that gets a rectangle, or a shown one that
                    // lacks it, ends this case before the rectangle is read.
                    ASSERT_EQ(r.has_value(), lefts[i] >= 0);
                    if (r) {
                        EXPECT_EQ(*r, QRectF(lefts[i], 11655 - 3855, widths[i], BottomPanelHeight));
                    }
                }
            } else {
                // A minimised layout yields no rectangle for any panel index.
                EXPECT_FALSE(l.BottomPanel(0) || l.BottomPanel(1) || l.BottomPanel(2));
            }
        }
    }
}

TEST(MainLayout, ArrangementsFollowSizeStateAndShownPanels)
{
    const Panels all, none{false, false, false}, tag2{false, true, false}, tag2Mpeg{false, true, true},
        tag1Tag2{true, true, false};
    // twoLists is the expected arrangement. grow is the client size the window must be enlarged
    // to, when it must. mpeg is the expected state of the MPEG view item.
    struct Case {
        const char* name;
        double W, H;
        Panels shown;
        WindowShow state;
        bool twoLists;
        QRectF library, playlist, player;
        std::optional<QSizeF> grow = std::nullopt;
        MpegViewItem mpeg = MpegViewItem::Enable;
        std::optional<QSizeF> screen = std::nullopt;  // the outer size the screen holds, when known
    };
    const WindowShow N = WindowShow::Normal, M = WindowShow::Maximized;
    // The table fixes the two-list threshold at the strip's right end plus 6015 of outer width.
    // With all panels that is 15975 + 6015 = 21990, so 21989 gives one list. It is 17760 for
    // ID3v2.3 with MPEG, and 19440 for both tag panels. With no panel, or only the ID3v2.3 panel,
    // the threshold lies below the minimum width. In one-list mode the library frame is the outer
    // width less 6255 (16200 gives 9945), and its height is the outer height less 4080.
    const Case cases[] = {
        // clang-format off
        {"minimum size, all panels", 16200, 11655, all, N, false,
         {120, 120, 9945, 7575}, {120, 120, 9945, 7575}, {10170, 120, 5655, 7575}},
        {"smaller than the minimum grows to it", 9000, 7000, all, N, false,
         {120, 120, 9945, 7575}, {120, 120, 9945, 7575}, {10170, 120, 5655, 7575}, QSizeF(15945, 10815)},
        {"too narrow only; the player reaches down to the strip", 12000, 14000, all, N, false,
         {120, 120, 9945, 9920}, {120, 120, 9945, 9920}, {10170, 120, 5655, 9920}, QSizeF(15945, 13160)},
        {"too low only", 20000, 9000, none, N, true,
         {120, 120, 19505, 2895}, {120, 3120, 13745, 7575}, {13970, 3120, 5655, 7575}, QSizeF(19745, 10815)},
        {"all panels, two lists from 21990", 21990, 11655, all, N, true,
         {120, 120, 21495, 2895}, {120, 3120, 15735, 4575}, {15960, 3120, 5655, 7575}},
        {"all panels, one twip narrower", 21989, 11655, all, N, false,
         {120, 120, 15734, 7575}, {120, 120, 15734, 7575}, {15959, 120, 5655, 7575}},
        {"no bottom panel: two lists at the minimum", 16200, 11655, none, N, true,
         {120, 120, 15705, 2895}, {120, 3120, 9945, 7575}, {10170, 3120, 5655, 7575}},
        {"ID3v2.3 panel only: two lists at the minimum", 16200, 11655, tag2, N, true,
         {120, 120, 15705, 2895}, {120, 3120, 9945, 4575}, {10170, 3120, 5655, 7575}},
        {"ID3v2.3 and MPEG from 17760", 17760, 12000, tag2Mpeg, N, true,
         {120, 120, 17265, 3240}, {120, 3465, 11505, 4575}, {11730, 3465, 5655, 7575}},
        {"ID3v2.3 and MPEG below 17760", 17759, 12000, tag2Mpeg, N, false,
         {120, 120, 11504, 7920}, {120, 120, 11504, 7920}, {11729, 120, 5655, 7920}},
        {"both tag panels from 19440", 19440, 11655, tag1Tag2, N, true,
         {120, 120, 18945, 2895}, {120, 3120, 13185, 4575}, {13410, 3120, 5655, 7575}},
        {"both tag panels below 19440", 19439, 11655, tag1Tag2, N, false,
         {120, 120, 13184, 7575}, {120, 120, 13184, 7575}, {13409, 120, 5655, 7575}},
        {"maximised on a small screen", 12255, 9465, all, M, false,
         {120, 120, 6000, 5385}, {120, 120, 6000, 5385}, {6225, 120, 5655, 5385}, std::nullopt,
         MpegViewItem::HidePanelThenDisable},
        {"maximised, low screen", 30000, 11000, all, M, true,
         {120, 120, 29505, 2240}, {120, 2465, 23745, 4575}, {23970, 2465, 5655, 7575}, std::nullopt,
         MpegViewItem::HidePanelThenDisable},
        {"maximised, small screen, MPEG hidden", 12255, 9465, tag1Tag2, M, false,
         {120, 120, 6000, 5385}, {120, 120, 6000, 5385}, {6225, 120, 5655, 5385}, std::nullopt,
         MpegViewItem::Leave},
        {"maximised at exactly the minimum", 16200, 11655, all, M, false,
         {120, 120, 9945, 7575}, {120, 120, 9945, 7575}, {10170, 120, 5655, 7575}},
        {"maximised on a large screen", 28800, 15600, all, M, true,
         {120, 120, 28305, 6840}, {120, 7065, 22545, 4575}, {22770, 7065, 5655, 7575}},
        {"a screen larger than the minimum changes nothing", 9000, 7000, all, N, false,
         {120, 120, 9945, 7575}, {120, 120, 9945, 7575}, {10170, 120, 5655, 7575}, QSizeF(15945, 10815),
         MpegViewItem::Enable, QSizeF(28800, 15600)},
        {"normal on a smaller screen grows only to it, as a maximised one", 9000, 7000, all, N, false,
         {120, 120, 6000, 5385}, {120, 120, 6000, 5385}, {6225, 120, 5655, 5385}, QSizeF(12000, 8625),
         MpegViewItem::HidePanelThenDisable, QSizeF(12255, 9465)},
        {"normal at the size of a smaller screen", 12255, 9465, tag1Tag2, N, false,
         {120, 120, 6000, 5385}, {120, 120, 6000, 5385}, {6225, 120, 5655, 5385}, std::nullopt,
         MpegViewItem::Leave, QSizeF(12255, 9465)},
        {"normal on a screen narrower only", 9000, 7000, all, N, false,
         {120, 120, 6000, 7575}, {120, 120, 6000, 7575}, {6225, 120, 5655, 7575}, QSizeF(12000, 10815),
         MpegViewItem::HidePanelThenDisable, QSizeF(12255, 20000)},
        // clang-format on
    };
    // When a size is too small, grow keeps the dimension that fits and raises the other. For
    // example, 20000 x 9000 grows to 19745 x 10815: the width less the frame extras, with the
    // minimum client height. A known screen caps the grow at the screen's client room, as in 12000
    // x 8625 for a 12255 x 9465 screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainLayoutInput in = input(c.W, c.H, c.shown, c.state);
        // The screen's outer size becomes client room the same way input converts the window size.
        if (c.screen)
            in.room = QSizeF(c.screen->width() - FrameExtraWidth, c.screen->height() - FrameExtraHeight);
        const MainLayout l = ComputeMainLayout(in);
        ASSERT_TRUE(l.arranged);
        EXPECT_EQ(l.twoLists, c.twoLists);
        // The list menu items are enabled only while one list is shown.
        EXPECT_EQ(l.listItemsEnabled, !c.twoLists);
        EXPECT_EQ(l.LibraryFrame, c.library) << str(l.LibraryFrame);
        EXPECT_EQ(l.PlaylistFrame, c.playlist) << str(l.PlaylistFrame);
        EXPECT_EQ(l.Player_Frame, c.player) << str(l.Player_Frame);
        EXPECT_EQ(l.growClientTo, c.grow);
        EXPECT_EQ(l.mpegItem, c.mpeg);
        // After a grow, the layout's outer size is the grown client plus the frame extras, and the
        // bottom strip is measured from that size.
        const QSizeF outer = c.grow ? OuterSize(*c.grow) : QSizeF(c.W, c.H);
        EXPECT_EQ(l.outer, outer);
        EXPECT_EQ(l.bottomTop, outer.height() - 3855);
        if (c.twoLists) {
            EXPECT_TRUE(l.libraryShown && l.playlistShown);
        }
    }
}

// The bottom panels sit in a strip from the client's left edge to the last panel's. Panels reaching
// past the client's right edge (both tag panels on an 800 x 600 screen) scroll sideways over the
// strip's whole width: the strip spans the client and rises by its scroll bar, the lists and the
// player above it giving up that height. A strip the client holds changes nothing.
TEST(MainLayout, AStripWiderThanTheClientScrollsAboveItsScrollBar)
{
    const Panels all, none{false, false, false}, tag2{false, true, false}, tag1Tag2{true, true, false};
    // Scroll bar height passed to the layout. A scrolling strip grows by it and rises by it, as in
    // 2895 + 240 = 3135 and 5610 - 240 = 5370.
    constexpr double bar = 240;
    struct Case {
        const char* name;
        double W, H;
        Panels shown;
        WindowShow state;
        bool scrolls;
        QRectF strip;
        double stripWidth;
        std::optional<QSizeF> screen = std::nullopt;  // the outer size the screen holds, when known
    };
    const WindowShow N = WindowShow::Normal, M = WindowShow::Maximized;
    const Case cases[] = {
        {"both tag panels maximised on 800 x 600", 12255, 9465, tag1Tag2, M, true, {0, 5370, 12000, 3135}, 13425},
        {"all panels on 800 x 600", 12255, 9465, all, M, true, {0, 5370, 12000, 3135}, 15975},
        {"restored on 800 x 600", 9000, 7000, tag1Tag2, N, true, {0, 5370, 12000, 3135}, 13425, QSizeF(12255, 9465)},
        {"the panels just fit the client", 13560, 9465, tag1Tag2, M, false, {0, 5610, 13305, 2895}, 13305},
        {"one twip narrower", 13559, 9465, tag1Tag2, M, true, {0, 5370, 13304, 3135}, 13425},
        {"all panels at the minimum size", 16200, 11655, all, N, false, {0, 7800, 15855, 2895}, 15855},
        {"ID3v2.3 panel only on 800 x 600", 12255, 9465, tag2, M, false, {0, 5610, 9105, 2895}, 9105},
        {"two lists: the strip ends before the player", 21990, 11655, all, N, false, {0, 7800, 15855, 2895}, 15855},
        {"no bottom panel", 12255, 9465, none, M, false, {0, 5610, 120, 0}, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainLayoutInput in = input(c.W, c.H, c.shown, c.state);
        if (c.screen)
            in.room = QSizeF(c.screen->width() - FrameExtraWidth, c.screen->height() - FrameExtraHeight);
        // Same input without a scroll bar height: the baseline that the scrolling layout is
        // compared against.
        const MainLayout without = ComputeMainLayout(in);  // no scroll bar height given
        in.scrollBarHeight = bar;
        const MainLayout l = ComputeMainLayout(in);
        ASSERT_TRUE(l.arranged);
        EXPECT_EQ(l.stripScrolls, c.scrolls);
        EXPECT_EQ(l.Strip, c.strip) << str(l.Strip);
        EXPECT_EQ(l.stripWidth, c.stripWidth);
        EXPECT_EQ(l.bottomTop, c.strip.top());
        // The scroll bar's height is added to the strip only when it scrolls.
        EXPECT_EQ(l.stripHeight, without.stripHeight + (c.scrolls ? bar : 0));
        // The panels keep their lefts, at the strip's top and within its width.
        for (int i = 0; i < 3; ++i) {
            // Scrolling moves the panels to the strip's top, but keeps each left and each shown or
            // hidden state.
            const std::optional<QRectF> r = l.BottomPanel(i), before = without.BottomPanel(i);
            ASSERT_EQ(r.has_value(), before.has_value());
            if (r) {
                EXPECT_EQ(r->left(), before->left());
                EXPECT_EQ(r->top(), l.Strip.top());
                EXPECT_LE(r->right(), l.stripWidth);
            }
        }
        // A strip the client holds leaves the lists and the player exactly where they were without
        // the scroll bar.
        if (!c.scrolls) {
            EXPECT_EQ(l.Player_Frame, without.Player_Frame);
            EXPECT_EQ(l.LibraryFrame, without.LibraryFrame);
            EXPECT_EQ(l.PlaylistFrame, without.PlaylistFrame);
        } else {
            // When the strip scrolls, the player and library frames end 105 twips above its top,
            // the same gap as without scrolling.
            EXPECT_EQ(l.Player_Frame.bottom() + 105, l.Strip.top()) << str(l.Player_Frame);
            EXPECT_EQ(l.LibraryFrame.bottom() + 105, l.Strip.top()) << str(l.LibraryFrame);
        }
        // The case with no bottom panel has a strip of height 0 and no bottom margin to check.
        if (l.Strip.height() > 0) {
            EXPECT_EQ(l.Strip.bottom(),
                      l.outer.height() - FrameExtraHeight - PanelMargin);  // the client's bottom margin
        }
        for (const QRectF& above : {l.Player_Frame, l.LibraryFrame, l.PlaylistFrame})
            EXPECT_FALSE(l.Strip.intersects(above)) << str(above);
    }
}

TEST(MainLayout, OneListShowsTheCheckedListOrKeepsTheOneInView)
{
    // The menu check, which lists were shown before, and which one should be shown after a
    // one-list layout.
    struct Case {
        const char* name;
        bool libraryChecked, libraryShown, playlistShown;
        bool expectLibrary, expectPlaylist;
    };
    const Case cases[] = {
        {"from two lists, Library checked", true, true, true, true, false},
        {"from two lists, Playlist checked", false, true, true, false, true},
        {"Library checked and shown", true, true, false, true, false},
        {"Playlist checked and shown", false, false, true, false, true},
        // A double-click swapped the lists without changing the check marks: the shown list stays,
        // rather than both being hidden.
        {"double-clicked to the playlist", true, false, true, false, true},
        {"double-clicked to the library", false, true, false, true, false},
        {"neither shown", false, false, false, false, true},
    };
    // When exactly one list was shown, it stays. When both were shown, the check decides. When
    // neither was, the playlist is shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All panels at the minimum size, which the arrangement cases give one list.
        MainLayoutInput in = input(16200, 11655);
        in.libraryChecked = c.libraryChecked;
        in.libraryShown = c.libraryShown;
        in.playlistShown = c.playlistShown;
        const MainLayout l = ComputeMainLayout(in);
        ASSERT_FALSE(l.twoLists);
        EXPECT_EQ(l.libraryShown, c.expectLibrary);
        EXPECT_EQ(l.playlistShown, c.expectPlaylist);
    }
    // Two lists show both whatever the menu says.
    MainLayoutInput in = input(16200, 11655, {false, false, false});
    in.libraryChecked = false;
    in.libraryShown = false;
    in.playlistShown = true;
    const MainLayout l = ComputeMainLayout(in);
    EXPECT_TRUE(l.twoLists && l.libraryShown && l.playlistShown);
}

TEST(MainLayout, InsideTheFramesAndTheSearchPanel)
{
    const MainLayout l = ComputeMainLayout(input(16200, 11655));
    // Each inner frame is inset from its outer frame by 240 in width and 315 in height: 9945 x
    // 7575 gives 9705 x 7260.
    EXPECT_EQ(l.FrameLibrary, QRectF(120, 240, 9705, 7260));
    EXPECT_EQ(l.FramePlaylist, QRectF(120, 240, 9705, 7260));
    // The progress panel is sized from the shield, fractions of a twip kept.
    EXPECT_DOUBLE_EQ(l.ProgressBox.left(), 970.5);
    // This top centres a box 2655 high in the frame's 7260 height.
    EXPECT_DOUBLE_EQ(l.ProgressBox.top(), (7260 - 2655) / 2.0);
    EXPECT_DOUBLE_EQ(l.ProgressBox.width(), 9705 * 4 / 5.0);
    EXPECT_DOUBLE_EQ(l.ProgressBox.height(), ProgressBoxHeight);
    // The lines inside the panel follow the same rule against its width: the box is 9705 * 4 / 5 =
    // 7764 wide, so each line starts at a tenth of that and spans four fifths of it.
    for (const QRectF& line : {l.Label17, l.Label18, l.ProgressBar1}) {
        EXPECT_DOUBLE_EQ(line.left(), 7764 / 10.0);
        EXPECT_DOUBLE_EQ(line.width(), 7764 * 4 / 5.0);
        EXPECT_GE(line.top(), 0);
        EXPECT_LE(line.bottom(), ProgressBoxHeight);  // every line inside the panel
    }
    EXPECT_LT(l.Label17.bottom(), l.Label18.top());
    EXPECT_LT(l.Label18.bottom(), l.ProgressBar1.top());

    // The two-list playlist frame is lower than the library frame.
    const MainLayout two = ComputeMainLayout(input(16200, 11655, {false, true, false}));
    // Same insets in two-list mode: the 15705 x 2895 library frame and the 9945 x 4575 playlist
    // frame.
    EXPECT_EQ(two.FrameLibrary, QRectF(120, 240, 15465, 2580));
    EXPECT_EQ(two.FramePlaylist, QRectF(120, 240, 9705, 4260));

    // The search panel is centred on the outer size: the room rounded to a whole twip with halves
    // to even, then halved with the fraction dropped (toward zero).
    struct Case {
        double W, H, left, top;
    };
    // Neighbouring half-twip sizes pin down the rounding. An outer size smaller than the search
    // box yields -1, -1: the position may go below zero.
    const Case cases[] = {
        {16200, 11655, 4552, 2400}, {16199.5, 11655.5, 4552, 2400}, {16200.5, 11656.5, 4553, 2401},
        {16201, 11657, 4553, 2401}, {7092, 6852, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
        const MainLayout s = ComputeMainLayout(input(c.W, c.H, {}, WindowShow::Maximized));
        EXPECT_EQ(s.SearchBox, QRectF(c.left, c.top, SearchBoxWidth, SearchBoxHeight)) << str(s.SearchBox);
    }
}

TEST(MainLayout, ATinyMaximisedWindowGetsNoNegativeExtents)
{
    // An outer size smaller than the frame extras plus margins. Every extent must clamp at zero
    // rather than go negative.
    const MainLayout l = ComputeMainLayout(input(1255, 1640, {}, WindowShow::Maximized));
    for (const QRectF& r :
         {l.LibraryFrame, l.PlaylistFrame, l.FrameLibrary, l.FramePlaylist, l.ProgressBox, l.Label17, l.SearchBox}) {
        EXPECT_GE(r.width(), 0) << str(r);
        EXPECT_GE(r.height(), 0) << str(r);
    }
    EXPECT_EQ(l.LibraryFrame.width(), 0);
    EXPECT_EQ(l.mpegItem, MpegViewItem::HidePanelThenDisable);
}

TEST(MainLayout, TwipsAndPixels)
{
    // Twips are 1440 to the inch, so 7500 twips at 96 dpi is 7500 * 96 / 1440 = 500 pixels.
    EXPECT_EQ(TwipsToPixels(7500, 96), 500);
    EXPECT_EQ(TwipsToPixels(7500, 144), 750);
    EXPECT_DOUBLE_EQ(PixelsToTwips(500, 96), 7500);
    EXPECT_DOUBLE_EQ(PixelsToTwips(750, 144), 7500);
    // Neighbours that touch in twips touch in pixels.
    const QRect a = TwipsToPixels(QRectF(120, 120, 4095, 2895), 96, 96);
    const QRect b = TwipsToPixels(QRectF(4215, 120, 100, 2895), 96, 96);
    EXPECT_EQ(a.right() + 1, b.left());
    // The minimum client size is also the grow target in the arrangement cases, and adding the
    // frame extras gives the minimum window size.
    EXPECT_EQ(MinimumClientSize(), QSizeF(15945, 10815));
    EXPECT_EQ(OuterSize(MinimumClientSize()), QSizeF(MinimumWindowWidth, MinimumWindowHeight));
}
