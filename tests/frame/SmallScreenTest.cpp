// The windows on a small screen (800 x 600, tests/data/offscreen-small-screen.json): the main
// window, maximised and restored, and every other window of the program opened as the user opens
// it, each wholly on the screen with the buttons that close it in view.
#include "ProgramWindows.h"
#include "StartedBase.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace songdeck;
using namespace songdeck::frame;

namespace {

std::string str(const QRect& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Whether a control shows whole on the screen: visible, not cut by the window's edge or by an area
// that scrolls around it.
bool inReach(const QWidget* control, const QRect& area)
{
    return control->isVisible() && area.contains(QRect(control->mapToGlobal(QPoint(0, 0)), control->size()))
           && control->visibleRegion() == QRegion(control->rect());
}

// What of the given buttons the user cannot reach; "" when every one shows whole on the screen.
QString outOfReach(const QList<QAbstractButton*>& buttons, const QRect& area)
{
    QStringList out;
    for (const QAbstractButton* button : buttons) {
        if (!inReach(button, area))
            out << button->text();
    }
    return out.join(", ");
}

// The sideways scroll bar of the nearest area that scrolls around a control, if any.
QScrollBar* sidewaysBarOver(const QWidget* control)
{
    for (QWidget* p = control->parentWidget(); p; p = p->parentWidget()) {
        if (auto* scrolling = qobject_cast<QAbstractScrollArea*>(p))
            return scrolling->horizontalScrollBar();
    }
    return nullptr;
}

// Whether the user can bring a control whole into view on the screen: as it stands, or by moving
// the scroll bar (itself in reach) of an area around it.
bool canBringIntoView(const QWidget* control, const QRect& area)
{
    QScrollBar* bar = sidewaysBarOver(control);
    if (!bar || !bar->isVisible())
        return inReach(control, area);
    if (!inReach(bar, area))
        return false;
    for (int value = bar->minimum(); value <= bar->maximum(); ++value) {
        bar->setValue(value);
        if (inReach(control, area))
            return true;
    }
    return false;
}

// The buttons that close a window: those named, or a Qt dialog's own.
QList<QAbstractButton*> closingButtons(QWidget* window, const QStringList& names)
{
    QList<QAbstractButton*> buttons;
    if (auto* box = qobject_cast<QMessageBox*>(window))
        buttons = box->buttons();
    else if (auto* row = window->findChild<QDialogButtonBox*>(); row && names.isEmpty())
        buttons = row->buttons();
    for (const QString& name : names) {
        auto* button = window->findChild<QAbstractButton*>(name);
        EXPECT_NE(button, nullptr) << name.toStdString();
        if (button)
            buttons << button;
    }
    return buttons;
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

// The strip of bottom panels (ID3v1.1 and ID3v2.3 side by side) is wider than this screen: the
// right end of the ID3v2.3 panel, its cover and "Browse Cover Art...", lay outside the window.
// Maximised and restored, every part of the panels can be brought into view, by the scroll bar and
// by moving the keyboard focus onto a control.
TEST_F(SmallScreen, TheBottomPanelsCanBeBroughtIntoView)
{
    Base& w = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMaximized(); }, 2000));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const std::pair<const char*, QWidget*> controls[] = {{"Browse Cover Art...", w.CommandCover},
                                                         {"the cover picture", w.Cover_Tag},
                                                         {"the ID3v1.1 Write", w.Command_Write_Tag1},
                                                         {"the ID3v2.3 Write", w.Command_Write_Tag2}};
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "restored");
        if (!maximised) {
            w.showNormal();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isMaximized(); }, 2000));
        }
        QTest::qWait(50);  // whatever the window system still sends
        for (auto [name, control] : controls)
            EXPECT_TRUE(canBringIntoView(control, area())) << name;

        // Tabbing onto a control, or a field's Enter moving on to it, shows it.
        for (QWidget* control : {static_cast<QWidget*>(w.Tag1_Text_Artist), static_cast<QWidget*>(w.CommandCover)}) {
            SCOPED_TRACE(control->objectName().toStdString());
            if (QScrollBar* bar = sidewaysBarOver(control))
                bar->setValue(control == w.CommandCover ? bar->minimum() : bar->maximum());
            control->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            EXPECT_TRUE(inReach(control, area()));
        }
    }
}

// Every window of the program, opened as the user opens it, lies on the screen with the buttons
// that close it whole in view. The album dialog's 25 rows are taller than the screen: it scrolls
// them above its OK and Cancel, which were below the screen's bottom edge, rather than being
// squeezed below what its rows need (which lays its controls over each other and cuts them).
TEST_F(SmallScreen, EveryWindowFitsTheScreenWithItsButtonsInReach)
{
    Base& w = start();
    test::PrepareEveryWindow(w, *ctx, home.path());
    const test::PresentedBoxes presented;
    std::vector<test::ProgramWindow> windows = test::ProgramWindows(w);
    windows.push_back(test::CoverWindow(w));
    test::ThroughEachWindow(windows, &w, [&](const test::ProgramWindow& c, QWidget* seen) {
        EXPECT_TRUE(area().contains(seen->frameGeometry())) << "leaves the screen: " << str(seen->frameGeometry());
        EXPECT_EQ(outOfReach(closingButtons(seen, c.buttons), area()).toStdString(), "") << "out of reach";
        // What does not scroll fits the screen.
        if (const QLayout* layout = seen->layout()) {
            QSize least = layout->totalMinimumSize();
            if (layout->hasHeightForWidth())
                least.setHeight(std::max(least.height(), layout->totalMinimumHeightForWidth(seen->width())));
            EXPECT_TRUE(least.width() <= area().width() && least.height() <= area().height())
                << "squeezed to " << seen->width() << " x " << seen->height() << ", its content needing "
                << least.width() << " x " << least.height() << " and not scrolling";
        }
    });
}
