#include "frame/MainLayout.h"

#include <algorithm>
#include <cmath>

namespace songdeck::frame {
namespace {

// The gap between neighbouring panels.
constexpr double Gap = 105;

// The strip of bottom panels for each combination of shown panels: the lefts of Tag1, Tag2 and
// MPEG (negative: not shown) and the strip's right edge. The lefts are the panels' design places,
// so the three together are not quite evenly spaced.
struct StripRow {
    double tag1, tag2, mpeg, right;
};
constexpr StripRow StripRows[8] = {
    // index: tag1 | tag2 << 1 | mpeg << 2
    {-1, -1, -1, 240},   {120, -1, -1, 4335},   {-1, 120, -1, 9225},    {120, 4320, -1, 13425},
    {-1, -1, 120, 2655}, {120, -1, 4320, 6855}, {-1, 120, 9210, 11745}, {120, 4320, 13440, 15975},
};

// Lines of the progress panel: tops and heights inside it.
constexpr double Label17Top = 480, Label18Top = 960, ProgressBar1Top = 1560, ProgressLineHeight = 375;

QRectF rect(double left, double top, double width, double height)
{
    return QRectF(left, top, std::max(0.0, width), std::max(0.0, height));
}

// Rounded to a whole twip (halves to even), then halved with the fraction dropped.
double centred(double room)
{
    return std::trunc(std::nearbyint(room) / 2);
}

}  // namespace

double PixelsToTwips(double pixels, double dpi)
{
    return pixels * TwipsPerInch / dpi;
}

int TwipsToPixels(double twips, double dpi)
{
    return int(std::lround(twips * dpi / TwipsPerInch));
}

QRect TwipsToPixels(const QRectF& twips, double dpiX, double dpiY)
{
    const int left = TwipsToPixels(twips.left(), dpiX);
    const int top = TwipsToPixels(twips.top(), dpiY);
    const int right = TwipsToPixels(twips.left() + twips.width(), dpiX);
    const int bottom = TwipsToPixels(twips.top() + twips.height(), dpiY);
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

QSizeF MinimumClientSize()
{
    return QSizeF(MinimumWindowWidth - FrameExtraWidth, MinimumWindowHeight - FrameExtraHeight);
}

bool HoldsNormalWindow(const QSizeF& area)
{
    return area.width() >= MinimumWindowWidth && area.height() >= MinimumWindowHeight;
}

QSizeF OuterSize(const QSizeF& client)
{
    return QSizeF(client.width() + FrameExtraWidth, client.height() + FrameExtraHeight);
}

std::optional<QRectF> MainLayout::BottomPanel(int index) const
{
    static constexpr double widths[] = {Tag1Width, Tag2Width, MpegWidth};
    const std::optional<double>& left = index == 0 ? tag1Left : index == 1 ? tag2Left : mpegLeft;
    if (!arranged || !left || index < 0 || index > 2)
        return std::nullopt;
    return QRectF(*left, bottomTop, widths[index], BottomPanelHeight);
}

MainLayout ComputeMainLayout(const MainLayoutInput& in)
{
    MainLayout out;

    // The bottom strip, whatever the window state.
    const StripRow& strip = StripRows[int(in.tag1Shown) | int(in.tag2Shown) << 1 | int(in.mpegShown) << 2];
    auto left = [](double x) { return x < 0 ? std::nullopt : std::optional<double>(x); };
    out.tag1Left = left(strip.tag1);
    out.tag2Left = left(strip.tag2);
    out.mpegLeft = left(strip.mpeg);
    out.stripRight = strip.right;
    out.stripHeight = in.tag1Shown || in.tag2Shown || in.mpegShown ? BottomPanelHeight + 225 : 120;

    if (in.state == WindowShow::Minimized)
        return out;
    out.arranged = true;

    double W = in.client.width() + FrameExtraWidth;
    double H = in.client.height() + FrameExtraHeight;
    if (in.state == WindowShow::Normal) {
        QSizeF least(MinimumWindowWidth, MinimumWindowHeight);
        if (in.room)
            least = least.boundedTo(OuterSize(*in.room));
        if (W < least.width() || H < least.height()) {
            W = std::max(W, least.width());
            H = std::max(H, least.height());
            out.growClientTo = QSizeF(W - FrameExtraWidth, H - FrameExtraHeight);
        }
    }
    out.outer = QSizeF(W, H);
    const double clientBottom = H - FrameExtraHeight;
    const double clientWidth = W - FrameExtraWidth;

    // Panels reaching past the client's right edge scroll; the strip rises by its scroll bar.
    const double panelsRight = out.stripRight - PanelMargin;
    out.stripScrolls = panelsRight > clientWidth;
    const double bar = out.stripScrolls ? in.scrollBarHeight : 0;
    out.stripHeight += bar;
    out.bottomTop = H - 3855 - bar;

    // The player at the right; both lists when it fits beside the strip.
    const double playerLeft = W - 6030;
    out.twoLists = PlayerWidth + Gap <= clientWidth - out.stripRight;
    if (out.twoLists) {
        const double playerTop = clientBottom - (PlayerHeight + PanelMargin);
        out.Player_Frame = rect(playerLeft, playerTop, PlayerWidth, PlayerHeight);
        out.listItemsEnabled = false;
        out.LibraryFrame = rect(PanelMargin, PanelMargin, W - 495, playerTop - 225);
        out.PlaylistFrame = rect(PanelMargin, playerTop, W - 6255, clientBottom - (out.stripHeight + playerTop));
        out.libraryShown = out.playlistShown = true;
    } else {
        // The player reaches down to the bottom strip, which runs beneath it: a tall window shows
        // no empty space under it, and a maximised window on a low screen no player over the
        // strip. At the minimum size it has its own height.
        out.Player_Frame = rect(playerLeft, PanelMargin, PlayerWidth, out.bottomTop - Gap - PanelMargin);
        out.listItemsEnabled = true;
        // The list the View menu names is shown; a list shown by a double-click stays shown, so
        // that one list is always in view.
        if (in.libraryShown != in.playlistShown) {
            out.libraryShown = in.libraryShown;
            out.playlistShown = in.playlistShown;
        } else {
            out.libraryShown = in.libraryChecked;
            out.playlistShown = !in.libraryChecked;
        }
        const double listHeight = clientBottom - (out.stripHeight + PanelMargin);
        out.LibraryFrame = rect(PanelMargin, PanelMargin, W - 6255, listHeight);
        out.PlaylistFrame = rect(PanelMargin, PanelMargin, W - 6255, listHeight);
    }
    const bool anyShown = out.tag1Left || out.tag2Left || out.mpegLeft;
    out.Strip =
        rect(0, out.bottomTop, out.stripScrolls ? clientWidth : panelsRight, anyShown ? BottomPanelHeight + bar : 0);
    out.stripWidth = out.stripScrolls ? out.stripRight : panelsRight;

    // Inside the frames.
    const double libraryWidth = out.LibraryFrame.width() - 240;
    const double libraryHeight = out.LibraryFrame.height() - 315;
    out.FrameLibrary = rect(PanelMargin, 240, libraryWidth, libraryHeight);
    out.FramePlaylist = rect(PanelMargin, 240, out.PlaylistFrame.width() - 240, out.PlaylistFrame.height() - 315);
    const QRectF shield = out.FrameLibrary;  // LibShield covers the list
    const double boxWidth = shield.width() * 4 / 5;
    out.ProgressBox = rect(shield.width() / 10, (shield.height() - ProgressBoxHeight) / 2, boxWidth, ProgressBoxHeight);
    const double lineWidth = boxWidth * 4 / 5;
    const double lineLeft = boxWidth / 10;
    out.Label17 = rect(lineLeft, Label17Top, lineWidth, ProgressLineHeight);
    out.Label18 = rect(lineLeft, Label18Top, lineWidth, ProgressLineHeight);
    out.ProgressBar1 = rect(lineLeft, ProgressBar1Top, lineWidth, ProgressLineHeight);
    out.SearchBox = rect(centred(W - SearchBoxWidth), centred(H - SearchBoxHeight), SearchBoxWidth, SearchBoxHeight);

    // View > MPEG info: a window smaller than the minimum (maximised, or normal on a screen that
    // holds no more) gives up the MPEG panel.
    if (W >= MinimumWindowWidth && H >= MinimumWindowHeight)
        out.mpegItem = MpegViewItem::Enable;
    else if (in.mpegShown)
        out.mpegItem = MpegViewItem::HidePanelThenDisable;
    else
        out.mpegItem = MpegViewItem::Leave;
    return out;
}

}  // namespace songdeck::frame
