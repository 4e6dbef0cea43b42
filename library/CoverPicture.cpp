/*
 * Draws the default cover, a light grey square with a dark disc and a small light hole at its
 * centre; the window size is drawn once and kept, and any other size is drawn anew at each call.
 */
#include "library/CoverPicture.h"

#include <QPainter>

namespace songdeck::library {

namespace {

QPixmap drawDefaultCover(int size)
{
    QPixmap picture(size, size);
    picture.fill(QColor(0xE4, 0xE4, 0xE4));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF centre(size / 2.0, size / 2.0);
    p.setBrush(QColor(0x50, 0x50, 0x50));
    // At 200 pixels the record has a radius of 70 (a 140-pixel disc) and the hole a radius of 12.
    p.drawEllipse(centre, size * 0.35, size * 0.35);
    p.setBrush(QColor(0xE4, 0xE4, 0xE4));
    p.drawEllipse(centre, size * 0.06, size * 0.06);
    return picture;
}

}  // namespace

QPixmap DefaultCoverPicture(int size)
{
    // A size of zero or below is drawn at 1 pixel.
    if (size != DefaultCoverSize)
        return drawDefaultCover(std::max(size, 1));
    static const QPixmap shown = drawDefaultCover(DefaultCoverSize);  // drawn once for the windows
    return shown;
}

}  // namespace songdeck::library
