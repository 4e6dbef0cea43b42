// The slider control through its properties and simulated mouse input.
#include "playback/kivSlider.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QStringList>

using songdeck::playback::kivSlider;
using songdeck::playback::SliderThumb;

namespace {

// The control and every event it raises, in order.
class SliderTest : public ::testing::Test {
protected:
    // The control under test, built before SetUp connects to it.
    kivSlider s;
    // Every signal is logged here as text in arrival order, so a test compares the whole sequence
    // at once.
    QStringList events;

    // All six signals are connected before any test step. ValueChanged logs Value() when it fires,
    // so the log shows the new value.
    void SetUp() override
    {
        QObject::connect(&s, &kivSlider::Click, [this] { events << "Click"; });
        QObject::connect(&s, &kivSlider::ArrivedFirst, [this] { events << "ArrivedFirst"; });
        QObject::connect(&s, &kivSlider::ArrivedLast, [this] { events << "ArrivedLast"; });
        QObject::connect(&s, &kivSlider::ValueChanged,
                         [this] { events << "ValueChanged " + QString::number(s.Value()); });
        QObject::connect(&s, &kivSlider::MouseDown,
                         [this](int shift) { events << "MouseDown " + QString::number(shift); });
        QObject::connect(&s, &kivSlider::MouseUp, [this](int shift) { events << "MouseUp " + QString::number(shift); });
    }
    // The position slider of the player: 265 pixels long, a 16 x 10 thumb.
    void positionSlider(int max)
    {
        // A 16 × 10 thumb on a horizontal control: the control takes the thumb's height and keeps
        // its 265-pixel width, leaving 265 − 16 = 249 pixels of travel.
        s.SetOrientation(kivSlider::Horizontal);
        s.SetRailStyle(2);
        s.SetSliderIcon(SliderThumb(16, 10));
        s.resize(265, 40);
        s.show();
        // SetMax fails unless max exceeds Min (0 by default). The log is then cleared, so the test
        // sees only its own events.
        ASSERT_TRUE(s.SetMax(max));
        events.clear();
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A release holds no button, a move holds the left one as in a drag, and a press holds the
        // one pressed. A move reports NoButton as its own button, as Qt does.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : type == QEvent::MouseMove        ? Qt::MouseButtons(Qt::LeftButton)
                                                                         : Qt::MouseButtons(button);
        QMouseEvent e(type, at, s.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
        // sendEvent calls the slider's handlers directly, so their signals are already logged when
        // mouse returns.
        QCoreApplication::sendEvent(&s, &e);
    }
};

TEST_F(SliderTest, ANewControlIsVerticalFromZeroToTenWithTheThumbAtTheBottom)
{
    s.resize(16, 100);
    s.show();
    EXPECT_EQ(s.Orientation(), kivSlider::Vertical);
    EXPECT_EQ(s.Min(), 0);
    EXPECT_EQ(s.Max(), 10);
    EXPECT_EQ(s.Value(), 0);
    EXPECT_TRUE(s.Enabled());
    EXPECT_TRUE(s.ShowValueTip());
    EXPECT_EQ(s.SliderIcon().size(), QSize(16, 16));
    // The thumb's top is 100 − 16 = 84, so the thumb rests on the bottom edge, where Min lies;
    // construction raises nothing.
    EXPECT_FLOAT_EQ(s.ThumbTop(), 84.0f);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(SliderTest, SettersKeepMinBelowMaxAndValueWithinThem)
{
    s.SetOrientation(kivSlider::Horizontal);
    s.resize(100, 16);
    s.show();
    // 3 is a new value, so exactly one ValueChanged is raised.
    ASSERT_TRUE(s.SetValue(3));
    EXPECT_EQ(events, QStringList{"ValueChanged 3"});

    events.clear();
    EXPECT_TRUE(s.SetValue(3));
    EXPECT_TRUE(events.isEmpty()) << "the value it holds raises nothing";

    // Raising Min above the value pulls the value up to 5. ValueChanged comes first, then
    // ArrivedFirst, because the value now equals Min.
    EXPECT_TRUE(s.SetMin(5));
    EXPECT_EQ(s.Value(), 5);
    EXPECT_EQ(events, (QStringList{"ValueChanged 5", "ArrivedFirst"}));

    events.clear();
    // Min must stay below Max, so 5 and 10 are refused, as are values outside 5..10. Refused calls
    // change nothing and raise nothing.
    EXPECT_FALSE(s.SetMax(5)) << "Max must exceed Min";
    EXPECT_FALSE(s.SetMin(10));
    EXPECT_FALSE(s.SetValue(11));
    EXPECT_FALSE(s.SetValue(4));
    EXPECT_EQ(s.Max(), 10);
    EXPECT_EQ(s.Min(), 5);
    EXPECT_EQ(s.Value(), 5);
    EXPECT_TRUE(events.isEmpty());

    ASSERT_TRUE(s.SetValue(9));
    const float thumb = s.ThumbLeft();
    // Neither value nor thumb follows the lower Max until SetValue(7) puts the thumb at the right
    // end, 100 − 16 = 84.
    EXPECT_TRUE(s.SetMax(7)) << "a Max below the value is taken";
    EXPECT_EQ(s.Value(), 9);
    EXPECT_FLOAT_EQ(s.ThumbLeft(), thumb) << "value and thumb stay until the next value";
    EXPECT_TRUE(s.SetValue(7));
    EXPECT_FLOAT_EQ(s.ThumbLeft(), 100.0f - 16.0f);
}

TEST_F(SliderTest, ThePositionSliderFitsItsThumbAndSnapsADragToWholeValues)
{
    positionSlider(200);
    EXPECT_EQ(s.height(), 10) << "as high as the thumb";
    EXPECT_EQ(s.RailRect(), QRect(QPoint(6, 3), QPoint(259, 7)));

    mouse(QEvent::MouseButtonPress, {1, 5});  // on the thumb: no jump
    EXPECT_EQ(events, QStringList{"MouseDown 0"});
    // The press at x 1 was one pixel into the thumb at 0, and that grab offset is kept, so the
    // move to 101 puts the left edge at 100. That is 100 × 200 / 249 = 80.3, snapped to 80, and
    // the thumb then sits at 80 × 249 / 200 = 99.6.
    mouse(QEvent::MouseMove, {101, 5});  // the thumb's left edge to 100
    EXPECT_EQ(s.Value(), 80);
    EXPECT_FLOAT_EQ(s.ThumbLeft(), 99.6f);
    // Both moves go past the end. The first reaches 200 and raises ArrivedLast; the second leaves
    // 200 unchanged and raises nothing. The thumb stops at 249.
    mouse(QEvent::MouseMove, {400, 5});  // past the end: clamped
    mouse(QEvent::MouseMove, {420, 5});
    EXPECT_EQ(s.Value(), 200);
    EXPECT_FLOAT_EQ(s.ThumbLeft(), 249.0f);
    // x 420 lies outside the 265-pixel control, and Dragging ends with the release.
    mouse(QEvent::MouseButtonRelease, {420, 5});
    EXPECT_EQ(events, (QStringList{"MouseDown 0", "ValueChanged 80", "ValueChanged 200", "ArrivedLast", "MouseUp 0"}))
        << "no Click for a release outside; ArrivedLast once";
    EXPECT_FALSE(s.Dragging());
}

TEST_F(SliderTest, APressBesideTheThumbMovesTheValueFirstAndAReleaseInsideClicks)
{
    positionSlider(200);
    // The press is off the thumb, so the thumb is centred on it: left edge 133 − 8 = 125, giving
    // 125 × 200 / 249 = 100.4, snapped to 100. ValueChanged comes before MouseDown, and Shift with
    // Control is reported as 3.
    mouse(QEvent::MouseButtonPress, {133, 5}, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    // The thumb's centre jumps to the pointer: left edge 125 of 249 pixels.
    EXPECT_EQ(s.Value(), 100);
    // The grab stays at the thumb's centre, so x 8 puts the left edge at 0, giving value 0 and
    // ArrivedFirst. The release lies inside, so Click comes before MouseUp, which reports 0 for no
    // modifiers.
    mouse(QEvent::MouseMove, {8, 5});
    mouse(QEvent::MouseButtonRelease, {8, 5});
    EXPECT_EQ(events,
              (QStringList{"ValueChanged 100", "MouseDown 3", "ValueChanged 0", "ArrivedFirst", "Click", "MouseUp 0"}));
}

TEST_F(SliderTest, OnlyTheLeftButtonOfAnEnabledControlDrags)
{
    positionSlider(200);
    // The right button raises nothing and leaves the value as it was.
    mouse(QEvent::MouseButtonPress, {133, 5}, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {133, 5}, Qt::RightButton);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(s.Value(), 0);

    // When disabled, press and move raise no MouseDown, no value change and no MouseUp, yet the
    // release inside still raises Click.
    s.SetEnabled(false);
    mouse(QEvent::MouseButtonPress, {133, 5});
    mouse(QEvent::MouseMove, {180, 5});
    mouse(QEvent::MouseButtonRelease, {133, 5});
    EXPECT_EQ(events, QStringList{"Click"}) << "a disabled control still clicks, without a drag";
    EXPECT_EQ(s.Value(), 0);
}

TEST_F(SliderTest, AVerticalSliderRunsFromTheBottom)
{
    // A 10 × 16 thumb narrows the control to 10. Travel is 144 − 16 = 128 pixels, so value 80 puts
    // the thumb's top at 128 − 80 × 128 / 100 = 25.6.
    s.SetSliderIcon(SliderThumb(10, 16));
    s.resize(30, 144);
    s.show();
    ASSERT_TRUE(s.SetMax(100));
    ASSERT_TRUE(s.SetValue(80));
    EXPECT_EQ(s.width(), 10);
    EXPECT_FLOAT_EQ(s.ThumbTop(), 25.6f);
    EXPECT_EQ(s.RailRect(), QRect(QPoint(3, 6), QPoint(7, 138)));
    // Dragging the thumb down by the height of 50 values.
    events.clear();
    // y 30 lies on the thumb, which spans 25.6 to 41.6. Moving down 64 pixels is 64 × 100 / 128 =
    // 50 values, so 80 − 50 = 30.
    mouse(QEvent::MouseButtonPress, {5, 30});
    mouse(QEvent::MouseMove, {5, 30 + 64});
    mouse(QEvent::MouseButtonRelease, {5, 30 + 64});
    EXPECT_EQ(s.Value(), 30);
    EXPECT_EQ(events, (QStringList{"MouseDown 0", "ValueChanged 30", "Click", "MouseUp 0"}));
}

TEST_F(SliderTest, RailStylesAndPicturesDecideTheSize)
{
    s.SetOrientation(kivSlider::Horizontal);
    s.resize(120, 40);
    s.show();
    // Styles 5 and 98, and the picture style with no picture, all size the control to the thumb's
    // 16 pixels across the rail and leave the width alone.
    for (int style : {5, 98, kivSlider::RailPictureStyle}) {
        s.SetRailStyle(style);
        EXPECT_EQ(s.height(), 16) << "style " << style << " without a picture: the thumb's height";
        EXPECT_EQ(s.width(), 120);
    }
    // The picture decides the size, 84 × 20. The thumb's top of 2 is (20 − 16) / 2.
    s.SetRailPicture(QPixmap(80, 20));
    EXPECT_EQ(s.size(), QSize(84, 20));
    EXPECT_FLOAT_EQ(s.ThumbTop(), 2.0f) << "centred across a thicker rail";

    s.SetOrientation(7);  // accepted; the control then neither sizes itself nor moves its thumb
    EXPECT_EQ(s.Orientation(), 7);
    EXPECT_TRUE(s.SetValue(5));
    EXPECT_EQ(s.size(), QSize(84, 20));
}

TEST_F(SliderTest, StoredPropertiesOmitDefaultsAndLoadWithoutEvents)
{
    QVariantMap bag;
    // A fresh control writes only the two pictures; every other property is at its default and
    // left out.
    s.WriteProperties(bag);
    EXPECT_EQ(QStringList(bag.keys()), (QStringList{"RailPicture", "SliderIcon"})) << "pictures are always stored";

    kivSlider loaded;
    QObject::connect(&loaded, &kivSlider::ValueChanged, [this] { events << "ValueChanged"; });
    // Keys are matched regardless of letter case ("MIN", "value", "backcolor"), and loading raises
    // no ValueChanged.
    loaded.ReadProperties({{"orientation", 0},
                           {"MIN", -50},
                           {"Max", 50},
                           {"value", 20},
                           {"RailStyle", 3},
                           {"Enabled", false},
                           {"backcolor", QColor(Qt::red)}});
    EXPECT_EQ(loaded.Orientation(), 0);
    EXPECT_EQ(loaded.Min(), -50);
    EXPECT_EQ(loaded.Max(), 50);
    EXPECT_EQ(loaded.Value(), 20);
    EXPECT_EQ(loaded.RailStyle(), 3);
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_EQ(loaded.BackColor(), QColor(Qt::red));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(loaded.SetValue(20));
    EXPECT_TRUE(events.isEmpty()) << "the loaded value counts as reported";

    QVariantMap again;
    // Written keys use capitalised names. The non-default Min, Value and Enabled are written, and
    // the defaulted ShowValueTip is omitted.
    loaded.WriteProperties(again);
    EXPECT_EQ(again.value("Min").toInt(), -50);
    EXPECT_EQ(again.value("Value").toInt(), 20);
    EXPECT_FALSE(again.value("Enabled").toBool());
    EXPECT_FALSE(again.contains("ShowValueTip"));
}

}  // namespace
