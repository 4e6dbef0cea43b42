// Windows as a user meets them on the screens users have (a 1280 x 800 screen, a 1920 x 1080 one
// and a 1024 x 768 one beside it): the album dialog on an album whose file names the program's
// own Rename made long, and boxes of long texts.
#include "StartedBase.h"

#include "platform/ElidedLabel.h"
#include "platform/GuiPresenters.h"
#include "platform/InputBox.h"
#include "support/FailingDisk.h"
#include "support/LibraryFixtures.h"
#include "tagedit/SuperTagging.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

using namespace songdeck;
using namespace songdeck::frame;
namespace DialogScript = platform::DialogScript;
namespace MessageScript = platform::MessageScript;

namespace {

// Titles of 40 characters.
const QStringList Titles = {"Bohemian Rhapsody (Live at Wembley 1986)", "Shine On You Crazy Diamond, Parts I - IV",
                            "The Great Gig in the Sky (2011 Remaster)"};

class WindowsOnScreen : public test::StartedBase {
protected:
    void SetUp() override
    {
        StartedBase::SetUp();
        ASSERT_EQ(QGuiApplication::screens().size(), 3)
            << "run through ctest: the test needs the screens of tests/data/offscreen-screens.json";
    }
    // Two albums of the same titles, opened as a library: one whose file names are as long as
    // the Rename patterns make them, one with short names.
    void openAlbums()
    {
        const QString root = home.path() + "/Music";
        const QString artist = "The Extraordinarily Long Named Orchestra and Choir of Somewhere";
        const QString album = "A Collection of Recordings Made Over Many Years in Many Places";
        for (int i = 0; i < Titles.size(); ++i) {
            test::TrackSpec s;
            s.artist = artist;
            s.album = album;
            s.title = Titles[i];
            s.track = QString::number(i + 1);
            const QString number = QString("%1").arg(i + 1, 2, 10, QChar('0'));
            test::WriteTrack(QString("%1/Long/%2 - %3 - %4 - %5.mp3").arg(root, artist, album, number, Titles[i]), s);
            test::WriteTrack(QString("%1/Short/%2.mp3").arg(root, number), s);
        }
        DialogScript::QueueAnswer({root});
        base->MenuItem("mnu_Library_Open")->trigger();
        ASSERT_EQ(base->LibraryModel->rowCount(), 6);
    }
    // Selects the rows of the album folder, the first of them current.
    void selectAlbum(const QString& folder)
    {
        QItemSelectionModel* selection = base->MP3_List->selectionModel();
        selection->clear();
        bool first = true;
        for (int r = 0; r < base->LibraryModel->rowCount(); ++r) {
            if (!ctx->Library.List().Row(r).Folder.endsWith("/" + folder))
                continue;
            if (first)
                base->MP3_List->setCurrentIndex(base->LibraryModel->index(r, 0));
            first = false;
            selection->select(base->LibraryModel->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // The 1024 x 768 screen, the smallest, with the main window on it.
    QRect onSmallestScreen(Base& w)
    {
        QScreen* smallest = nullptr;
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->geometry().height() == 768)
                smallest = screen;
        }
        EXPECT_NE(smallest, nullptr);
        if (!smallest)
            return {};
        const QRect area = smallest->availableGeometry();
        w.windowHandle()->setScreen(smallest);
        w.setGeometry(QRect(area.topLeft() + QPoint(20, 40), QSize(980, 680)));
        w.show();
        w.activateWindow();
        return area;
    }
    // The boxes as the user meets them, until the test ends.
    auto presentedBoxes()
    {
        MessageScript::Stop();
        platform::InstallGuiPresenters();
        return qScopeGuard([] {
            platform::SetMessagePresenter({});
            platform::SetNoticePresenter({});
            platform::SetInputPresenter({});
            MessageScript::Start();
        });
    }
    // A box that opened with the first paragraph of its text as its text and the rest in its
    // details area, open, the whole box on the screen.
    static void expectDetailsOpen(const QMessageBox* box, const QString& head, const QRect& area)
    {
        EXPECT_EQ(test::OutsideArea(box, area).toStdString(), "") << "leaves the screen";
        EXPECT_EQ(box->text(), head) << "the first paragraph is the box's text";
        const auto* details = box->findChild<QTextEdit*>();
        ASSERT_NE(details, nullptr) << "no details area";
        EXPECT_TRUE(details->isVisible()) << "the details are not open";
    }
    // Whether a box shows its text whole, with the room it has now.
    static bool readsWhole(const QLineEdit* box)
    {
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        const QMargins margins = box->textMargins();
        const int room = contents.width() - margins.left() - margins.right() - 4;  // QLineEdit's own 2 + 2
        return box->fontMetrics().horizontalAdvance(box->text()) <= room;
    }
};

}  // namespace

// The first start places the main window wholly on its screen, its close box in reach: at the
// smallest normal size (1063 x 721 client pixels at 96 dpi) on a screen that holds it, maximised
// on a smaller one (1024 x 768), where Restore keeps it on the screen too (it gave the window
// back 1063 px wide).
TEST_F(WindowsOnScreen, TheFirstStartPlacesTheMainWindowOnItsScreen)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        SCOPED_TRACE(screen->name().toStdString());
        const QRect area = screen->availableGeometry();
        const bool small = area.width() < 1080;  // the smallest normal window, frame and all
        Base& w = make();
        w.setScreen(screen);
        ASSERT_TRUE(w.Form_Load());
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isMaximized() == small; }, 2000)) << "maximised expected: " << small;
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(w.frameGeometry()); }, 2000))
            << "leaves the screen at x = " << w.frameGeometry().x() << ", " << w.frameGeometry().width() << " wide";
        EXPECT_EQ(w.screen(), screen);
        if (!small) {  // at the smallest normal size
            EXPECT_EQ(w.centralWidget()->size(), QSize(1063, 721));
        } else {
            w.showNormal();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isMaximized(); }, 2000));
            QTest::qWait(50);  // whatever the window system still sends
            EXPECT_TRUE(area.contains(w.frameGeometry()))
                << "restored at x = " << w.frameGeometry().x() << ", " << w.frameGeometry().width() << " wide";
        }
        base.reset();
        ctx.reset();
    }
}

