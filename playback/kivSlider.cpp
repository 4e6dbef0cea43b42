/*
 * Implements the self-drawn slider. The property setters keep min_, max_, value_ and range_ (Max
 * minus Min) in step and place the thumb for the value. layoutControl fits the control's thickness
 * to its pictures and works out the thumb's place and the edge rail, and paintEvent draws from
 * that state. A press starts a drag: each move clamps the thumb into its travel, valueForThumb
 * turns its place into the nearest whole value and snaps it there, and SetValue reports the
 * change. While dragging_ is set, SetValue leaves the thumb where the drag put it.
 */
#include "playback/kivSlider.h"

#include "platform/EventHook.h"

#include <qdrawutil.h>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace songdeck::playback {
namespace {

// Nearest whole number, a half going to the even neighbour.
int rounded(double x)
{
    // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(x));
}

// Linear search that ignores case; the first match in the map's key order wins, and no match gives
// an invalid QVariant, which ReadProperties takes as "use the default".
QVariant lookup(const QVariantMap& bag, const QString& name)
{
    for (auto it = bag.cbegin(); it != bag.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

// The default back colour; WriteProperties compares against the same colour, so a control left at
// it stores no BackColor.
QColor systemButtonFace()
{
    return QPalette().color(QPalette::Button);
}

}  // namespace

QPixmap SliderThumb(int width, int height)
{
    QPixmap picture(width, height);
    // The corners outside the rounded rectangle stay transparent, so the control's back colour
    // shows through them.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, width, height);
    shade.setColorAt(0, QColor(235, 235, 245));
    shade.setColorAt(1, QColor(120, 120, 150));
    p.setBrush(shade);
    p.setPen(QColor(60, 60, 80));
    // The half-pixel inset puts the one-pixel outline on whole pixels under antialiasing.
    p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 2, 2);
    return picture;
}

QPixmap DefaultSliderThumb()
{
    return SliderThumb(16, 16);
}

kivSlider::kivSlider(QWidget* parent) : QWidget(parent), backColor_(systemButtonFace()), thumb_(DefaultSliderThumb())
{
    // Safe to declare because paintEvent fills the whole rectangle with the back colour before
    // drawing anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    moveThumbToMinEnd();
}

QSize kivSlider::sizeHint() const
{
    const QSize thumb = thumb_.isNull() ? QSize(16, 16) : thumb_.size();
    // Eight thumbs long and one thumb thick: a 16 x 16 thumb gives 128 x 16 when horizontal.
    if (orientation_ == Horizontal)
        return {thumb.width() * 8, thumb.height()};
    return {thumb.width(), thumb.height() * 8};
}

// ---- properties ----

void kivSlider::SetBackColor(const QColor& color)
{
    backColor_ = color;
    redraw();
}

bool kivSlider::SetMax(int value)
{
    if (value <= min_)
        return false;
    max_ = value;
    // Only range_ follows; value_ and the thumb's place are not touched here.
    range_ = max_ - min_;
    return true;
}

bool kivSlider::SetMin(int value)
{
    if (value >= max_)
        return false;
    min_ = value;
    // Runs with the old range_ still set, so the thumb is placed for the old span; range_ is
    // updated on the next line.
    SetValue(value);
    range_ = max_ - min_;
    return true;
}

bool kivSlider::SetValue(int value)
{
    if (value < min_ || value > max_)
        return false;
    value_ = value;
    // A value equal to the last one reported changes nothing further: no redraw and no events.
    if (value == lastValue_)
        return true;
    if (!dragging_) {  // a drag has placed the thumb itself
        const double travelX = width() - thumb_.width();
        const double travelY = height() - thumb_.height();
        // The travel is the length minus the thumb. For example, width 116 with a 16-pixel thumb
        // gives travel 100; with Min 0, Max 10 and Value 3, left_ is 30. A vertical control of
        // height 116 gives top_ 70 (100 − 30), because Min is at the bottom.
        if (range_ != 0 && orientation_ == Horizontal)
            left_ = float(travelX * (value - min_) / range_);
        else if (range_ != 0 && orientation_ == Vertical)
            top_ = float(travelY - travelY * (value - min_) / range_);
    }
    redraw();
    // Updated before the signals, so a handler that sets the same value again returns early at the
    // check above.
    lastValue_ = value_;
    emit ValueChanged();
    if (value_ == max_)
        emit ArrivedLast();
    if (value_ == min_)
        emit ArrivedFirst();
    return true;
}

void kivSlider::SetOrientation(int orientation)
{
    orientation_ = orientation;
    // The thumb goes to the new Min end first; layoutControl then moves it to the value's place
    // when range_ is not 0.
    moveThumbToMinEnd();
    layoutControl();
}

void kivSlider::SetRailStyle(int style)
{
    railStyle_ = style;
    layoutControl();
}

void kivSlider::SetSliderIcon(const QPixmap& picture)
{
    thumb_ = picture;
    layoutControl();
}

void kivSlider::SetRailPicture(const QPixmap& picture)
{
    rail_ = picture;
    layoutControl();
}

void kivSlider::WriteProperties(QVariantMap& bag) const
{
    auto put = [&bag](const char* name, const QVariant& value, bool isDefault) {
        if (!isDefault)
            bag.insert(QString::fromLatin1(name), value);
    };
    // Each property is stored only when it differs from its default: Enabled and ShowValueTip only
    // when false, and Orientation only when not Vertical.
    put("BackColor", backColor_, backColor_ == systemButtonFace());
    put("Enabled", enabled_, enabled_);
    put("SliderIcon", thumb_, false);  // a picture is always stored, an empty one too
    put("Orientation", orientation_, orientation_ == Vertical);
    put("RailPicture", rail_, false);
    put("RailStyle", railStyle_, railStyle_ == 0);
    put("ShowValueTip", showValueTip_, showValueTip_);
    put("Min", min_, min_ == 0);
    put("Max", max_, max_ == 10);
    put("Value", value_, value_ == 0);
}

void kivSlider::ReadProperties(const QVariantMap& bag)
{
    auto get = [&bag](const char* name, const QVariant& fallback) {
        const QVariant v = lookup(bag, QString::fromLatin1(name));
        return v.isValid() ? v : fallback;
    };
    backColor_ = get("BackColor", systemButtonFace()).value<QColor>();
    enabled_ = get("Enabled", true).toBool();
    orientation_ = get("Orientation", int(Vertical)).toInt();
    railStyle_ = get("RailStyle", 0).toInt();
    showValueTip_ = get("ShowValueTip", true).toBool();
    min_ = get("Min", 0).toInt();
    max_ = get("Max", 10).toInt();
    value_ = get("Value", 0).toInt();
    const QVariant icon = lookup(bag, QStringLiteral("SliderIcon"));
    // Read without the fallback helper. A missing icon gives the default thumb, but a stored empty
    // picture stays empty, and then no thumb is drawn.
    thumb_ = icon.isValid() ? icon.value<QPixmap>() : DefaultSliderThumb();
    rail_ = get("RailPicture", QPixmap()).value<QPixmap>();
    range_ = max_ - min_;
    lastValue_ = value_;
    // Both axes are set for the stored value; layoutControl, which runs next, keeps only the one
    // that fits the orientation.
    if (range_ != 0) {
        const double travelX = width() - thumb_.width();
        const double travelY = height() - thumb_.height();
        left_ = float(travelX * (value_ - min_) / range_);
        top_ = float(travelY - travelY * (value_ - min_) / range_);
    }
    layoutControl();
}

// ---- layout and drawing ----

void kivSlider::moveThumbToMinEnd()
{
    if (orientation_ == Horizontal) {
        left_ = 0;
        top_ = 0;
    } else if (orientation_ == Vertical) {
        left_ = 0;
        top_ = float(height() - thumb_.height());
    }
}

void kivSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControl();
}

