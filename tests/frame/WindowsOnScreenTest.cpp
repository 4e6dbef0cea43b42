// Windows as a user meets them on the screens users have (a 1280 x 800 screen, a 1920 x 1080 one
// beside it): the album dialog on an album whose file names the program's own Rename made long.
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
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleOptionFrame>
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
        ASSERT_EQ(QGuiApplication::screens().size(), 2)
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
// a thousand tracks of a library whose database is read-only, the main window on the smaller
// screen. Every track's tag was written and no row could follow; the cause is told once.
TEST_F(WindowsOnScreen, TheReportOfAThousandTracksFitsTheScreenWithItsButtonsInReach)
{
    test::FailingDisk disk;  // under the library database the window opens
    Base& w = start();
    const QString root = home.path() + "/Music";
    for (int i = 1; i <= 1000; ++i)
        test::WriteTrack(QString("%1/Artist/Album/%2 Song.mp3").arg(root).arg(i, 4, 10, QChar('0')),
                         test::Song("Artist", "Album", QString::number(i), QString("Song %1").arg(i)));
    DialogScript::QueueAnswer({root});
    w.MenuItem("mnu_Library_Open")->trigger();
    ASSERT_EQ(w.LibraryModel->rowCount(), 1000);

    QScreen* laptop = nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().height() == 800)
            laptop = screen;
    }
    ASSERT_NE(laptop, nullptr);
    const QRect area = laptop->availableGeometry();
    w.windowHandle()->setScreen(laptop);
    w.setGeometry(QRect(area.topLeft() + QPoint(20, 40), QSize(1200, 700)));
    w.show();
    w.activateWindow();

    // The boxes as the user meets them.
    MessageScript::Stop();
    platform::InstallGuiPresenters();
    const auto scripted = qScopeGuard([] {
        platform::SetMessagePresenter({});
        platform::SetNoticePresenter({});
        platform::SetInputPresenter({});
        MessageScript::Start();
    });
    disk.Set(test::FailingDisk::Fault::ReadOnly);
    bool seen = false;
    QTimer look;  // the run handles events while it writes: its report is the first modal box
    QObject::connect(&look, &QTimer::timeout, &w, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        look.stop();
        seen = true;
        EXPECT_EQ(test::OutsideArea(box, area).toStdString(), "") << "leaves the screen";
        const QString said = box->text() + "\n" + box->detailedText();
        EXPECT_EQ(said.count(test::FaultWords(test::FailingDisk::Fault::ReadOnly)), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(root + "/Artist/Album/0001 Song.mp3")) << said.toStdString();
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
