// The tag editor panels of the main window on a real library: showing a track, the ID3v2.3 and
// ID3v1.1 Writes with the list, database, thumbnail and playlist rows following, the copies between
// the panels, and the keys of the list and the fields.
#include "StartedBase.h"

#include "common/SharedTables.h"
#include "library/CoverPicture.h"
#include "library/LibraryRow.h"
#include "playback/PlayerControls.h"
#include "playback/PlaylistModel.h"
#include "playback/frmPlayCover.h"
#include "support/LibraryFixtures.h"
#include "support/Mp3Fixtures.h"
#include "support/MutagenTags.h"
#include "tagedit/CoverArt.h"
#include "tagedit/FilenameTag.h"
#include "tagedit/SuperTagging.h"
#include "tagedit/TagEditState.h"
#include "tagengine/Id3Records.h"

#include <sys/stat.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTreeView>

using namespace songdeck;
using namespace songdeck::frame;
namespace MessageScript = platform::MessageScript;
namespace DialogScript = platform::DialogScript;
using platform::MsgAnswer;

namespace {

const QString Tagged = "01 Opening.mp3";
const QString Untagged = "untagged.mp3";
const QString V1Only = "v1only.mp3";

// Builds the audio that every fixture track carries: twelve frames of the default frame spec.
// makeLibrary's s.frames = 12 matches it, and the Write test expects TFRM "12" and a file that
// still ends with this audio and the trailer.
QByteArray Audio()
{
    return test::CbrStream(test::FrameSpec{}, 12);
}

// Reduces the recorded message boxes to their titles, so a whole sequence such as {"MP3-scan
// report", "Library update error"} can be checked in one assertion. No boxes gives an empty list.
QStringList Titles(const QList<platform::MessageRecord>& boxes)
{
    QStringList titles;
    for (const auto& b : boxes)
        titles.append(b.title);
    return titles;
}

// QPixmap has no equality of its own, so both pictures are turned into QImage and compared by
// their pixels.
bool SameImage(const QPixmap& a, const QPixmap& b)
{
    return a.toImage() == b.toImage();
}

// Adds library helpers to the started main window. Every helper that builds a path or finds a row
// depends on root, which only makeLibrary sets, so makeLibrary must run before any of them.
class TagPanels : public test::StartedBase {
protected:
    // A tagged track with a cover and an ID3v1.1 trailer, a second track of the same album, a
    // track with an ID3v1.1 trailer only and one without any tag, as a library opened at root.
    void makeLibrary(const QString& at)
    {
        // Set first, because path() builds every fixture path from it, and the failed-write test
        // reads root after this call.
        root = at;
        test::TrackSpec s;
        s.artist = "Artist One";
        s.album = "First";
        s.title = "Opening";
        s.track = "07";
        s.genre = "Rock";
        s.frames = 12;  // the audio of Audio()
        // Only the first track gets a cover, so its panel shows a picture other than the default
        // one, while the untagged track shows the default.
        s.cover = test::CoverJpeg(80, 4);
        QDir().mkpath(root + "/Artist One/First");
        // The ID3v2 tag, then the audio, then an ID3v1.1 trailer, so both panels have values to
        // show for this one file.
        test::WriteAll(root + "/Artist One/First/" + Tagged, test::TrackBytes(s) + test::SampleId3v1Trailer());
        // The second track reuses the spec with the same artist and album, a new title, track "8"
        // and no cover.
        s.title = "Closing";
        s.track = "8";
        s.cover.clear();
        test::WriteTrack(root + "/Artist One/First/02 Closing.mp3", s);
        QDir().mkpath(root + "/Loose");
        test::WriteAll(root + "/Loose/" + Untagged, Audio());
        test::WriteAll(root + "/Loose/" + V1Only, Audio() + test::SampleId3v1Trailer());
        // The answer is queued before the menu item is triggered, because the open command asks
        // for the folder through the dialog script.
        DialogScript::QueueAnswer({root});
        base->MenuItem("mnu_Library_Open")->trigger();
        // An ASSERT in a void helper only leaves the helper. Four rows means each of the four
        // files was scanned in.
        ASSERT_EQ(base->LibraryModel->rowCount(), 4);
    }
    QString path(const QString& file) const
    {
        // Maps a file name to its folder. For example, "v1only.mp3" gives root +
        // "/Loose/v1only.mp3", and any other name, "02 Closing.mp3" included, goes under "Artist
        // One/First".
        return root + (file == Untagged || file == V1Only ? "/Loose/" : "/Artist One/First/") + file;
    }
    // A linear scan in the list's current order that returns the first row with that file name, or
    // -1. The position changes when the list is re-sorted.
    int rowOf(const QString& file) const
    {
        const library::LibraryListModel& list = ctx->Library.List();
        for (int i = 0; i < list.Count(); ++i)
            if (list.Row(i).FileName == file)
                return i;
        return -1;
    }
    // Returns a reference into the list, which a later change to the list can alter. Tests that
    // need the old values take a copy instead (otherRow, displaced, rowBefore).
    const library::LibraryRow& row(const QString& file) const { return ctx->Library.List().Row(rowOf(file)); }
    void makeCurrent(const QString& file)
    {
        // Moves the current index without running the click handler, so the panels keep the track
        // they showed. The re-sort test depends on this.
        base->MP3_List->setCurrentIndex(base->LibraryModel->index(rowOf(file), 0));
    }
    void show(const QString& file)
    {
        makeCurrent(file);
        // A current index plus the click handler together stand in for a user's click on the row.
        base->MP3_List_Click();
    }
    // The database rows by ID, as the library's table holds them now.
    QHash<qint64, library::LibraryRow> tableRows()
    {
        QHash<qint64, library::LibraryRow> rows;
        // ReadAll calls the lambda once for each stored row. Keying the rows by ID lets tests
        // compare them whatever their order in the table.
        ctx->Library.Database().ReadAll([&](library::LibraryRow& r) { rows.insert(r.ID, r); });
        return rows;
    }
    void chooseGenre(int position)
    {
        // Setting the index from code does not run the panel's handler, so the handler is called
        // explicitly after it.
        base->Tag2_Combo_Genre->setCurrentIndex(position);
        base->Tag2_Combo_Genre_Click();
    }

