// Draws the list column-header icons (16x16 and 32x32 PNGs) into the current folder.
// Rebuild them with:
//   g++ -std=c++20 -fPIC draw_column_icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw
//   (cd resources/columns && QT_QPA_PLATFORM=offscreen /tmp/draw)
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <utility>

namespace {

// The palette the icon functions share. Each icon draws in a 16 by 16 unit space that main scales
// by 1 or 2, so the same shapes serve both image sizes.
const QColor Ink(0x33, 0x3a, 0x45);
const QColor Blue(0x2f, 0x6d, 0xb5);
const QColor LightBlue(0x8c, 0xb8, 0xe8);
const QColor Orange(0xe0, 0x8a, 0x1e);
const QColor Red(0xc8, 0x3a, 0x32);
const QColor Yellow(0xf2, 0xc2, 0x4b);
const QColor DarkYellow(0xb8, 0x86, 0x14);
const QColor Green(0x3c, 0x9a, 0x52);

// Round joins and caps keep corners and line ends from looking square once antialiased. The width
// is in icon units, so 1.0 becomes a 2-pixel stroke in the 32-pixel image.
QPen pen(const QColor& c, double width = 1.0)
{
    QPen p(c, width);
    p.setJoinStyle(Qt::RoundJoin);
    p.setCapStyle(Qt::RoundCap);
    return p;
}

// A head and shoulders at (x, y), the top-left of a 9 x 12 box.
void person(QPainter& p, double x, double y, const QColor& fill)
{
    // The outline is a darker shade of the fill, so the figure still has an edge against a fill of
    // similar colour.
    p.setPen(pen(fill.darker(150)));
    p.setBrush(fill);
    // The head is a 5-unit circle from x + 2 to x + 7, centred in the 9-unit box.
    p.drawEllipse(QRectF(x + 2, y, 5, 5));
    QPainterPath body;
    body.moveTo(x, y + 12);
    // The shoulders are a cubic from the bottom left to the bottom right with both control points
    // raised to y + 6.5. Closing along the bottom gives a filled dome below the head.
    body.cubicTo(x, y + 6.5, x + 9, y + 6.5, x + 9, y + 12);
    body.closeSubpath();
    p.drawPath(body);
}

void file(QPainter& p)
{
    QPainterPath page;
    // The top edge stops at x = 10, and a diagonal to (13, 4.5) cuts off the dog-ear corner.
    page.moveTo(3, 1.5);
    page.lineTo(10, 1.5);
    page.lineTo(13, 4.5);
    page.lineTo(13, 14.5);
    page.lineTo(3, 14.5);
    page.closeSubpath();
    p.setPen(pen(Ink));
    p.setBrush(Qt::white);
    p.drawPath(page);
    // The fold is drawn after the page so it lies on the white fill.
    p.drawPolyline(QPolygonF({QPointF(10, 1.5), QPointF(10, 4.5), QPointF(13, 4.5)}));
    p.setPen(pen(LightBlue));
    // Subtracting 0.5 puts the rules at y = 6.5, 8.5, 10.5 and 12.5. A 1-unit pen centred on a
    // half unit covers exactly one pixel row at scale 1, so the lines stay sharp.
    for (double y : {7.0, 9.0, 11.0, 13.0})
        p.drawLine(QPointF(5, y - 0.5), QPointF(11, y - 0.5));
}

void artist(QPainter& p)
{
    person(p, 3.5, 2, Blue);
}

void album(QPainter& p)
{
    // The gradient is centred on the disc with a radius of 7, just past the disc's 6.5, so the
    // darkest blue falls at the rim.
    QRadialGradient g(QPointF(8, 8), 7);
    g.setColorAt(0, QColor(0xf4, 0xf4, 0xf8));
    g.setColorAt(0.6, QColor(0xc9, 0xd3, 0xe3));
    g.setColorAt(1, QColor(0xa9, 0xb6, 0xcc));
    p.setPen(pen(Ink));
    p.setBrush(g);
    // The disc runs from 1.5 to 14.5. The half-unit edges put the 1-unit outline on whole pixels,
    // as in the other icons.
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(LightBlue);
    p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 7, 2, 2));
}

void track(QPainter& p)
{
    // The slanted verticals and the two horizontals make a number sign.
    p.setPen(pen(Ink, 1.4));
    p.drawLine(QPointF(6.5, 2.5), QPointF(5, 13.5));
    p.drawLine(QPointF(11, 2.5), QPointF(9.5, 13.5));
    p.drawLine(QPointF(3, 6), QPointF(13.5, 6));
    p.drawLine(QPointF(2.5, 10), QPointF(13, 10));
}

