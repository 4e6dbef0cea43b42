// Importing tracks, folders and trees: the copy, the row, the pattern name and folder, the
// questions before anything in the library is replaced, failures, the walk, and sources inside
// the library.
#include "LibraryFixture.h"

#include "library/FileOrganiser.h"
#include "library/LibraryUse.h"
#include "library/TrackImport.h"
#include "platform/FileDialogs.h"
#include "platform/Helpers.h"

#include <QFile>
#include <QFileInfo>

using namespace songdeck;
using namespace songdeck::test;
using library::LibraryRow;
using library::TrackImporter;
namespace MessageScript = platform::MessageScript;
namespace DialogScript = platform::DialogScript;
using platform::MsgAnswer;

namespace {

class TrackImportTest : public LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        DialogScript::Start();
        root = dir.path() + "/lib";
        outside = dir.path() + "/outside";
        openNewLibrary(root);
        g.CurrentOptionSection = "MP3Options01";
        files.Events.Replaced = [this](const QString& path) { replaced << path; };
        importer.SetJobUi(&ui);
    }
    void TearDown() override
    {
        DialogScript::Stop();
        LibraryFixture::TearDown();
    }

    // A track already in the library, by the writers' protocol.
    QString addToLibrary(const QString& relative, const TrackSpec& shape)
    {
        const QString path = WriteTrack(root + "/" + relative, shape);
        engine.ReadTagV2(path);
        EXPECT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, path), false), 0);
        return path;
    }
    QStringList listPaths()
    {
        QStringList paths;
        for (int i = 0; i < lib.List().Count(); ++i)
            paths << lib.List().Row(i).Path().mid(root.size() + 1);
        paths.sort();
        return paths;
    }
    void expectInStep()
    {
        QStringList listed, stored;
        for (int i = 0; i < lib.List().Count(); ++i) {
            listed << QString::number(lib.List().Row(i).ID) + " " + lib.List().Row(i).Path();
            EXPECT_TRUE(QFile::exists(lib.List().Row(i).Path()));
        }
        lib.Database().ReadAll([&](LibraryRow& r) { stored << QString::number(r.ID) + " " + r.Path(); });
        listed.sort();
        stored.sort();
        EXPECT_EQ(listed, stored);
    }
    QStringList titles()
    {
        QStringList t;
        for (const auto& b : MessageScript::Shown())
            t << b.title;
        return t;
    }
    void forgetBoxes()
    {
        MessageScript::Stop();
        MessageScript::Start();
    }
    // The question about path, which is the file of the library track otherTrack ("artist - title").
    QString overwriteQuestion(const QString& path, const QString& otherTrack)
    {
        return "Following track allready exists in the library:\n\r" + path + "\n\rOverwrite this file?"
               + "\n\r\n\rThis file is another track of the library: " + otherTrack + ".";
    }

    QString root, outside;
    library::NamingPatterns patterns;
    library::FileOrganiser files{lib, g, engine, patterns};
    TrackImporter importer{lib, files, g, engine};
    QStringList replaced;
};

}  // namespace

TEST_F(TrackImportTest, ATrackIsCopiedIntoTheLibraryNamedAndFiledByThePatterns)
{
    const QString source = WriteTrack(outside + "/in/some file.mp3", Song("Band", "Live", "3", QString(160, 't')));
    const QByteArray bytes = ReadAll(source);
    WriteAll(root + "/Folder.jpg", "the library's own picture");

    const int at = importer.ImportTrack(source);

    ASSERT_GE(at, 0);
    const LibraryRow& row = lib.List().Row(at);
    // Named from the tag, listed with the values cut as every writer cuts them.
    const QString name = "Band - Live - 03 - " + QString(160, 't') + ".mp3";
    EXPECT_EQ(row.Path(), root + "/B/Band/Live/" + name);
    EXPECT_EQ(row.Title, QString(150, 't'));
    EXPECT_EQ(ReadAll(row.Path()), bytes);
    EXPECT_EQ(ReadAll(source), bytes);  // the source is only read
    EXPECT_FALSE(QFile::exists(root + "/some file.mp3"));
    EXPECT_FALSE(QFile::exists(root + "/" + name));
    EXPECT_TRUE(QFile::exists(root + "/Folder.jpg"));
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
    EXPECT_EQ(search.offered, QStringList({"Band|Live|" + QString(150, 't')}));
    expectInStep();
}