void kivSlider::layoutControl()
{
    // An unknown orientation gets no layout or thumb placement; it is only repainted.
    if (orientation_ != Horizontal && orientation_ != Vertical) {
        redraw();
        return;
    }
    const bool horizontal = orientation_ == Horizontal;
    const int tw = thumb_.width();
    const int th = thumb_.height();
    const int rw = rail_.width();
    const int rh = rail_.height();
    const bool railPicture = railStyle_ == RailPictureStyle && !rail_.isNull();

    // 1. The thickness follows the pictures; the length is the container's unless it is 0.
    //    Resizing lays the control out again (resizeEvent) before this pass goes on.
    if (railPicture) {
        // With a rail picture, the size is 2 pixels of margin at each end of the picture, matching
        // where paintEvent draws it.
        if (horizontal)
            setFixedSize(rw + 4, std::max(rh, th));
        else
            setFixedSize(std::max(rw, tw), rh + 4);
    } else if (horizontal) {
        // These checks avoid fixing the height again; the nested layout pass started by the resize
        // would otherwise repeat the work.
        if (minimumHeight() != th || maximumHeight() != th)
            setFixedHeight(th);
        if (width() == 0)
            resize(tw, height());
    } else {
        if (minimumWidth() != tw || maximumWidth() != tw)
            setFixedWidth(tw);
        if (height() == 0)
            resize(width(), th);
    }

    // 2. The thumb at the value's place.
    const int cw = width();
    const int ch = height();
    if (horizontal) {
        // A thinner thumb is centred across a thicker rail picture. For example, a rail 20 pixels
        // high and a thumb 16 pixels high give top_ = 2.
        top_ = railPicture && th < rh ? float((rh - th) * 0.5) : 0.0f;
        if (range_ != 0)
            left_ = float(double(cw - tw) * (value_ - min_) / range_);
    } else {
        left_ = railPicture && tw < rw ? float((rw - tw) * 0.5) : 0.0f;
        if (range_ != 0)
            top_ = float(double(ch - th) - double(ch - th) * (value_ - min_) / range_);
    }

    // 3. The edge rail, 4 pixels thick, from 2 pixels before the thumb's centre at the Min end
    //    to 2 pixels past it at the Max end.
    int left, top, right, bottom;
    if (horizontal) {
        // Example: a 16 x 16 thumb on a control 116 wide gives top 6, bottom 10, left 6 and right
        // 110. The thumb's centre runs from 8 to 108.
        top = rounded((th - 4) * 0.5);
        bottom = top + 4;
        left = rounded(tw * 0.5 - 2);
        right = rounded(double(cw) + left - tw + 4);
    } else {
        top = rounded(th * 0.5 - 2);
        bottom = rounded(double(ch) + top - th + 4);
        left = rounded((tw - 4) * 0.5);
        right = left + 4;
    }
    railRect_.setCoords(left, top, right, bottom);
    redraw();
}