    QString root;
};

}  // namespace

TEST_F(TagPanels, EveryGenreNameReadsWholeInTheGenreLists)
{
    Base& w = start();
    w.show();
    // Lets the shown window lay out and polish its widgets before any width is measured.
    QCoreApplication::processEvents();
    QString longest;
    // Finds the genre name with the greatest pixel width in the combo's font. Ties keep the
    // earlier name.
    for (const QString& name : GenreList())
        if (w.Tag2_Combo_Genre->fontMetrics().horizontalAdvance(name)
            > w.Tag2_Combo_Genre->fontMetrics().horizontalAdvance(longest))
            longest = name;
    for (QComboBox* box : {w.Tag2_Combo_Genre, w.Tag1_Combo_Genre}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Selects that name, so the style computes the edit field for the box as it shows the
        // widest entry.
        box->setCurrentIndex(int(GenreList().indexOf(longest)));
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        // The style's edit-field rectangle is the room left for text once the frame and arrow are
        // taken out, so it is what must fit the name.
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(longest)) << longest.toStdString();
        // Geometry is relative to the parent, so this checks that the box lies wholly within its
        // panel's rectangle.
        EXPECT_TRUE(box->parentWidget()->rect().contains(box->geometry()));  // and inside its panel
    }
}

TEST_F(TagPanels, EveryWindowShowsTheOneDefaultCover)
{
    Base& w = start();
    // The cover window is loaded first, so its image has been set before it is compared.
    w.PlayCoverWindow().Load();
    const QImage cover = library::DefaultCoverPicture().toImage();
    const std::pair<const char*, QPixmap> shown[] = {
        {"the ID3v2.3 panel", w.Cover_Tag->pixmap()},
        {"the player's default", w.PlayerPanel->DefaultCover->pixmap()},
        {"the player", w.PlayerPanel->Cover_Play->pixmap()},
        {"the cover window", w.PlayCoverWindow().Image1->pixmap()},
        {"the album dialog", w.SuperTaggingWindow()->TagCover->pixmap()},
        {"the file-name tagger", w.FilenameTagWindow()->FT_Cover_Tag->pixmap()},
    };
    // Each picture is compared as an image against the one default cover. The label names the
    // failing place.
    for (const auto& [where, picture] : shown)
        EXPECT_EQ(picture.toImage(), cover) << where;
}

TEST_F(TagPanels, ATaggedAnUntaggedAndAV1OnlyTrackAreShown)
{
    Base& w = start();
    makeLibrary(home.path() + "/Music");

    show(Tagged);
    EXPECT_EQ(w.Tag2_Text_Artist->text(), "Artist One");
    EXPECT_EQ(w.Tag2_Text_Album->text(), "First");
    EXPECT_EQ(w.Tag2_Text_Title->text(), "Opening");
    EXPECT_EQ(w.Tag2_Text_Track->text(), "7");  // without its leading zero
    EXPECT_EQ(w.Tag2_Text_Year->text(), "2001");
    EXPECT_EQ(w.Tag2_Combo_VA->currentText(), "No");
    // Position 17 of the genre list, which the next line expects to read "Rock".
    EXPECT_EQ(w.Tag2_Combo_Genre->currentIndex(), 17);
    EXPECT_EQ(w.Tag2_Text_Genre->text(), "Rock");
    // A genre picked from the list leaves its text box disabled. Only the user-defined entry opens
    // it, as the keys test shows.
    EXPECT_FALSE(w.Tag2_Text_Genre->isEnabled());
    EXPECT_EQ(w.Tag2_Text_Comment->text(), tagengine::DefaultTagComment);
    EXPECT_FALSE(w.Tag2_Text_Time->isEnabled());
    EXPECT_FALSE(SameImage(w.Cover_Tag->pixmap(), library::DefaultCoverPicture()));
    EXPECT_EQ(w.Tag1_Text_Artist->text(), "V1 Artist");
    EXPECT_EQ(w.Tag1_Text_Album->text(), "V1 Album");
    EXPECT_EQ(w.Tag1_Text_Title->text(), "V1 Title");
    EXPECT_EQ(w.Tag1_Text_Year->text(), "1998");
    EXPECT_EQ(w.Tag1_Text_Track->text(), "3");
    EXPECT_EQ(w.Tag1_Combo_Genre->currentIndex(), 8);
    EXPECT_EQ(w.Tag1_Text_Comment->text(), "V1 comment");
    EXPECT_TRUE(w.labSize->text().startsWith("Size: ")) << w.labSize->text().toStdString();
    // TagPanelIndex is one-based. A track at list position 2, for example, gives 3.
    EXPECT_EQ(ctx->TagEdit.TagPanelID, row(Tagged).ID);
    EXPECT_EQ(ctx->TagEdit.TagPanelIndex, rowOf(Tagged) + 1);
    EXPECT_EQ(ctx->TagEdit.TagPanelFile, Tagged);

    show(Untagged);
    // An untagged file shows these placeholder values, and its genre falls back to GenreUnknown.
    EXPECT_EQ(w.Tag2_Text_Artist->text(), "Unknown Artist");
    EXPECT_EQ(w.Tag2_Text_Album->text(), "Unknown Album");
    EXPECT_EQ(w.Tag2_Text_Title->text(), "Unknown Title");
    EXPECT_EQ(w.Tag2_Text_Track->text(), "0");
    EXPECT_EQ(w.Tag2_Text_Year->text(), "");
    EXPECT_EQ(w.Tag2_Text_Genre->text(), "Unknown");
    EXPECT_EQ(w.Tag2_Combo_Genre->currentIndex(), GenreUnknown);
    EXPECT_TRUE(SameImage(w.Cover_Tag->pixmap(), library::DefaultCoverPicture()));
    EXPECT_EQ(w.Tag1_Text_Artist->text(), "");
    EXPECT_EQ(w.Tag1_Text_Track->text(), "0");
    EXPECT_EQ(w.Tag1_Combo_Genre->currentIndex(), 0);
    EXPECT_TRUE(w.labSize->text().startsWith("Size: "));

    show(V1Only);
    EXPECT_EQ(w.Tag1_Text_Artist->text(), "V1 Artist");
    EXPECT_EQ(w.Tag2_Text_Artist->text(), "Unknown Artist");
    // Showing the three tracks raised no box. The only one recorded is the report from opening the
    // library.
    EXPECT_TRUE(MessageScript::Shown().size() == 1);  // the scan report only

    // A row whose file is gone says so and leaves the panels as they are; no current row: nothing.
    QFile::remove(path(Untagged));
    show(Untagged);
    EXPECT_EQ(MessageScript::Shown().last().title, "File not found");
    EXPECT_EQ(MessageScript::Shown().last().text, path(Untagged));
    // Both the panels and TagPanelFile still describe V1Only, the last track shown successfully.
    EXPECT_EQ(w.Tag1_Text_Artist->text(), "V1 Artist");
    EXPECT_EQ(ctx->TagEdit.TagPanelFile, V1Only);
    // With no current row, the click handler does nothing: the box count stays at the scan report
    // plus "File not found".
    w.MP3_List->setCurrentIndex({});
    w.MP3_List_Click();
    EXPECT_EQ(MessageScript::Shown().size(), 2);
    EXPECT_EQ(ctx->TagEdit.TagPanelFile, V1Only);
}

