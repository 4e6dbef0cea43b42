// The album-tagging dialog on a real library: the opening on the selected rows, the highlight
// and the order commands, scrolling, placeholders, the cover choice, Cancel and OK.
#include "TaggingFixture.h"

#include "common/SharedTables.h"
#include "library/CoverPicture.h"
#include "platform/ElidedLabel.h"
#include "tagedit/CoverArt.h"
#include "tagedit/SuperTagging.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <functional>

using namespace songdeck;
using namespace songdeck::test;
using tagedit::SuperTagging;
namespace DialogScript = platform::DialogScript;
namespace MessageScript = platform::MessageScript;

namespace {

class AlbumDialog : public TaggingFixture {
protected:
    void SetUp() override
    {
        TaggingFixture::SetUp();
        QDir().mkpath(g.DataFolder);
        window.Combo_Genre->addItems(GenreList());
        openNewLibrary(root);
    }
    // Opens the window on the rows of the album folder (all of them when rows is empty).
    void open(const QString& album, const std::vector<int>& rows = {})
    {
        std::vector<int> chosen = rows;
        if (chosen.empty()) {
            for (int i = 0; i < lib.List().Count(); ++i)
                if (lib.List().Row(i).Album == album)
                    chosen.push_back(i);
        }
        selectRows(chosen);
        window.Form_Activate();
    }
    QStringList shownTitles()
    {
        QStringList titles;
        for (int r = 0; r < SuperTagging::Rows; ++r)
            titles.append(window.TextSong[size_t(r)]->text());
        while (!titles.isEmpty() && titles.last().isEmpty())
            titles.removeLast();
        return titles;
    }
    QStringList entryTitles()
    {
        QStringList titles;
        for (const tagedit::AlbumEntry& e : window.AlbumEntries.Entries())
            titles.append(e.Title);
        return titles;
    }
    int highlighted()
    {
        int found = -1;
        for (int r = 0; r < SuperTagging::Rows; ++r) {
            if (window.RowHighlighted(r)) {
                EXPECT_EQ(found, -1) << "two rows highlighted";
                found = r;
            }
        }
        return found;
    }
    void addPlaceholders(int n)
    {
        for (int i = 0; i < n; ++i)
            window.CommandTrackPlus->click();
    }

    SuperTagging window{engine, g, state, tagger};
};

}  // namespace

TEST_F(AlbumDialog, OpensOnTheSelectionSortedByTrack)
{
    addAlbum("Sorted", 3, {"10", "2", ""});
    open("Sorted");
    EXPECT_EQ(window.windowTitle(), "Album Tagging");
    EXPECT_FALSE(window.AlbumLoading);
    EXPECT_EQ(shownTitles(), (QStringList{"Song 3", "Song 2", "Song 1"}));
    // Each track's own number; the track without one none, beside numbered ones.
    EXPECT_EQ(window.LabelNumber[0]->text(), "");
    EXPECT_EQ(window.LabelNumber[1]->text(), "2");
    EXPECT_EQ(window.LabelNumber[2]->text(), "10");
    EXPECT_EQ(window.LabelNumber[24]->text(), "25");
    EXPECT_EQ(window.LabelDisc[0]->text(), "");
    EXPECT_EQ(window.AlbumEntries.At(3).Number, "10");
    EXPECT_EQ(window.TextTrackCount->text(), "3");
    EXPECT_EQ(window.ComboCover->count(), 4);
    EXPECT_EQ(window.ComboCover->itemText(0), "Browse Cover");
    EXPECT_EQ(window.ComboCover->itemText(3), "Track 10 Cover");
    EXPECT_EQ(window.TextArtist->text(), "Band");
    EXPECT_EQ(window.AlbumName, "Sorted");
    EXPECT_EQ(window.TextYear->text(), "2001");
    EXPECT_EQ(window.Combo_Genre->currentIndex(), 17);  // "Rock"
    EXPECT_FALSE(window.TextGenre->isEnabled());
    EXPECT_FALSE(window.CheckVA->isChecked());
    EXPECT_TRUE(window.TextArtist->isEnabled());
    EXPECT_FALSE(window.TextVA[0]->isEnabled());
    EXPECT_TRUE(window.TextSong[2]->isEnabled());
    EXPECT_FALSE(window.TextSong[3]->isEnabled());
    EXPECT_EQ(highlighted(), 0);
    EXPECT_EQ(window.LabelName->text(), "song03.mp3");
    EXPECT_FALSE(window.CommandUp->isEnabled());
    EXPECT_TRUE(window.CommandDown->isEnabled());
    EXPECT_FALSE(window.VScroll1->isEnabled());
    EXPECT_FALSE(window.CommandTrackMin->isEnabled());
    EXPECT_TRUE(window.CommandBrowseCover->isEnabled());
    EXPECT_FALSE(window.AlbumUseCover);
}

TEST_F(AlbumDialog, VariousArtistsAndGenresOfTheirOwn)
{
    QDir().mkpath(root + "/Various");
    for (int i = 1; i <= 3; ++i) {
        TrackSpec s;
        s.artist = QString("Singer %1").arg(i);
        s.album = "Sampler";
        s.title = QString("Hit %1").arg(i);
        s.track = QString::number(i);
        s.genre = i == 1 ? "Unknown" : "Rock";
        s.va = i == 1;
        s.frames = 4;
        WriteTrack(QString("%1/Various/hit%2.mp3").arg(root).arg(i), s);
    }
    lib.DirectoryScan(root);
    open("Sampler");
    // Entry 1 is of various artists: the row artists are edited, the album artist is not.
    EXPECT_TRUE(window.CheckVA->isChecked());
    EXPECT_FALSE(window.TextArtist->isEnabled());
    EXPECT_TRUE(window.TextVA[2]->isEnabled());
    EXPECT_FALSE(window.TextVA[3]->isEnabled());
    EXPECT_EQ(window.TextVA[1]->text(), "Singer 2");
    // Genres of their own: none of them is the album's, and no genre of the list is chosen.
    EXPECT_EQ(window.Combo_Genre->currentIndex(), -1);
    EXPECT_FALSE(window.TextGenre->isEnabled());
    EXPECT_EQ(window.TextGenre->text(), "");
    EXPECT_EQ(window.TextGenre->placeholderText(), "each track keeps its own");
    window.CheckVA->click();
    EXPECT_FALSE(window.TextVA[0]->isEnabled());
    EXPECT_TRUE(window.TextArtist->isEnabled());
}

