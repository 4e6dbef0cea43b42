#pragma once
// Reading printed pages back from a PDF with poppler-utils, for the printing tests:
// pdftotext finds every text with its place, pdfinfo counts pages, pdftoppm renders a page.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace songdeck::test {

// One printed text: the words that stand on one line close together (a column's text), with the
// top left corner of its box in millimetres from the page's top left corner.
struct PdfText {
    double x = 0;
    double y = 0;
    QString text;
};

struct PdfPage {
    double width = 0;  // millimetres
    double height = 0;
    QList<PdfText> texts;  // top to bottom, then left to right

    // The texts, one string each.
    QStringList strings() const;
    // The first text that equals text exactly, if any.
    std::optional<PdfText> find(const QString& text) const;
};

// Every page of the PDF; nothing when it cannot be read (error says why).
std::optional<QList<PdfPage>> ReadPdfPages(const QString& pdf, QString* error = nullptr);

// A page rendered at dpi dots per inch (page from 1); a null image on failure.
QImage RenderPdfPage(const QString& pdf, int page, int dpi);

}  // namespace songdeck::test