TEST_F(TrackImportTest, AFileOfTheSameNameInTheLibraryFolderIsAskedAboutBeforeAnythingIsCopied)
{
    const QString source = WriteTrack(outside + "/song.mp3", Song("Band", "Live", "1", "Song"));
    // In the library folder under the same name: another track, with its row.
    const QString there = addToLibrary("song.mp3", Song("Other", "Else", "9", "Other"));
    const QByteArray before = ReadAll(there);

    EXPECT_EQ(importer.ImportTrack(source), -1);  // Enter alone: No
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].text, overwriteQuestion(there, "Other - Other"));
    EXPECT_EQ(MessageScript::Shown()[0].defaultButton, platform::MsgDefault::Second);
    EXPECT_EQ(MessageScript::Shown()[0].title, "File exists");
    EXPECT_EQ(MessageScript::Shown()[0].icon, platform::MsgIcon::Question);
    EXPECT_EQ(ReadAll(there), before);
    EXPECT_EQ(listPaths(), QStringList({"song.mp3"}));

    forgetBoxes();
    MessageScript::QueueAnswer(MsgAnswer::Yes);
    const int at = importer.ImportTrack(source);
    ASSERT_GE(at, 0);
    EXPECT_EQ(lib.List().Row(at).Path(), root + "/B/Band/Live/Band - Live - 01 - Song.mp3");
    EXPECT_FALSE(QFile::exists(there));  // replaced by the copy, which moved on
    EXPECT_EQ(listPaths(), QStringList({"B/Band/Live/Band - Live - 01 - Song.mp3"}));
    EXPECT_EQ(replaced, QStringList{there});
    EXPECT_EQ(titles(), QStringList{"File exists"});
    expectInStep();
}

TEST_F(TrackImportTest, ATrackAlreadyAtItsPatternPlaceIsReplacedOnlyAfterYes)
{
    const QString source = WriteTrack(outside + "/new take.mp3", Song("Band", "Live", "1", "Song"));
    const QString target = addToLibrary("B/Band/Live/Band - Live - 01 - Song.mp3", Song("Band", "Live", "1", "Song"));
    const qint64 oldId = lib.List().Row(0).ID;
    WriteAll(target, ReadAll(target) + "older");  // tells the two apart

    // No: the import stops where it is, listed under its pattern name in the library folder.
    MessageScript::QueueAnswer(MsgAnswer::No);
    const int kept = importer.ImportTrack(source);
    ASSERT_GE(kept, 0);
    const QString inRoot = root + "/Band - Live - 01 - Song.mp3";
    EXPECT_EQ(lib.List().Row(kept).Path(), inRoot);
    EXPECT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].text, overwriteQuestion(target, "Band - Song"));
    EXPECT_TRUE(ReadAll(target).endsWith("older"));
    EXPECT_EQ(listPaths(), QStringList({"B/Band/Live/Band - Live - 01 - Song.mp3", "Band - Live - 01 - Song.mp3"}));
    expectInStep();

    // Yes: the newly imported copy takes the place; the older file's row leaves the library.
    forgetBoxes();
    MessageScript::QueueAnswer(MsgAnswer::Yes);
    MessageScript::QueueAnswer(MsgAnswer::Yes);
    const int at = importer.ImportTrack(source);
    ASSERT_GE(at, 0);
    EXPECT_EQ(lib.List().Row(at).Path(), target);
    EXPECT_NE(lib.List().Row(at).ID, oldId);
    EXPECT_FALSE(ReadAll(target).endsWith("older"));
    // The first question was about the copy left in the library folder by the first import.
    EXPECT_EQ(titles(), QStringList({"File exists", "File exists"}));
    EXPECT_EQ(MessageScript::Shown()[0].text, overwriteQuestion(inRoot, "Band - Song"));
    EXPECT_EQ(MessageScript::Shown()[1].text, overwriteQuestion(target, "Band - Song"));
    EXPECT_EQ(listPaths(), QStringList({"B/Band/Live/Band - Live - 01 - Song.mp3"}));
    EXPECT_TRUE(replaced.contains(target));
    expectInStep();
}