TEST_F(AlbumDialog, MovingEntriesKeepsTheNumbersAndTheHighlight)
{
    addAlbum("Six", 6);
    open("Six");
    window.TextSong_GotFocus(3);
    EXPECT_EQ(highlighted(), 3);
    EXPECT_EQ(window.LabelName->text(), "song04.mp3");
    window.CommandDown->click();
    EXPECT_EQ(window.TextSong[3]->text(), "Song 5");
    EXPECT_EQ(window.TextSong[4]->text(), "Song 4");
    EXPECT_EQ(highlighted(), 4);
    EXPECT_EQ(window.LabelNumber[4]->text(), "05");
    EXPECT_EQ(window.AlbumEntries.At(5).Title, "Song 4");
    EXPECT_EQ(window.AlbumEntries.At(5).Number, "05");
    // The disc is numbered by position now: so is the cover list.
    EXPECT_EQ(window.ComboCover->itemText(1), "Track 01 Cover");
    EXPECT_EQ(window.ComboCover->itemText(5), "Track 05 Cover");
    EXPECT_TRUE(window.CommandDown->isEnabled());
    window.CommandDown->click();  // to the last position
    EXPECT_FALSE(window.CommandDown->isEnabled());

    window.TextSong_GotFocus(1);
    window.CommandUp->click();
    EXPECT_FALSE(window.CommandUp->isEnabled());
    EXPECT_EQ(entryTitles(), (QStringList{"Song 2", "Song 1", "Song 3", "Song 5", "Song 6", "Song 4"}));

    // A title typed into a row goes into the entry the row shows.
    window.TextSong[2]->setText("Renamed");
    EXPECT_EQ(window.AlbumEntries.At(3).Title, "Renamed");
}

TEST_F(AlbumDialog, TwentySixEntriesScroll)
{
    addAlbum("Six", 6);
    open("Six");
    addPlaceholders(19);
    EXPECT_FALSE(window.VScroll1->isEnabled());  // 25 entries
    addPlaceholders(1);
    EXPECT_TRUE(window.VScroll1->isEnabled());
    EXPECT_EQ(window.VScroll1->maximum(), 1);
    EXPECT_EQ(window.TextTrackCount->text(), "26");
    EXPECT_EQ(window.ComboCover->itemText(6), "Track 06 Cover");  // the placeholders renumber the disc
    EXPECT_EQ(window.ComboCover->itemText(26), "Track 26 Cover");

    window.TextSong_GotFocus(24);
    window.CommandDown->click();  // the highlight is on the last row: the list scrolls
    EXPECT_EQ(window.VScroll1->value(), 1);
    EXPECT_EQ(highlighted(), 24);
    EXPECT_EQ(window.LabelNumber[24]->text(), "26");
    EXPECT_EQ(window.AlbumEntries.At(26).Number, "26");
    EXPECT_FALSE(window.CommandDown->isEnabled());

    // Adding from a scrolled list shows it from the top again.
    window.CommandTrackPlus->click();
    EXPECT_EQ(window.VScroll1->value(), 0);
    EXPECT_EQ(window.LabelNumber[0]->text(), "01");
    EXPECT_EQ(highlighted(), 0);
    EXPECT_EQ(window.AlbumCurrentRow, 0);
}

TEST_F(AlbumDialog, RemovingAPlaceholderKeepsTheOrder)
{
    addAlbum("Ten", 10);
    open("Ten");
    window.CheckVA->click();
    window.CommandTrackPlus->click();
    EXPECT_TRUE(window.CommandTrackMin->isEnabled());
    EXPECT_TRUE(window.TextVA[10]->isEnabled());
    window.TextSong_GotFocus(10);
    for (int i = 0; i < 8; ++i)
        window.CommandUp->click();
    EXPECT_EQ(window.TextSong[2]->text(), "Title");
    window.CommandTrackMin->click();
    EXPECT_EQ(shownTitles(), (QStringList{"Song 1", "Song 2", "Song 3", "Song 4", "Song 5", "Song 6", "Song 7",
                                          "Song 8", "Song 9", "Song 10"}));
    // The order read again: each track's number as its file holds it, in the rows and the covers.
    EXPECT_EQ(window.AlbumEntries.At(3).Number, "3");
    EXPECT_EQ(window.LabelNumber[2]->text(), "3");
    EXPECT_EQ(window.AlbumEntries.At(10).Number, "10");
    EXPECT_EQ(window.ComboCover->count(), 11);
    EXPECT_EQ(window.ComboCover->itemText(3), "Track 3 Cover");
    EXPECT_FALSE(window.CommandTrackMin->isEnabled());
    EXPECT_EQ(window.TextTrackCount->text(), "10");
    EXPECT_TRUE(window.TextVA[10]->text().isEmpty());
    EXPECT_FALSE(window.TextVA[10]->isEnabled());
    EXPECT_EQ(highlighted(), 0);
}

TEST_F(AlbumDialog, TheCoverComesFromATrackOrFromAPicture)
{
    makeLibrary();
    open(QString(), {rowOf(TaggedName), rowOf(ClosingName)});
    window.CommandTrackPlus->click();
    const QString stCover = g.DataFolder + tagedit::TrackCoverScratchName;

    // Entry 1 is the tagged track (track 7 before 8): item 1 is its cover.
    window.ComboCover->setCurrentIndex(1);
    window.ComboCover_Click();
    EXPECT_TRUE(window.AlbumUseCover);
    EXPECT_EQ(window.AlbumCoverFile, stCover);
    EXPECT_EQ(ReadAll(stCover), cover);
    EXPECT_FALSE(window.CommandBrowseCover->isEnabled());
    // A placeholder has no cover.
    window.ComboCover->setCurrentIndex(3);
    window.ComboCover_Click();
    EXPECT_FALSE(window.AlbumUseCover);
    EXPECT_EQ(window.TagCover->pixmap().toImage(), library::DefaultCoverPicture().toImage());

    // Browse: ".jpeg" is ignored, ".JPG" taken; choosing "Browse Cover" again shows it again.
    window.ComboCover->setCurrentIndex(0);
    window.ComboCover_Click();
    EXPECT_TRUE(window.CommandBrowseCover->isEnabled());
    const QString jpeg = dir.file("pic.jpeg");
    const QString upper = dir.file("pic.JPG");
    WriteAll(jpeg, CoverJpeg(20, 1));
    WriteAll(upper, CoverJpeg(20, 2));
    DialogScript::QueueAnswer({jpeg});
    window.CommandBrowseCover->click();
    EXPECT_FALSE(window.AlbumUseCover);
    DialogScript::QueueAnswer({upper});
    window.CommandBrowseCover->click();
    EXPECT_TRUE(window.AlbumUseCover);
    EXPECT_EQ(ReadAll(window.AlbumCoverFile), CoverJpeg(20, 2));
    EXPECT_EQ(state.LastCoverFile, upper);
    window.ComboCover->setCurrentIndex(1);
    window.ComboCover_Click();
    window.ComboCover->setCurrentIndex(0);
    window.ComboCover_Click();
    EXPECT_TRUE(window.AlbumUseCover);
    EXPECT_EQ(ReadAll(window.AlbumCoverFile), CoverJpeg(20, 2));
    EXPECT_EQ(DialogScript::Shown().size(), 2);
}

