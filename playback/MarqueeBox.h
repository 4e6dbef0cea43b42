#pragma once
// The player panel's marquee: a read-only box of one line that looks exactly as a read-only
// QLineEdit of its style, size and colours with the same text looks.
//
// The marquee's text moves by one character five times a second while a track plays, and a
// line edit lays the whole text out again and draws its glyphs on every move. The texts of one
// track are only the rotations of its name, so each is drawn once by a hidden line edit into a
// kept picture, and every later move shows its picture again. A change of size, colours, font,
// style, enabled or active state starts the pictures anew, as does an empty text (a stop).
//
// A text wider than the box is not kept: a line edit shows its end, shifted by a pixel or not
// according to the text it showed before, so the hidden line edit draws each such text in turn,
// as the box shows them.
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace songdeck::playback {

class MarqueeBox : public QWidget {
public:
    explicit MarqueeBox(QWidget* parent = nullptr);

    QString text() const { return text_; }
    // Shows text; the same text again draws nothing.
    void setText(const QString& text);
    void clear() { setText(QString()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // How many texts have a kept picture (for tests).
    int KeptPictures() const { return int(pictures_.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Drawer;

    QPixmap drawn(const QString& text, qreal ratio);
    bool fits(const QString& text) const;

    Drawer* drawer_;  // hidden: draws each text as the box shows it
    QString text_;
    QString lastFitting_;          // the last text shown that fits the box
    bool lastShownFits_ = true;    // the text shown last fits the box
    bool drawerLastWide_ = false;  // the drawer's last text was too wide
    QHash<QString, QPixmap> pictures_;
    qreal ratio_ = 0;  // the device pixel ratio of the kept pictures
};

}  // namespace songdeck::playback
