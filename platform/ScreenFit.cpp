#include "platform/ScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace songdeck {

namespace {

// The frame a window reports: none while no window manager has framed it.
QMargins reportedFrame(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

}  // namespace

QMargins WindowFrame(const QWidget* Window)
{
    if (Window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    if (const QMargins own = reportedFrame(Window); !own.isNull())
        return own;
    QMargins widest;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == Window || !other->isVisible())
            continue;
        const QMargins frame = reportedFrame(other);
        widest = QMargins(std::max(widest.left(), frame.left()), std::max(widest.top(), frame.top()),
                          std::max(widest.right(), frame.right()), std::max(widest.bottom(), frame.bottom()));
    }
    if (!widest.isNull())
        return widest;
    const QStyle* style = Window->style();
    const int border = std::max(1, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, Window));
    const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Window);
    return QMargins(border, title + border, border, border);
}

QSize RoomOn(const QScreen* Screen, const QWidget* Window)
{
    return Screen->availableGeometry().size().shrunkBy(WindowFrame(Window)).expandedTo(QSize(0, 0));
}

}  // namespace songdeck
