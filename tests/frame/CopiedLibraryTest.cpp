// A library folder copied with its database (cp -a) whose folders were then renamed, opened
// through the main window: the rows that name the original's files are never written through,
// the load report counts them, and a refresh lists every track of the copy once.
#include "StartedBase.h"

#include "library/LibraryText.h"
#include "support/LibraryFixtures.h"
#include "tagedit/FilenameTag.h"

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace songdeck;
using namespace songdeck::frame;
namespace MessageScript = platform::MessageScript;
namespace DialogScript = platform::DialogScript;

namespace {

class CopiedLibrary : public test::StartedBase {
protected:
    // Music/in/t1..t3.mp3 made a library through Library > Open, then cleared; copied to
    // Music-copy, whose folder "in" is then renamed "renamed".
    void SetUp() override
    {
        StartedBase::SetUp();
        start();
        music = home.path() + "/Music";
        copy = home.path() + "/Music-copy";
        for (int i = 1; i <= 3; ++i)
            test::WriteTrack(QString("%1/in/t%2.mp3").arg(music).arg(i),
                             test::Song("Artist One", "First", QString::number(i), QString("Song %1").arg(i)));
        openFolder(music);
        ASSERT_EQ(ctx->Library.List().Count(), 3);
        trigger("mnu_Library_Clear");
        ASSERT_EQ(QProcess::execute("cp", {"-a", music, copy}), 0);
        ASSERT_TRUE(QDir().rename(copy + "/in", copy + "/renamed"));
        original = test::TreeOf(music);
        MessageScript::Stop();
        MessageScript::Start();
    }
    void openFolder(const QString& folder)
    {
        DialogScript::QueueAnswer({folder});
        trigger("mnu_Library_Open");
    }
    void trigger(const char* item)
    {
        base->UpdateMenuStates();
        base->MenuItem(QString::fromLatin1(item))->trigger();
    }
    // The boxes shown since the last look, "title: text" each; forgotten then.
    QStringList boxes()
    {
        QStringList all;
        for (const auto& b : MessageScript::Shown())
            all << b.title + ": " + b.text;
        MessageScript::Stop();
        MessageScript::Start();
        return all;
    }
    QStringList listPaths()
    {
        QStringList paths;
        for (int i = 0; i < ctx->Library.List().Count(); ++i)
            paths << ctx->Library.List().Row(i).Path();
        paths.sort();
        return paths;
    }
    QStringList storedPaths()
    {
        QStringList paths;
        ctx->Library.Database().ReadAll([&](library::LibraryRow& r) { paths << r.Path(); });
        paths.sort();
        return paths;
    }
    // The copy's database as a library made before libraries kept their folder.
    void forgetFolder()
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "older");
            db.setDatabaseName(copy + "/Songdeck.mdb");
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("UPDATE LibraryState SET Folder = ''"));
        }
        QSqlDatabase::removeDatabase("older");
    }
    // A refresh of the copy: every one of its tracks once, and nothing else.
    void expectRefreshListsTheCopyOnce()
    {
        trigger("mnu_Library_Refresh");
        const QStringList copied = {copy + "/renamed/t1.mp3", copy + "/renamed/t2.mp3", copy + "/renamed/t3.mp3"};
        EXPECT_EQ(listPaths(), copied);
        EXPECT_EQ(storedPaths(), copied);
        boxes();
    }

    QString music, copy;
    QMap<QString, QByteArray> original;
};

TEST_F(CopiedLibrary, RowsThatCannotBePlacedAreNeverWrittenThrough)
{
    forgetFolder();  // its rows alone cannot tell where it was made: no file is where they say
    openFolder(copy);
    ASSERT_EQ(ctx->global.LibraryFolder, copy);
    const QStringList rows = {music + "/in/t1.mp3", music + "/in/t2.mp3", music + "/in/t3.mp3"};
    ASSERT_EQ(listPaths(), rows);
    QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("3 of its tracks name files outside the library folder " + copy))
        << shown[0].toStdString();

    Base& w = *base;
    const auto expectOutside = [&](const char* writer) {
        SCOPED_TRACE(writer);
        const QStringList said = boxes();
        ASSERT_EQ(said.size(), 1) << said.join("\n").toStdString();
        EXPECT_TRUE(said[0].startsWith("Outside the library: " + ctx->Library.List().Row(0).Path()
                                       + " lies outside the library folder"))
            << said[0].toStdString();
        EXPECT_EQ(test::TreeOf(music), original);
    };
    ctx->Library.SelectRow(0);
    w.MP3_List_Click();
    w.Tag2_Text_Artist->setText("New Artist");
    w.Command_Write_Tag2->click();
    expectOutside("ID3v2.3 panel");
    w.Tag1_Text_Title->setText("New Title");
    w.Command_Write_Tag1->click();
    expectOutside("ID3v1.1 panel");
    trigger("mnu_Extra_Filename_Tag");
    w.MP3_List_Click();
    tagedit::FtFields fields;
    fields.Artist = "Named Artist";
    fields.Title = "Named";
    w.FilenameTagWindow()->Tagger.Write(fields, tagedit::FtTagVersions::Both);
    expectOutside("file-name tagger");
    // Quick Retag names each track as lying outside, not as missing.
    trigger("mnu_Tag_QRetag_All");
    shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    // The cause they share is said once, above them.
    EXPECT_TRUE(shown[0].contains("These tracks lie outside the library folder, nothing was written to them:\n"
                                  + rows.join('\n')))
        << shown[0].toStdString();
    EXPECT_FALSE(shown[0].contains("File not found")) << shown[0].toStdString();
    EXPECT_EQ(test::TreeOf(music), original);
    EXPECT_EQ(listPaths(), rows);

    expectRefreshListsTheCopyOnce();
    EXPECT_EQ(test::TreeOf(music), original);
}

TEST_F(CopiedLibrary, ALibraryThatKeepsItsFolderIsPlacedExactly)
{
    openFolder(copy);
    // Every row names its place in the copy, though no file is there any more (the first row
    // shown says so).
    EXPECT_EQ(listPaths(), QStringList({copy + "/in/t1.mp3", copy + "/in/t2.mp3", copy + "/in/t3.mp3"}));
    EXPECT_EQ(storedPaths(), listPaths());
    const QStringList shown = boxes().filter(QRegularExpression("^Library load report: "));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(
        shown[0].contains("The library was made in " + music + ": 3 of its tracks now name their files in " + copy))
        << shown[0].toStdString();
    EXPECT_FALSE(shown[0].contains("outside")) << shown[0].toStdString();

    expectRefreshListsTheCopyOnce();
    EXPECT_EQ(test::TreeOf(music), original);
    // The original still names its own files.
    openFolder(music);
    EXPECT_EQ(listPaths(), QStringList({music + "/in/t1.mp3", music + "/in/t2.mp3", music + "/in/t3.mp3"}));
}

}  // namespace
