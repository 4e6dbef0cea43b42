// Message boxes through the GUI's presenter are wide enough for their whole title beside a title
// bar's icon and buttons, however short their text: a window manager cuts a title that does not
// fit ("Refre...eport").
#include "platform/GuiPresenters.h"
#include "platform/MessageBox.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace songdeck::platform;
namespace test = songdeck::test;

namespace {

// The title's width in a bold face of the application's font, as title bars mostly draw it.
int TitleWidth(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title);
}

class MessageBoxTitle : public ::testing::Test {
protected:
    void SetUp() override { InstallGuiPresenters(); }
    void TearDown() override
    {
        SetMessagePresenter({});
        SetNoticePresenter({});
    }
    // The width of the box the presenter shows, which is then closed.
    int shownWidth(const QString& text, const QString& title)
    {
        int width = -1;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                width = box->width();
                box->button(QMessageBox::Ok)->click();
            }
        });
        MessageBox(text, MsgButtons::Ok, title);
        return width;
    }
};

}  // namespace

TEST_F(MessageBoxTitle, AShortTextGetsABoxAsWideAsItsTitleAndTheTitleBarsButtons)
{
    // The refresh report of a library that did not change.
    const QString report = "0 tracks were removed.\n\r0 tracks were refreshed.\n\r0 tracks were added.";
    const QString title = "Refresh Report";
    const int width = shownWidth(report, title);
    ASSERT_GT(width, 0) << "no box was shown";
    // Room for a window icon and three buttons besides the title.
    EXPECT_GE(width, TitleWidth(title) + 120);

    // A notice the same.
    MessageNotice("Done.", title);
    QMessageBox* notice = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            notice = box;
    ASSERT_NE(notice, nullptr);
    EXPECT_GE(notice->width(), TitleWidth(title) + 120);
    notice->close();

    // A title too long for any bar still gives a box that fits on the screen.
    const int screen = QApplication::primaryScreen()->availableGeometry().width();
    EXPECT_LE(shownWidth("Short.", QString(300, 'W')), screen);
}

// A text taller than the screen would leave the box's buttons below its edge: the box keeps to
// the screen, its buttons in reach, and every line of the text can still be read in it.
TEST_F(MessageBoxTitle, ATextTallerThanTheScreenKeepsTheBoxAndItsButtonsOnIt)
{
    QStringList paths;
    for (int i = 1; i <= 300; ++i)
        paths << QString("/home/user/Music/Artist/Album/%1 A Song With A Name.mp3").arg(i);
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"a heading and a list", "300 of 300 tracks could not be tagged.\n\n" + paths.join('\n')},
        {"a list alone, CR LF", paths.join("\r\n")},
        {"one long paragraph", QString("word ").repeated(8000)},
    };
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            EXPECT_EQ(test::OutsideArea(box, area).toStdString(), "") << "leaves the screen";
            // Nothing is lost: the last line is in the box, in view or in its open details.
            const QString last = c.text.split('\n').last().trimmed();
            EXPECT_TRUE(box->text().contains(last) || box->detailedText().contains(last));
            if (!box->detailedText().isEmpty()) {
                auto* details = box->findChild<QTextEdit*>();
                ASSERT_NE(details, nullptr);
                EXPECT_TRUE(details->isVisible()) << "the details are open";
                // A keyboard alone reaches them with Tab and pages through them; they stay read-only.
                [&] {
                    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
                    for (int tab = 0; tab < 4 && box->focusWidget() != details; ++tab)
                        QTest::keyClick(box->focusWidget(), Qt::Key_Tab);
                    ASSERT_EQ(box->focusWidget(), details) << "Tab does not reach the details";
                    QTest::keyClick(details, Qt::Key_PageDown);
                    EXPECT_GT(details->verticalScrollBar()->value(), 0) << "the details do not scroll";
                    QTest::keyClicks(details, "x");
                    QTest::keyClick(details, Qt::Key_Delete);
                    EXPECT_TRUE(details->isReadOnly());
                    EXPECT_EQ(details->toPlainText(), box->detailedText());
                }();
            }
            box->button(QMessageBox::No)->click();
        });
        EXPECT_EQ(MessageBox(c.text, MsgButtons::YesNo, "Report"), MsgAnswer::No);
        EXPECT_TRUE(seen);
    }
}