TEST_F(TrackImportTest, ANameThatDiffersOnlyInLetterCaseNeverOffersToDeleteTheImportedFile)
{
    // Here letter case makes two names: the file is simply renamed.
    const QString lower = WriteTrack(outside + "/band - live - 01 - song.mp3", Song("Band", "Live", "1", "Song"));
    patterns.Folder[0].FolderDetailOn.fill(false);  // no folder levels: the track stays in the root
    patterns.ArtistInitialFolder = false;
    const int at = importer.ImportTrack(lower);
    ASSERT_GE(at, 0);
    EXPECT_EQ(lib.List().Row(at).Path(), root + "/Band - Live - 01 - Song.mp3");
    EXPECT_FALSE(QFile::exists(root + "/band - live - 01 - song.mp3"));
    EXPECT_TRUE(MessageScript::Shown().isEmpty());

    // Where the pattern name is another name of the copy itself (as on a file system that
    // ignores letter case), nothing is asked and the copy stays.
    const QString other = WriteTrack(outside + "/x.mp3", Song("Solo", "One", "2", "Tune"));
    ASSERT_TRUE(QFile::link(root + "/x.mp3", root + "/Solo - One - 02 - Tune.mp3"));
    const int kept = importer.ImportTrack(other);
    ASSERT_GE(kept, 0);
    EXPECT_TRUE(QFile::exists(root + "/x.mp3"));
    EXPECT_EQ(ReadAll(root + "/x.mp3"), ReadAll(other));
    EXPECT_FALSE(titles().contains("File exists"));
    expectInStep();
}

