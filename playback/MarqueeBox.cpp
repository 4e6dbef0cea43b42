#include "playback/MarqueeBox.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <memory>

namespace songdeck::playback {
namespace {

// A rotating name has as many texts as characters; a few long names fit, and a box that is shown
// many other texts starts over rather than growing.
constexpr int MostPictures = 512;

}  // namespace

// A line edit that tells the box its frame's geometry.
class MarqueeBox::Drawer : public QLineEdit {
public:
    using QLineEdit::initStyleOption;
    using QLineEdit::QLineEdit;
};

MarqueeBox::MarqueeBox(QWidget* parent) : QWidget(parent), drawer_(new Drawer(this))
{
    drawer_->setReadOnly(true);
    drawer_->setFocusPolicy(Qt::NoFocus);
    drawer_->hide();
    setSizePolicy(drawer_->sizePolicy());
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void MarqueeBox::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    if (text_.isEmpty())
        pictures_.clear();
    update();
}

QSize MarqueeBox::sizeHint() const
{
    return drawer_->sizeHint();
}

QSize MarqueeBox::minimumSizeHint() const
{
    return drawer_->minimumSizeHint();
}

bool MarqueeBox::fits(const QString& text) const
{
    // The room a line edit gives its text: its contents less the text margins and two pixels
    // each side; a text that fits is drawn from the left whatever came before. A pixel each
    // side is kept in hand, so a text on the edge counts as too wide and is drawn in turn.
    QStyleOptionFrame option;
    drawer_->initStyleOption(&option);
    option.rect = rect();
    const QRect room = drawer_->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, drawer_)
                           .marginsRemoved(drawer_->textMargins());
    return drawer_->fontMetrics().horizontalAdvance(text) + 1 + 2 <= room.width() - 2 * 2;
}

QPixmap MarqueeBox::drawn(const QString& text, qreal ratio)
{
    drawer_->resize(size());
    drawer_->setText(text);
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    drawer_->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

void MarqueeBox::paintEvent(QPaintEvent*)
{
    if (size().isEmpty())
        return;
    const qreal ratio = devicePixelRatio();
    if (ratio != ratio_) {
        pictures_.clear();
        ratio_ = ratio;
    }
    QPainter painter(this);
    if (auto it = pictures_.constFind(text_); it != pictures_.constEnd()) {
        painter.drawPixmap(0, 0, *it);
        lastFitting_ = text_;
        lastShownFits_ = true;
        return;
    }
    if (fits(text_)) {
        if (pictures_.size() >= MostPictures)
            pictures_.clear();
        painter.drawPixmap(0, 0, *pictures_.insert(text_, drawn(text_, ratio)));
        lastFitting_ = text_;
        lastShownFits_ = true;
        drawerLastWide_ = false;
        return;
    }
    // The drawer first takes the place a fitting text shown from its picture left, as the box
    // that showed that text would have.
    if (lastShownFits_ && drawerLastWide_)
        drawn(lastFitting_, ratio);
    painter.drawPixmap(0, 0, drawn(text_, ratio));
    lastShownFits_ = false;
    drawerLastWide_ = true;
}

void MarqueeBox::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu a read-only line edit offers on its text.
    drawer_->setText(text_);
    const std::unique_ptr<QMenu> menu(drawer_->createStandardContextMenu());
    menu->exec(event->globalPos());
}

void MarqueeBox::resizeEvent(QResizeEvent* event)
{
    pictures_.clear();
    QWidget::resizeEvent(event);
}

void MarqueeBox::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
        drawer_->setStyle(style());
        pictures_.clear();
        break;
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
    case QEvent::LayoutDirectionChange:
        pictures_.clear();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

}  // namespace songdeck::playback
