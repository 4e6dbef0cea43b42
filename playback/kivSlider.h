#pragma once
// The program's own slider: a rail with a draggable thumb standing for a whole number between
// Min and Max. It draws itself (an edge or a picture for the rail, a picture for the thumb), runs
// horizontally (Min at the left) or vertically (Min at the bottom), keeps its thickness fitted to
// its pictures, and turns a drag of the thumb into whole values, snapping the thumb to the exact
// place of the value reached. It knows nothing of playing: the player's windows react to its
// events.
//
// All geometry is in pixels. Setting Value raises ValueChanged (then ArrivedLast/ArrivedFirst at
// the ends) whenever the value differs from the last one reported, whether the user or code set
// it. The control's own Enabled switch only stops drags; a release over it still clicks.
#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QVariantMap>
#include <QWidget>

namespace songdeck::playback {

class kivSlider : public QWidget {
    Q_OBJECT
public:
    enum Orientations { Horizontal = 0, Vertical = 1 };
    // Rail styles 0..4 draw an edge (sunken, raised, thin sunken, thin raised, none); 99 paints
    // RailPicture; any other value draws no rail.
    static constexpr int RailPictureStyle = 99;

    explicit kivSlider(QWidget* parent = nullptr);

    // ---- properties; a setter that refuses a value returns false and changes nothing ----
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    QColor BackColor() const { return backColor_; }
    void SetBackColor(const QColor& color);
    int Max() const { return max_; }
    bool SetMax(int value);  // must exceed Min; Value and the thumb stay as they are
    int Min() const { return min_; }
    bool SetMin(int value);  // must be below Max; Value then becomes the new Min
    int Value() const { return value_; }
    bool SetValue(int value);  // must lie within Min..Max
    int Orientation() const { return orientation_; }
    void SetOrientation(int orientation);
    int RailStyle() const { return railStyle_; }
    void SetRailStyle(int style);
    QPixmap SliderIcon() const { return thumb_; }
    void SetSliderIcon(const QPixmap& picture);
    QPixmap RailPicture() const { return rail_; }
    void SetRailPicture(const QPixmap& picture);
    bool ShowValueTip() const { return showValueTip_; }
    void SetShowValueTip(bool on) { showValueTip_ = on; }

    // The stored form of the properties: each value that differs from its default, under the
    // names "BackColor", "Enabled", "SliderIcon", "Orientation", "RailPicture", "RailStyle",
    // "ShowValueTip", "Min", "Max", "Value". Reading takes names without regard to case, takes
    // each value as it is (no checks against the others), raises no event and lays the control
    // out again; a missing name gives the default.
    void WriteProperties(QVariantMap& bag) const;
    void ReadProperties(const QVariantMap& bag);

    // Where the edge rail is drawn, and the thumb's left and top edge.
    QRect RailRect() const { return railRect_; }
    float ThumbLeft() const { return left_; }
    float ThumbTop() const { return top_; }
    bool Dragging() const { return dragging_; }

    QSize sizeHint() const override;

signals:
    void Click();
    void ArrivedFirst();
    void ArrivedLast();
    void ValueChanged();
    // Shift: 1 Shift, 2 Ctrl, 4 Alt, added up.
    void MouseDown(int Shift);
    void MouseUp(int Shift);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutControl();
    void moveThumbToMinEnd();
    void placeThumbForValue();
    void pointerMove(float x, float y);
    int valueForThumb();
    void redraw();
    void valueTip() {}  // the control shows no value tip of its own

    bool dragging_ = false;
    float grabX_ = 0;
    float grabY_ = 0;
    QRect railRect_;
    int range_ = 10;
    int lastValue_ = 0;
    bool enabled_ = true;
    int orientation_ = Vertical;
    int railStyle_ = 0;
    bool showValueTip_ = true;
    int min_ = 0;
    int max_ = 10;
    int value_ = 0;

    QColor backColor_;
    QPixmap thumb_;
    QPixmap rail_;
    float left_ = 0;  // the thumb's place on the control
    float top_ = 0;
};

// The thumb of a new control: a 16 x 16 picture.
QPixmap DefaultSliderThumb();
// A plain thumb picture of the given size for the player's sliders.
QPixmap SliderThumb(int width, int height);

}  // namespace songdeck::playback
