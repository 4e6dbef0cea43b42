#pragma once
// The main window's arrangement as a plain computation: from the size of the window's client area,
// its state, the bottom panels shown and the View menu's list choice to the rectangle of every
// panel and the state of the View items. Everything is in twips (1440 per logical inch, 15 per
// pixel at 96 dpi); the window converts with the screen's logical dpi.
//
// Two arrangements: when the strip of bottom panels leaves room beside the player panel, the library
// list spans the top and the playlist sits beside the player (both lists shown); otherwise the
// player sits at the top right and the two lists share one place, only one of them shown. A strip
// wider than the client area (a small screen) scrolls sideways, its scroll bar beneath the panels.
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace songdeck::frame {

inline constexpr double TwipsPerInch = 1440;

double PixelsToTwips(double pixels, double dpi);
int TwipsToPixels(double twips, double dpi);
// Each edge is rounded on its own, so panels that touch in twips touch in pixels.
QRect TwipsToPixels(const QRectF& twips, double dpiX, double dpiY);

// The layout's rules are stated for the window's outer size: the client area of a classic frame
// (borders, caption and menu bar) is this much narrower and lower than the outside.
inline constexpr double FrameExtraWidth = 255;
inline constexpr double FrameExtraHeight = 840;
// The smallest normal window, outer size.
inline constexpr double MinimumWindowWidth = 16200;
inline constexpr double MinimumWindowHeight = 11655;
QSizeF MinimumClientSize();
// Whether a screen's free area (in twips) holds the smallest normal window, frame and all.
bool HoldsNormalWindow(const QSizeF& area);
// The outer size (the search panel's drag limits are given in it) of a client area.
QSizeF OuterSize(const QSizeF& client);

// Fixed extents of the panels.
inline constexpr double PanelMargin = 120;
inline constexpr double PlayerWidth = 5655;
inline constexpr double PlayerHeight = 7575;
inline constexpr double Tag1Width = 4095;
inline constexpr double Tag2Width = 8985;
inline constexpr double MpegWidth = 2415;
inline constexpr double BottomPanelHeight = 2895;
inline constexpr double ProgressBoxHeight = 2655;
inline constexpr double SearchBoxWidth = 7095;
inline constexpr double SearchBoxHeight = 6855;

enum class WindowShow { Normal, Minimized, Maximized };

// What the layout does with View > MPEG info.
enum class MpegViewItem {
    Enable,
    HidePanelThenDisable,  // a window smaller than the minimum: hide the MPEG panel, disable its item
    Leave,
};

struct MainLayoutInput {
    QSizeF client;  // the client area below the menu bar
    // The largest client area the window's screen holds, when known: a normal window grows
    // toward the minimum only as far as that.
    std::optional<QSizeF> room;
    WindowShow state = WindowShow::Normal;
    bool tag1Shown = true;
    bool tag2Shown = true;
    bool mpegShown = true;
    bool libraryChecked = true;  // View > Library's check mark
    bool libraryShown = true;    // LibraryFrame
    bool playlistShown = false;  // PlaylistFrame
    // The height of a sideways scroll bar: a strip that scrolls rises by it.
    double scrollBarHeight = 0;
};

struct MainLayout {
    // The strip of bottom panels: its right edge from the window's left and its height (with the
    // scroll bar's when it scrolls).
    double stripRight = 0;
    double stripHeight = 0;
    // Lefts of the shown bottom panels (hidden ones keep their place); set in every state.
    std::optional<double> tag1Left, tag2Left, mpegLeft;

    // False for a minimised window: then nothing below is set.
    bool arranged = false;
    // A normal window smaller than the minimum grows to this client size (as far as its screen
    // holds); the layout is for it.
    std::optional<QSizeF> growClientTo;
    QSizeF outer;  // the outer size the layout was computed for

    bool twoLists = false;
    bool listItemsEnabled = true;  // View > Library and View > Playlist
    bool libraryShown = true;
    bool playlistShown = false;
    MpegViewItem mpegItem = MpegViewItem::Enable;

    // In the client area.
    QRectF LibraryFrame, PlaylistFrame, Player_Frame, SearchBox;
    double bottomTop = 0;  // top of FrameTag1, FrameTag2 and FrameMPEG
    // The area that holds the bottom panels at their places in the client, from the client's left
    // edge to the last panel's right edge (none shown: no height). When they reach past the
    // client's right edge it spans the client's width and scrolls sideways over stripWidth (the
    // strip's right edge), its scroll bar beneath them; otherwise stripWidth is its own width.
    QRectF Strip;
    double stripWidth = 0;
    bool stripScrolls = false;
    // Inside their frames; the list and its shield fill each.
    QRectF FrameLibrary, FramePlaylist;
    // Inside LibShield, and its lines inside it.
    QRectF ProgressBox, Label17, Label18, ProgressBar1;

    // A bottom panel's rectangle (0 FrameTag1, 1 FrameTag2, 2 FrameMPEG) when it is shown.
    std::optional<QRectF> BottomPanel(int index) const;
};

MainLayout ComputeMainLayout(const MainLayoutInput& in);

}  // namespace songdeck::frame