TEST_F(TagPanels, ARowWhoseFileIsAFifoIsToldAndLeavesThePanelsAsTheyAre)
{
    Base& w = start();
    makeLibrary(home.path() + "/Music");
    // V1Only is shown first, so there is an earlier state that the refused show must leave
    // untouched.
    show(V1Only);
    // The file is removed so that the named pipe can take its path.
    ASSERT_TRUE(QFile::remove(path(Untagged)));
    test::Fifo fifo(path(Untagged));

    show(Untagged);
    EXPECT_EQ(MessageScript::Shown().last().title, "Not a file");
    EXPECT_EQ(MessageScript::Shown().last().text, path(Untagged));
    EXPECT_EQ(w.Tag1_Text_Artist->text(), "V1 Artist");
    EXPECT_EQ(ctx->TagEdit.TagPanelFile, V1Only);
    EXPECT_FALSE(fifo.Tripped());
}

TEST_F(TagPanels, AWriteChangesTheFileAndItsListDatabaseThumbnailAndPlaylistRows)
{
    Base& w = start();
    makeLibrary(home.path() + "/Music");
    const QString track = path(Tagged);
    // Add_To_PlayList takes the library index one-based, hence position + 1.
    w.Add_To_PlayList(track, rowOf(Tagged) + 1);
    w.Add_To_PlayList(track, rowOf(Tagged) + 1);  // listed twice: the first entry follows
    // The ID is kept to find the track's table row after the Write changes its values.
    const qint64 id = row(Tagged).ID;
    const QString otherAlbumTrack = path("02 Closing.mp3");
    // Copied before the Write so the other track's row can be checked as unchanged.
    const library::LibraryRow otherRow = row("02 Closing.mp3");

    show(Tagged);
    // Greek text checks that non-Latin-1 characters reach the ID3v2.3 frames and the rows.
    const QString greek = QStringLiteral("Μίκης Θεοδωράκης");
    w.Tag2_Text_Artist->setText(greek);
    w.Tag2_Text_Album->setText("Second");
    w.Tag2_Text_Title->setText("Ζορμπάς");
    // Written as "03", expected back as "3": the leading zero is dropped.
    w.Tag2_Text_Track->setText("03");
    w.Tag2_Text_Year->setText("1999");
    // VA position 1 is expected as "Yes" in TPE2 and in the row.
    w.Tag2_Combo_VA->setCurrentIndex(1);
    chooseGenre(8);
    EXPECT_EQ(w.Tag2_Text_Genre->text(), "Jazz");
    // An empty comment is written as ProductTagComment, as the COMM check below shows.
    w.Tag2_Text_Comment->setText("");
    const QString picture = home.path() + "/New Cover.JPG";
    const QByteArray cover = test::CoverJpeg(120, 11);
    test::WriteAll(picture, cover);
    // The picture's path is queued before the click, because the cover button asks for a file
    // through the dialog script.
    DialogScript::QueueAnswer({picture});
    w.CommandCover->click();
    EXPECT_FALSE(SameImage(w.Cover_Tag->pixmap(), library::DefaultCoverPicture()));
    w.Command_Write_Tag2->click();
    // Only the scan report was shown: the Write raised no box.
    ASSERT_EQ(Titles(MessageScript::Shown()), QStringList{"MP3-scan report"});

    const auto frames = test::MutagenFrames(track);
    const std::pair<const char*, QString> expected[] = {
        {"TPE1", greek}, {"TALB", "Second"}, {"TIT2", QStringLiteral("Ζορμπάς")},
        {"TRCK", "3"},   {"TYER", "1999"},   {"TCON", "Jazz"},
        {"TPE2", "Yes"}, {"TFRM", "12"}};
    for (const auto& [frame, text] : expected)
        EXPECT_EQ(frames[frame]["text"].toString(), text) << frame;
    EXPECT_EQ(frames["COMM"]["text"].toString(), tagedit::ProductTagComment);
    // The JSON from the Mutagen reader holds APIC data as base64. Decoded, it must equal the new
    // cover's exact bytes.
    EXPECT_EQ(QByteArray::fromBase64(frames["APIC"]["data"].toString().toLatin1()), cover);
    // The rewrite keeps the audio and the ID3v1.1 trailer byte for byte after the new tag.
    EXPECT_TRUE(test::ReadAll(track).endsWith(Audio() + test::SampleId3v1Trailer()));

    // The row of the track, found by its ID, in the list and in the table.
    const library::LibraryRow& r = row(Tagged);
    EXPECT_EQ(r.ID, id);
    EXPECT_EQ(r.Artist, greek);
    EXPECT_EQ(r.Album, "Second");
    EXPECT_EQ(r.Track, "3");
    EXPECT_EQ(r.Year, "1999");
    EXPECT_EQ(r.Genre, "Jazz");
    EXPECT_EQ(r.VA, "Yes");
    EXPECT_EQ(r.Time, w.Tag2_Text_Time->text());
    EXPECT_FALSE(r.Time.isEmpty());
    // The row's FileLength is the file's new size after the Write, in decimal.
    EXPECT_EQ(r.FileLength, QString::number(QFileInfo(track).size()));
    library::LibraryRow stored = tableRows().value(id);
    // The table row found by ID must equal the list row in every field, and the other track's row
    // is unchanged in both.
    EXPECT_EQ(stored, r);
    EXPECT_EQ(tableRows().value(otherRow.ID), otherRow);
    EXPECT_EQ(row("02 Closing.mp3"), otherRow);

    // The new album's thumbnail, made from the new cover.
    library::ThumbnailCache& thumbnails = ctx->Library.Thumbnails();
    // With VA set to Yes and the album "Second", the row's icon is expected to map to the key
    // "VA_Second", and that thumbnail's bitmap file must exist.
    EXPECT_EQ(thumbnails.Key(ctx->Library.List().RowIcon(rowOf(Tagged))), "VA_Second");
    EXPECT_TRUE(QFile::exists(thumbnails.BitmapPath("VA_Second")));

    // The first playlist entry of the file shows the new values.
    playback::PlaylistModel& playlist = *w.PlaylistModel;
    // The playlist rows are checked from 1: the first entry of the file takes the new values, and
    // the second keeps "Artist One".
    EXPECT_EQ(playlist.Row(1).Artist, greek);
    EXPECT_EQ(playlist.Row(1).Album, "Second");
    EXPECT_EQ(playlist.Row(1).Title, QStringLiteral("Ζορμπάς"));
    EXPECT_EQ(playlist.Row(1).Time, r.Time);
    EXPECT_EQ(playlist.Row(2).Artist, "Artist One");

    // Shown again, the panel reads back what was written.
    show(Untagged);
    show(Tagged);
    EXPECT_EQ(w.Tag2_Text_Artist->text(), greek);
    EXPECT_EQ(w.Tag2_Text_Track->text(), "3");
    EXPECT_EQ(w.Tag2_Combo_VA->currentIndex(), 1);
    EXPECT_EQ(w.Tag2_Combo_Genre->currentIndex(), 8);
    EXPECT_EQ(w.Tag2_Text_Comment->text(), tagedit::ProductTagComment);
    EXPECT_FALSE(SameImage(w.Cover_Tag->pixmap(), library::DefaultCoverPicture()));
    // The Write moved no file: the other track of the old album is still at its path.
    EXPECT_TRUE(QFile::exists(otherAlbumTrack));

    // Nothing edited and no option that always writes: nothing is written, nothing said.
    for (int option : {3, 4, 6, 7})
        ctx->global.TagOption[option] = false;
    const QByteArray before = test::ReadAll(track);
    w.Command_Write_Tag2->click();
    EXPECT_EQ(test::ReadAll(track), before);
    // Still only the scan report: the skipped Write shows no box either.
    EXPECT_EQ(MessageScript::Shown().size(), 1);
}

