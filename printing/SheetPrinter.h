#pragma once
// The printer as the album sheets use it: positions in millimetres from the top left corner of the
// printable area, a current position that a printed text moves to the next line, pictures scaled
// into rectangles, and pages.
//
// The document begins with the first thing drawn, so a job that draws nothing sends nothing to the
// printer and writes no file.
#include <QFont>
#include <QPainter>
#include <QString>

class QImage;
class QPrinter;
class QRectF;

namespace songdeck::printing {

class SheetPrinter {
public:
    explicit SheetPrinter(QPrinter& printer);
    ~SheetPrinter();  // ends the document when it was begun
    SheetPrinter(const SheetPrinter&) = delete;
    SheetPrinter& operator=(const SheetPrinter&) = delete;

    // A font by the name the sheets use (printed in its installed stand-in), size in points.
    void SetFont(const QString& name, qreal points, bool bold);

    qreal CurrentX = 0;  // millimetres
    qreal CurrentY = 0;

    // Prints text with the top of its line at the current position; the current position then
    // stands at the start of the next line.
    void Print(const QString& text);
    // Draws a picture scaled into a rectangle given in millimetres.
    void PaintPicture(const QImage& picture, const QRectF& millimetres);
    void NewPage();
    // Ends the document. False when it could not be completed (the printer or the file failed).
    bool EndDoc();

    // True once the printer refused to start or to begin a page; every later call does nothing.
    bool Failed() const { return failed_; }
    bool Begun() const { return painter_.isActive(); }
    // True when something was drawn on the current page.
    bool PageUsed() const { return pageUsed_; }
    // The pixel size of a picture printed this many millimetres wide, at the printer's resolution
    // but never finer than 300 dots per inch.
    int PictureSize(qreal millimetres) const;

private:
    bool ready();
    qreal px(qreal millimetres) const { return millimetres * dotsPerMm_; }

    QPrinter& printer_;
    QPainter painter_;
    QFont font_;
    qreal ascent_ = 0;      // of the font, in printer dots
    qreal lineHeight_ = 0;  // of the font, in millimetres
    qreal dotsPerMm_ = 0;
    bool failed_ = false;
    bool pageUsed_ = false;
};

}  // namespace songdeck::printing
