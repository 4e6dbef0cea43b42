// The windows on a small screen (800 x 600, tests/data/offscreen-small-screen.json): the main
// window, maximised and restored, wholly on the screen.
#include "StartedBase.h"

#include <QAction>
#include <QGroupBox>
#include <QScreen>
#include <QTest>

using namespace songdeck;
using namespace songdeck::frame;

namespace {

std::string str(const QRect& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class SmallScreen : public test::StartedBase {
protected:
    void SetUp() override
    {
        StartedBase::SetUp();
        const QSize screen = QGuiApplication::primaryScreen()->size();
        ASSERT_EQ(screen, QSize(800, 600))
            << "run through ctest: the test needs the screen of tests/data/offscreen-small-screen.json";
    }
    QRect area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

}  // namespace

// The main window is wholly on the screen from the moment it shows, maximised and restored: the
// smallest normal window (1063 x 740 with its menu bar) is larger than this screen, and Restore
// gave it back at that size, its right side and bottom off the screen.
TEST_F(SmallScreen, TheMainWindowStaysOnTheScreenMaximisedAndRestored)
{
    Base& w = make();
    // Every place and size the window takes while it shows.
    struct Watch : QObject {
        QWidget* window = nullptr;
        QRect area;
        QStringList outside;
        bool maximisedAtShow = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                maximisedAtShow = window->isMaximized();
            if ((e->type() == QEvent::Show || e->type() == QEvent::Resize || e->type() == QEvent::Move)
                && window->isVisible() && !area.contains(window->frameGeometry()))
                outside << QString::fromStdString(str(window->frameGeometry()));
            return false;
        }
    } watch;
    watch.window = &w;
    watch.area = area();
    w.installEventFilter(&watch);
    ASSERT_TRUE(w.Form_Load());
    EXPECT_TRUE(watch.maximisedAtShow) << "shown at its normal size first, then maximised";
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMaximized(); }, 2000));
    QTest::qWait(50);  // whatever the window system still sends
    EXPECT_TRUE(area().contains(w.frameGeometry())) << str(w.frameGeometry());

    w.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isMaximized(); }, 2000));
    QTest::qWait(50);
    EXPECT_TRUE(area().contains(w.frameGeometry())) << "restored: " << str(w.frameGeometry());
    // The restored window is laid out for the size it has, too small for the MPEG panel.
    EXPECT_TRUE(w.FrameMPEG->isHidden());
    EXPECT_FALSE(w.MenuItem("mnu_view_mpeg")->isEnabled());
    // Dragged larger, it is held to the screen.
    w.resize(1200, 900);
    QTest::qWait(50);
    EXPECT_TRUE(area().contains(w.frameGeometry())) << "dragged: " << str(w.frameGeometry());

    w.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMaximized(); }, 2000));
    QTest::qWait(50);
    EXPECT_TRUE(area().contains(w.frameGeometry())) << "maximised again: " << str(w.frameGeometry());
    w.removeEventFilter(&watch);
    EXPECT_EQ(watch.outside.join(", ").toStdString(), "") << "the window left the screen";
}
