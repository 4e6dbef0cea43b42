/*
 * Builds the modal information windows of the Help menu. contentOf picks, for each topic, the
 * object name, caption, rich-text paragraphs and the rows of a layout drawing, whose boxes come
 * from the bits, bytes and part helpers. AboutWindow stacks these as a text label, a drawing
 * title, a LayoutDiagram and an OK button that accepts the dialog. LayoutDiagram paints each row
 * as a caption followed by filled boxes; each box gets a minimum width, and the boxes share the
 * remaining width by weight. Its size hints come from the row count and the widest row.
 */
#include "frame/About.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace songdeck::frame {
namespace {

// Boxes start at this x; captions are right-aligned in the 80 pixels before it.
constexpr int CaptionWidth = 86;  // the row captions left of the boxes
constexpr int RowHeight = 46;
constexpr int RowGap = 10;
// Every box gets this width before the spare room is shared; the minimum size hint is built from
// it.
constexpr int MinBoxWidth = 34;

// Soft fills that keep dark text readable, one after the other along a row.
const QColor Fills[] = {QColor(0xcf, 0xe2, 0xf3), QColor(0xd9, 0xea, 0xd3), QColor(0xff, 0xf2, 0xcc),
                        QColor(0xf4, 0xcc, 0xcc), QColor(0xe0, 0xd7, 0xf0)};

// Everything one window shows; name and caption are Latin-1 strings that become the object name
// and window title.
struct Content {
    const char* name;
    const char* caption;
    QString text;  // rich text: paragraphs
    QString drawingTitle;
    QList<DiagramRow> rows;
};

// The size text is the bit count, and the weight equals it, so the spare width follows each
// field's share of bits: Frame sync takes 11 of its row's 16.
DiagramField bits(const char* name, int n)
{
    return {QString::fromUtf8(name), QString::number(n), n};
}

// A positive weight replaces the byte count, so the 1-byte Genre (weight 4) stays wide enough for
// its name while its size text still reads 1.
DiagramField bytes(const char* name, int n, int weight = 0)
{
    return {QString::fromUtf8(name), QString::number(n), weight > 0 ? weight : n};
}

// The size is free text and may be empty; such a box then shows only its name, centred and
// word-wrapped.
DiagramField part(const char* name, const char* size, int weight)
{
    return {QString::fromUtf8(name), QString::fromUtf8(size), weight};
}

Content contentOf(AboutTopic topic)
{
    switch (topic) {
    case AboutTopic::Mp3:
        return {"frmAbout2",
                "About MP3",
                QStringLiteral("<p><b>MP3</b> (MPEG Audio Layer III) stores sound in a fraction of the room "
                               "that the plain audio of a compact disc takes. It grew out of research into "
                               "perceptual audio coding in the late 1980s and was standardised by the Moving "
                               "Picture Experts Group (MPEG) as part of MPEG-1 in 1993 (32, 44.1 and 48 kHz); "
                               "MPEG-2 added half those sample rates, and the unofficial MPEG 2.5 a quarter "
                               "of them.</p>"
                               "<p>An encoder leaves out what the ear hardly hears: soft sounds right after "
                               "loud ones and tones hidden by stronger tones close by. At 128 kbit/s a stereo "
                               "song takes about a tenth of its size on a CD.</p>"
                               "<p>An MP3 file is a chain of frames that can each be decoded on their own. "
                               "Every frame begins with the four-byte header drawn below, followed by 1152 "
                               "compressed samples per channel (576 for MPEG-2 and 2.5). With a variable "
                               "bitrate (VBR) the bitrate changes from frame to frame, and a Xing header in "
                               "the first frame gives the number of frames, from which the play time follows. "
                               "Songdeck shows these values in its MPEG panel.</p>"),
                QStringLiteral("The header of an MPEG audio frame (32 bits):"),
                {{QStringLiteral("bits 31-16"),
                  {bits("Frame sync", 11), bits("Version", 2), bits("Layer", 2), bits("CRC", 1)}},
                 {QStringLiteral("bits 15-0"),
                  {bits("Bitrate", 4), bits("Rate", 2), bits("Pad", 1), bits("Priv", 1), bits("Channels", 2),
                   bits("Ext", 2), bits("Copy", 1), bits("Orig", 1), bits("Emph", 2)}}}};
    case AboutTopic::Tag1:
        return {"frmAbout3",
                "About ID3 Tag v1.1",
                QStringLiteral("<p>An <b>ID3v1</b> tag is the last 128 bytes of an MP3 file. It begins with "
                               "the letters \"TAG\" and holds fields of fixed length; a shorter text is "
                               "filled up with zero bytes, and the genre is a number from a list of "
                               "genres.</p>"
                               "<p><b>ID3v1.1</b> takes the last two bytes of the comment for a zero byte "
                               "and the track number, so that the tag can tell the track's place on its "
                               "album. The sizes below are in bytes.</p>"),
                QStringLiteral("The layouts of ID3v1 and ID3v1.1:"),
                {{QStringLiteral("ID3v1"),
                  {bytes("TAG", 3, 6), bytes("Song title", 30), bytes("Artist", 30), bytes("Album", 30),
                   bytes("Year", 4, 6), bytes("Comment", 30), bytes("Genre", 1, 4)}},
                 {QStringLiteral("ID3v1.1"),
                  {bytes("TAG", 3, 6), bytes("Song title", 30), bytes("Artist", 30), bytes("Album", 30),
                   bytes("Year", 4, 6), bytes("Comment", 28), bytes("0", 1, 2), bytes("Track", 1, 4),
                   bytes("Genre", 1, 4)}}}};
    // Tag2 leaves the switch for the shared return below, which also serves any value outside the
    // three enumerators.
    case AboutTopic::Tag2:
        break;
    }
    return {"frmAbout4",
            "About ID3 Tag v2.3",
            QStringLiteral("<p>An <b>ID3v2</b> tag stands at the start of an MP3 file, before the audio, so "
                           "that a player knows what it plays before the music begins. It has no fixed size: "
                           "it holds any number of frames, each named by four characters (TIT2 the title, "
                           "TPE1 the artist, TALB the album, TRCK the track, APIC a picture, SYLT "
                           "synchronised lyrics) and carrying its own size.</p>"
                           "<p>Its design aims at a tag that can grow with new needs (a reader skips the "
                           "frames it does not know), that keeps text of any length in any language "
                           "(Unicode), that carries pictures and lyrics as well, and that is quick to read: "
                           "the header gives the size of the whole tag, so a player can jump straight to the "
                           "audio.</p>"
                           "<p>Songdeck reads versions 2.2, 2.3 and 2.4 of the tag and always writes version "
                           "2.3: a tag of version 2.2 or 2.4 becomes a version 2.3 tag at its first write, "
                           "keeping every frame version 2.3 can hold. It adds a frame of its own, TFRM, with "
                           "the number of audio frames of the track.</p>"),
            QStringLiteral("Where the tag lives, and what it is made of:"),
            {{QStringLiteral("MP3 file"),
              {part("ID3v2 tag", "", 4), part("MPEG audio frames", "", 10), part("ID3v1", "128", 2)}},
             {QStringLiteral("ID3v2 tag"),
              {part("Header", "10", 3), part("Frame", "", 3), part("Frame", "", 3), part("...", "", 2),
               part("Padding", "", 3)}},
             {QStringLiteral("Frame"),
              {part("ID", "4", 2), part("Size", "4", 2), part("Flags", "2", 2), part("Content", "Size bytes", 8)}}}};
}

}  // namespace