TEST_F(WindowsOnScreen, TheAlbumDialogFitsEachScreenAndItsRowsShowWholeTitles)
{
    Base& w = start();
    openAlbums();
    tagedit::SuperTagging* d = w.SuperTaggingWindow();
    for (QScreen* screen : QGuiApplication::screens()) {
        SCOPED_TRACE(screen->name().toStdString());
        const QRect area = screen->availableGeometry();
        w.hide();
        w.windowHandle()->setScreen(screen);
        w.setGeometry(QRect(area.topLeft() + QPoint(20, 40), QSize(1200, 700)));
        w.show();

        for (const QString album : {"Short", "Long"}) {  // every opening alike
            SCOPED_TRACE(album.toStdString());
            selectAlbum(album);
            bool seen = false;
            int widest = 0;
            int tallest = 0;
            QTimer::singleShot(0, &w, [&] {
                seen = true;
                EXPECT_TRUE(area.contains(d->frameGeometry())) << "the window leaves the screen";
                const QRect ok(d->CommandOK->mapToGlobal(QPoint(0, 0)), d->CommandOK->size());
                EXPECT_TRUE(area.contains(ok));
                for (int r = 0; r < 3; ++r)
                    EXPECT_TRUE(readsWhole(d->TextSong[size_t(r)])) << d->TextSong[size_t(r)]->text().toStdString();
                EXPECT_TRUE(d->LabelName->text().endsWith(".mp3"));
                EXPECT_LE(d->LabelName->fontMetrics().horizontalAdvance(d->LabelName->ShownText()),
                          d->LabelName->width());
                if (album == "Short") {
                    d->CommandCancel->click();
                    return;
                }
                // Values longer than their boxes show their start.
                for (const QLineEdit* box : {d->TextArtist, d->TextAlbum}) {
                    EXPECT_FALSE(readsWhole(box)) << box->text().toStdString();
                    EXPECT_EQ(box->cursorPosition(), 0) << box->text().toStdString();
                }
                // A long file name is shown cut in its middle; it never widens the window, nor
                // does writing, which names each track there and shows its bar: nor makes it
                // taller.
                EXPECT_TRUE(d->LabelName->text().endsWith(Titles[0] + ".mp3"));
                EXPECT_NE(d->LabelName->ShownText(), d->LabelName->text());
                EXPECT_TRUE(d->LabelName->ShownText().endsWith(".mp3"));
                struct Sizes : QObject {
                    int* widest;
                    int* tallest;
                    bool eventFilter(QObject* o, QEvent* e) override
                    {
                        if (e->type() == QEvent::Resize) {
                            *widest = std::max(*widest, static_cast<QWidget*>(o)->width());
                            *tallest = std::max(*tallest, static_cast<QWidget*>(o)->height());
                        }
                        return false;
                    }
                } sizes;
                sizes.widest = &widest;
                sizes.tallest = &tallest;
                const QSize before = d->size();
                widest = before.width();
                tallest = before.height();
                d->installEventFilter(&sizes);
                d->CommandOK->click();
                d->removeEventFilter(&sizes);
                EXPECT_EQ(widest, before.width());
                EXPECT_EQ(tallest, before.height());
            });
            w.CommandSuperTag->click();
            ASSERT_TRUE(seen);
        }
    }
    EXPECT_EQ(MessageScript::Shown().size(), 1) << "only the scan's report";
}