TEST_F(AlbumDialog, CancelWritesNothingAndPutsTheEnginesValuesBack)
{
    makeLibrary();
    engine.Tag2Info.NewCoverFile = "new.jpg";
    engine.Tag2Info.CoverExtractFile = "extract.jpg";
    engine.Tag2Info.Milliseconds = "1234";
    engine.Tag2Info.NewCover = true;
    const QByteArray before = ReadAll(path(TaggedName));
    open(QString(), {rowOf(TaggedName), rowOf(ClosingName)});
    EXPECT_FALSE(engine.Tag2Info.NewCover);
    window.ComboCover->setCurrentIndex(1);
    window.ComboCover_Click();
    window.TextAlbum->setText("Changed");
    window.CommandCancel->click();
    EXPECT_EQ(ReadAll(path(TaggedName)), before);
    EXPECT_EQ(engine.Tag2Info.NewCoverFile, "new.jpg");
    EXPECT_EQ(engine.Tag2Info.CoverExtractFile, "extract.jpg");
    EXPECT_EQ(engine.Tag2Info.Milliseconds, "1234");
    EXPECT_TRUE(engine.Tag2Info.NewCover);
    EXPECT_TRUE(window.Written.isEmpty());

    // The next opening starts afresh.
    open(QString(), {rowOf(TaggedName), rowOf(ClosingName)});
    EXPECT_EQ(window.TextAlbum->text(), "First");
    EXPECT_FALSE(window.AlbumUseCover);
    EXPECT_FALSE(QFileInfo::exists(g.DataFolder + tagedit::TrackCoverScratchName));
}

TEST_F(AlbumDialog, OkWritesTheAlbumAsTheWindowHoldsIt)
{
    makeLibrary();
    open(QString(), {rowOf(TaggedName), rowOf(ClosingName), rowOf(UntaggedName)});
    // The untagged track (track "0") sorts first.
    EXPECT_EQ(entryTitles(), (QStringList{"Unknown Title", "Opening", "Closing"}));
    window.TextArtist->setText("The Band");
    window.TextAlbum->setText("Live");
    window.TextSong[0]->setText("Intro");
    window.TextComment->setText("Shared note");
    window.TextSong_GotFocus(0);
    window.CommandDown->click();
    window.ComboCover->setCurrentIndex(1);  // "Track 01 Cover": the tagged track, moved up to position 1
    window.ComboCover_Click();
    ASSERT_TRUE(window.AlbumUseCover);
    window.CommandOK->click();

    EXPECT_EQ(window.Written.size(), 3);
    const auto intro = MutagenFrames(path(UntaggedName));
    EXPECT_EQ(FrameText(intro, "TIT2"), "Intro");
    EXPECT_EQ(FrameText(intro, "TRCK"), "02");
    EXPECT_EQ(FrameText(intro, "TPE1"), "The Band");
    EXPECT_EQ(FrameText(intro, "COMM"), "Shared note");
    EXPECT_EQ(QByteArray::fromBase64(intro["APIC"]["data"].toString().toLatin1()), cover);
    EXPECT_EQ(FrameText(MutagenFrames(path(TaggedName)), "TRCK"), "01");
    EXPECT_EQ(FrameText(MutagenFrames(path(ClosingName)), "TALB"), "Live");
    EXPECT_EQ(row(UntaggedName).Title, "Intro");
    EXPECT_FALSE(window.ProgressBar1->isVisible());
    EXPECT_TRUE(window.Frame1->isEnabled());
}

