// The print jobs print to PDF; the pages are read back with poppler-utils.
#include "common/TagOptions.h"
#include "platform/MessageBox.h"
#include "platform/PrintDialog.h"
#include "platform/PrinterSpooler.h"
#include "printing/AlbumSheets.h"
#include "printing/PrintTracks.h"
#include "support/Mp3Fixtures.h"
#include "support/PdfPages.h"
#include "support/TestEnv.h"
#include "tagengine/Id3Module.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cmath>
#include <stdexcept>

using namespace songdeck;
using library::LibraryRow;
using platform::PrintDialogAnswer;
using platform::ScriptedSpooler;
using printing::PrintJob;
using test::PdfPage;
using test::PdfText;
namespace MessageScript = platform::MessageScript;
namespace PrintDialogScript = platform::PrintDialogScript;

namespace {

// The printable area of Qt's PDF pages begins 10 points from the paper's edges.
constexpr double Margin = 10 * 25.4 / 72;
constexpr double Near = 0.6;  // mm: a glyph's side bearing

// The margin, 10 pt or about 3.53 mm, is taken off the PDF position before comparing on both axes;
// a text at 48.53 mm across is at 45 on the sheet.
bool At(const PdfText& t, double x, double y)
{
    return std::abs(t.x - Margin - x) < Near && std::abs(t.y - Margin - y) < Near;
}

// The texts of a page that begin at this x (millimetres on the sheet), top to bottom.
QStringList Column(const PdfPage& page, double x)
{
    QStringList texts;
    for (const PdfText& t : page.texts) {
        // Only x is compared, so every line of that column is collected.
        if (std::abs(t.x - Margin - x) < Near)
            texts << t.text;
    }
    return texts;
}

// The header lines of the albums on a page: every fourth text of the header column.
QStringList AlbumHeads(const PdfPage& page)
{
    // The column at 45 mm holds four header lines per album. The first line is the artist for an
    // artist album and the album name for a various-artists album; indices 0, 4, 8, ... pick
    // those.
    const QStringList header = Column(page, 45);
    QStringList heads;
    for (qsizetype i = 0; i < header.size(); i += 4)
        heads << header[i];
    return heads;
}

// A 48 × 48 picture of one colour, saved as JPEG at quality 95 into memory; its bytes become an
// APIC cover frame.
QByteArray Jpeg(const QColor& colour)
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return buffer.data();
}

TEST(PrintTrackText, TwoCharactersOfTheNumberPlus100)
{
    // The number plus 100, last two characters: "7" gives 107 and "07", and "105" gives 205 and
    // "05". "2.5" and "3.5" round half to even, to 2 and 4. "3/12" gives "03", spaces are ignored,
    // and empty, non-numeric or too-large text gives "00".
    const std::pair<const char*, const char*> cases[] = {
        {"", "00"},    {"0", "00"},   {"7", "07"},   {"12", "12"},   {"105", "05"}, {"100", "00"},
        {"2.5", "02"}, {"3.5", "04"}, {" 9 ", "09"}, {"3/12", "03"}, {"A1", "00"},  {"99999999999999999999", "00"},
    };
    for (auto [track, text] : cases)
        EXPECT_EQ(printing::PrintTrackText(track), text) << track;
}