void kivSlider::redraw()
{
    update();
    if (showValueTip_ && dragging_)
        valueTip();
}

void kivSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), backColor_);
    // Built from the stored coordinates, so the example rail 6..110 by 6..10 gives an edge 104 x
    // 4.
    const QRect edge(railRect_.left(), railRect_.top(), railRect_.right() - railRect_.left(),
                     railRect_.bottom() - railRect_.top());
    const QPalette& pal = palette();
    switch (railStyle_) {
    case 0:  // sunken edge
        qDrawWinPanel(&p, edge, pal, true);
        break;
    case 1:  // raised edge
        qDrawWinPanel(&p, edge, pal, false);
        break;
    case 2:  // a thin sunken line
        qDrawShadeRect(&p, edge, pal, true, 1, 0);
        break;
    case 3:  // a thin raised line
        qDrawShadeRect(&p, edge, pal, false, 1, 0);
        break;
    case RailPictureStyle:
        if (!rail_.isNull() && orientation_ == Horizontal)
            p.drawPixmap(QPointF(2, (height() - rail_.height()) * 0.5), rail_);
        else if (!rail_.isNull() && orientation_ == Vertical)
            p.drawPixmap(QPointF((width() - rail_.width()) * 0.5, 2), rail_);
        break;
    default:  // style 4 and unknown styles: no rail
        break;
    }
    if (!thumb_.isNull())
        p.drawPixmap(QPointF(left_, top_), thumb_);
}

// ---- the pointer ----

int kivSlider::valueForThumb()
{
    const double travelX = width() - thumb_.width();
    const double travelY = height() - thumb_.height();
    if (orientation_ == Horizontal && travelX > 0 && range_ != 0) {
        const int v = rounded(left_ / travelX * range_ + min_);
        left_ = float(travelX * (v - min_) / range_);
        return v;
    }
    if (orientation_ == Vertical && travelY > 0 && range_ != 0) {
        const int v = rounded((travelY - top_) / travelY * range_ + min_);
        top_ = float(travelY - travelY * (v - min_) / range_);
        return v;
    }
    // With no travel or an empty range, the result is 0, which SetValue refuses when 0 lies
    // outside Min..Max.
    return 0;
}

void kivSlider::pointerMove(float x, float y)
{
    if (orientation_ == Horizontal) {
        // Subtracting the grab offset keeps the point where the thumb was grabbed under the
        // pointer; the result is clamped to the range 0 to travel.
        const float p = x - grabX_;
        const float travel = float(width() - thumb_.width());
        left_ = p < 0 ? 0.0f : (p > travel ? travel : p);
    } else if (orientation_ == Vertical) {
        const float p = y - grabY_;
        const float travel = float(height() - thumb_.height());
        top_ = p < 0 ? 0.0f : (p > travel ? travel : p);
    }
    SetValue(valueForThumb());
}

void kivSlider::mousePressEvent(QMouseEvent* event)
{
    // Only a press of the left button alone, on an enabled control, starts a drag.
    if (!enabled_ || event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton)
        return;
    dragging_ = true;
    const float x = float(event->position().x());
    const float y = float(event->position().y());
    if (left_ <= x && x < left_ + thumb_.width() && top_ <= y && y < top_ + thumb_.height()) {
        grabX_ = x - left_;
        grabY_ = y - top_;
    } else {  // beside the thumb: its centre jumps to the pointer
        grabX_ = thumb_.width() / 2.0f;
        grabY_ = thumb_.height() / 2.0f;
        pointerMove(x, y);
    }
    if (showValueTip_)
        valueTip();
    emit MouseDown(platform::ShiftState(event->modifiers()));
}

void kivSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_)
        pointerMove(float(event->position().x()), float(event->position().y()));
}

void kivSlider::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // A left release inside the control clicks whether or not a drag was on and whether or not the
    // control is enabled.
    if (event->button() == Qt::LeftButton && at.x() >= 0 && at.x() < width() && at.y() >= 0 && at.y() < height())
        emit Click();
    if (dragging_)
        emit MouseUp(platform::ShiftState(event->modifiers()));
    // Cleared last, so every SetValue during the drag left the thumb where the pointer put it.
    dragging_ = false;
}

}  // namespace songdeck::playback