// Tag Album on a disc of a box set whose album, titles, artist and genre are longer than the
// list's columns keep them (118, 160, 120 and 60 characters): the dialog takes that disc alone,
// though the list shows the next disc's album alike, and an OK that changes nothing but one title
// writes each other text as the files hold it, while the rows keep what a scan stores.
TEST_F(AlbumDialog, AnOkThatChangesNothingWritesTheFilesTextsWhole)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const auto text = [](const QString& start, int length) {
        QString s = start;
        for (int i = 0; s.size() < length; ++i)
            s += QChar(u'a' + i % 26);
        return s;
    };
    TrackSpec s;
    s.artist = text("Wiener Philharmoniker ", 120);
    const QString album =
        "Beethoven: The Nine Symphonies, Complete Recordings Live from the Musikverein Vienna, "
        "Remastered Edition (Disc 5 of 6)";
    s.album = album;
    s.genre = text("Classical ", 60);
    s.frames = 4;
    ASSERT_EQ(album.size(), 118);
    const QStringList titles = {"Prelude", text("Symphony No. 5: I. Allegro con brio ", 160), "Finale"};
    QStringList names;
    for (int i = 1; i <= 3; ++i) {
        s.track = QString::number(i);
        s.title = titles[i - 1];
        names.append(QString("disc5-%1.mp3").arg(i));
        WriteTrack(root + "/Box/" + names.last(), s);
    }
    s.album = QString(album).replace("Disc 5", "Disc 6");
    s.track = "1";
    WriteTrack(root + "/Box/disc6-1.mp3", s);
    lib.DirectoryScan(root + "/Box");
    const QByteArray nextDisc = ReadAll(root + "/Box/disc6-1.mp3");
    const auto frames = [&](const QString& name) {
        const auto all = MutagenFrames(path(name));
        QStringList texts;
        for (const char* id : {"TPE1", "TALB", "TIT2", "TCON"})
            texts.append(QJsonDocument(all[id]).toJson(QJsonDocument::Compact));
        return texts.join('\n').toStdString();
    };
    std::vector<std::string> before;
    for (const QString& name : names)
        before.push_back(frames(name));
    ASSERT_EQ(row("disc6-1.mp3").Album, row(names[0]).Album);

    ASSERT_TRUE(tagger.SelectAlbum(rowOf(names[1])));
    window.Form_Activate();
    EXPECT_EQ(window.AlbumEntryCount(), 3);
    EXPECT_EQ(window.TextAlbum->text().toStdString(), album.toStdString());
    EXPECT_EQ(window.TextArtist->text().toStdString(), s.artist.toStdString());
    EXPECT_EQ(window.TextGenre->text().toStdString(), s.genre.toStdString());
    EXPECT_EQ(window.TextSong[1]->text().toStdString(), titles[1].toStdString());
    window.TextSong[2]->setText("Typed");
    window.CommandOK->click();

    ASSERT_EQ(window.Written.size(), 3);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(frames(names[i]), before[size_t(i)]) << names[i].toStdString();
    EXPECT_EQ(FrameText(MutagenFrames(path(names[2])), "TIT2"), "Typed");
    EXPECT_EQ(FrameText(MutagenFrames(path(names[2])), "TALB"), album);
    EXPECT_EQ(ReadAll(root + "/Box/disc6-1.mp3"), nextDisc);
    EXPECT_EQ(row(names[1]).Title, titles[1].left(150));
    EXPECT_EQ(row(names[1]).Artist, s.artist.left(100));
    EXPECT_EQ(tableRow(names[1]).Genre, s.genre.left(50));
}

// A box set as mutagen writes it ("2/3", TPOS "2/2"): Tag Album on a track of the second disc
// lists the discs one after the other, the row where each begins marked, each track with its own
// number, and an OK that changes only the year keeps every track and disc number as read. The
// discs are told apart by TPOS, by their folders where the files have none or where both discs
// have the same (each ripped alone, "1/1"), by TPOS within one folder, and in one folder where
// the last files have none: numbered straight through, they carry on the last disc; numbered
// from 1 again, they are a disc of their own. Each disc is marked with the number its files hold
// (discs 1 and 3 of a set, discs 2 and 3 taken alone), or counted where they hold none. The cover
// choice names each track with its disc. Move Up on the second disc's first track is refused, and
// says why.
TEST_F(AlbumDialog, ABoxSetsDiscsStayApartAndKeepTheirNumbers)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const struct {
        const char* name;
        const char* folders[2];
        const char* tpos[6];    // each track's, disc by disc
        bool through = false;   // disc 2 numbered 4/6 to 6/6
        int marks[2] = {1, 2};  // the discs as the list marks them
    } layouts[] = {
        {"TPOS, a folder a disc", {"Disc 1", "Disc 2"}, {"1/2", "1/2", "1/2", "2/2", "2/2", "2/2"}},
        {"folders alone", {"Disc 1", "Disc 2"}, {"", "", "", "", "", ""}},
        {"TPOS, one folder", {"All", "All"}, {"1/2", "1/2", "1/2", "2/2", "2/2", "2/2"}},
        {"TPOS, numbered through", {"Disc 1", "Disc 2"}, {"1/2", "1/2", "1/2", "2/2", "2/2", "2/2"}, true},
        {"each disc ripped alone", {"CD1", "CD2"}, {"1/1", "1/1", "1/1", "1/1", "1/1", "1/1"}},
        {"one folder numbered through, the last files without TPOS",
         {"All", "All"},
         {"1/2", "1/2", "1/2", "2/2", "", ""},
         true},
        {"one folder, the second disc without TPOS", {"All", "All"}, {"1/2", "1/2", "1/2", "", "", ""}},
        {"discs 1 and 3 of a set", {"Disc 1", "Disc 3"}, {"1/3", "1/3", "1/3", "3/3", "3/3", "3/3"}, false, {1, 3}},
        {"discs 2 and 3 taken alone", {"Disc 2", "Disc 3"}, {"2/3", "2/3", "2/3", "3/3", "3/3", "3/3"}, false, {2, 3}},
    };
    int n = 0;
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.name);
        const QString album = QString("Box Set %1").arg(++n);
        QStringList names, titles;
        // The number of each disc's track t as written.
        const auto number = [&](int d, int t) { return l.through ? (d - 1) * 3 + t : t; };
        for (int d = 1; d <= 2; ++d) {
            for (int t = 1; t <= 3; ++t) {
                TrackSpec s;
                s.frames = 4;
                const QString file = WriteTrack(
                    QString("%1/%2/%3/box%4-%5-%6.mp3").arg(root, album, l.folders[d - 1]).arg(n).arg(d).arg(t), s);
                const QString title = QString("Disc %1 Track %2").arg(l.marks[d - 1]).arg(t);
                QString statements = QString(
                                         "tags.add(TPE1(encoding=0, text='Band'))\n"
                                         "tags.add(TALB(encoding=0, text='%1'))\n"
                                         "tags.add(TIT2(encoding=0, text='%2'))\n"
                                         "tags.add(TRCK(encoding=0, text='%3/%4'))\n"
                                         "tags.add(TYER(encoding=0, text='2001'))\n")
                                         .arg(album, title)
                                         .arg(number(d, t))
                                         .arg(l.through ? 6 : 3);
                if (const char* tpos = l.tpos[(d - 1) * 3 + t - 1]; *tpos)
                    statements += QString("tags.add(TPOS(encoding=0, text='%1'))\n").arg(tpos);
                ASSERT_TRUE(WriteTagWithMutagen(file, statements));
                names.append(QFileInfo(file).fileName());
                titles.append(title);
            }
        }
        lib.DirectoryScan(root + "/" + album);
        const auto numbers = [&](const QString& name) {
            const auto frames = MutagenFrames(path(name));
            return FrameText(frames, "TRCK") + " " + FrameText(frames, "TPOS");
        };
        QStringList before;
        for (const QString& name : names)
            before.append(numbers(name));

        ASSERT_TRUE(tagger.SelectAlbum(rowOf(names[4])));
        window.Form_Activate();
        EXPECT_EQ(entryTitles(), titles);
        QStringList labels;
        for (int r = 0; r < 7; ++r)
            labels.append(window.LabelDisc[size_t(r)]->text() + " " + window.LabelNumber[size_t(r)]->text());
        const auto shown = [&](int d, int t) { return QString::number(number(d, t)); };
        const auto mark = [&](int d) { return QString("Disc %1 ").arg(l.marks[d - 1]); };
        EXPECT_EQ(labels.join(','), QStringList({mark(1) + shown(1, 1), " " + shown(1, 2), " " + shown(1, 3),
                                                 mark(2) + shown(2, 1), " " + shown(2, 2), " " + shown(2, 3), " 07"})
                                        .join(','));
        // The cover choice tells each disc's first track apart.
        const auto covers = [&] {
            QStringList items;
            for (int k = 1; k < window.ComboCover->count(); ++k)
                items.append(window.ComboCover->itemText(k).remove(" Cover"));
            return items.join(',');
        };
        const auto cover = [&](int d, int t) { return mark(d) + "Track " + shown(d, t); };
        const QString loaded =
            QStringList({cover(1, 1), cover(1, 2), cover(1, 3), cover(2, 1), cover(2, 2), cover(2, 3)}).join(',');
        EXPECT_EQ(covers(), loaded);
        // A track does not leave its disc: OK would write it among the other disc's tracks with
        // neither their number nor their disc.
        MessageScript::Stop();
        MessageScript::Start();
        window.TextSong_GotFocus(3);
        window.CommandUp->click();
        QStringList boxes;
        for (const auto& box : MessageScript::Shown())
            boxes.append(box.title + ": " + box.text);
        EXPECT_EQ(boxes, QStringList{QString("Album Tagging: \"Disc %1 Track 1\" is the first track of disc %1. A "
                                             "track moves only among the tracks of its own disc.")
                                         .arg(l.marks[1])});
        EXPECT_EQ(entryTitles(), titles);
        EXPECT_EQ(covers(), loaded);
        window.TextYear->setText("1999");
        window.CommandOK->click();

        ASSERT_EQ(window.Written.size(), 6);
        for (int i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i].toStdString());
            EXPECT_EQ(numbers(names[i]), before[i]);
            EXPECT_EQ(FrameText(MutagenFrames(path(names[i])), "TYER"), "1999");
            EXPECT_EQ(MutagenV1(path(names[i])).value("TRCK"), QString::number(number(i / 3 + 1, i % 3 + 1)));
        }
    }
}