TEST_F(TagPanels, AWriteAfterAReSortWritesTheTrackShownAndItsOwnRow)
{
    Base& w = start();
    makeLibrary(home.path() + "/Music");
    show(Tagged);
    const qint64 id = row(Tagged).ID;
    const int shownAt = rowOf(Tagged);
    // Sorted by title, another track now stands where the shown one stood, and another row is
    // current without being shown.
    w.MP3_List->header()->sectionClicked(library::ColTitle);
    ASSERT_NE(rowOf(Tagged), shownAt);
    // A copy, taken because the reference would follow the list.
    const library::LibraryRow displaced = ctx->Library.List().Row(shownAt);
    // The current row is now V1Only, but the panels still hold the tagged track.
    makeCurrent(V1Only);
    const QByteArray v1Only = test::ReadAll(path(V1Only));

    w.Tag2_Text_Artist->setText("Written Artist");
    w.Command_Write_Tag2->click();
    EXPECT_EQ(test::MutagenFrames(path(Tagged))["TPE1"]["text"].toString(), "Written Artist");
    EXPECT_EQ(row(Tagged).Artist, "Written Artist");
    EXPECT_EQ(tableRows().value(id).Artist, "Written Artist");
    // The track now at the old position was not written by the row position the panel was shown
    // from, neither in the list nor in the table.
    EXPECT_EQ(ctx->Library.List().Row(shownAt), displaced);
    EXPECT_EQ(tableRows().value(displaced.ID), displaced);
    EXPECT_EQ(test::ReadAll(path(V1Only)), v1Only);

    // The ID3v1.1 Write, too, writes the track shown, not the current row.
    w.Tag1_Text_Title->setText("Another v1 title");
    w.Command_Write_Tag1->click();
    // MutagenV1 gives the trailer's fields under frame-like keys, so TIT2 is the v1.1 title.
    EXPECT_EQ(test::MutagenV1(path(Tagged))["TIT2"], "Another v1 title");
    EXPECT_EQ(test::ReadAll(path(V1Only)), v1Only);
}

