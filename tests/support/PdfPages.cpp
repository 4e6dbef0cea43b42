/*
 * Reads where text sits on PDF pages and renders pages, for layout tests. ReadPdfPages runs
 * pdftotext -bbox, parses its page and word tags line by line, converts points to millimetres, and
 * lets JoinWords merge each page's words into text runs. RenderPdfPage rasterises one page with
 * pdftoppm. The PdfPage accessors list those runs, or find one by its exact text.
 */
#include "support/PdfPages.h"

#include "support/Mp3Fixtures.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace songdeck::test {
namespace {

// There are 72 points and 25.4 mm to an inch, so 1 pt is about 0.353 mm.
constexpr double MmPerPoint = 25.4 / 72;
constexpr double SameLine = 0.3;  // mm: words of one line share their top
constexpr double WordGap = 1.6;   // mm: wider than a blank, narrower than a column gap

struct Word {
    double xMin, yMin, xMax;
    QString text;
};

QString Unescape(const QString& html)
{
    QString s = html;
    s.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&#39;", "'");
    // &amp; is replaced last, so that "&amp;lt;" becomes the text "&lt;" rather than "<".
    return s.replace("&amp;", "&");
}

QList<PdfText> JoinWords(QList<Word> words)
{
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
        if (std::abs(a.yMin - b.yMin) > SameLine)
            return a.yMin < b.yMin;
        return a.xMin < b.xMin;
    });
    QList<PdfText> texts;
    double lastRight = 0;
    for (const Word& w : words) {
        // A word joins the current run when its top lies within SameLine of the run's top and it
        // starts less than WordGap after the previous word's right edge. For example, a word at
        // xMin 51.0 after one ending at 50.0 (a 1.0 mm gap) is appended after a blank, while a 5
        // mm gap starts a new run, which keeps columns apart.
        if (!texts.isEmpty() && std::abs(texts.back().y - w.yMin) <= SameLine && w.xMin - lastRight < WordGap)
            texts.back().text += " " + w.text;
        else
            texts.append({w.xMin, w.yMin, w.text});
        // This is updated for every word, so each gap is measured from the word just before it.
        lastRight = w.xMax;
    }
    return texts;
}

}  // namespace

QStringList PdfPage::strings() const
{
    QStringList list;
    for (const PdfText& t : texts)
        list << t.text;
    return list;
}

std::optional<PdfText> PdfPage::find(const QString& text) const
{
    for (const PdfText& t : texts) {
        if (t.text == text)
            return t;
    }
    return std::nullopt;
}

std::optional<QList<PdfPage>> ReadPdfPages(const QString& pdf, QString* error)
{
    const std::optional<QByteArray> out = RunTool("pdftotext", {"-bbox", pdf, "-"}, error);
    if (!out)
        return std::nullopt;
    static const QRegularExpression pageTag(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const QRegularExpression wordTag(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">(.*)</word>)re");
    QList<PdfPage> pages;
    QList<Word> words;
    // Called at each new page tag and once after the loop, so every page gets its own words; words
    // before the first page tag are discarded.
    auto finish = [&] {
        if (!pages.isEmpty())
            pages.back().texts = JoinWords(words);
        words.clear();
    };
    for (const QString& line : QString::fromUtf8(*out).split('\n')) {
        if (const auto m = pageTag.match(line); m.hasMatch()) {
            finish();
            pages.append({m.captured(1).toDouble() * MmPerPoint, m.captured(2).toDouble() * MmPerPoint, {}});
        } else if (const auto w = wordTag.match(line); w.hasMatch()) {
            words.append({w.captured(1).toDouble() * MmPerPoint, w.captured(2).toDouble() * MmPerPoint,
                          w.captured(3).toDouble() * MmPerPoint, Unescape(w.captured(4))});
        }
    }
    finish();
    return pages;
}

QImage RenderPdfPage(const QString& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath("page");
    const QString number = QString::number(page);
    // pdftoppm numbers pages from 1, and -singlefile writes prefix.png with no page suffix. On
    // failure the result is a null QImage. QImage loads the file before the temporary directory is
    // removed.
    if (!RunTool("pdftoppm",
                 {"-png", "-r", QString::number(dpi), "-f", number, "-l", number, "-singlefile", pdf, prefix}))
        return {};
    return QImage(prefix + ".png");
}

}  // namespace songdeck::test