void title(QPainter& p)
{
    p.setPen(pen(Blue, 1.3));
    // The stem and flag come first. Then the note head is drawn rotated by -20 degrees about (8,
    // 12); save and restore keep that rotation from reaching later drawing.
    p.drawLine(QPointF(10.5, 11.5), QPointF(10.5, 2));
    p.drawLine(QPointF(10.5, 2), QPointF(13.5, 5));
    p.setPen(pen(Blue.darker(130)));
    p.setBrush(Blue);
    p.save();
    p.translate(8, 12);
    p.rotate(-20);
    p.drawEllipse(QRectF(-3, -2, 6, 4));
    p.restore();
}

void clockFace(QPainter& p)
{
    p.setPen(pen(Ink));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(pen(Ink, 0.8));
    // With i = 0, 3, 6 and 9 the rotations are 0, 90, 180 and 270 degrees, giving ticks at twelve,
    // three, six and nine o'clock, each from radius 4.5 to 5.5 about (8, 8).
    for (int i = 0; i < 12; i += 3) {
        p.save();
        p.translate(8, 8);
        p.rotate(i * 30);
        p.drawLine(QPointF(0, -5.5), QPointF(0, -4.5));
        p.restore();
    }
    p.setPen(pen(Blue, 1.3));
    // One hand points straight up 4 units and the other points to the lower right.
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

void year(QPainter& p)
{
    p.setPen(pen(Ink));
    p.setBrush(Qt::white);
    // The white sheet comes first, then a red band over its top 3.5 units, then two posts starting
    // at y = 1 that stand above the band.
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    p.setBrush(Red);
    p.drawRect(QRectF(1.5, 2.5, 13, 3.5));
    p.setPen(pen(Ink, 1.2));
    p.drawLine(QPointF(5, 1), QPointF(5, 4));
    p.drawLine(QPointF(11, 1), QPointF(11, 4));
    // Without a pen the day squares are pure 1.5-unit fills. The two rows of four start at x = 3,
    // 6, 9 and 11.5.
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    for (double y : {8.0, 11.0})
        for (double x : {3.5, 6.5, 9.5, 12.0})
            p.drawRect(QRectF(x - 0.5, y, 1.5, 1.5));
}

void genre(QPainter& p)
{
    QPainterPath tag;
    // The outline is a square with the top-left and bottom-right corners cut off diagonally. The
    // white hole sits near the remaining top-right corner.
    tag.moveTo(1.5, 6);
    tag.lineTo(6, 1.5);
    tag.lineTo(14.5, 1.5);
    tag.lineTo(14.5, 10);
    tag.lineTo(10, 14.5);
    tag.closeSubpath();
    p.setPen(pen(Orange.darker(150)));
    p.setBrush(Orange);
    p.drawPath(tag);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(10, 4, 2.5, 2.5));
    p.setPen(pen(Qt::white, 1.1));
    // Two white stripes run parallel to the cut corners across the tag.
    p.drawLine(QPointF(5.5, 8.5), QPointF(9, 5));
    p.drawLine(QPointF(7.5, 10.5), QPointF(11, 7));
}

void variousArtists(QPainter& p)
{
    // The green figure is drawn first, at the top right. The blue one at the lower left is drawn
    // after it and overlaps it.
    person(p, 6.5, 1, Green);
    person(p, 0.5, 3.5, Blue);
}

void folder(QPainter& p)
{
    // The back panel carries the tab along its top edge. The lighter front panel drawn over it is
    // a slanted four-sided shape, which makes the folder look open.
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.setPen(pen(DarkYellow));
    p.setBrush(Yellow.darker(115));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(1.5, 13.5);
    front.lineTo(3.5, 7);
    front.lineTo(15, 7);
    front.lineTo(14.5, 13.5);
    front.closeSubpath();
    p.setBrush(Yellow);
    p.drawPath(front);
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Each entry pairs a file base name with the function that draws it.
    const std::pair<const char*, void (*)(QPainter&)> icons[] = {
        {"File", file},      {"Artist", artist}, {"Album", album}, {"Track", track},       {"Title", title},
        {"Time", clockFace}, {"Year", year},     {"Genre", genre}, {"VA", variousArtists}, {"Folder", folder}};
    for (const auto& [name, draw] : icons) {
        for (int scale : {1, 2}) {
            QImage image(16 * scale, 16 * scale, QImage::Format_ARGB32);
            // A new QImage's pixels are not initialised, so the background is cleared to
            // transparent first.
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            draw(p);
            // The painter is ended before its image is saved. The files land in the current
            // working directory.
            p.end();
            image.save(QString::fromLatin1(name) + (scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png")));
        }
    }
    return 0;
}