TEST_F(TagPanels, ARowBeyondPosition32767IsShownAndWritten)
{
    Base& w = start();
    makeLibrary(home.path() + "/Music");
    // 40,000 copies of the untagged row, with IDs from 100000 up so that each copy has an ID of
    // its own.
    QVector<library::LibraryListModel::Entry> entries(40000);
    for (int i = 0; i < entries.size(); ++i) {
        entries[i].Row = row(Untagged);
        entries[i].Row.ID = 100000 + i;
    }
    const library::LibraryRow tagged = row(Tagged);
    // The tagged row lands at position 40000, one-based 40001, beyond what a signed 16-bit index
    // holds.
    entries.append({tagged});
    // SetRows replaces the list's rows. The table still holds only the four scanned tracks, so the
    // far row's ID is the real one.
    ctx->Library.List().SetRows(entries);
    show(Tagged);
    EXPECT_EQ(ctx->TagEdit.TagPanelIndex, 40001);
    EXPECT_EQ(w.Tag2_Text_Artist->text(), "Artist One");
    w.Tag2_Text_Artist->setText("Far Artist");
    w.Command_Write_Tag2->click();
    EXPECT_EQ(ctx->Library.List().Row(40000).Artist, "Far Artist");
    EXPECT_EQ(tableRows().value(tagged.ID).Artist, "Far Artist");
    // The first copy is untouched: the Write found its row by the shown index, not by its file
    // name.
    EXPECT_EQ(ctx->Library.List().Row(0).Artist, "Unknown Artist");
}

TEST_F(TagPanels, AFailedWriteLeavesTheFileAsItWasAndThePanelsShowingIt)
{
    // Root ignores permissions: the write runs as an unprivileged user in a child process, on a
    // library in a folder that user can reach but not change, of a track that is the user's.
    QTemporaryDir base(QDir::tempPath() + "/songdeck-ro-XXXXXX");
    ASSERT_TRUE(base.isValid());
    ::chmod(QFile::encodeName(base.path()), 0755);
    Base& w = start();
    makeLibrary(base.path() + "/music");
    const QString track = path(Tagged);
    const QString folder = QFileInfo(track).path();
    for (const QString& f : {base.path() + "/music", root + "/Artist One"})
        ::chmod(QFile::encodeName(f), 0755);
    // Needs root. The track belongs to uid and gid 65534, the user the child process runs as.
    ASSERT_EQ(::chown(QFile::encodeName(track), 65534, 65534), 0);
    ::chmod(QFile::encodeName(folder), 0555);
    const QByteArray before = test::ReadAll(track);
    const library::LibraryRow rowBefore = row(Tagged);
    // The listing, hidden files included, is kept to check afterwards that the failed Write left
    // no file behind.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    show(Tagged);

    // AsOtherUser runs the lambda in a child process as the other user and returns its code. 0
    // means every check passed, and each other value names the first check that failed.
    const int code = test::AsOtherUser([&] {
        // Starts a fresh message record in the child, so only boxes from this Write are checked.
        MessageScript::Start();
        w.Tag2_Text_Artist->setText("Lost Artist");
        w.Tag2_Text_Title->setText("Lost Title");
        w.Command_Write_Tag2->click();
        const QStringList titles = Titles(MessageScript::Shown());
        if (titles.isEmpty() || titles.last() != "Tag update error")
            return 3;
        // The cause, not bad tag data: the folder takes no new file.
        if (MessageScript::Shown().last().text != "An error occured whilst trying updating Tag3v2, changes are discarded\n"
                                                  "No file can be written in " + folder + ": Permission denied")
            return 4;
        // The panels show the file as it still is; its row is as it was.
        if (w.Tag2_Text_Artist->text() != "Artist One" || w.Tag2_Text_Title->text() != "Opening")
            return 5;
        return row(Tagged) == rowBefore ? 0 : 6;
    });
    ::chmod(QFile::encodeName(folder), 0755);
    EXPECT_EQ(code, 0);
    // Checked in the parent: the file's bytes and the folder's entries are exactly as before the
    // Write.
    EXPECT_EQ(test::ReadAll(track), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), entries);
}

TEST_F(TagPanels, AWriteWhoseDatabaseUpdateFailsSaysSo)
{
    Base& w = start();
    makeLibrary(home.path() + "/Music");
    show(Tagged);
    {
        // Another program holds the table against updates.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
        db.setDatabaseName(root + "/Songdeck.mdb");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The trigger aborts every UPDATE of MP3_Library with that message, so the library's
        // update fails while the file write can still succeed.
        ASSERT_TRUE(
            q.exec("CREATE TRIGGER refuse BEFORE UPDATE ON MP3_Library "
                   "BEGIN SELECT RAISE(ABORT, 'the disk is failing'); END"));
    }
    // Called after the block has destroyed db and q, since QSqlDatabase warns when a connection in
    // use is removed.
    QSqlDatabase::removeDatabase("other");
    w.Tag2_Text_Artist->setText("New Artist");
    w.Command_Write_Tag2->click();
    // The tag is written even though the database update then fails.
    EXPECT_EQ(test::MutagenFrames(path(Tagged))["TPE1"]["text"].toString(), "New Artist");
    ASSERT_EQ(Titles(MessageScript::Shown()), (QStringList{"MP3-scan report", "Library update error"}));
    EXPECT_TRUE(MessageScript::Shown().last().text.contains("the disk is failing"))
        << MessageScript::Shown().last().text.toStdString();
    EXPECT_TRUE(MessageScript::Shown().last().text.contains(path(Tagged)));
    // The list row keeps the old artist. The table cannot have changed, since the trigger refuses
    // every update.
    EXPECT_EQ(row(Tagged).Artist, "Artist One");  // list and table keep the row as it was
}