TEST_F(TrackImportTest, TheLongestNamesAreImported)
{
    for (const QString& name : LongTrackNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString source = WriteTrack(outside + "/" + name, Song("Long", "Names", "1", name.chopped(4)));
        const int at = importer.ImportTrack(source);
        ASSERT_GE(at, 0);
        const QString imported = lib.List().Row(at).Path();
        EXPECT_TRUE(imported.startsWith(root + "/L/Long/Names/Long - Names - 01 - "));
        EXPECT_LE(GetFileNamePart(imported).toUtf8().size(), 255);
        EXPECT_EQ(ReadAll(imported), ReadAll(source));
        for (const QString& left : QDir(root).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(left.startsWith("Songdeck.mdb") || left == library::UseLockName)
                << left.toStdString();  // the copy moved on
    }
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
    expectInStep();
}

TEST_F(TrackImportTest, AFailedCopyEndsThatFilesImportWithAMessage)
{
    const QString source = WriteTrack(outside + "/blocked.mp3", Song("Band", "Live", "1", "Song"));
    QDir().mkpath(root + "/blocked.mp3/inside");  // a folder stands where the copy would go
    MessageScript::QueueAnswer(MsgAnswer::Yes);
    EXPECT_EQ(importer.ImportTrack(source), -1);
    ASSERT_EQ(titles(), QStringList({"File exists", "Import failure"}));
    EXPECT_TRUE(
        MessageScript::Shown()[1].text.startsWith("The following track couldn't be imported:\n\r" + source + "\n\r"));
    EXPECT_TRUE(QFileInfo(root + "/blocked.mp3/inside").isDir());
    EXPECT_EQ(lib.List().Count(), 0);

    forgetBoxes();
    EXPECT_EQ(importer.ImportTrack(outside + "/gone.mp3"), -1);
    EXPECT_EQ(titles(), QStringList{"Import failure"});
    EXPECT_EQ(lib.List().Count(), 0);
    EXPECT_EQ(lib.Database().RowCount(), 0);
}

TEST_F(TrackImportTest, ATrackThatCannotBeFiledStaysWhereItGotWithTheBoxOfItsFailedMove)
{
    const struct {
        const char* shape;
        QString artist;
        QString inTheWay;   // a plain file, or a folder when it ends with "/"
        QStringList boxes;  // titles
        QString stays;      // where the copy stays, the path the box names
        QString words;      // the box's first line
    } rows[] = {
        {"a plain file where the pattern's first folder goes",
         "Band",
         "B",
         {"Relocate failure"},
         "Band - Live - 03 - Title.mp3",
         "The following track couldn't be relocated:"},
        {"a folder at the pattern name, replaced after Yes",
         "Solo",
         "Solo - Live - 03 - Title.mp3/",
         {"File exists", "Rename failure"},
         "some file.mp3",
         "The following track couldn't be renamed:"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shape);
        const QString source = WriteTrack(outside + "/some file.mp3", Song(r.artist, "Live", "3", "Title"));
        if (r.inTheWay.endsWith('/'))
            QDir().mkpath(root + "/" + r.inTheWay + "inside");
        else
            WriteAll(root + "/" + r.inTheWay, "not a folder");
        forgetBoxes();
        MessageScript::QueueAnswer(MsgAnswer::Yes);
        const int at = importer.ImportTrack(source);
        ASSERT_GE(at, 0);
        const QString stays = root + "/" + r.stays;
        EXPECT_EQ(lib.List().Row(at).Path(), stays);
        EXPECT_EQ(ReadAll(stays), ReadAll(source));
        EXPECT_EQ(titles(), r.boxes);
        if (titles() == r.boxes) {
            // A copy: Shown() gives a list that is gone by the next line.
            const platform::MessageRecord box = MessageScript::Shown().back();
            const QString named = r.words + "\n\r" + stays + "\n\r";
            EXPECT_TRUE(box.text.startsWith(named)) << box.text.toStdString();
            EXPECT_GT(box.text.size(), named.size());  // with its cause
            EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
        }
        expectInStep();
    }
}

TEST_F(TrackImportTest, FolderAndTreeImportsWalkDepthFirstAndEndWithASummaryOfFailures)
{
    const QString tree = outside + "/T";
    WriteTrack(tree + "/x1.mp3", Song("X", "Top", "1", "x1"));
    WriteTrack(tree + "/A/a1.mp3", Song("A", "Mid", "1", "a1"));
    WriteTrack(tree + "/A/AA/aa1.mp3", Song("A", "Deep", "1", "aa1"));
    WriteTrack(tree + "/B/b1.mp3", Song("B", "Side", "1", "b1"));
    WriteTrack(tree + "/B/clash.mp3", Song("B", "Side", "2", "clash"));
    WriteAll(tree + "/B/fake.mp3", "no audio");
    QDir().mkpath(root + "/clash.mp3");

    // A folder: its own files only.
    DialogScript::QueueAnswer({tree + "/A"});
    EXPECT_EQ(importer.ImportFolderCommand(false), TrackImporter::Next::Nothing);
    EXPECT_EQ(listPaths(), QStringList({"A/A/Mid/A - Mid - 01 - a1.mp3"}));
    EXPECT_TRUE(MessageScript::Shown().isEmpty());

    // A tree: subfolders depth first before a folder's own files. Both clashes are answered
    // Yes: a1 (imported before) is replaced, the copy over the folder clash.mp3 fails.
    DialogScript::QueueAnswer({tree});
    MessageScript::QueueAnswer(MsgAnswer::Yes);
    MessageScript::QueueAnswer(MsgAnswer::Yes);
    EXPECT_EQ(importer.ImportFolderCommand(true), TrackImporter::Next::Nothing);
    QStringList order;
    for (int i = 0; i < lib.List().Count(); ++i)
        order << QString::number(lib.List().Row(i).ID) + " " + lib.List().Row(i).Title;
    order.sort();
    EXPECT_EQ(order, QStringList({"2 aa1", "3 a1", "4 b1", "5 x1"}));
    EXPECT_EQ(titles(), QStringList({"File exists", "File exists", "Import failure"}));
    EXPECT_TRUE(MessageScript::Shown()[2].text.startsWith("The following track(s) couldn't be imported:\r\n" + tree
                                                          + "/B/clash.mp3: "));
    EXPECT_EQ(ui.locks, 2);
    EXPECT_EQ(ui.unlocks, 2);
    EXPECT_FALSE(ui.progressShown);
    EXPECT_TRUE(ui.phases.contains("Importing from Folder: " + tree + "/A/AA"));
    EXPECT_TRUE(ui.items.contains("Importing Track 1 from 3: b1.mp3"));

    // What its user may not read (root reads everything: the import runs as that user): a folder
    // that may be listed but not entered (444), one that may not be listed (111, 000), a file
    // (000). Each is named once with its cause, whatever lies below it; the rest comes in.
    const QString shut = outside + "/U";
    const struct {
        QString path;
        mode_t mode;
    } shapes[] = {
        {shut + "/Listed", 0444}, {shut + "/Open/o2.mp3", 0}, {shut + "/Passable", 0111}, {shut + "/Shut", 0}};
    WriteTrack(shut + "/Listed/l1.mp3", Song("L", "Listed", "1", "l1"));
    WriteTrack(shut + "/Listed/Below/l2.mp3", Song("L", "Listed", "2", "l2"));
    WriteTrack(shut + "/Open/o1.mp3", Song("O", "Open", "1", "o1"));
    WriteTrack(shut + "/Open/o2.mp3", Song("O", "Open", "2", "o2"));
    WriteTrack(shut + "/Passable/p1.mp3", Song("P", "Passable", "1", "p1"));
    WriteTrack(shut + "/Shut/s1.mp3", Song("S", "Shut", "1", "s1"));
    WriteTrack(shut + "/u1.mp3", Song("U", "Top", "1", "u1"));
    for (const auto& s : shapes)
        ::chmod(QFile::encodeName(s.path).constData(), s.mode);
    int code = -1;
    const QStringList boxes = AsLibraryUser(
        [&] {
            DialogScript::QueueAnswer({shut});
            return importer.ImportFolderCommand(true) == TrackImporter::Next::Nothing ? 0 : 11;
        },
        code);
    for (const auto& s : shapes)
        ::chmod(QFile::encodeName(s.path).constData(), 0755);
    EXPECT_EQ(code, 0);
    const QString cannot = ": the folder cannot be read (Permission denied); its tracks are left out.";
    EXPECT_EQ(boxes, QStringList{"Import failure: The following track(s) couldn't be imported:\r\n" + shut + "/Listed"
                                 + cannot + "\r\n" + shut + "/Passable" + cannot + "\r\n" + shut + "/Shut" + cannot
                                 + "\r\n" + shut + "/Open/o2.mp3: the file cannot be read (Permission denied)."});
    reopenLibrary();
    EXPECT_EQ(storedPaths().filter("/O/Open/") + storedPaths().filter("/U/Top/"),
              QStringList({root + "/O/O/Open/O - Open - 01 - o1.mp3", root + "/U/U/Top/U - Top - 01 - u1.mp3"}));
    EXPECT_EQ(storedPaths().size(), 6);
}

TEST_F(TrackImportTest, ATreeImportNeverReplacesATrackItPlacedAndLeavesOutTheFileThatWould)
{
    // A deluxe set whose two discs hold the same file name and title, every question answered
    // Yes. Disc 2's intro would take the place this import gave disc 1's: in the pattern folder,
    // under the pattern name in the library folder, or (its tag giving the rename pattern only
    // placeholders) under its own name there, in any letter case. Nothing of it stays in the
    // library, disc 1's track keeps its place, and the one report names the file left out with
    // that track.
    const struct {
        const char* name;
        TrackSpec intro;
        bool folders;                     // whether the folder pattern has levels
        QString placed;                   // where disc 1's intro goes
        QString track;                    // as the report names it
        QString second = "01 Intro.mp3";  // disc 2's file name
    } rows[] = {
        {"by the folder pattern", Song("Artist", "Deluxe", "1", "Intro"), true,
         "A/Artist/Deluxe/Artist - Deluxe - 01 - Intro.mp3", "Artist - Intro"},
        {"by the rename pattern", Song("Artist", "Deluxe", "1", "Intro"), false, "Artist - Deluxe - 01 - Intro.mp3",
         "Artist - Intro"},
        {"by its own name", Song("Unknown Artist", "Unknown Album", "0", "Unknown Title"), false, "01 Intro.mp3",
         "Unknown Artist - Unknown Title"},
        {"by its own name in other letter case", Song("Unknown Artist", "Unknown Album", "0", "Unknown Title"), false,
         "01 Intro.mp3", "Unknown Artist - Unknown Title", "01 INTRO.mp3"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        lib.List().Clear();
        root = dir.path() + "/" + r.name;
        openNewLibrary(root);
        patterns = {};
        if (!r.folders) {
            patterns.Folder[0].FolderDetailOn.fill(false);
            patterns.ArtistInitialFolder = false;
        }
        const QString set = outside + "/" + r.name;
        const QString d1 = WriteTrack(set + "/Disc 1/01 Intro.mp3", r.intro);
        TrackSpec second = r.intro;
        second.frames = 9;  // tells the two apart
        const QString d2 = WriteTrack(set + "/Disc 2/" + r.second, second);
        WriteTrack(set + "/Disc 2/02 Outro.mp3", Song("Artist", "Deluxe", "2", "Outro"));
        forgetBoxes();
        for (int i = 0; i < 3; ++i)
            MessageScript::QueueAnswer(MsgAnswer::Yes);

        DialogScript::QueueAnswer({set});
        EXPECT_EQ(importer.ImportFolderCommand(true), TrackImporter::Next::Nothing);

        ASSERT_EQ(titles(), QStringList{"Import report"});
        EXPECT_EQ(MessageScript::Shown()[0].text,
                  "These tracks were left out: each would take a place this import had given to another track:\r\n" + d2
                      + ": " + root + "/" + r.placed + " was given to " + r.track + ".");
        EXPECT_EQ(ReadAll(root + "/" + r.placed), ReadAll(d1));
        EXPECT_EQ(listPaths().size(), 2);
        EXPECT_TRUE(listPaths().contains(r.placed));
        QStringList files = Mp3FilesBelow(root);
        for (QString& f : files)
            f = f.mid(root.size() + 1);
        EXPECT_EQ(files, listPaths());
        EXPECT_TRUE(QFile::exists(d2));
        expectInStep();
    }

    // A copy that replaced a file of the library folder after Yes is not taken back: it stays
    // where it got, and the report says so.
    lib.List().Clear();
    root = dir.path() + "/over a file";
    openNewLibrary(root);
    patterns = {};
    addToLibrary("2-01 Intro.mp3", Song("Other", "Else", "9", "Other"));
    const QString set = outside + "/over a file";
    WriteTrack(set + "/Disc 1/01 Intro.mp3", Song("Artist", "Deluxe", "1", "Intro"));
    const QString d2 = WriteTrack(set + "/Disc 2/2-01 Intro.mp3", Song("Artist", "Deluxe", "1", "Intro"));
    forgetBoxes();
    MessageScript::QueueAnswer(MsgAnswer::Yes);
    DialogScript::QueueAnswer({set});
    importer.ImportFolderCommand(true);
    ASSERT_EQ(titles(), QStringList({"File exists", "Import report"}));
    EXPECT_EQ(MessageScript::Shown()[1].text,
              "These tracks were left out: each would take a place this import had given to another track:\r\n" + d2
                  + ": " + root + "/A/Artist/Deluxe/Artist - Deluxe - 01 - Intro.mp3 was given to Artist - Intro. "
                  + "Its copy stays as " + root + "/Artist - Deluxe - 01 - Intro.mp3.");
    EXPECT_EQ(listPaths(),
              QStringList({"A/Artist/Deluxe/Artist - Deluxe - 01 - Intro.mp3", "Artist - Deluxe - 01 - Intro.mp3"}));
    expectInStep();
}

TEST_F(TrackImportTest, ATreeThatHoldsTheLibraryLeavesTheLibrarysOwnTreeOut)
{
    // The library lies inside the chosen tree, reached once directly and once through a link.
    const QString music = dir.path();
    addToLibrary("A/Band/Live/Band - Live - 01 - Song.mp3", Song("Band", "Live", "1", "Song"));
    addToLibrary("loose.mp3", Song("Loose", "One", "1", "Loose"));
    WriteTrack(outside + "/n1.mp3", Song("New", "One", "1", "n1"));
    WriteTrack(music + "/n0.mp3", Song("New", "One", "2", "n0"));
    ASSERT_TRUE(QFile::link(root, outside + "/library link"));

    DialogScript::QueueAnswer({music});
    EXPECT_EQ(importer.ImportFolderCommand(true), TrackImporter::Next::Nothing);
    // The library's own tracks were not imported into it again, nor moved.
    EXPECT_EQ(listPaths(), QStringList({"A/Band/Live/Band - Live - 01 - Song.mp3", "N/New/One/New - One - 01 - n1.mp3",
                                        "N/New/One/New - One - 02 - n0.mp3", "loose.mp3"}));
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
    expectInStep();
}

TEST_F(TrackImportTest, SourcesInsideTheLibraryAreRefusedWithTheOfferToRefresh)
{
    ASSERT_TRUE(QFile::link(root, dir.path() + "/link"));
    QDir().mkpath(root + "/sub");
    QDir().mkpath(dir.path() + "/lib2");
    const struct {
        QString folder;
        bool inside;
    } cases[] = {{root, true},
                 {root + "/sub", true},
                 {root + "/sub/", true},
                 {dir.path() + "/link/sub", true},
                 {dir.path() + "/lib2", false},
                 {dir.path(), false}};
    for (const auto& c : cases)
        EXPECT_EQ(library::FolderInsideLibrary(c.folder, root), c.inside) << c.folder.toStdString();

    // Import Track: the dialog opens in the music folder, then where the last file was chosen.
    const QString inside = WriteTrack(root + "/sub/t.mp3", Song("Band", "Live", "1", "Song"));
    DialogScript::QueueAnswer({inside});
    MessageScript::QueueAnswer(MsgAnswer::No);
    EXPECT_EQ(importer.ImportTrackCommand(), TrackImporter::Next::Nothing);
    DialogScript::QueueAnswer({inside});
    MessageScript::QueueAnswer(MsgAnswer::Yes);
    EXPECT_EQ(importer.ImportTrackCommand(), TrackImporter::Next::Refresh);
    const auto dialogs = DialogScript::Shown();
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_EQ(dialogs[0].initDir, GetSpecialFolderPath(FolderMusic));
    EXPECT_EQ(dialogs[1].initDir, root + "/sub");
    EXPECT_EQ(dialogs[0].title, "Open");
    EXPECT_EQ(dialogs[0].filter, "MP3 File (*.mp3)");
    ASSERT_EQ(MessageScript::Shown().size(), 2);
    EXPECT_EQ(MessageScript::Shown()[0].text,
              "The track you selected is located in a folder that belongs to the current library.\n\r"
              "You should use the 'Refresh' function instead!\n\rRun 'Refresh' now?");
    EXPECT_EQ(MessageScript::Shown()[0].title, "Selected Track belongs to the current Library!");

    // Import Folder and Tree.
    forgetBoxes();
    DialogScript::QueueAnswer({dir.path() + "/link"});
    EXPECT_EQ(importer.ImportFolderCommand(false), TrackImporter::Next::Refresh);
    DialogScript::QueueAnswer({root + "/sub"});
    MessageScript::QueueAnswer(MsgAnswer::No);
    EXPECT_EQ(importer.ImportFolderCommand(true), TrackImporter::Next::Nothing);
    ASSERT_EQ(MessageScript::Shown().size(), 2);
    EXPECT_EQ(MessageScript::Shown()[0].title, "You cannot 'Import' Library folders!");
    EXPECT_EQ(MessageScript::Shown()[0].text,
              "The folder you selected is part of the current library,\n\r"
              "you should use the 'Refresh' function instead!\n\rRun 'Refresh' now?");
    EXPECT_EQ(MessageScript::Shown()[1].title, "You cannot 'Import' Library trees!");
    EXPECT_TRUE(MessageScript::Shown()[1].text.startsWith("The tree you selected is part of the current library,\n\r"));
    EXPECT_EQ(lib.List().Count(), 0);
    EXPECT_EQ(ui.locks, 0);
}
