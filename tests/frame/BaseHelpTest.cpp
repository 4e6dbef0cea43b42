// The Help menu (the help page, the three information windows) and the CD Ripper command.
#include "StartedBase.h"

#include "frame/About.h"
#include "platform/OpenUrl.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace songdeck;
using namespace songdeck::frame;
namespace MessageScript = platform::MessageScript;
namespace UrlScript = platform::UrlScript;

namespace {

class HelpMenu : public test::StartedBase {
protected:
    void SetUp() override
    {
        StartedBase::SetUp();
        UrlScript::Start();
    }
    void TearDown() override
    {
        UrlScript::Stop();
        StartedBase::TearDown();
    }
};

// The folder the build puts the program in.
QString programFolder()
{
    return QFileInfo(QStringLiteral(SONGDECK_EXE)).absolutePath();
}

// Runs a menu command that shows a modal window and hands that window to `whileShown`.
void withModal(QAction* item, const std::function<void(QWidget*)>& whileShown)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        seen = true;
        whileShown(w);
    });
    item->trigger();
    EXPECT_TRUE(seen);
}

QString stripped(QString caption)
{
    return caption.remove('&').remove("...");
}

}  // namespace

TEST_F(HelpMenu, ThePageBesideTheProgramOpensInTheBrowserAndTellsOfEveryMenu)
{
    Base& w = start();
    const QString page = programFolder() + "/help/index.html";
    ASSERT_TRUE(QFileInfo::exists(page)) << page.toStdString();
    const QString html = QString::fromUtf8(test::ReadAll(page));
    for (QAction* top : w.menuBar()->actions())
        EXPECT_TRUE(html.contains(stripped(top->text()))) << top->text().toStdString();
    for (const char* item : {"mnu_Extra_Options", "mnu_Extra_Rip", "mnu_Extra_Filename_Tag", "mnu_Library_Print",
                             "mnu_Tag_QRetag", "mnu_Playlist_Duplicates"})
        EXPECT_TRUE(html.contains(stripped(w.MenuItem(item)->text()))) << item;

    ctx->global.AppFolder = programFolder() + "/";
    w.MenuItem("mnu_Extra_Help")->trigger();
    EXPECT_EQ(UrlScript::Opened(), QList<QUrl>{QUrl::fromLocalFile(page)});
    EXPECT_TRUE(MessageScript::Shown().isEmpty());

    // The desktop has no program for the page; a program that could not open it.
    UrlScript::QueueAnswer(platform::UrlOpen::NoProgram);
    UrlScript::QueueAnswer(platform::UrlOpen::Failed);
    w.MenuItem("mnu_Extra_Help")->trigger();
    w.MenuItem("mnu_Extra_Help")->trigger();
    ASSERT_EQ(MessageScript::Shown().size(), 2);
    EXPECT_EQ(MessageScript::Shown().at(0).text, "Could not find associated Browser");
    EXPECT_EQ(MessageScript::Shown().at(0).title, "Browser Not Found");
    EXPECT_EQ(MessageScript::Shown().at(0).icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(MessageScript::Shown().at(1).text, "Web Page not Opened");
    EXPECT_EQ(MessageScript::Shown().at(1).title, "URL Failed");
    EXPECT_EQ(MessageScript::Shown().at(1).icon, platform::MsgIcon::Exclamation);

    // A program folder without the page: the user is told, no browser is started.
    ctx->global.AppFolder = home.path() + "/";
    w.MenuItem("mnu_Extra_Help")->trigger();
    EXPECT_EQ(UrlScript::Opened().size(), 3);
    ASSERT_EQ(MessageScript::Shown().size(), 3);
    EXPECT_EQ(MessageScript::Shown().at(2).text, "The help page " + home.path() + "/help/index.html is missing.");
    EXPECT_TRUE(QDir(dataFolder()).entryList({"*.HTM", "*.htm"}, QDir::Files).isEmpty());
}

TEST_F(HelpMenu, InformationWindowsAreModalCentredAndGoneAfterOk)
{
    Base& w = start();
    // Drawn with its borders: a window is placed by the frame the program's windows are drawn with,
    // which a maximised window does not show.
    w.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isMaximized(); }));
    struct Case {
        const char* item;
        const char* name;
        const char* caption;
        const char* mentions;
    };
    const Case cases[] = {
        {"mnu_Extra_AboutMP3", "frmAbout2", "About MP3", "MPEG"},
        {"mnu_Extra_AboutTag1", "frmAbout3", "About ID3 Tag v1.1", "128 bytes"},
        {"mnu_Extra_AboutTag2", "frmAbout4", "About ID3 Tag v2.3", "reads versions 2.2, 2.3 and 2.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        QString firstText;
        for (int opening = 0; opening < 2; ++opening) {  // each opening starts from its design
            QPointer<QWidget> shown;
            withModal(w.MenuItem(c.item), [&](QWidget* window) {
                shown = window;
                EXPECT_EQ(window->objectName(), c.name);
                EXPECT_EQ(window->windowTitle(), c.caption);
                // Centred over the main window (within its frame, known only once shown).
                const QPoint offset = window->frameGeometry().center() - w.frameGeometry().center();
                EXPECT_LE(offset.manhattanLength(), 8);
                const QString text = window->findChild<QLabel*>("Text")->text();
                EXPECT_TRUE(text.contains(c.mentions));
                if (opening == 0)
                    firstText = text;
                else
                    EXPECT_EQ(text, firstText);
                auto* ok = window->findChild<QPushButton*>("OKButton");
                ASSERT_NE(ok, nullptr);
                ok->click();
            });
            EXPECT_TRUE(shown.isNull());
        }
    }
}

// The drawings add up: a frame header is two rows of 16 bits, either ID3v1 layout 128 bytes.
TEST(AboutDrawings, FieldSizesAddUpToTheirWholes)
{
    const std::pair<AboutTopic, QList<int>> cases[] = {
        {AboutTopic::Mp3, {16, 16}},
        {AboutTopic::Tag1, {128, 128}},
    };
    for (const auto& [topic, wholes] : cases) {
        AboutWindow window(topic);
        const auto* drawing = window.findChild<LayoutDiagram*>("Picture");
        ASSERT_NE(drawing, nullptr);
        QList<int> sums;
        for (const DiagramRow& row : drawing->Rows()) {
            int sum = 0;
            for (const DiagramField& f : row.fields)
                sum += f.size.toInt();
            sums.append(sum);
        }
        EXPECT_EQ(sums, wholes) << window.windowTitle().toStdString();
    }
    AboutWindow tag1(AboutTopic::Tag1);
    QStringList v11;
    for (const DiagramField& f : tag1.findChild<LayoutDiagram*>("Picture")->Rows()[1].fields)
        v11.append(f.name + ":" + f.size);
    EXPECT_EQ(v11, QStringList({"TAG:3", "Song title:30", "Artist:30", "Album:30", "Year:4", "Comment:28", "0:1",
                                "Track:1", "Genre:1"}));
}