// Only the width stretches; the height stays at the hint, which depends only on the row count.
LayoutDiagram::LayoutDiagram(QList<DiagramRow> rows, QWidget* parent) : QWidget(parent), rows_(std::move(rows))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LayoutDiagram::minimumSizeHint() const
{
    qsizetype widest = 0;
    for (const DiagramRow& row : rows_)
        widest = qMax(widest, row.fields.size());
    // Caption, one minimum box per field of the widest row, and one pixel for the last right
    // border: the MPEG header's 9-field row gives 86 + 9 * 34 + 1 = 393; the height is 56 per row,
    // 112 for two rows.
    return QSize(CaptionWidth + int(widest) * MinBoxWidth + 1, int(rows_.size()) * (RowHeight + RowGap));
}

QSize LayoutDiagram::sizeHint() const
{
    // The preferred width is at least 620 pixels; a wider minimum wins.
    return minimumSizeHint().expandedTo(QSize(620, 0));
}

void LayoutDiagram::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // With antialiasing off, the one-pixel box borders stay sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont nameFont = font();
    QFont sizeFont = font();
    sizeFont.setPointSizeF(sizeFont.pointSizeF() * 0.85);
    const QColor text = palette().color(QPalette::WindowText);

    int top = 0;
    for (const DiagramRow& row : rows_) {
        p.setPen(text);
        p.setFont(nameFont);
        p.drawText(QRect(0, top, CaptionWidth - 6, RowHeight), Qt::AlignRight | Qt::AlignVCenter, row.caption);

        // Every box gets its minimum; the room left is shared by weight.
        const int n = int(row.fields.size());
        // A weight below 1 counts as 1, so every field gets a share and a row with fields never
        // has a zero total.
        int total = 0;
        for (const DiagramField& f : row.fields)
            total += qMax(1, f.weight);
        // Spare width beyond the captions and the minimum boxes; it is clamped at 0, so a narrow
        // widget leaves every box at its minimum.
        const int room = qMax(0, width() - 1 - CaptionWidth - n * MinBoxWidth);
        int left = CaptionWidth;
        int used = 0;
        for (int i = 0; i < n; ++i) {
            const DiagramField& f = row.fields[i];
            used += qMax(1, f.weight);
            // Each right edge comes from the running weight sum, so rounding never piles up, and
            // with spare room the last box ends at width() - 1. At width 620 the ID3v1 row has n =
            // 7, total = 136 and room = 295, so the first box (weight 6) ends at 86 + 34 + 295 * 6
            // / 136 = 133.
            const int right = CaptionWidth + (i + 1) * MinBoxWidth + room * used / qMax(1, total);
            const QRect box(left, top, right - left, RowHeight);
            // The fills cycle through the five colours in order along the row.
            p.fillRect(box, Fills[i % std::size(Fills)]);
            p.setPen(QColor(0x40, 0x40, 0x40));
            p.drawRect(box);
            p.setPen(Qt::black);
            p.setFont(nameFont);
            const QRect inner = box.adjusted(2, 2, -2, -2);
            if (f.size.isEmpty()) {
                p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, f.name);
            } else {
                // With a size, the name sits in the upper half, elided to the box width; the size
                // goes below it in the smaller font.
                p.drawText(inner.adjusted(0, 0, 0, -inner.height() / 2), Qt::AlignHCenter | Qt::AlignBottom,
                           QFontMetrics(nameFont).elidedText(f.name, Qt::ElideRight, inner.width()));
                p.setFont(sizeFont);
                p.drawText(inner.adjusted(0, inner.height() / 2 + 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, f.size);
            }
            // The next box starts on this box's right edge, so neighbours share a border.
            left = right;
        }
        top += RowHeight + RowGap;
    }
}

AboutWindow::AboutWindow(AboutTopic topic, QWidget* parent) : QDialog(parent)
{
    // The content is built once; every widget below reads from this copy.
    const Content c = contentOf(topic);
    setObjectName(QString::fromLatin1(c.name));
    setWindowTitle(QString::fromLatin1(c.caption));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    // The labels and the diagram get their parent when the layout, which belongs to this dialog,
    // takes them.
    auto* text = new QLabel(c.text);
    text->setObjectName(QStringLiteral("Text"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    layout->addWidget(text);
    layout->addWidget(new QLabel(c.drawingTitle));
    auto* drawing = new LayoutDiagram(c.rows);
    drawing->setObjectName(QStringLiteral("Picture"));
    layout->addWidget(drawing);

    OKButton = new QPushButton(QStringLiteral("OK"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // As the default button, OK also answers Enter.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    layout->addLayout(buttons);
    // The width is fixed above the diagram's preferred 620 pixels; the height still follows the
    // content.
    setFixedWidth(680);
}

}  // namespace songdeck::frame