TEST_F(TagPanels, TheIdV1WriteAndTheCopiesBetweenThePanels)
{
    Base& w = start();
    makeLibrary(home.path() + "/Music");
    show(Tagged);
    const library::LibraryRow before = row(Tagged);

    // From the ID3v2.3 panel: cut to the record's widths, track with a leading zero, the stored
    // comment back in its box.
    w.Tag2_Text_Artist->setText(QString(40, 'a'));
    chooseGenre(GenreUserDefined);
    w.Tag2_Text_Genre->setText("Chiptune");
    // The edited v1 comment is replaced by the stored one when copying from the v2.3 panel.
    w.Tag1_Text_Comment->setText("edited");
    w.CommandCopyTagv2->click();
    EXPECT_EQ(w.Tag1_Text_Artist->text(), QString(30, 'a'));
    EXPECT_EQ(w.Tag1_Text_Album->text(), "First");
    EXPECT_EQ(w.Tag1_Text_Title->text(), "Opening");
    // Track 7 is copied as "07", with a leading zero.
    EXPECT_EQ(w.Tag1_Text_Track->text(), "07");
    EXPECT_EQ(w.Tag1_Text_Year->text(), "2001");
    EXPECT_EQ(w.Tag1_Combo_Genre->currentIndex(), GenreUserDefined);
    EXPECT_EQ(w.Tag1_Text_Comment->text(), "V1 comment");

    // Back the other way: the VA choice, the comment and, for "Other", the genre stay.
    w.Tag2_Combo_VA->setCurrentIndex(1);
    w.Tag1_Text_Album->setText("Album v1");
    w.Tag1_Text_Track->setText("");
    // Position 12, the "Other" of the comment above. Copied back, it leaves the v2.3 user-defined
    // genre and its text as they were.
    w.Tag1_Combo_Genre->setCurrentIndex(12);
    w.CommandCopyTagv1->click();
    EXPECT_EQ(w.Tag2_Text_Album->text(), "Album v1");
    EXPECT_EQ(w.Tag2_Text_Track->text(), "");
    EXPECT_EQ(w.Tag2_Combo_VA->currentIndex(), 1);
    // The v2.3 comment stays as shown; it is not taken from the v1 panel.
    EXPECT_EQ(w.Tag2_Text_Comment->text(), tagengine::DefaultTagComment);
    EXPECT_EQ(w.Tag2_Combo_Genre->currentIndex(), GenreUserDefined);
    EXPECT_EQ(w.Tag2_Text_Genre->text(), "Chiptune");
    // A list genre such as 8 (Jazz) is copied across and disables the v2.3 genre text.
    w.Tag1_Combo_Genre->setCurrentIndex(8);
    w.CommandCopyTagv1->click();
    EXPECT_EQ(w.Tag2_Combo_Genre->currentIndex(), 8);
    EXPECT_EQ(w.Tag2_Text_Genre->text(), "Jazz");
    EXPECT_FALSE(w.Tag2_Text_Genre->isEnabled());

    // The ID3v1.1 Write: in place; a character it cannot hold is asked about first.
    w.Tag1_Text_Title->setText(QStringLiteral("Ζ title"));
    w.Tag1_Text_Track->setText("12");
    // The queued No refuses the Write: the box is titled "Tag v1.1", names the character, and the
    // file keeps every byte.
    MessageScript::QueueAnswer(MsgAnswer::No);
    const QByteArray unchanged = test::ReadAll(path(Tagged));
    w.Command_Write_Tag1->click();
    EXPECT_EQ(MessageScript::Shown().last().title, "Tag v1.1");
    EXPECT_TRUE(MessageScript::Shown().last().text.contains(QStringLiteral("Ζ")));
    EXPECT_EQ(test::ReadAll(path(Tagged)), unchanged);
    w.Tag1_Text_Title->setText("Plain title");
    w.Command_Write_Tag1->click();
    const auto v1 = test::MutagenV1(path(Tagged));
    EXPECT_EQ(v1["TIT2"], "Plain title");
    EXPECT_EQ(v1["TPE1"], QString(30, 'a'));
    EXPECT_EQ(v1["TALB"], "Album v1");
    EXPECT_EQ(v1["TRCK"], "12");
    // An ID3v1 trailer stores the genre as a number, so Jazz reads as "8".
    EXPECT_EQ(v1["TCON"], "8");  // Jazz
    EXPECT_EQ(v1["COMM"], "V1 comment");
    EXPECT_EQ(test::MutagenFrames(path(Tagged))["TPE1"]["text"].toString(), "Artist One");  // v2.3 as it was
    // After a v1 Write, the focus goes back to the track list.
    EXPECT_EQ(w.focusWidget(), w.MP3_List);
    // The row keeps its ID3v2.3 values and takes the file's new date and length.
    EXPECT_EQ(row(Tagged).Artist, before.Artist);
    EXPECT_EQ(row(Tagged).Title, before.Title);
    EXPECT_EQ(tableRows().value(before.ID), row(Tagged));

    // Yes writes what Latin-1 can hold.
    w.Tag1_Text_Title->setText(QStringLiteral("Ζ title"));
    MessageScript::QueueAnswer(MsgAnswer::Yes);
    w.Command_Write_Tag1->click();
    // With Yes, the character Latin-1 lacks is written as "?".
    EXPECT_EQ(test::MutagenV1(path(Tagged))["TIT2"], "? title");

    // A file without a trailer gets one.
    show(Untagged);
    w.Tag1_Text_Artist->setText("New v1");
    w.Command_Write_Tag1->click();
    EXPECT_EQ(test::MutagenV1(path(Untagged))["TPE1"], "New v1");
    // The audio is kept at the start, and the new trailer is added after it.
    EXPECT_TRUE(test::ReadAll(path(Untagged)).startsWith(Audio()));

    // Another program's ID3v1.0 trailer: no track, its 30-character comment shown whole, and a
    // Write of the title keeps both and the genre byte of its longer list (148 "Abstract").
    const QByteArray comment = "123456789012345678901234567890";
    // A trailer with track 0 and a full 30-byte comment, the ID3v1.0 layout, with genre byte 148.
    test::WriteAll(path(Untagged), Audio() + test::Id3v1Trailer({"Song", "Band", "", "", comment, 0, 148}));
    show(Untagged);
    // With no track byte, the track shows "0" and the comment keeps all 30 characters.
    EXPECT_EQ(w.Tag1_Text_Track->text(), "0");
    EXPECT_EQ(w.Tag1_Text_Comment->text(), comment);
    w.Tag1_Text_Title->setText("Retitled");
    w.Command_Write_Tag1->click();
    // An ID3v1 trailer is the file's last 128 bytes. Only the title differs from the written
    // trailer, so the comment and genre 148 survive.
    EXPECT_EQ(test::ReadAll(path(Untagged)).right(128),
              test::Id3v1Trailer({"Retitled", "Band", "", "", comment, 0, 148}));
}