// Each track keeps the number its file holds through an OK that changes only the album: a hidden
// track "0", a bonus track "1" again and a missing track 3 ("4/5" stays "4/5"), and a set of 120
// tracks numbered straight through ("100/120" stays whole, no "00"). A move within a disc is
// written: the disc's tracks take the numbers of their positions the dialog shows.
TEST_F(AlbumDialog, AnOkThatChangesOnlyTheAlbumKeepsEveryTrackNumber)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    // TRCK and TALB of the album's files song01.mp3, song02.mp3, ..., as mutagen reads them.
    const auto read = [&](const QString& album, qsizetype count) {
        QStringList files;
        for (int i = 1; i <= count; ++i)
            files.append(QString("%1/%2/song%3.mp3").arg(root, album).arg(i, 2, 10, QChar('0')));
        const QString script =
            "import sys\nfrom mutagen.id3 import ID3\nfor f in sys.argv[1:]:\n"
            "    t = ID3(f)\n    print(t['TRCK'].text[0], '|', t['TALB'].text[0])\n";
        QString error;
        const std::optional<QByteArray> out = RunPython(script, files, &error);
        EXPECT_TRUE(out.has_value()) << error.toStdString();
        return QString::fromUtf8(out.value_or("")).split('\n', Qt::SkipEmptyParts);
    };
    QStringList odd;
    for (const char* track : {"0", "1/5", "1", "2/5", "4/5", "5/5"})
        odd.append(track);
    QStringList set;
    for (int t = 1; t <= 120; ++t)
        set.append(QString("%1/120").arg(t));
    for (const QStringList& tracks : {odd, set}) {
        const QString album = QString("Numbers %1").arg(tracks.size());
        SCOPED_TRACE(album.toStdString());
        addAlbum(album, int(tracks.size()), tracks);
        QStringList before;
        for (const QString& track : tracks)
            before.append(track + " | " + album);
        ASSERT_EQ(read(album, tracks.size()), before);
        open(album);
        window.TextAlbum->setText(album + " (Remastered)");
        window.CommandOK->click();
        ASSERT_EQ(window.Written.size(), tracks.size());
        EXPECT_EQ(read(album, tracks.size()).join(',').toStdString(),
                  before.join(',').replace(album, album + " (Remastered)").toStdString());
    }
    // A move shown is a move written.
    open("Numbers 6 (Remastered)");
    EXPECT_EQ(entryTitles(), (QStringList{"Song 1", "Song 2", "Song 3", "Song 4", "Song 5", "Song 6"}));
    window.TextSong_GotFocus(4);
    window.CommandDown->click();
    QStringList labels;
    for (int r = 0; r < 6; ++r)
        labels.append(window.LabelNumber[size_t(r)]->text());
    EXPECT_EQ(labels.join(',').toStdString(), "01,02,03,04,05,06");
    window.CommandOK->click();
    EXPECT_EQ(read("Numbers 6", 6).join(',').remove(" | Numbers 6 (Remastered)").toStdString(),
              "01,02/5,03,04/5,06,5/5");

    // A track text longer than the list keeps of it shows whole, and the album takes it in its
    // order: record sides by their text, not all alike as "Side".
    addAlbum("Sides", 4, {"Side B1", "Side A2", "Side A1", "10 of 12"});
    open("Sides");
    EXPECT_EQ(entryTitles(), (QStringList{"Song 4", "Song 3", "Song 2", "Song 1"}));
    labels.clear();
    for (int r = 0; r < 4; ++r)
        labels.append(window.LabelNumber[size_t(r)]->text());
    EXPECT_EQ(labels.join(',').toStdString(), "10 of 12,Side A1,Side A2,Side B1");
}