// SetUp starts the message and print-dialog scripts and TearDown stops them. Tests answer the
// dialog through QueueAnswer and read what was shown through Shown().
class Sheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageScript::Start();
        PrintDialogScript::Start();
        // data ends in "/", so names are appended directly, as in data + "PrintCover.jpg".
        QDir().mkpath(data);
        QDir().mkpath(music);
    }
    void TearDown() override
    {
        MessageScript::Stop();
        PrintDialogScript::Stop();
    }

    // A track file with a tag, and a front cover of that colour when the colour is valid.
    QString trackFile(const QString& name, const QColor& cover = QColor())
    {
        // Every tag has an artist and a title; only a valid colour adds a cover. The file gets
        // four frames of audio in music, and only the name is returned, for the row's FileName.
        QList<test::Id3Frame> frames{test::TextFrame("TPE1", "Tagged Artist"), test::TextFrame("TIT2", name)};
        if (cover.isValid())
            frames << test::ApicFrame(Jpeg(cover));
        test::WriteAll(music + "/" + name, test::Id3v2Tag(frames, 32) + test::CbrStream(test::FrameSpec{}, 4));
        return name;
    }

    static LibraryRow Row(const QString& artist, const QString& album, const QString& track, const QString& va,
                          const QString& file = "missing.mp3")
    {
        LibraryRow r;
        r.Artist = artist;
        r.Album = album;
        r.Track = track;
        r.Title = "Song " + track;
        // The time is "3:0" plus the track's last digit: "1" gives "3:01", "12" gives "3:02", and
        // a non-numeric track such as "B2" gives "3:00".
        r.Time = "3:0" + QString::number(track.toInt() % 10);
        r.Year = "1999";
        r.Genre = "Rock";
        r.VA = va;
        // No file is written under the default name. Rows whose files are missing still print, as
        // the c.mp3 row below shows.
        r.FileName = file;
        return r;
    }
    QList<LibraryRow> inMusic(QList<LibraryRow> rows) const
    {
        // An empty Folder means the music folder itself; any other value is a subfolder of it.
        for (LibraryRow& r : rows)
            r.Folder = r.Folder.isEmpty() ? music : music + "/" + r.Folder;
        return rows;
    }

    // Each progress callback logs to events, so tests can check the order of the job's steps. Item
    // also runs onItem, which a test may set to throw at a chosen item, and Range keeps only the
    // last maximum.
    printing::PrintContext context()
    {
        printing::PrintProgress p;
        p.DisableMainWindow = [this] { events << "disable"; };
        p.EnableMainWindow = [this] { events << "enable"; };
        p.ShowShield = [this](bool shown) { events << QString("shield %1").arg(shown); };
        p.Phase = [this](const QString& t) { events << "phase: " + t; };
        p.Item = [this](const QString& t) {
            events << "item: " + t;
            if (onItem)
                onItem(t);
        };
        p.Range = [this](int, int maximum) { lastMaximum = maximum; };
        return printing::PrintContext{engine, state, data, nullptr, p};
    }

    // Runs a job with the dialog answered; the pages printed (none when no file was written).
    QList<PdfPage> print(PrintJob job, const QList<LibraryRow>& rows, int current = -1,
                         const std::optional<PrintDialogAnswer>& answer = std::nullopt)
    {
        // The answer is queued before the job opens the dialog; by default the job writes to pdf.
        PrintDialogScript::QueueAnswer(answer.value_or(PrintDialogAnswer::ToFile(pdf)));
        printing::PrintContext ctx = context();
        printing::PrintAlbumSheets(job, inMusic(rows), current, ctx);
        // No file means nothing was printed. Tests that print twice remove pdf first, so an old
        // file is never read back.
        if (!QFile::exists(pdf))
            return {};
        QString error;
        // If reading fails, the EXPECT reports the reader's error and an empty list is returned.
        const auto pages = test::ReadPdfPages(pdf, &error);
        EXPECT_TRUE(pages) << error.toStdString();
        return pages.value_or(QList<PdfPage>());
    }

    // Members are built in declaration order: dir before the paths made from it, data and options
    // before engine, and spooler before state.
    test::ScratchDir dir;
    QString data = dir.path() + "/data/";
    QString music = dir.path() + "/music";
    QString pdf = dir.file("sheets.pdf");
    TagOptionArray options = FactoryTagOptions;
    tagengine::Id3Module engine{data, options};
    // There are two printers, with Office as the default; DefaultRequests records each change of
    // default the job asks for.
    std::shared_ptr<ScriptedSpooler> spooler =
        std::make_shared<ScriptedSpooler>(QStringList{"Office", "Laser"}, "Office");
    printing::PrintState state{spooler, QString()};
    QStringList events;
    std::function<void(const QString&)> onItem;
    // Stays -1 until Range is first called.
    int lastMaximum = -1;
};