TEST_F(TagPanels, KeysOfTheListAndTheFields)
{
    Base& w = start();
    makeLibrary(home.path() + "/Music");
    w.activateWindow();
    // Key clicks and focus checks need the window to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    show(Tagged);
    w.MP3_List->setFocus();
    const int at = rowOf(Tagged);
    // Down shows the next row as well: at + 1 is the position, so the one-based index is at + 2.
    QTest::keyClick(w.MP3_List, Qt::Key_Down);
    EXPECT_EQ(ctx->TagEdit.TagPanelIndex, at + 2);
    EXPECT_EQ(ctx->TagEdit.TagPanelFile, ctx->Library.List().Row(at + 1).FileName);
    QSignalSpy removed(w.MenuItem("mnu_Remove_Track"), &QAction::triggered);
    QTest::keyClick(w.MP3_List, Qt::Key_Delete);
    EXPECT_EQ(removed.count(), 1);
    // A release of Delete marked as auto-repeat, as a held key sends. It must not trigger the
    // removal again.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(w.MP3_List, &repeated);  // a held Delete removes one track
    EXPECT_EQ(removed.count(), 1);

    // Enter moves on, Track takes digits only, a field selects its text when it gains the focus.
    w.Tag2_Text_Artist->setFocus();
    // Gaining the focus selects the field's whole text.
    EXPECT_EQ(w.Tag2_Text_Artist->selectedText(), w.Tag2_Text_Artist->text());
    QTest::keyClick(w.Tag2_Text_Artist, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.Tag2_Text_Album);
    w.Tag2_Text_Track->clear();
    // Letters are dropped as they are typed, so "a1b2c3" leaves "12".
    QTest::keyClicks(w.Tag2_Text_Track, "a1b2c3");
    EXPECT_EQ(w.Tag2_Text_Track->text(), "12");
    w.Tag2_Text_Title->setFocus();
    QTest::keyClick(w.Tag2_Text_Title, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.Tag2_Combo_Genre);  // the genre text is not open for a list genre
    chooseGenre(GenreUserDefined);
    QTest::keyClick(w.Tag2_Combo_Genre, Qt::Key_Return);
    // With the user-defined genre chosen, Return in the combo moves on to the genre text it opens.
    EXPECT_EQ(w.focusWidget(), w.Tag2_Text_Genre);
    w.Tag1_Text_Comment->setFocus();
    QTest::keyClick(w.Tag1_Text_Comment, Qt::Key_Return);
    // Return in the last v1 field moves on to the v1 Write button.
    EXPECT_EQ(w.focusWidget(), w.Command_Write_Tag1);
}

TEST_F(TagPanels, MovingOntoATrackWhoseFileIsGoneSaysSoOnce)
{
    Base& w = start();
    makeLibrary(home.path() + "/Music");
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Position 1 is taken in the list's current order; its file is then deleted.
    const QString gone = ctx->Library.List().Row(1).Path();
    ASSERT_TRUE(QFile::remove(gone));
    QTreeView* list = w.MP3_List;

    // Plain Down and Shift+Down must each report the gone file exactly once.
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift+Down" : "Down");
        // Each pass starts from row 0, shown, so the key moves onto the gone row.
        list->setCurrentIndex(w.LibraryModel->index(0, 0));
        w.MP3_List_Click();
        list->setFocus();
        const qsizetype before = MessageScript::Shown().size();
        if (shift) {
            QTest::keyPress(list, Qt::Key_Shift);
            QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyRelease(list, Qt::Key_Shift);
        } else {
            QTest::keyClick(list, Qt::Key_Down);
        }
        // The box was closed with Enter: the key's release comes to the list.
        QTest::keyRelease(list, Qt::Key_Return);
        EXPECT_EQ(list->currentIndex().row(), 1);
        // ASSERT so the title and text checks only run when exactly one box was added.
        ASSERT_EQ(MessageScript::Shown().size(), before + 1);
        EXPECT_EQ(MessageScript::Shown().last().title, "File not found");
        EXPECT_EQ(MessageScript::Shown().last().text, gone);
    }
    // Moving on shows the next track, and a click on the gone one says so again.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(ctx->TagEdit.TagPanelIndex, 3);
    const qsizetype before = MessageScript::Shown().size();
    // Unlike the key moves, a click on the gone row after moving away reports it once more.
    list->setCurrentIndex(w.LibraryModel->index(1, 0));
    w.MP3_List_Click();
    EXPECT_EQ(MessageScript::Shown().size(), before + 1);
}

