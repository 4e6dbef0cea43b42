// Escape in the tagging windows: pressed while a drop-down list is open it folds that list alone,
// and the window stays with what was typed in it; with no list open it leaves the window as Cancel.
#include "TaggingFixture.h"

#include "common/SharedTables.h"
#include "tagedit/FilenameTag.h"
#include "tagedit/SuperTagging.h"
#include "tagedit/frmGenre.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <functional>

using namespace songdeck;
using namespace songdeck::test;
using namespace songdeck::tagedit;

namespace {

class TaggingWindowEscape : public TaggingFixture {
protected:
    void SetUp() override
    {
        TaggingFixture::SetUp();
        QDir().mkpath(g.DataFolder);
    }

    // Escape as the window system hands it over: to the window with the keyboard focus, which is
    // the open list's own while a list is open (it holds the keyboard until it folds).
    static bool pressEscape(QWidget* focused)
    {
        QWindow* window = focused->window()->windowHandle();
        if (!QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window; }, 2000))
            return false;
        QTest::keyClick(window, Qt::Key_Escape);
        return true;
    }

    FilenameTag filenames{engine, g, state};
    frmGenre genres;
    SuperTagging album{engine, g, state, tagger};
};

struct EscapeRow {
    const char* title;
    QWidget* window;
    std::function<void()> open;
    std::vector<QComboBox*> lists;
    QLineEdit* typedInto;
    std::function<bool()> cancelled;  // the window's answer is Cancel's
};

}  // namespace

TEST_F(TaggingWindowEscape, AnOpenListFoldsAloneAndAPlainEscapeCancels)
{
    makeLibrary();
    for (QComboBox* box : {filenames.FT_Tag2_Combo_Genre, genres.Tag2_Combo_Genre, album.Combo_Genre})
        box->addItems(GenreList());  // as start-up fills them
    QSignalSpy albumCancelled(&album, &QDialog::rejected);
    const std::vector<EscapeRow> rows = {
        {"Filename Tagging",
         &filenames,
         [&] { filenames.Open(); },
         {filenames.FT_Tag2_Combo_Artist, filenames.FT_Tag2_Combo_Album, filenames.FT_Tag2_Combo_Title,
          filenames.FT_Tag2_Combo_Genre},
         filenames.FT_Tag2_Text_Year,
         [&] { return !state.FilenameTagActive; }},
        {"Select Genre",
         &genres,
         [&] {
             genres.Tag.clear();
             genres.Tag2_Combo_Genre->setCurrentIndex(GenreUserDefined);
             genres.Tag2_Combo_Genre_Click();
             genres.show();
         },
         {genres.Tag2_Combo_Genre},
         genres.Tag2_Text_Genre,
         [&] { return genres.Tag == "Cancel"; }},
        {"Album Tagging",
         &album,
         [&] {
             select({TaggedName, ClosingName});
             album.Form_Activate();
             album.show();
         },
         {album.Combo_Genre, album.ComboCover},
         album.TextAlbum,
         [&] { return albumCancelled.size() == 1; }},
    };
    for (const EscapeRow& row : rows) {
        SCOPED_TRACE(row.title);
        row.open();
        ASSERT_TRUE(row.window->isVisible());
        row.typedInto->setText("1999");
        const auto activate = [&] {
            row.window->activateWindow();
            return QTest::qWaitForWindowActive(row.window);
        };
        for (QComboBox* box : row.lists) {
            SCOPED_TRACE(box->objectName().toStdString());
            ASSERT_TRUE(activate());
            if (box->isEditable()) {
                box->addItems({"First Words", "Other Words"});
                box->setEditText("Typed Words");
            }
            const QString shown = box->currentText();
            box->setFocus();
            box->showPopup();
            ASSERT_TRUE(QTest::qWaitFor([&] { return box->view()->isVisible(); }, 2000));
            ASSERT_TRUE(pressEscape(box->view())) << "the list does not get the keyboard";
            EXPECT_TRUE(QTest::qWaitFor([&] { return !box->view()->isVisible(); }, 2000)) << "the list stays open";
            EXPECT_TRUE(row.window->isVisible());
            EXPECT_FALSE(row.cancelled());
            EXPECT_EQ(box->currentText(), shown);
        }
        EXPECT_EQ(row.typedInto->text(), "1999");

        // With no list open, Escape from a field leaves the window as Cancel does.
        ASSERT_TRUE(activate());
        row.typedInto->setFocus();
        ASSERT_TRUE(pressEscape(row.typedInto)) << "the window does not get the keyboard";
        EXPECT_FALSE(row.window->isVisible());
        EXPECT_TRUE(row.cancelled());
    }
}