TEST_F(Sheets, AnArtistAlbumPrintsCoverHeaderAndTracksInTheArtistLayout)
{
    SONGDECK_REQUIRE_TOOLS("pdftotext", "pdftoppm", "pdffonts");
    QList<LibraryRow> rows = {
        Row("The Artist", "First Light", "3", "No", "c.mp3"),
        Row("Someone", "A Mix", "1", "Yes"),  // a various-artists row: not this job's
        Row("The Artist", "First Light", "1", "No", trackFile("a.mp3", Qt::green)),
        Row("The Artist", "First Light", "2", "No", "b.mp3"),
    };
    rows[0].Genre = "Jazz";  // the header shows the first printed track's genre and year
    rows[0].Year = "2005";
    const QList<PdfPage> pages = print(PrintJob::ArtistAlbums, rows);
    ASSERT_EQ(pages.size(), 1);
    const PdfPage& page = pages[0];
    // Track 1 is rows[2], so the Jazz and 2005 of rows[0] do not show. The four header lines run 5
    // mm apart, from 15 to 30.
    EXPECT_EQ(Column(page, 45), QStringList({"The Artist", "First Light", "Rock", "1999"}));
    EXPECT_TRUE(At(*page.find("The Artist"), 45, 15));
    EXPECT_TRUE(At(*page.find("1999"), 45, 30));
    // In the artist layout the number is at 15 mm, the title at 25 and the time at 175. Rows are 4
    // mm apart from 45, so Song 3 is at 45 + 2 × 4 = 53.
    EXPECT_EQ(Column(page, 15), QStringList({"01", "02", "03"}));
    EXPECT_EQ(Column(page, 25), QStringList({"Song 1", "Song 2", "Song 3"}));
    EXPECT_EQ(Column(page, 175), QStringList({"3:01", "3:02", "3:03"}));
    EXPECT_TRUE(At(*page.find("01"), 15, 45));
    EXPECT_TRUE(At(*page.find("Song 3"), 25, 53));
    EXPECT_FALSE(page.find("A Mix"));

    // The cover of the album's first track, scaled into its 25 mm square.
    const QImage image = test::RenderPdfPage(pdf, 1, 72);
    // At 72 dpi a millimetre is 72 / 25.4 dots. The square's centre at 27.5 mm is green. 42 mm
    // lies below the square, which ends at 27.5 + 12.5 = 40, so it is white.
    const double dots = 72 / 25.4;
    const QColor centre = image.pixelColor(int((Margin + 27.5) * dots), int((Margin + 27.5) * dots));
    EXPECT_GT(centre.green(), 200);
    EXPECT_LT(centre.red(), 60);
    const QColor outside = image.pixelColor(int((Margin + 27.5) * dots), int((Margin + 42) * dots));
    EXPECT_EQ(outside, QColor(Qt::white));

    // The font stands in for the sheet's Arial.
    EXPECT_TRUE(test::RunTool("pdffonts", {pdf}).value_or("").contains("DejaVuSans"));

    // The shield appears after counting, and each "item: " with no text clears the item line. The
    // shield is hidden before the window is enabled again.
    EXPECT_EQ(events, QStringList({
                          "disable",
                          "phase: Reading Library: Counting 'Artist' Album tracks",
                          "item: ",
                          "shield 1",
                          "phase: Reading Library: Collecting 'Artist' Album tracks",
                          "phase: Reading Library: Sorting Albums on 'Artist'",
                          "phase: Reading Library: Sorting Albums from The Artist",
                          "item: Sorting Tracks from Album First Light",
                          "item: Printing Album First Light",
                          "item: ",
                          "shield 0",
                          "enable",
                      }));
    // The cover is extracted to PrintCover.jpg in data and removed after the job. Printing to a
    // file asks for no change of default printer.
    EXPECT_EQ(engine.Tag2Info.CoverExtractFile, data + "PrintCover.jpg");
    EXPECT_FALSE(QFile::exists(data + "PrintCover.jpg"));
    EXPECT_TRUE(spooler->DefaultRequests.isEmpty());
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

// An album's tracks print in the album's order (library/AlbumOrder.h), whatever the list's order:
// numbers by their value (105, printed "05", after 7), then record sides by their text, each
// printed "00", as their files name them where the list keeps only "Side" of "Side A1"; a box set disc by disc, by the TPOS mutagen wrote, by the folders where its files
// have none or where two discs have the same, and in one folder numbered straight through or from
// 1 again with TPOS on the first discs alone; an album of one disc in two folders by track alone.
TEST_F(Sheets, AnAlbumPrintsItsTracksInTheirOrder)
{
    SONGDECK_REQUIRE_TOOLS("pdftotext", "mutagen");
    struct Track {
        const char *folder, *track, *title, *disc;  // no folder: the music folder, and no file
        const char* fileTrack = "";                 // the file's TRCK, where it has one
    };
    // Each entry holds the album's rows in list order, then the titles and numbers expected down
    // the page.
    const struct {
        const char* album;
        std::vector<Track> rows;  // in list order
        QStringList titles, numbers;
    } albums[] = {
        {"Vinyl",
         {{"", "B2", "B2", ""},
          {"", "Side C", "Side C", ""},
          {"", "A2", "A2", ""},
          {"", "105", "105", ""},
          {"", "3", "3", ""},
          {"", "B1", "B1", ""},
          {"", "A1", "A1", ""},
          {"", "7", "7", ""}},
         {"3", "7", "105", "A1", "A2", "B1", "B2", "Side C"},
         {"03", "07", "05", "00", "00", "00", "00", "00"}},
        {"Box",
         {{"Box", "1", "Two One", "2/2"},
          {"Box", "2", "One Two", "1/2"},
          {"Box", "1", "One One", "1/2"},
          {"Box", "2", "Two Two", "2/2"}},
         {"One One", "One Two", "Two One", "Two Two"},
         {"01", "02", "01", "02"}},
        {"Ripped",
         {{"Ripped/CD2", "1", "Two One", "1/1"},
          {"Ripped/CD1", "2", "One Two", "1/1"},
          {"Ripped/CD2", "2", "Two Two", "1/1"},
          {"Ripped/CD1", "1", "One One", "1/1"}},
         {"One One", "One Two", "Two One", "Two Two"},
         {"01", "02", "01", "02"}},
        {"Through",
         {{"Through", "1", "One", "1/3"},
          {"Through", "5", "Five", ""},
          {"Through", "3", "Three", "2/3"},
          {"Through", "6", "Six", ""},
          {"Through", "4", "Four", "2/3"},
          {"Through", "2", "Two", "1/3"}},
         {"One", "Two", "Three", "Four", "Five", "Six"},
         {"01", "02", "03", "04", "05", "06"}},
        {"Again",
         {{"Again", "1", "Two One", ""},
          {"Again", "2", "One Two", "1/2"},
          {"Again", "2", "Two Two", ""},
          {"Again", "1", "One One", "1/2"}},
         {"One One", "One Two", "Two One", "Two Two"},
         {"01", "02", "01", "02"}},
        {"Folders",
         {{"Folders/CD 2", "1", "Two One", ""},
          {"Folders/CD 1", "2", "One Two", ""},
          {"Folders/CD 2", "2", "Two Two", ""},
          {"Folders/CD 1", "1", "One One", ""}},
         {"One One", "One Two", "Two One", "Two Two"},
         {"01", "02", "01", "02"}},
        {"Split",
         {{"Split/b", "2", "Two", ""}, {"Split/a", "3", "Three", ""}, {"Split/a", "1", "One", ""}},
         {"One", "Two", "Three"},
         {"01", "02", "03"}},
        {"Sides",
         {{"Sides", "Side", "Apple", "", "Side B1"}, {"Sides", "Side", "Zebra", "", "Side A1"}},
         {"Zebra", "Apple"},
         {"00", "00"}},
    };
    for (const auto& a : albums) {
        SCOPED_TRACE(a.album);
        QList<LibraryRow> rows;
        for (const Track& t : a.rows) {
            // Every row is by Band and marked "No"; the title is replaced with the case's own
            // title.
            LibraryRow r = Row("Band", a.album, t.track, "No", QString(t.title) + ".mp3");
            r.Title = t.title;
            r.Folder = t.folder;
            // Only rows with a folder get a file. The Vinyl rows have none, so they are ordered by
            // their list text alone.
            if (*t.folder) {
                const QString path = music + "/" + t.folder + "/" + r.FileName;
                QDir().mkpath(music + "/" + t.folder);
                test::WriteAll(path, test::CbrStream(test::FrameSpec{}, 4));
                // mutagen's encoding 3 is UTF-8. TPOS and TRCK are added only where the case gives
                // them.
                QString frames = QString("tags.add(TIT2(encoding=3, text='%1'))").arg(t.title);
                if (*t.disc)
                    frames += QString("\ntags.add(TPOS(encoding=3, text='%1'))").arg(t.disc);
                if (*t.fileTrack)
                    frames += QString("\ntags.add(TRCK(encoding=3, text='%1'))").arg(t.fileTrack);
                ASSERT_TRUE(test::WriteTagWithMutagen(path, frames));
            }
            rows << r;
        }
        // Removed so that print reads only this album's file.
        QFile::remove(pdf);
        // With current 0, the album of the first row is printed.
        const QList<PdfPage> pages = print(PrintJob::CurrentAlbum, rows, 0);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(Column(pages[0], 25), a.titles);
        EXPECT_EQ(Column(pages[0], 15), a.numbers);
    }
}

TEST_F(Sheets, AVariousArtistsAlbumIsOneAlbumWhateverTheLetterCaseOfItsName)
{
    SONGDECK_REQUIRE_TOOLS("pdftotext", "pdftoppm");
    // The two rows marked Yes differ only in the case of the album name and form one album. The
    // row marked No with the same name is an artist album and is left out.
    const QList<LibraryRow> rows = {
        Row("Singer B", "Summer HITS", "2", "Yes", trackFile("b.mp3")),
        Row("Band X", "Summer Hits", "2", "No"),  // an artist album of the same name
        Row("Singer A", "Summer Hits", "1", "Yes", trackFile("a.mp3")),
    };
    const QList<PdfPage> pages = print(PrintJob::VariousArtistsAlbums, rows);
    ASSERT_EQ(pages.size(), 1);
    const PdfPage& page = pages[0];
    // The header takes "Summer Hits", as in the track-1 row, followed by Various Artists, the
    // genre and the year.
    EXPECT_EQ(Column(page, 45), QStringList({"Summer Hits", "Various Artists", "Rock", "1999"}));
    EXPECT_EQ(Column(page, 15), QStringList({"01", "02"}));
    // In the various-artists layout the artist moves into the 25 mm column and the title to 85.
    // Singer B is the second row, at 45 + 4 = 49.
    EXPECT_EQ(Column(page, 25), QStringList({"Singer A", "Singer B"}));
    EXPECT_EQ(Column(page, 85), QStringList({"Song 1", "Song 2"}));
    EXPECT_EQ(Column(page, 175), QStringList({"3:01", "3:02"}));
    EXPECT_TRUE(At(*page.find("Singer B"), 25, 49));
    EXPECT_FALSE(page.find("Band X"));

    // The first track has no cover: the default one, a dark record on grey.
    const QImage image = test::RenderPdfPage(pdf, 1, 72);
    const double dots = 72 / 25.4;
    // Seven millimetres right of the square's centre lies on the default record, dark with a value
    // below 90; no cover file is left behind.
    const QColor record = image.pixelColor(int((Margin + 27.5 + 7) * dots), int((Margin + 27.5) * dots));
    EXPECT_LT(record.value(), 90);
    EXPECT_FALSE(QFile::exists(data + "PrintCover.jpg"));
}

TEST_F(Sheets, AnAlbumLongerThanAPageGoesOnUnderTheRepeatedHeaderWithoutABlankPage)
{
    SONGDECK_REQUIRE_TOOLS("pdftotext");
    QList<LibraryRow> rows;
    for (int i = 1; i <= 60; ++i)
        rows << Row("Artist " + QString::number(i), "Long Mix", QString::number(i), "Yes");
    // Only the sixty rows marked Yes print and count; the two Band rows do not.
    rows << Row("Band", "Long Mix", "61", "No") << Row("Band", "Long Mix", "62", "no");
    const QList<PdfPage> pages = print(PrintJob::CurrentAlbum, rows, 0);
    ASSERT_EQ(pages.size(), 2);
    const QStringList header = {"Long Mix", "Various Artists", "Rock", "1999"};
    EXPECT_EQ(Column(pages[0], 45), header);
    EXPECT_EQ(Column(pages[1], 45), header);
    const QStringList first = Column(pages[0], 15);
    ASSERT_EQ(first.size(), 56);
    EXPECT_EQ(first.front(), "01");
    EXPECT_EQ(first.back(), "56");
    // 56 rows fill a page, the last at 45 + 55 × 4 = 265 mm. Track 57 opens the next page at 45,
    // under the repeated header.
    EXPECT_TRUE(At(*pages[0].find("Artist 56"), 25, 265));
    EXPECT_EQ(Column(pages[1], 15), QStringList({"57", "58", "59", "60"}));
    EXPECT_TRUE(At(*pages[1].find("Artist 57"), 25, 45));
    EXPECT_TRUE(At(*pages[1].find("Long Mix"), 45, 15));
    EXPECT_TRUE(events.contains("phase: Collecting Tracks from current Album"));
    EXPECT_EQ(lastMaximum, 60);  // the bar counts the album's tracks
}

TEST_F(Sheets, ALongAlbumBelowAnotherBeginsANewPage)
{
    SONGDECK_REQUIRE_TOOLS("pdftotext");
    // A one-track album comes first. The 57-track album does not fit below it, so it starts page
    // 2, fills it with 56 rows and ends on page 3 under its repeated header.
    QList<LibraryRow> rows{Row("Abba", "Short", "1", "No")};
    for (int i = 1; i <= 57; ++i)
        rows << Row("Abba", "Wide", QString::number(i), "No");
    const QList<PdfPage> pages = print(PrintJob::ArtistAlbums, rows);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(Column(pages[0], 45), QStringList({"Abba", "Short", "Rock", "1999"}));
    EXPECT_EQ(Column(pages[1], 15).size(), 56);
    EXPECT_EQ(Column(pages[2], 15), QStringList{"57"});
    EXPECT_EQ(AlbumHeads(pages[2]), QStringList{"Abba"});
}

// Four albums of one track leave the next album's top at 204 mm: five tracks end at the page
// limit, 204 + 45 + 4 * 4 = 265; six would not.
TEST_F(Sheets, AnAlbumWhoseLastRowStandsAtThePageLimitStaysOnThePage)
{
    SONGDECK_REQUIRE_TOOLS("pdftotext");
    for (int tracks : {5, 6}) {
        QList<LibraryRow> rows;
        for (const char* artist : {"A", "B", "C", "D"})
            rows << Row(artist, "Single", "1", "No");
        for (int i = 1; i <= tracks; ++i)
            rows << Row("E", "Last", QString::number(i), "No");
        QFile::remove(pdf);
        const QList<PdfPage> pages = print(PrintJob::ArtistAlbums, rows);
        ASSERT_EQ(pages.size(), tracks == 5 ? 1 : 2) << tracks;
        // With five tracks, E's header is at 204 + 15 on page 1; with six, E starts page 2 at 15.
        EXPECT_TRUE(At(*pages.back().find("E"), 45, tracks == 5 ? 204 + 15 : 15)) << tracks;
    }
}

TEST_F(Sheets, TheCurrentArtistsAlbumsPrintInTheOrderOfTheirNames)
{
    SONGDECK_REQUIRE_TOOLS("pdftotext");
    // The current row 0 is by Band. Artists match regardless of case, so the BAND row counts,
    // while the compilation Comp and Other's album are left out. "A Side" and "a side" form one
    // album, which comes before "b side".
    const QList<LibraryRow> rows = {
        Row("Band", "b side", "2", "No"),  Row("Band", "A Side", "2", "No"), Row("Band", "Comp", "1", "Yes"),
        Row("Other", "A Side", "1", "No"), Row("BAND", "a side", "1", "No"), Row("Band", "b side", "1", "No"),
    };
    const QList<PdfPage> pages = print(PrintJob::CurrentArtistAlbums, rows, 0);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(Column(pages[0], 45), QStringList({"BAND", "a side", "Rock", "1999", "Band", "b side", "Rock", "1999"}));
    EXPECT_EQ(Column(pages[0], 15), QStringList({"01", "02", "01", "02"}));
    // The phase names the artist as written in the current row.
    EXPECT_TRUE(events.contains("phase: Reading Library: Counting Current Artist's Album tracks"));
    EXPECT_TRUE(events.contains("phase: Reading Library: Sorting Albums from Band"));
}

TEST_F(Sheets, TheCurrentArtistJobRefusesUnknownArtistsAndCompilations)
{
    struct Case {
        LibraryRow row;
        const char* message;  // "" when the job goes on to the dialog
        const char* title;
    };
    // An empty artist counts as unknown. "unknown artist" in lower case does not, so it goes on to
    // the dialog.
    const Case cases[] = {
        {Row("Unknown Artist", "A", "1", "No"), "No Artist known for this Track", "Unknown Artist"},
        {Row("", "A", "1", "No"), "No Artist known for this Track", "Unknown Artist"},
        {Row("Band", "A", "1", "Yes"), "Compilation Albums are not allowed for this function", "Compilation Album"},
        {Row("unknown artist", "A", "1", "No"), "", ""},
    };
    for (const Case& c : cases) {
        // Restarting the scripts for each case makes Shown() hold only that case's messages and
        // dialogs.
        MessageScript::Start();
        PrintDialogScript::Start();
        printing::PrintContext ctx = context();
        printing::PrintAlbumSheets(PrintJob::CurrentArtistAlbums, {c.row}, 0, ctx);
        if (*c.message) {
            ASSERT_EQ(MessageScript::Shown().size(), 1);
            EXPECT_EQ(MessageScript::Shown()[0].text, c.message);
            EXPECT_EQ(MessageScript::Shown()[0].title, c.title);
            EXPECT_TRUE(PrintDialogScript::Shown().isEmpty());
        } else {
            EXPECT_TRUE(MessageScript::Shown().isEmpty());
            EXPECT_EQ(PrintDialogScript::Shown().size(), 1);
        }
    }
}

TEST_F(Sheets, AllAlbumsPrintArtistAlbumsFirstThenTheOthersOnTheSamePages)
{
    SONGDECK_REQUIRE_TOOLS("pdftotext");
    QList<LibraryRow> rows;
    // Adds tracks from..to of one album, all with the same artist and VA mark.
    auto album = [&](const QString& artist, const QString& name, const QString& va, int from, int to) {
        for (int i = from; i <= to; ++i)
            rows << Row(artist, name, QString::number(i), va);
    };
    album("delta", "D", "No", 1, 10);
    album("Various", "Zeta", "no", 1, 10);  // not exactly "No": printed with the other albums
    album("Alpha", "A", "No", 1, 10);
    album("Mixers", "Mix", "Yes", 1, 5);
    album("charlie", "C", "No", 1, 10);
    // "Mix" (marked Yes) and "mix" (empty mark) form one album among the others.
    album("Mixers", "mix", "", 6, 10);
    album("Bravo", "B", "No", 1, 10);
    const QList<PdfPage> pages = print(PrintJob::AllAlbums, rows);
    // Three albums of ten tracks fill a page; the first other album goes on below the last artist album.
    ASSERT_EQ(pages.size(), 2);
    // Artist albums are sorted by artist regardless of case: Alpha, Bravo and charlie here, with
    // delta on the next page. The others follow by album name, Mix before Zeta, each headed by its
    // album name.
    EXPECT_EQ(AlbumHeads(pages[0]), QStringList({"Alpha", "Bravo", "charlie"}));
    EXPECT_EQ(AlbumHeads(pages[1]), QStringList({"delta", "Mix", "Zeta"}));
    // Both other albums show Various Artists in their header, and page 2 holds 10 + 10 + 10
    // tracks.
    EXPECT_EQ(Column(pages[1], 45).count("Various Artists"), 2);
    EXPECT_EQ(Column(pages[1], 15).size(), 30);
    const QStringList phases = events.filter("phase: ");
    EXPECT_EQ(phases.mid(0, 4),
              QStringList({"phase: Reading Library: Counting 'Artist Album' tracks and 'Various Artists Album' tracks",
                           "phase: Reading Library: Separating 'Artist Albums' from 'Various Artists Albums'",
                           "phase: Reading Library: Sorting 'Artist Albums' on 'Artist'",
                           "phase: Reading Library: Sorting Albums from Alpha"}));
    // The sorting phase for various-artists albums comes last, after the per-artist ones.
    EXPECT_EQ(phases.back(), "phase: Reading Library: Sorting 'Various Artists' Albums");
}

TEST_F(Sheets, ACancelledDialogPrintsNothingAndStillRunsTheEnd)
{
    const QList<PdfPage> pages =
        print(PrintJob::AllAlbums, {Row("A", "B", "1", "No")}, -1, PrintDialogAnswer::Cancel());
    // Cancelling produces no disable event, no file and no change of default; only the closing
    // shield and enable run.
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(events, QStringList({"shield 0", "enable"}));
    EXPECT_TRUE(spooler->DefaultRequests.isEmpty());
    EXPECT_EQ(spooler->DefaultPrinter(), "Office");
}

TEST_F(Sheets, NothingHappensWithoutRowsOrWithoutASelectedRow)
{
    // Empty rows for every job, and no selected row (-1) for the two current-row jobs, bring up no
    // dialog and no progress at all.
    for (PrintJob job : {PrintJob::CurrentAlbum, PrintJob::CurrentArtistAlbums, PrintJob::ArtistAlbums,
                         PrintJob::VariousArtistsAlbums, PrintJob::AllAlbums}) {
        printing::PrintContext ctx = context();
        printing::PrintAlbumSheets(job, {}, -1, ctx);
    }
    for (PrintJob job : {PrintJob::CurrentAlbum, PrintJob::CurrentArtistAlbums}) {
        printing::PrintContext ctx = context();
        printing::PrintAlbumSheets(job, {Row("A", "B", "1", "No")}, -1, ctx);
    }
    EXPECT_TRUE(PrintDialogScript::Shown().isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(Sheets, AJobWithoutMatchingRowsWritesNoPage)
{
    // Only an artist album exists, so the job finds nothing, yet the dialog is still shown and the
    // window is disabled and enabled again.
    const QList<PdfPage> pages = print(PrintJob::VariousArtistsAlbums, {Row("A", "B", "1", "No")});
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(PrintDialogScript::Shown().size(), 1);
    EXPECT_EQ(events.first(), "disable");
    EXPECT_EQ(events.last(), "enable");
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

// The print dialog makes the chosen printer the default; every way out of the job makes the
// previous default the default again, and the default itself is never written.
TEST_F(Sheets, TheDefaultPrinterIsTheSameAfterEveryJob)
{
    SONGDECK_REQUIRE_TOOLS("pdftotext");
    const QList<LibraryRow> rows = {Row("A", "B", "1", "No")};

    // Another printer chosen.
    EXPECT_EQ(print(PrintJob::ArtistAlbums, rows, -1, PrintDialogAnswer::Printer("Laser", pdf)).size(), 1);
    // Laser is made the default for the job, and then Office is restored.
    EXPECT_EQ(spooler->DefaultRequests, QStringList({"Laser", "Office"}));
    EXPECT_EQ(spooler->DefaultPrinter(), "Office");

    // The default itself chosen: nothing is written.
    spooler->DefaultRequests.clear();
    QFile::remove(pdf);
    EXPECT_EQ(print(PrintJob::ArtistAlbums, rows, -1, PrintDialogAnswer::Printer("Office", pdf)).size(), 1);
    EXPECT_TRUE(spooler->DefaultRequests.isEmpty());

    // The printer fails to start.
    const QString unwritable = dir.file("no/such/folder/sheets.pdf");
    print(PrintJob::ArtistAlbums, rows, -1, PrintDialogAnswer::Printer("Laser", unwritable));
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].text, "The album sheets could not be printed to Laser.");
    EXPECT_EQ(spooler->DefaultRequests, QStringList({"Laser", "Office"}));
    EXPECT_EQ(spooler->DefaultPrinter(), "Office");
    EXPECT_EQ(events.last(), "enable");

    // An exception in the middle of the job.
    spooler->DefaultRequests.clear();
    events.clear();
    // The throw comes from the progress callback when an album starts printing. onItem stays set
    // until this test ends.
    onItem = [](const QString& text) {
        if (text.startsWith("Printing Album"))
            throw std::runtime_error("out of paper");
    };
    print(PrintJob::ArtistAlbums, rows, -1, PrintDialogAnswer::Printer("Laser", pdf));
    // The exception's text follows "Printing stopped: ". The default is restored, and hiding the
    // shield and enabling the window still end the job.
    EXPECT_EQ(MessageScript::Shown().back().text, "Printing stopped: out of paper");
    EXPECT_EQ(spooler->DefaultRequests, QStringList({"Laser", "Office"}));
    EXPECT_EQ(spooler->DefaultPrinter(), "Office");
    EXPECT_EQ(events.mid(events.size() - 2), QStringList({"shield 0", "enable"}));
}

}  // namespace