TEST_F(TagPanels, ALongValueShowsItsStartAlsoWhenItsBoxGainsTheFocus)
{
    Base& w = start();
    makeLibrary(home.path() + "/Music");
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    test::TrackSpec s;
    s.artist = "Artist One";
    s.album = "A Compilation Of Recordings Made Over Many Years In Many Places Of Extremely Verbose Titles";
    s.title = "The Opening Number Of A Compilation Of Recordings Made Over Many Years Of Extremely Verbose Titles";
    // The file is rewritten after the scan. Showing the track reads the file, so the panels get
    // the long values.
    test::WriteTrack(path(Tagged), s);
    show(Tagged);
    for (QLineEdit* box : {w.Tag2_Text_Album, w.Tag2_Text_Title}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Guards the premise that the text is wider than the box; otherwise the cursor checks
        // would prove nothing.
        ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width());
        EXPECT_EQ(box->cursorPosition(), 0);
        box->setFocus();  // it selects its text
        EXPECT_EQ(box->selectedText(), box->text());
        // Selecting all text on focus keeps the cursor at 0, so the start stays in view.
        EXPECT_EQ(box->cursorPosition(), 0);
    }
}

// A value longer than a text box holds by default (an album, a title and a comment of 40,000
// characters) is shown whole, and a Write of another field keeps each as it was.
TEST_F(TagPanels, AValueOfAnyLengthIsShownWholeAndKeptByAWriteOfAnotherField)
{
    Base& w = start();
    makeLibrary(home.path() + "/Music");
    QString text;
    // 40,000 letters cycling a to z, so any cut or shift shows up as a changed string.
    for (int i = 0; i < 40000; ++i)
        text += QChar(u'a' + i % 26);
    const QString album = "Album " + text, title = "Title " + text;
    const QString track = path(Tagged);
    // A raw ID3v2 tag holding only these frames, followed by the audio.
    test::WriteAll(track, test::Id3v2Tag({test::TextFrame("TPE1", "Artist One"), test::TextFrame("TALB", album),
                                          test::TextFrame("TIT2", title), test::CommFrame(text)})
                              + Audio());
    show(Tagged);
    // EXPECT_TRUE on == so that a failure does not print 40,000-character strings.
    EXPECT_TRUE(w.Tag2_Text_Album->text() == album);
    EXPECT_TRUE(w.Tag2_Text_Title->text() == title);
    EXPECT_TRUE(w.Tag2_Text_Comment->text() == text);
    // The whole COMM frame is taken before the Write, so every part of it can be compared
    // afterwards.
    const QJsonObject comment = test::MutagenFrames(track)["COMM"];
    w.Tag2_Text_Artist->setText("Artist Two");
    w.Command_Write_Tag2->click();

    const auto frames = test::MutagenFrames(track);
    EXPECT_EQ(frames["TPE1"]["text"].toString(), "Artist Two");
    EXPECT_TRUE(frames["TALB"]["text"].toString() == album);
    EXPECT_TRUE(frames["TIT2"]["text"].toString() == title);
    // On failure, only the length of the written comment is printed.
    EXPECT_TRUE(frames["COMM"] == comment) << frames["COMM"]["text"].toString().size();
}

TEST_F(TagPanels, OtherWindowsShowTracksAndReportWritesThroughThePanels)
{
    Base& w = start();
    makeLibrary(home.path() + "/Music");

    // The marquee's double click shows the playing library row.
    ctx->Player.LibraryPlayMode = true;
    ctx->Player.LibraryPlayIndex = rowOf(V1Only) + 1;
    // The double click shows the playing library row in the panels.
    w.song_DblClick();
    EXPECT_EQ(ctx->TagEdit.TagPanelFile, V1Only);
    EXPECT_EQ(w.Tag1_Text_Artist->text(), "V1 Artist");

    // The file-name tagger's writes reach the row, the table and the playlist.
    const QString track = path("02 Closing.mp3");
    // A playlist entry of the track, checked below as Row(1).
    w.Add_To_PlayList(track, rowOf("02 Closing.mp3") + 1);
    const qint64 id = row("02 Closing.mp3").ID;
    w.MenuItem("mnu_Extra_Filename_Tag")->trigger();
    // The track is shown after the tagger window is open, so both refer to it.
    show("02 Closing.mp3");
    tagedit::FilenameTag* tagger = w.FilenameTagWindow();
    tagger->FT_Check_Autoselect->setChecked(false);
    tagger->FT_Option1[1]->setChecked(true);
    tagger->FT_Tag2_Combo_Artist->setEditText("Tagger Artist");
    tagger->FT_Command_Write_Tag->click();
    EXPECT_EQ(test::MutagenFrames(track)["TPE1"]["text"].toString(), "Tagger Artist");
    EXPECT_EQ(row("02 Closing.mp3").Artist, "Tagger Artist");
    EXPECT_EQ(tableRows().value(id).Artist, "Tagger Artist");
    EXPECT_EQ(w.PlaylistModel->Row(1).Artist, "Tagger Artist");
    // Engine.Tag2Info, read when the track was shown, keeps "Artist One" after the tagger's Write.
    EXPECT_EQ(ctx->Engine.Tag2Info.Artist, "Artist One");  // the panels' record is left alone
}