// The report of a run over many tracks fits the screen with its buttons in reach: Quick Retag of
// a thousand tracks of a library whose database is read-only, the main window on the smallest
// screen. Every track's tag was written and no row could follow; the cause is told once. The
// report is taller than half the screen: its first paragraph is the box's text, the paths are in
// the details area.
TEST_F(WindowsOnScreen, TheReportOfAThousandTracksFitsTheScreenWithItsButtonsInReach)
{
    test::FailingDisk disk;  // under the library database the window opens
    Base& w = start();
    const QString root = home.path() + "/Music";
    // Paths longer than the box is wide, as most are: the report is well over half the screen.
    const QString album = "The Artist of All These Songs/The Album of All These Songs";
    for (int i = 1; i <= 1000; ++i)
        test::WriteTrack(QString("%1/%2/%3 Song.mp3").arg(root, album).arg(i, 4, 10, QChar('0')),
                         test::Song("Artist", "Album", QString::number(i), QString("Song %1").arg(i)));
    DialogScript::QueueAnswer({root});
    w.MenuItem("mnu_Library_Open")->trigger();
    ASSERT_EQ(w.LibraryModel->rowCount(), 1000);

    const QRect area = onSmallestScreen(w);
    ASSERT_FALSE(area.isEmpty());
    const auto presented = presentedBoxes();
    disk.Set(test::FailingDisk::Fault::ReadOnly);
    bool seen = false;
    QTimer look;  // the run handles events while it writes: its report is the first modal box
    QObject::connect(&look, &QTimer::timeout, &w, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        look.stop();
        seen = true;
        expectDetailsOpen(
            box, "1000 of 1000 tracks were tagged, but the library database could not be updated for them.", area);
        const QString said = box->text() + "\n" + box->detailedText();
        EXPECT_EQ(said.count(test::FaultWords(test::FailingDisk::Fault::ReadOnly)), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(root + "/" + album + "/0001 Song.mp3")) << said.toStdString();
        EXPECT_TRUE(said.contains("1000 of 1000 tracks were tagged")) << said.toStdString();
        box->button(QMessageBox::Ok)->click();
    });
    look.start(10);
    ctx->Library.SelectRow(0);
    w.UpdateMenuStates();
    w.MenuItem("mnu_Tag_QRetag_All")->trigger();
    look.stop();
    EXPECT_TRUE(seen) << "no report";
}

// The rule the box states decides, not whether the whole box would still fit: a text taller than
// half the screen keeps its first paragraph as the box's text and opens with the rest in the
// details area. At 1024 x 768 boxes of 646 and 716 px, whose lines wrap in the box's label,
// showed their whole text, their buttons near the screen's bottom edge. A text of less than half
// the screen shows whole.
TEST_F(WindowsOnScreen, ABoxOfATextTallerThanHalfTheScreenOpensWithItsDetailsArea)
{
    Base& w = start();
    const QRect area = onSmallestScreen(w);
    ASSERT_FALSE(area.isEmpty());
    // Paths a little narrower than the widest a box's label could be (500 px less the icon): they
    // wrap in the label.
    const QFontMetrics metrics(QApplication::font());
    const auto text = [&](int lines) {
        QStringList paths;
        for (int i = 1; i <= lines; ++i) {
            QString path = QString("/home/user/Music/Artist/Album/%1 A Song With A Name").arg(i, 2, 10, QChar('0'));
            while (metrics.horizontalAdvance(path + "e.mp3") < 490)
                path += "e";
            paths << path + ".mp3";
        }
        return QString("%1 tracks could not be tagged as asked.\n\n").arg(lines) + paths.join('\n');
    };
    // The height of the box of the whole text, as it would open without the rule.
    const auto wholeBoxHeight = [&](const QString& shown) {
        QMessageBox whole(QMessageBox::Warning, "Report", shown, QMessageBox::Ok, &w);
        whole.show();
        const int height = whole.frameGeometry().height();
        whole.hide();
        return height;
    };
    const auto presented = presentedBoxes();
    const struct {
        const char* name;
        int boxHeight;  // of the whole text: the text is made as long as that takes
        bool details;
    } cases[] = {{"a box of 646 px", 646, true}, {"a box of 716 px", 716, true}, {"a box of 300 px", 300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int lines = 1;
        while (wholeBoxHeight(text(lines + 1)) <= c.boxHeight)
            ++lines;
        const QString shown = text(lines);
        const int whole = wholeBoxHeight(shown);
        ASSERT_LT(whole, area.height()) << "the whole text would not fit the screen";
        ASSERT_EQ(whole > area.height() / 2 + 100, c.details) << whole;  // a box this tall holds that much text
        w.activateWindow();                                              // the box's owner, on the screen
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        bool seen = false;
        QTimer::singleShot(0, &w, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            if (c.details) {
                expectDetailsOpen(box, shown.section('\n', 0, 0), area);
                EXPECT_TRUE(box->detailedText().endsWith(shown.section('\n', -1)));
            } else {
                EXPECT_EQ(box->text(), shown);
                EXPECT_EQ(box->detailedText(), "");
            }
            box->button(QMessageBox::Ok)->click();
        });
        platform::MessageBox(shown, platform::MsgButtons::Ok, "Report", platform::MsgIcon::Exclamation);
        EXPECT_TRUE(seen);
    }
}
