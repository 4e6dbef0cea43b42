/*
 * Draws sheets onto a QPrinter in millimetre coordinates, converting them to dots with the
 * printer's resolution. ready() starts the painter on the first drawing call. A begin or new-page
 * failure latches failed_, after which drawing does nothing and EndDoc returns false.
 */
#include "printing/SheetPrinter.h"

#include "printing/PrintFonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPrinter>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace songdeck::printing {

namespace {
constexpr qreal MmPerInch = 25.4;
}

SheetPrinter::SheetPrinter(QPrinter& printer) : printer_(printer)
{
    // For example, a 600 dpi printer gives about 23.6 dots per millimetre.
    dotsPerMm_ = printer_.resolution() / MmPerInch;
    SetFont(SheetFontName, SheetFontSize, false);
}

SheetPrinter::~SheetPrinter()
{
    if (painter_.isActive())
        painter_.end();
}

void SheetPrinter::SetFont(const QString& name, qreal points, bool bold)
{
    font_ = PrintFont(name, points, bold);
    const QFontMetricsF metrics(font_, &printer_);
    ascent_ = metrics.ascent();
    // The line height is kept in millimetres so that Print can add it to CurrentY. The ascent
    // stays in dots because drawText places the baseline.
    lineHeight_ = metrics.height() / dotsPerMm_;
    if (painter_.isActive())
        painter_.setFont(font_);
}

bool SheetPrinter::ready()
{
    if (failed_)
        return false;
    if (painter_.isActive())
        return true;
    if (!painter_.begin(&printer_)) {
        failed_ = true;
        return false;
    }
    painter_.setFont(font_);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    return true;
}

void SheetPrinter::Print(const QString& text)
{
    if (!ready())
        return;
    painter_.drawText(QPointF(px(CurrentX), px(CurrentY) + ascent_), text);
    pageUsed_ = true;
    CurrentX = 0;
    CurrentY += lineHeight_;
}

void SheetPrinter::PaintPicture(const QImage& picture, const QRectF& mm)
{
    if (!ready())
        return;
    painter_.drawImage(QRectF(px(mm.x()), px(mm.y()), px(mm.width()), px(mm.height())), picture);
    pageUsed_ = true;
}

void SheetPrinter::NewPage()
{
    if (!ready())
        return;
    if (!printer_.newPage())
        failed_ = true;
    pageUsed_ = false;
    CurrentX = 0;
    CurrentY = 0;
}

bool SheetPrinter::EndDoc()
{
    if (!painter_.isActive())
        return !failed_;
    return painter_.end() && !failed_;
}

int SheetPrinter::PictureSize(qreal millimetres) const
{
    // Pictures are sized for at most 300 dpi. For example, 40 mm at 600 dpi gives
    // lround(40*300/25.4) = 472 pixels, and a tiny size never drops below 1.
    const qreal dpi = std::min<qreal>(printer_.resolution(), 300);
    return std::max(1, int(std::lround(millimetres * dpi / MmPerInch)));
}

}  // namespace songdeck::printing