// A disc numbered 1, 2 and 3 beside a track without a number: the track keeps none, its row and
// its cover without one, and an OK that changes only the album writes it none, so that no two
// tracks of the disc are track 1. A file without TRCK gets none, and a lame rip with an ID3v1.0
// trailer alone keeps it ID3v1.0, its comment of 30 characters whole.
TEST_F(AlbumDialog, ATrackWithoutANumberBesideNumberedOnesKeepsNone)
{
    SONGDECK_REQUIRE_TOOLS("mutagen", "sox", "lame");
    const QString comment = "A comment of thirty characters";
    ASSERT_EQ(comment.size(), 30);
    const struct {
        const char* name;
        bool v10;  // an ID3v1.0 trailer alone, by lame; else an ID3v2.3 tag without TRCK, by mutagen
    } kinds[] = {{"no TRCK", false}, {"an ID3v1.0 trailer alone", true}};
    int n = 0;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString album = QString("Loose Ends %1").arg(++n);
        const QString folder = root + "/" + album;
        const auto tag = [&](const QString& file, const QString& title, const QString& track) {
            return WriteTagWithMutagen(
                file,
                QString("tags.add(TPE1(encoding=0, text='Band'))\n"
                        "tags.add(TALB(encoding=0, text='%1'))\n"
                        "tags.add(TIT2(encoding=0, text='%2'))\n")
                        .arg(album, title)
                    + (track.isEmpty() ? QString() : QString("tags.add(TRCK(encoding=0, text='%1'))\n").arg(track)));
        };
        TrackSpec s;
        s.frames = 4;
        QStringList files;
        for (int t = 1; t <= 3; ++t) {
            files.append(WriteTrack(QString("%1/song%2-%3.mp3").arg(folder).arg(n).arg(t), s));
            ASSERT_TRUE(tag(files.last(), QString("Song %1").arg(t), QString::number(t)));
        }
        const QString loose = QString("%1/loose%2.mp3").arg(folder).arg(n);
        if (kind.v10) {
            QTemporaryDir scratch;
            const QString wav = scratch.filePath("tone.wav");
            QString error;
            ASSERT_TRUE(RunTool("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "1", "sine", "440"}, &error))
                << error.toStdString();
            ASSERT_TRUE(RunTool("lame",
                                {"--quiet", "--cbr", "-b", "128", "--id3v1-only", "--space-id3v1", "--ta", "Band",
                                 "--tl", album, "--tt", "Loose", "--tc", comment, wav, loose},
                                &error))
                << error.toStdString();
        } else {
            ASSERT_TRUE(tag(WriteTrack(loose, s), "Loose", QString()));
        }
        files.append(loose);
        lib.DirectoryScan(folder);
        const QByteArray trailer = ReadAll(loose).right(128);
        if (kind.v10) {
            ASSERT_TRUE(trailer.startsWith("TAG"));
            ASSERT_EQ(trailer.mid(97, 30), comment.toLatin1());
        }

        std::vector<int> rows;
        for (const QString& file : files)
            rows.push_back(rowOf(QFileInfo(file).fileName()));
        open(QString(), rows);
        QStringList labels;
        for (int r = 0; r < 4; ++r)
            labels.append(window.TextSong[size_t(r)]->text() + " " + window.LabelNumber[size_t(r)]->text());
        EXPECT_EQ(labels.join(',').toStdString(), "Loose ,Song 1 1,Song 2 2,Song 3 3");
        EXPECT_EQ(window.ComboCover->itemText(1), QString("Track \"%1\" Cover").arg(QFileInfo(loose).fileName()));
        window.TextAlbum->setText(album + " (Remastered)");
        window.CommandOK->click();

        ASSERT_EQ(window.Written.size(), 4);
        QStringList tracks;
        for (const QString& file : files) {
            const auto frames = MutagenFrames(file);
            tracks.append(frames.contains("TRCK") ? FrameText(frames, "TRCK") : "none");
            EXPECT_EQ(FrameText(frames, "TALB"), album + " (Remastered)");
        }
        EXPECT_EQ(tracks.join(',').toStdString(), "1,2,3,none");
        if (kind.v10) {
            // No zero byte and track in place of the comment's last two characters.
            EXPECT_EQ(ReadAll(loose).right(128).mid(97, 30), trailer.mid(97, 30));
        }
    }
}

// A compilation whose tracks carry their own genres and years (Rock, Jazz, Pop, Rock; 1991, 1995,
// 2003, 1991), tagged by mutagen in both tags: none of them is the album's, the genre and year
// boxes show that each track keeps its own, and an OK that changes only the album keeps every
// track's TCON, trailer genre byte and year as they were. A genre picked, or a year typed, goes
// to every track.
TEST_F(AlbumDialog, TracksOfGenresAndYearsOfTheirOwnKeepThemUnlessTheAlbumGivesOne)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const QStringList genres = {"Rock", "Jazz", "Pop", "Rock"};
    const QStringList years = {"1991", "1995", "2003", "1991"};
    const std::string read = "Rock 17 1991 1991,Jazz 8 1995 1995,Pop 13 2003 2003,Rock 17 1991 1991";
    const struct {
        const char* edit;
        std::function<void(SuperTagging&)> apply;
        std::string written;  // each track's TCON, trailer genre byte, TYER and trailer year
    } cases[] = {
        {"the album alone", [](SuperTagging&) {}, read},
        {"a genre picked",
         [](SuperTagging& w) {
             w.Combo_Genre->setCurrentIndex(8);  // "Jazz"
             w.Combo_Genre_Click();
             EXPECT_EQ(w.TextGenre->placeholderText(), "");
         },
         "Jazz 8 1991 1991,Jazz 8 1995 1995,Jazz 8 2003 2003,Jazz 8 1991 1991"},
        {"a year typed", [](SuperTagging& w) { w.TextYear->setText("1999"); },
         "Rock 17 1999 1999,Jazz 8 1999 1999,Pop 13 1999 1999,Rock 17 1999 1999"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        const QString album = QString("Compilation %1").arg(++n);
        QStringList files;
        for (int i = 0; i < 4; ++i) {
            TrackSpec s;
            s.frames = 4;
            files.append(WriteTrack(QString("%1/%2/track%3.mp3").arg(root, album).arg(i + 1), s));
            ASSERT_TRUE(WriteTagWithMutagen(files.last(), QString("tags.add(TPE1(encoding=0, text='Band'))\n"
                                                                  "tags.add(TALB(encoding=0, text='%1'))\n"
                                                                  "tags.add(TIT2(encoding=0, text='Song %2'))\n"
                                                                  "tags.add(TRCK(encoding=0, text='%2'))\n"
                                                                  "tags.add(TYER(encoding=0, text='%3'))\n"
                                                                  "tags.add(TCON(encoding=0, text='%4'))\n"
                                                                  "save_args.update(v1=2)\n")
                                                              .arg(album)
                                                              .arg(i + 1)
                                                              .arg(years[i], genres[i])));
        }
        lib.DirectoryScan(root + "/" + album);
        const auto held = [&] {
            QStringList tracks;
            for (const QString& file : files) {
                const auto frames = MutagenFrames(file);
                tracks.append(QString("%1 %2 %3 %4")
                                  .arg(FrameText(frames, "TCON"))
                                  .arg(quint8(ReadAll(file).back()))
                                  .arg(FrameText(frames, "TYER"), MutagenV1(file).value("TDRC")));
            }
            return tracks.join(',').toStdString();
        };
        ASSERT_EQ(held(), read);

        open(album);
        EXPECT_EQ(window.TextGenre->text(), "");
        EXPECT_EQ(window.TextGenre->placeholderText(), "each track keeps its own");
        EXPECT_EQ(window.Combo_Genre->currentIndex(), -1);
        EXPECT_EQ(window.TextYear->text(), "");
        EXPECT_EQ(window.TextYear->placeholderText(), "each track keeps its own");
        window.TextAlbum->setText(album + " (Remastered)");
        c.apply(window);
        window.CommandOK->click();
        ASSERT_EQ(window.Written.size(), 4);
        EXPECT_EQ(held(), c.written);
        EXPECT_EQ(FrameText(MutagenFrames(files[1]), "TALB"), album + " (Remastered)");
    }
}

// What the ID3v1 trailer holds and the ID3v2.3 tag lacks. An old rip re-tagged with artist,
// album and title alone keeps its track 7 and year 2001 in the trailer: the dialog shows them and
// an OK that changes only the album writes them into both tags, as it keeps them in a track with
// a trailer alone (a lame rip). The genre: left as the dialog shows it, a track whose own genre it
// is keeps its trailer's byte as read, whatever it is (17 "Rock" beside TCON "Indie Rock", another
// program's 148 or 191); a genre picked goes as picked, "Unknown" and one typed as none (255). A
// trailer's genre shows where the tag has none, "Pop" for 13, and a byte the list cannot name as
// the reference "(148)" other programs name it by, written so into the ID3v2.3 tag.
TEST_F(AlbumDialog, TheTrailerGivesWhatTheTagLacksAndKeepsItsGenreByteUnlessAGenreIsPicked)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    enum class Pick { Left, Unknown, Pop, Typed };
    const char* const trailerOnly = "";  // no ID3v2 tag at all
    const struct {
        const char* tcon;  // nullptr: none
        quint8 byte;
        Pick pick;
        quint8 written;
        const char* shown;  // the dialog's genre
    } cases[] = {
        {"Indie Rock", 17, Pick::Left, 17, "Indie Rock"},   {"Indie Rock", 148, Pick::Left, 148, "Indie Rock"},
        {"Indie Rock", 191, Pick::Left, 191, "Indie Rock"}, {"Rock", 17, Pick::Left, 17, "Rock"},
        {nullptr, 191, Pick::Left, 191, "(191)"},           {"Indie Rock", 191, Pick::Unknown, 255, "Indie Rock"},
        {"Rock", 17, Pick::Unknown, 255, "Rock"},           {nullptr, 148, Pick::Unknown, 255, "(148)"},
        {nullptr, 148, Pick::Left, 148, "(148)"},           {nullptr, 13, Pick::Left, 13, "Pop"},
        {"Indie Rock", 17, Pick::Pop, 13, "Indie Rock"},    {"Indie Rock", 17, Pick::Typed, 255, "Indie Rock"},
        {trailerOnly, 13, Pick::Left, 13, "Pop"},           {trailerOnly, 12, Pick::Left, 12, "Other"},
        {trailerOnly, 0, Pick::Left, 0, "Blues"},           {trailerOnly, 79, Pick::Left, 79, "Hard Rock"},
        {trailerOnly, 191, Pick::Left, 191, "(191)"},       {trailerOnly, 255, Pick::Left, 255, "Unknown"},
        {trailerOnly, 13, Pick::Unknown, 255, "Pop"},       {trailerOnly, 79, Pick::Pop, 13, "Hard Rock"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QString("genre%1.mp3").arg(++n);
        SCOPED_TRACE(name.toStdString());
        TrackSpec s;
        s.album = QString("Genres %1").arg(n);
        s.frames = 4;
        const QString file = WriteTrack(root + "/Genres/" + name, s);
        if (c.tcon == trailerOnly) {
            WriteAll(file, CbrStream(FrameSpec{}, 4));
        } else {
            ASSERT_TRUE(WriteTagWithMutagen(
                file, QString("tags.add(TPE1(encoding=0, text='Artist'))\n"
                              "tags.add(TALB(encoding=0, text='%1'))\n"
                              "tags.add(TIT2(encoding=0, text='Title'))\n")
                              .arg(s.album)
                          + (c.tcon ? QString("tags.add(TCON(encoding=0, text='%1'))\n").arg(c.tcon) : QString())));
        }
        Id3v1Spec v1;
        v1.title = "Title";
        v1.artist = "Artist";
        v1.album = s.album.toLatin1();
        v1.year = "2001";
        v1.track = 7;
        v1.genre = c.byte;
        WriteAll(file, ReadAll(file) + Id3v1Trailer(v1));
        lib.DirectoryScan(root + "/Genres");

        open(QString(), {rowOf(name)});
        EXPECT_EQ(window.TextGenre->text(), c.shown);
        // A name of the list (compared exactly) is chosen there; any other text is the user's own.
        const int listed = int(GenreList().mid(0, GenreUnknown).indexOf(c.shown));
        EXPECT_EQ(window.Combo_Genre->currentIndex(), listed >= 0 ? listed : GenreUserDefined);
        EXPECT_EQ(window.TextArtist->text(), "Artist");
        EXPECT_EQ(window.TextAlbum->text(), s.album);
        EXPECT_EQ(window.TextSong[0]->text(), "Title");
        EXPECT_EQ(window.LabelNumber[0]->text(), "7");
        EXPECT_EQ(window.TextYear->text(), "2001");
        const QString album = s.album + " II";
        window.TextAlbum->setText(album);
        switch (c.pick) {
        case Pick::Left:
            window.TextGenre_Change();  // as the box losing the focus calls it
            break;
        case Pick::Unknown:
        case Pick::Pop:
            window.Combo_Genre->setCurrentIndex(c.pick == Pick::Pop ? 13 : GenreUnknown);
            window.Combo_Genre_Click();
            break;
        case Pick::Typed:
            window.TextGenre->setText("Shoegaze");
            break;
        }
        window.CommandOK->click();
        ASSERT_EQ(window.Written.size(), 1);
        EXPECT_EQ(quint8(ReadAll(file).back()), c.written);
        const auto frames = MutagenFrames(file);
        if (c.pick == Pick::Left && QString(c.shown) != "Unknown") {
            EXPECT_EQ(FrameText(frames, "TCON"), c.shown);
        }
        EXPECT_EQ(FrameText(frames, "TIT2"), "Title");
        EXPECT_EQ(FrameText(frames, "TPE1"), "Artist");
        EXPECT_EQ(FrameText(frames, "TALB"), album);
        EXPECT_EQ(FrameText(frames, "TRCK"), "7");
        EXPECT_EQ(FrameText(frames, "TYER"), "2001");
        const QHash<QString, QString> trailer = MutagenV1(file);
        EXPECT_EQ(trailer.value("TIT2"), "Title");
        EXPECT_EQ(trailer.value("TALB"), album);
        EXPECT_EQ(trailer.value("TRCK"), "7");
        EXPECT_EQ(trailer.value("TDRC"), "2001");
    }
}

// What a box does not show at a text's ends stays as the files hold it through an OK that changes
// only the year: an album ending in a tab (longer than the list keeps it, so the header's is the
// file's own), an artist and titles beginning or ending in a no-break space, under the album's
// artist or each track's own (various artists). A track whose own album or artist differs from
// the header only there keeps its own; a track of another album takes the header as shown. A
// header typed goes to every track as typed (the album without its tab too), without the blanks
// at its ends, as the panels write a text.
TEST_F(AlbumDialog, TextsLeftAsShownKeepWhatTheBoxesDoNotShowAtTheirEnds)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const QString album = "'Long Album ' + ''.join(chr(97 + i % 26) for i in range(110))";
    const struct {
        QString artist, album, title;  // Python expressions
    } tracks[] = {
        {"'\\u00a0Singer'", album + " + '\\t'", "'Intro\\u00a0'"},
        {"'Singer\\u00a0'", album, "'\\u00a0Middle'"},
        {"'Singer'", album + " + '\\t'", "'Outro'"},
        {"'Other Singer'", "'Other Album'", "'\\tTabbed'"},
    };
    enum class Header { Left, VariousArtists, Typed };
    int n = 0;
    for (const Header header : {Header::Left, Header::VariousArtists, Header::Typed}) {
        SCOPED_TRACE(int(header));
        const QString folder = root + QString("/Ends %1").arg(++n);
        QStringList files;
        std::vector<int> at;
        for (int i = 0; i < 4; ++i) {
            TrackSpec s;
            s.frames = 4;
            files.append(WriteTrack(QString("%1/ends%2-%3.mp3").arg(folder).arg(n).arg(i + 1), s));
            ASSERT_TRUE(WriteTagWithMutagen(files.last(), QString("tags.add(TPE1(encoding=0, text=%1))\n"
                                                                  "tags.add(TALB(encoding=0, text=%2))\n"
                                                                  "tags.add(TIT2(encoding=0, text=%3))\n"
                                                                  "tags.add(TRCK(encoding=0, text='%4'))\n")
                                                              .arg(tracks[i].artist, tracks[i].album, tracks[i].title)
                                                              .arg(i + 1)));
        }
        lib.DirectoryScan(folder);
        std::vector<QHash<QString, QJsonObject>> before;
        for (const QString& file : files) {
            before.push_back(MutagenFrames(file));
            at.push_back(rowOf(QFileInfo(file).fileName()));
        }
        ASSERT_EQ(FrameText(before[0], "TALB").size(), 122);
        ASSERT_TRUE(FrameText(before[0], "TALB").endsWith('\t'));
        open(QString(), at);
        EXPECT_EQ(window.TextAlbum->text(), FrameText(before[0], "TALB"));
        EXPECT_EQ(window.TextArtist->text(), FrameText(before[0], "TPE1"));
        window.TextYear->setText("1999");
        if (header == Header::VariousArtists)
            window.CheckVA->click();
        if (header == Header::Typed) {
            window.TextArtist->setText(QString::fromUtf8("  Band\u00a0 "));
            window.TextAlbum->setText(FrameText(before[1], "TALB") + " ");  // the tab typed away
        }
        window.CommandOK->click();

        ASSERT_EQ(window.Written.size(), 4);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i + 1);
            const auto after = MutagenFrames(files[i]);
            const auto own = [&](const char* id) { return FrameText(before[size_t(i)], id); };
            const auto shown = [&](const char* id) { return i < 3 ? own(id) : FrameText(before[0], id); };
            EXPECT_EQ(FrameText(after, "TYER"), "1999");
            EXPECT_EQ(FrameText(after, "TIT2"), own("TIT2"));
            switch (header) {
            case Header::Left:
                EXPECT_EQ(FrameText(after, "TPE1"), shown("TPE1"));
                EXPECT_EQ(FrameText(after, "TALB"), shown("TALB"));
                break;
            case Header::VariousArtists:
                EXPECT_EQ(FrameText(after, "TPE1"), own("TPE1"));
                EXPECT_EQ(FrameText(after, "TALB"), shown("TALB"));
                break;
            case Header::Typed:
                EXPECT_EQ(FrameText(after, "TPE1"), QString::fromUtf8("Band\u00a0"));
                EXPECT_EQ(FrameText(after, "TALB"), FrameText(before[1], "TALB"));
                break;
            }
        }
    }
}
