// The CD ripper window on generated cue/bin images: reading discs, editing, the CD-database
// lookup against a fake server, and ripping the checked tracks to MP3, WAV and WMA, into a folder
// and into a library, with the real encoders, tag engine and library database.
#include "AudioFixtures.h"
#include "CdFixtures.h"
#include "FakeCddbServer.h"
#include "common/Global.h"
#include "library/FileOrganiser.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryText.h"
#include "library/NamingPatterns.h"
#include "library/TrackImport.h"
#include "library/TrackLibrary.h"
#include "platform/FileDialogs.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "platform/ProgramLog.h"
#include "ripping/Cddb.h"
#include "ripping/EncoderSink.h"
#include "ripping/frmRipper.h"
#include "search/Searches.h"
#include "support/LibraryFixtures.h"
#include "support/Mp3Fixtures.h"
#include "support/TestEnv.h"
#include "tagedit/TagEditState.h"
#include "tagengine/Id3Module.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace songdeck;
using namespace songdeck::ripping;
using namespace songdeck::test;
using platform::MsgAnswer;

namespace {

// The texts of an ID3v2 tag as mutagen reads them, by frame id.
QMap<QString, QString> Mutagen(const QString& mp3)
{
    QMap<QString, QString> frames;
    QString error;
    // An unreadable tag fails the test here but still yields an empty map. Lookups on that map
    // then give empty strings rather than crashing.
    const auto tag = ReadTagWithMutagen(mp3, &error);
    EXPECT_TRUE(tag.has_value()) << error.toStdString();
    for (const auto& v : tag.value_or(QJsonArray())) {
        const QJsonObject o = v.toObject();
        // A frame id that occurs twice keeps only its last text, since QMap::insert replaces.
        frames.insert(o["id"].toString(), o["text"].toString());
    }
    return frames;
}

// Hands the first block to the real encoder, then fails: a rip that breaks off half-way.
class BreakingSink : public PcmSink {
public:
    explicit BreakingSink(std::unique_ptr<PcmSink> real) : real_(std::move(real)) {}
    bool Begin(const SinkFormat& f) override { return real_->Begin(f); }
    // writes_++ == 0 holds only on the first call. Through the short-circuit, the real encoder
    // gets the first block and no later one, and every later Write returns false.
    bool Write(const qint16* s, qint64 n) override { return writes_++ == 0 && real_->Write(s, n); }
    bool Finish() override { return real_->Finish(); }
    // Finish and Abort go to the real encoder, so the rip's own clean-up runs on it.
    void Abort() override { real_->Abort(); }
    // The window shows this text; the failing-track test expects it followed by "(7)".
    QString ErrorText() const override { return QStringLiteral("The disk is full."); }

private:
    std::unique_ptr<PcmSink> real_;
    int writes_ = 0;
};

class RipperWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Message boxes and file dialogs are recorded and answered from queues. TearDown stops
        // both.
        platform::MessageScript::Start();
        platform::DialogScript::Start();
        g.DataFolder = dir.path() + "/data/";
        g.CoverCacheFolder = g.DataFolder + "Cover/";
        // mkpath creates the data folder and its Cover folder in one call.
        QDir().mkpath(g.CoverCacheFolder);
        // Folders that do not exist yet: the rip makes them.
        g.Rip.RipMp3Folder = dir.path() + "/out/mp3";
        g.Rip.RipWavFolder = dir.path() + "/out/wav";
        g.Rip.RipWmaFolder = dir.path() + "/out/wma";
        g.Rip.RipMp3Vbr = false;
        lib.SetTemplatePath(QStringLiteral(SONGDECK_TEMPLATE));
        window = new frmRipper(g, state, patterns, lib, engine);
        // The drive list becomes whatever the test puts in drives, so a cue image path stands for
        // a drive.
        window->cCDAConverter1->ListDrives = [this] { return drives; };
        // Counts the window's unloads, so tests can check that it closed exactly once.
        window->Unloaded = [this] { ++unloads; };
    }
    void TearDown() override
    {
        // QPointer turns null if the window already deleted itself, and deleting a null pointer
        // does nothing.
        delete window.data();
        platform::MessageScript::Stop();
        platform::DialogScript::Stop();
    }

    // Loads the window and reads the disc in the first drive.
    void readDisc(const QString& cue)
    {
        drives = {cue};
        window->Form_Load();
        // Setting the index does not read the disc; the click handler below does.
        window->Combo_CD_Drives->setCurrentIndex(0);
        window->Combo_CD_Drives_Click();
        QCoreApplication::processEvents();  // the disc id comes as an event
    }
    // The disc fields most tests rip with.
    void setDisc()
    {
        window->LabelArtist->setText("Band");
        window->LabelAlbum->setText("Record");
        window->LabelYear->setText("1999");
        window->Combo_Genre->setCurrentIndex(17);  // Rock
        for (int i = 0; i < window->RowCount(); ++i) {
            window->SelectRow(i);
            window->TextTrackTitle->setText(i == 0 ? "First" : "Second");
            // The apply button copies the title box into the selected row: row 0 gets "First", any
            // other row "Second".
            window->CommandApplyTitle->click();
        }
    }
    void openLibrary()
    {
        const QString folder = dir.path() + "/lib";
        QDir().mkpath(folder);
        g.LibraryFolder = folder;
        g.LibraryDatabasePath = folder + "/Songdeck.mdb";
        QString error;
        // An ASSERT in this void helper returns only from the helper, and the calling test goes
        // on.
        ASSERT_TRUE(library::LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, g.LibraryDatabasePath, &error));
        ASSERT_TRUE(lib.OpenLibraryConnection(&error)) << error.toStdString();
    }
    QStringList messages() const
    {
        QStringList lines;
        // Each shown box becomes "title: text", which is the form the tests compare against.
        for (const auto& m : platform::MessageScript::Shown())
            lines.append(m.title + ": " + m.text);
        return lines;
    }
    QStringList checks() const
    {
        QStringList c;
        for (int i = 0; i < window->RowCount(); ++i)
            c.append(window->RowChecked(i) ? "x" : "-");
        return c;
    }
    QStringList files(const QString& folder) const
    {
        // Hidden files are listed too, so a partial file left by a rip shows up in any comparison.
        // The list is sorted by name.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Runs f once, at the rip's first progress report: in the middle of the first track.
    void onFirstProgress(std::function<void()> f)
    {
        // The connection lives in a shared_ptr, so the slot can disconnect itself.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(window->cCDAConverter1, &cCDAConverter::Progress, window, [once, f] {
            // The slot disconnects before calling f, so f runs once even if it causes further
            // progress reports.
            QObject::disconnect(*once);
            f();
        });
    }
    void expectAtRest()
    {
        EXPECT_FALSE(state.RipperBusy);
        EXPECT_FALSE(window->Ripping());
        EXPECT_EQ(window->windowTitle(), "CD Ripper");
        EXPECT_FALSE(window->CommandCancel->isEnabled());
        EXPECT_TRUE(window->LabelAlbum->isEnabled());
        // A finished or stopped rip resets the busy flags, the caption, the cancel button, the
        // editable disc fields and the progress bar.
        EXPECT_EQ(window->ProgressBar1->value(), 0);
    }

    ScratchDir dir;
    platform::SettingsStore store{dir.file("Songdeck.ini")};
    Global g{store};
    RipperState state;
    library::NamingPatterns patterns;
    tagengine::Id3Module engine{g.DataFolder, g.TagOption};
    search::SearchState searchState;
    search::Searches searches{searchState, g};
    library::TrackLibrary lib{g, engine, &searches};
    // Two audio tracks (2 s and 3 s) and a data track, as on an enhanced CD.
    CueImage disc = MakeCueImage(dir.path(), "disc", {{true, 150}, {true, 225}, {false, 300}});
    // Stays empty unless a test fills it, so Form_Load finds no drive.
    QStringList drives;
    QPointer<frmRipper> window;
    int unloads = 0;
};

TEST_F(RipperWindow, LoadingWithoutADriveSaysSoAndUnloads)
{
    // With no drive listed, loading shows the error, leaves the window closed and unloads it once.
    window->Form_Load();
    EXPECT_EQ(messages(), QStringList{"Error: No CD-rom station found."});
    EXPECT_FALSE(state.RipperOpen);
    EXPECT_FALSE(state.RipperBusy);
    EXPECT_EQ(unloads, 1);
}

TEST_F(RipperWindow, LoadShowsTheDrivesAndTheRipTargetAndReadsADiscWhenItsDriveIsChosen)
{
    // RipAs 1 is WAV: the caption and status text follow from it at load.
    g.Rip.RipAs = 1;
    drives = {disc.CuePath};
    window->Form_Load();
    EXPECT_TRUE(state.RipperOpen);
    EXPECT_EQ(window->Combo_CD_Drives->count(), 1);
    // No drive is chosen at load, so there are no rows yet and Refresh stays disabled.
    EXPECT_EQ(window->Combo_CD_Drives->currentIndex(), -1);
    EXPECT_EQ(window->RowCount(), 0);
    EXPECT_FALSE(window->CommandRefresh->isEnabled());
    EXPECT_EQ(window->CommandRip->text(), "Rip As WAV");
    EXPECT_EQ(window->StatusBar1->currentMessage(), "Target Folder: " + g.Rip.RipWavFolder);
    EXPECT_EQ(window->Combo_Genre->count(), 150);
    // Until a genre is picked, the genre box shows "Genre" and is locked.
    EXPECT_EQ(window->Combo_Genre->currentIndex(), 148);
    EXPECT_EQ(window->LabelGenre->text(), "Genre");
    EXPECT_FALSE(window->LabelGenre->isEnabled());

    window->Combo_CD_Drives->setCurrentIndex(0);
    window->Combo_CD_Drives_Click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->CommandRefresh->isEnabled());
    ASSERT_EQ(window->RowCount(), 2);  // the data track has no row
    EXPECT_EQ(window->RowValues(1).Track, 2);
    EXPECT_EQ(window->RowValues(1).Artist, "Artist 2");
    EXPECT_EQ(window->RowValues(1).Title, "Title 2");
    // The image lengths are in CD frames at 75 per second, so the second track's 225 frames show
    // as "00:03".
    EXPECT_EQ(window->RowValues(1).Time, "00:03");
    EXPECT_EQ(checks(), (QStringList{"x", "x"}));
    EXPECT_EQ(window->SelectedRow(), 0);
    EXPECT_EQ(window->TextTrackTitle->text(), "Title 1");
    // The expected id is worked out from the image's table of contents with the same functions, so
    // the test checks that the window shows and stores it.
    const QString id = cddb::DiscIdText(cddb::DiscId(ReadDiscToc(disc.CuePath)));
    EXPECT_EQ(state.RipperDiscId, id);
    EXPECT_EQ(window->LabelCDDB_ID->text(), id);
    EXPECT_TRUE(messages().isEmpty());

    // Closing clears RipperOpen and fires Unloaded exactly once.
    window->CommandClose->click();
    EXPECT_FALSE(state.RipperOpen);
    EXPECT_EQ(unloads, 1);
}

TEST_F(RipperWindow, ADriveLibcdioCannotReadGivesTheRippersMessageAndItsWordsGoToTheLog)
{
    // A device that answers no CD command: libcdio complains, and the ripper says what it says
    // for a drive without a readable disc. Its own handler would print to the terminal, and end
    // the program on an error.
    const QString log = dir.file("Songdeck.log");
    // The log path is set before the read so libcdio's warning lands in that file. It is cleared
    // right after.
    platform::SetProgramLogPath(log);
    drives = {"/dev/null"};
    window->Form_Load();
    window->Combo_CD_Drives->setCurrentIndex(0);
    window->Combo_CD_Drives_Click();
    QCoreApplication::processEvents();
    platform::SetProgramLogPath({});
    EXPECT_EQ(messages(), QStringList{"Drive / CD Error: No or bad CD in CD-rom Drive or CD-rom Drive not ready."});
    EXPECT_EQ(window->RowCount(), 0);
    EXPECT_FALSE(state.RipperBusy);
    EXPECT_TRUE(ReadAll(log).startsWith("libcdio warning: ")) << ReadAll(log).toStdString();
}

TEST_F(RipperWindow, RowsCarryTheDiscsOwnTrackNumbers)
{
    struct Case {
        const char* name;
        std::vector<ImageTrack> tracks;
        QStringList rows;
        QStringList shown;
    };
    const Case cases[] = {
        {"data track first", {{false, 300}, {true, 150}, {true, 100}}, {"2", "3"}, {}},
        {"data between audio", {{true, 150}, {false, 300}, {true, 100}}, {"1", "3"}, {}},
        {"data only",
         {{false, 300}},
         {},
         {"Drive / CD Error: No or bad CD in CD-rom Drive or CD-rom Drive not ready."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recording restarts for each case, so messages() holds only that case's boxes.
        platform::MessageScript::Start();
        readDisc(MakeCueImage(dir.path(), c.name, c.tracks).CuePath);
        QStringList rows;
        for (int i = 0; i < window->RowCount(); ++i) {
            rows.append(QString::number(window->RowValues(i).Track));
            // Each default title carries its disc number: with data first, the rows read "Title 2"
            // and "Title 3".
            EXPECT_EQ(window->RowValues(i).Title, "Title " + rows.back());
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(messages(), c.shown);
        EXPECT_TRUE(window->Check_RipAll->isChecked());
        EXPECT_FALSE(state.RipperBusy);
    }
}

TEST_F(RipperWindow, EditingTheDiscAndTrackData)
{
    readDisc(disc.CuePath);
    // Rip all tracks: off unchecks every row, on checks every row again.
    window->Check_RipAll->setChecked(false);
    EXPECT_EQ(checks(), (QStringList{"-", "-"}));
    // After all rows are unchecked and one is checked again, turning Rip all on checks both.
    window->SetRowChecked(1, true);
    window->Check_RipAll->setChecked(true);
    EXPECT_EQ(checks(), (QStringList{"x", "x"}));

    // Genre: a listed genre overwrites and locks the box, "User Defined" opens it.
    window->Combo_Genre->setCurrentIndex(5);
    EXPECT_EQ(window->LabelGenre->text(), GenreList().at(5));
    EXPECT_FALSE(window->LabelGenre->isEnabled());
    // The last entry enables the box but keeps the text the earlier pick wrote there.
    window->Combo_Genre->setCurrentIndex(149);
    EXPECT_EQ(window->LabelGenre->text(), GenreList().at(5));
    EXPECT_TRUE(window->LabelGenre->isEnabled());

    // The various-artists switch opens the track's artist box.
    EXPECT_FALSE(window->TextTrackArtist->isEnabled());
    // The various-artists switch shows LabelVA in place of the artist box.
    window->CheckVA->setChecked(true);
    EXPECT_TRUE(window->LabelVA->isVisibleTo(window));
    EXPECT_FALSE(window->LabelArtist->isVisibleTo(window));
    EXPECT_TRUE(window->TextTrackArtist->isEnabled());
    EXPECT_TRUE(window->CommandApplyArtist->isEnabled());

    // Typing goes into the selected row; Enter in the title walks down the rows.
    window->TextTrackArtist->setText("Singer");
    // Any key but Enter copies the artist box into the selected row.
    int key = 'r';
    window->TextTrackArtist_KeyUp(key, 0);
    EXPECT_EQ(window->RowValues(0).Artist, "Singer");
    window->TextTrackTitle->setText("Song");
    // Enter (13) is consumed: the key becomes 0, the title is stored, and the next row is selected
    // with its title loaded.
    key = 13;
    window->TextTrackTitle_KeyUp(key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(window->RowValues(0).Title, "Song");
    EXPECT_EQ(window->SelectedRow(), 1);
    EXPECT_EQ(window->TextTrackTitle->text(), "Title 2");
    key = 13;
    window->TextTrackTitle_KeyUp(key, 0);  // the last row: the selection stays
    EXPECT_EQ(window->SelectedRow(), 1);

    // Reading the disc again resets the disc fields but keeps the genre choice and the switch.
    window->LabelAlbum->setText("Something");
    // Refresh reads the disc again. Album and genre text go back to their defaults, while genre
    // index 149 and the switch stay.
    window->CommandRefresh->click();
    EXPECT_EQ(window->LabelAlbum->text(), "Album");
    EXPECT_EQ(window->LabelGenre->text(), "Genre");
    EXPECT_EQ(window->Combo_Genre->currentIndex(), 149);
    EXPECT_TRUE(window->CheckVA->isChecked());
    EXPECT_EQ(window->RowValues(0).Title, "Title 1");
}

TEST_F(RipperWindow, CoverIsAJpegCopiedIntoTheDataFolderUntilTheNextDiscRead)
{
    readDisc(disc.CuePath);
    // The upper-case .JPG extension is accepted. The PNG is turned down and leaves no cover file.
    const QString png = dir.file("cover.png"), jpg = dir.file("cover.JPG");
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(png, "PNG"));
    ASSERT_TRUE(picture.save(jpg, "JPG"));
    platform::DialogScript::QueueAnswer({png});
    window->CommandCover->click();
    EXPECT_EQ(state.RipperCoverFile, "");
    platform::DialogScript::QueueAnswer({jpg});
    window->CommandCover->click();
    // The chosen JPEG is copied byte for byte into the data folder as RipCover.jpg.
    EXPECT_EQ(state.RipperCoverFile, g.DataFolder + "RipCover.jpg");
    EXPECT_EQ(ReadAll(state.RipperCoverFile), ReadAll(jpg));
    ASSERT_EQ(platform::DialogScript::Shown().size(), 2);
    EXPECT_EQ(platform::DialogScript::Shown()[0].title, "Open");
    EXPECT_EQ(g.General.CoversFolder, GetSpecialFolderPath(FolderPictures));  // not moved to the choice

    // Choosing the drive again reads the disc anew and drops the cover.
    window->Combo_CD_Drives_Click();
    EXPECT_EQ(state.RipperCoverFile, "");
}

TEST_F(RipperWindow, RipToMp3FolderNamesByThePatternAndTagsBothVersions)
{
    // The test is skipped when the mutagen tool is not installed.
    SONGDECK_REQUIRE_TOOLS("mutagen");
    readDisc(disc.CuePath);
    setDisc();
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.file("front.jpg"), "JPG"));
    platform::DialogScript::QueueAnswer({dir.file("front.jpg")});
    window->CommandCover->click();
    g.Rip.RipAs = 0;
    window->CommandRip->click();
    EXPECT_FALSE(engine.Tag2Info.NewCover);  // the cover went into the ripped files only

    const QString folder = g.Rip.RipMp3Folder;
    EXPECT_EQ(files(folder), (QStringList{"Band - Record - 01 - First.mp3", "Band - Record - 02 - Second.mp3"}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    // Each ripped row is unchecked.
    EXPECT_EQ(checks(), (QStringList{"-", "-"}));
    expectAtRest();
    // "Rip all tracks" says what the rows show: none is left to rip. Its click checks them all.
    EXPECT_FALSE(window->Check_RipAll->isChecked());
    window->Check_RipAll->click();
    EXPECT_EQ(checks(), (QStringList{"x", "x"}));

    const QString first = folder + "/Band - Record - 01 - First.mp3";
    const auto tag = Mutagen(first);
    EXPECT_EQ(tag["TPE1"], "Band");
    EXPECT_EQ(tag["TALB"], "Record");
    EXPECT_EQ(tag["TIT2"], "First");
    EXPECT_EQ(tag["TRCK"], "01");
    EXPECT_EQ(tag["TYER"], "1999");
    EXPECT_TRUE(tag["TCON"].contains("Rock"));
    EXPECT_EQ(tag["COMM"], tagedit::ProductTagComment);
    EXPECT_TRUE(tag.contains("APIC"));
    // The ID3v1.1 trailer: the same values, track and genre as bytes, no comment.
    const QByteArray v1 = ReadAll(first).right(128);
    EXPECT_TRUE(v1.startsWith("TAGFirst"));
    EXPECT_EQ(v1.mid(33, 4), "Band");
    EXPECT_EQ(v1.mid(97, 28).trimmed(), "");
    EXPECT_EQ(quint8(v1[126]), 1);
    EXPECT_EQ(quint8(v1[127]), 17);
    // The frame count and length were measured from the ripped audio.
    engine.ReadTagV2(first);
    EXPECT_EQ(engine.Tag2Info.Frames.toLongLong(), engine.CountFrames(first));
    // Track 1 is 150 frames, that is 2 s; the 100 ms allowance covers the encoder's padding.
    EXPECT_NEAR(engine.Tag2Info.Milliseconds.toDouble(), 2000, 100);  // with the encoder's delay
    EXPECT_EQ(engine.Tag2Info.VA, "No");
    // No stray file is left in the MP3 folder.
    EXPECT_TRUE(StrayFiles(folder).isEmpty());
}

TEST_F(RipperWindow, RipToWavAndWmaAsksBeforeReplacingAFile)
{
    // A disc that begins with a data track: names carry the disc's numbers.
    readDisc(MakeCueImage(dir.path(), "datafirst", {{false, 300}, {true, 150}, {true, 100}}).CuePath);
    struct Case {
        int ripAs;
        QString folder;
        const char* extension;
        const char* codec;
    };
    // Codec names as ProbeAudio reports them for each format.
    const Case cases[] = {{1, g.Rip.RipWavFolder, "wav", "pcm_s16le"}, {2, g.Rip.RipWmaFolder, "wma", "wmav2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // The WMA case is skipped where no WMA encoder is available.
        if (c.ripAs == 2 && !WmaEncoderAvailable())
            continue;
        platform::MessageScript::Start();
        g.Rip.RipAs = c.ripAs;
        // Turning Rip all off and on re-checks both rows the previous rip unchecked.
        window->Check_RipAll->setChecked(false);
        window->Check_RipAll->setChecked(true);
        window->CommandRip->click();
        // Without edits, the names use the default "Artist" and "Album" and the disc's numbers 02
        // and 03.
        const QString second = QString("Artist - Album - 02 - Title 2.") + c.extension;
        const QString third = QString("Artist - Album - 03 - Title 3.") + c.extension;
        EXPECT_EQ(files(c.folder), (QStringList{second, third}));
        const AudioProbe probe = ProbeAudio(c.folder + "/" + second);
        EXPECT_EQ(probe.codec, c.codec);
        // Track 2 of this disc is 150 frames, so 2 s.
        EXPECT_NEAR(probe.duration, 2.0, 0.1);
        EXPECT_TRUE(messages().isEmpty());

        // Again: the first file is kept (No), the second replaced (Yes).
        QFile::resize(c.folder + "/" + second, 100);
        platform::MessageScript::QueueAnswer(MsgAnswer::No);
        // Answers are used in order: No for the first existing file, Yes for the second.
        platform::MessageScript::QueueAnswer(MsgAnswer::Yes);
        window->Check_RipAll->setChecked(false);
        window->Check_RipAll->setChecked(true);
        window->CommandRip->click();
        ASSERT_EQ(messages().size(), 2);
        EXPECT_EQ(messages()[0],
                  "Confirm replacement: " + c.folder + "/" + second + " exists.\n\rDo you want to replace this file?");
        EXPECT_EQ(QFileInfo(c.folder + "/" + second).size(), 100);
        EXPECT_GT(QFileInfo(c.folder + "/" + third).size(), 1000);
        // Both rows end unchecked, including the one whose file was kept.
        EXPECT_EQ(checks(), (QStringList{"-", "-"}));
        EXPECT_TRUE(StrayFiles(c.folder).isEmpty());
        expectAtRest();
    }
}

TEST_F(RipperWindow, AnMp3TrackGetsItsNameOnlyTaggedAndAFileThatCameMeanwhileOnlyAfterTheQuestion)
{
    readDisc(disc.CuePath);
    setDisc();
    g.Rip.RipAs = 0;
    const QString folder = g.Rip.RipMp3Folder;
    const QString first = folder + "/Band - Record - 01 - First.mp3",
                  second = folder + "/Band - Record - 02 - Second.mp3";
    // While a track is ripped its name is free; a file of someone else's comes to it meanwhile.
    QStringList freeWhileRipped;
    // The window title changes as each track starts. At that moment the slot records whether the
    // final name is still free, then puts a foreign file there.
    QObject::connect(window, &QWidget::windowTitleChanged, window, [&](const QString& title) {
        const QString name = title.endsWith("track 1") ? first : title.endsWith("track 2") ? second : QString();
        if (name.isEmpty())
            return;
        if (!QFileInfo::exists(name))
            freeWhileRipped << name;
        WriteAll(name, "someone else's");
    });
    platform::MessageScript::QueueAnswer(MsgAnswer::Yes);
    // Yes replaces the foreign first file with the ripped track; No keeps the second foreign file.
    platform::MessageScript::QueueAnswer(MsgAnswer::No);
    window->CommandRip->click();

    // Both names were free while their tracks were ripped: a track takes its name only once it is
    // done.
    EXPECT_EQ(freeWhileRipped, (QStringList{first, second}));
    EXPECT_EQ(messages(),
              (QStringList{"Confirm replacement: " + first + " exists.\n\rDo you want to replace this file?",
                           "Confirm replacement: " + second + " exists.\n\rDo you want to replace this file?"}));
    engine.ReadTagV2(first);
    EXPECT_EQ(engine.Tag2Info.Title, "First");
    EXPECT_TRUE(ReadAll(first).right(128).startsWith("TAGFirst"));
    EXPECT_EQ(ReadAll(second), "someone else's");
    EXPECT_EQ(checks(), (QStringList{"-", "-"}));
    // Neither kept nor replaced files leave a hidden partial file behind.
    EXPECT_EQ(files(folder), (QStringList{"Band - Record - 01 - First.mp3", "Band - Record - 02 - Second.mp3"}));
    expectAtRest();
}

TEST_F(RipperWindow, RipToLibraryPlacesTagsAndEntersEachTrackOnce)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    openLibrary();
    g.Rip.RipAs = 0;
    g.Rip.RipMp3ToLibrary = true;
    readDisc(disc.CuePath);
    setDisc();
    window->CommandRip->click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    expectAtRest();

    // Library tracks go under first letter / artist / album of the library folder.
    const QString folder = g.LibraryFolder + "/B/Band/Record";
    EXPECT_EQ(files(folder), (QStringList{"Band - Record - 01 - First.mp3", "Band - Record - 02 - Second.mp3"}));
    EXPECT_EQ(Mutagen(folder + "/Band - Record - 02 - Second.mp3")["TRCK"], "02");
    ASSERT_EQ(lib.List().Count(), 2);
    const library::LibraryRow& row = lib.List().Row(1);
    EXPECT_EQ(row.Path(), folder + "/Band - Record - 02 - Second.mp3");
    EXPECT_EQ(row.Artist, "Band");
    EXPECT_EQ(row.Title, "Second");
    EXPECT_EQ(row.Track, "02");
    EXPECT_EQ(row.VA, "No");
    EXPECT_EQ(row.ID, 2);
    EXPECT_EQ(lib.Database().RowCount(), 2);
    // The search's value lists took the new values and their cache files were written.
    EXPECT_EQ(searchState.SearchArtists.Values(), QStringList{"Band"});
    EXPECT_EQ(searchState.SearchTitles.Values(), (QStringList{"First", "Second"}));
    EXPECT_FALSE(searchState.SearchArraysDirty);
    // The search cache file is written into the library folder.
    EXPECT_TRUE(QFile::exists(g.LibraryFolder + "/sf3.scf"));

    // Ripped again over its own files: asked (No the default, the files named as library
    // tracks), replaced, and the rows rewritten, not added.
    platform::MessageScript::QueueAnswer(MsgAnswer::Yes);
    // Both questions are answered Yes, so both files are replaced.
    platform::MessageScript::QueueAnswer(MsgAnswer::Yes);
    window->Check_RipAll->setChecked(false);
    window->Check_RipAll->setChecked(true);
    window->CommandRip->click();
    ASSERT_EQ(messages().size(), 2);
    EXPECT_EQ(messages()[1], "Confirm replacement: " + folder + "/Band - Record - 02 - Second.mp3"
                                 + " exists.\n\rDo you want to replace this file?\n\r\n\r"
                                   "This file is another track of the library: Band - Second.");
    // The default button is the second one, No.
    EXPECT_EQ(platform::MessageScript::Shown()[0].defaultButton, platform::MsgDefault::Second);
    EXPECT_EQ(lib.List().Count(), 2);
    EXPECT_EQ(lib.Database().RowCount(), 2);
    // Replaced files rewrite their rows: still two rows, and the second keeps ID 2.
    EXPECT_EQ(lib.List().Row(1).ID, 2);
}

TEST_F(RipperWindow, RipsTheLongestNamesIntoTheLibrary)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    openLibrary();
    g.Rip.RipAs = 0;
    g.Rip.RipMp3ToLibrary = true;
    patterns.FileName[0].FileNameDetailOn = {false, false, false, true, false, false};  // the title alone
    readDisc(disc.CuePath);
    setDisc();
    // The second title is a fixture name with its four-character ".mp3" cut off.
    const QStringList titles = {QString(300, 'a'), LongTrackNames()[1].chopped(4)};
    for (int i = 0; i < 2; ++i) {
        window->SelectRow(i);
        window->TextTrackTitle->setText(titles[i]);
        window->CommandApplyTitle->click();
    }
    window->CommandRip->click();
    // Only the note that the ID3v1.1 tag cannot hold the Japanese title.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("Tag v1.1: ")) << messages()[0].toStdString();
    expectAtRest();

    const QString folder = g.LibraryFolder + "/B/Band/Record";
    QStringList names = LongTrackNames();
    names.sort();
    // With the title as the whole pattern, the files carry exactly the fixture names.
    EXPECT_EQ(files(folder), names);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Mutagen(folder + "/" + LongTrackNames()[i])["TIT2"], titles[i]);
    ASSERT_EQ(lib.List().Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(names.contains(lib.List().Row(i).FileName));
}

// Names made from hostile tags and disc texts (leading and trailing dots, device names, blanks):
// whatever the program rips, imports, renames and relocates, a fresh scan of the library finds.
TEST_F(RipperWindow, NamesTheProgramMakesAreFoundAgainByAFreshScan)
{
    openLibrary();
    g.Rip.RipAs = 0;
    g.Rip.RipMp3ToLibrary = true;
    readDisc(disc.CuePath);
    window->LabelArtist->setText(".38 Special");
    window->LabelAlbum->setText("...And Justice for All");
    // "CON" and ".hidden" are names a plain copy into a file name would mishandle.
    const QStringList titles = {"CON", ".hidden"};
    for (int i = 0; i < 2; ++i) {
        window->SelectRow(i);
        window->TextTrackTitle->setText(titles[i]);
        window->CommandApplyTitle->click();
    }
    window->CommandRip->click();
    // The failure messages are printed if the ripped tracks did not both reach the library.
    ASSERT_EQ(lib.List().Count(), 2) << messages().join("\n").toStdString();

    // Imported from outside, then renamed and relocated where they lie in the library.
    library::FileOrganiser files(lib, g, engine, patterns);
    library::TrackImporter importer(lib, files, g, engine);
    const QString outside = dir.path() + "/outside";
    WriteTrack(outside + "/1.mp3", Song("R.E.M.", "Automatic...", "6", "Drive"));
    WriteTrack(outside + "/2.mp3", Song(".hidden band", "nul", "1", "aux"));
    QStringList failures;
    importer.ImportFolderScan(outside, false, failures);
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
    // These two tracks are written straight into the library folder and entered from their own
    // tags, not imported.
    for (const auto& [name, song] : {std::pair{"in/3.mp3", Song("", "...", "2", " .Lead")},
                                     std::pair{"in/4.mp3", Song("Prn", ". .", "3", "COM1.")}}) {
        const QString path = WriteTrack(g.LibraryFolder + "/" + name, song);
        engine.ReadTagV2(path);
        // AddTrack returns a negative value on failure.
        ASSERT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, path)), 0);
    }
    lib.SelectRow(0);
    files.Rename(library::CommandScope::All);
    files.Relocate(library::CommandScope::All);
    // Six rows: two ripped, two imported, two added.
    ASSERT_EQ(lib.List().Count(), 6);

    QStringList listed;
    for (int i = 0; i < lib.List().Count(); ++i) {
        listed << lib.List().Row(i).Path();
        // Each folder and file level below the library folder is checked on its own for a leading
        // or trailing dot or blank.
        for (const QString& level : lib.List().Row(i).Path().mid(g.LibraryFolder.size() + 1).split('/')) {
            EXPECT_FALSE(level.startsWith('.') || level.startsWith(' ') || level.endsWith('.') || level.endsWith(' '))
                << level.toStdString();
        }
    }
    listed.sort();
    // "R.E.M." loses its trailing dot as a folder ("R.E.M") and "Automatic..." becomes
    // "Automatic", while the file name keeps its dots.
    EXPECT_TRUE(listed.contains(g.LibraryFolder + "/R/R.E.M/Automatic/R.E.M. - Automatic... - 06 - Drive.mp3"))
        << listed.join("\n").toStdString();

    // A new library over the same folder.
    platform::SettingsStore freshStore{dir.file("Fresh.ini")};
    Global fresh{freshStore};
    fresh.DataFolder = g.DataFolder;
    fresh.CoverCacheFolder = g.CoverCacheFolder;
    fresh.LibraryFolder = g.LibraryFolder;
    // The fresh library has its own settings and database but the same data and library folders,
    // and no search state.
    fresh.LibraryDatabasePath = dir.file("fresh.mdb");
    tagengine::Id3Module freshEngine{fresh.DataFolder, fresh.TagOption};
    library::TrackLibrary again{fresh, freshEngine, nullptr};
    again.SetTemplatePath(QStringLiteral(SONGDECK_TEMPLATE));
    QString error;
    ASSERT_TRUE(library::LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, fresh.LibraryDatabasePath, &error));
    ASSERT_TRUE(again.OpenLibraryConnection(&error)) << error.toStdString();
    const library::ScanReport report = again.DirectoryScan(fresh.LibraryFolder);
    EXPECT_TRUE(report.Problems.isEmpty()) << report.Problems.join("\n").toStdString();
    QStringList found;
    for (int i = 0; i < again.List().Count(); ++i)
        found << again.List().Row(i).Path();
    found.sort();
    // The scan finds exactly the paths the first library listed, with no problems reported.
    EXPECT_EQ(found, listed);
}

TEST_F(RipperWindow, RipToLibraryWithoutAnOpenLibrarySaysSo)
{
    g.Rip.RipAs = 0;
    g.Rip.RipMp3ToLibrary = true;
    readDisc(disc.CuePath);
    window->CommandRip->click();
    // Without an open library the rip stops before any track: one message, and the rows stay
    // checked.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("CD Ripper: No library is open."));
    EXPECT_EQ(checks(), (QStringList{"x", "x"}));
    expectAtRest();
}

TEST_F(RipperWindow, CancelEndsTheRipAfterTheCurrentTrack)
{
    readDisc(disc.CuePath);
    g.Rip.RipAs = 1;
    onFirstProgress([&] {
        // The second Rip click is ignored; Cancel shows its message, and the current track still
        // completes.
        window->CommandRip->click();  // a second rip during a rip does nothing
        window->CommandCancel->click();
    });
    window->CommandRip->click();
    EXPECT_EQ(messages(), QStringList{"Cancel Rip: Ripping will be canceled after current track."});
    EXPECT_EQ(files(g.Rip.RipWavFolder), QStringList{"Artist - Album - 01 - Title 1.wav"});
    // Only track 1 was ripped, so only its row is unchecked.
    EXPECT_EQ(checks(), (QStringList{"-", "x"}));
    expectAtRest();

    // The next rip starts afresh and goes on with the track left.
    window->CommandRip->click();
    EXPECT_EQ(files(g.Rip.RipWavFolder).size(), 2);
    EXPECT_EQ(checks(), (QStringList{"-", "-"}));
}

TEST_F(RipperWindow, ATrackThatHangsIsStoppedByASecondCancelAndTheWindowIsFreeAgain)
{
    readDisc(disc.CuePath);
    window->show();
    g.Rip.RipAs = 1;
    auto record = std::make_shared<CollectingSink::Record>();
    // The sink holds its first write until Release, standing in for a track that hangs.
    record->HoldFirstWrite = true;
    window->cCDAConverter1->MakeSink = [record](const RipTarget&, QString*) {
        return std::make_unique<CollectingSink>(record);
    };
    // After 200 ms the second cancel stops the held track.
    window->cCDAConverter1->StopTimeoutMs = 200;
    bool closedWhileBusy = true;
    // The zero-delay timer fires only once the rip runs the event loop.
    QTimer::singleShot(0, window, [&] {
        ASSERT_TRUE(CollectingSink::WaitHolding(*record, 5000));
        // close() is refused while the rip is busy.
        closedWhileBusy = window->close();
        window->Combo_CD_Drives_Click();  // guarded: the rows stay
        window->CommandCancel->click();
        // The first cancel shows its message; the second stops the held track.
        window->CommandCancel->click();
    });
    window->CommandRip->click();
    EXPECT_FALSE(closedWhileBusy);
    EXPECT_EQ(messages(), QStringList{"Cancel Rip: Ripping will be canceled after current track."});
    EXPECT_EQ(checks(), (QStringList{"x", "x"}));
    // Neither track finished, so both stay checked and RipError is set.
    EXPECT_TRUE(state.RipError);
    expectAtRest();
    CollectingSink::Release(*record);
    // Once released, the sink's worker ends, and the window can now be closed.
    EXPECT_TRUE(CollectingSink::WaitEnded(*record, 5000));
    EXPECT_TRUE(window->close());
}

TEST_F(RipperWindow, ATrackThatFailsLeavesNoFileAndKeepsItsCheck)
{
    readDisc(disc.CuePath);
    g.Rip.RipAs = 0;
    // Each track gets the real encoder wrapped in BreakingSink, so it fails after its first block.
    window->cCDAConverter1->MakeSink = [](const RipTarget& target, QString* error) -> std::unique_ptr<PcmSink> {
        return std::make_unique<BreakingSink>(MakeEncoderSink(target, error));
    };
    window->CommandRip->click();
    ASSERT_EQ(platform::MessageScript::Shown().size(), 1);
    // The sink's error text is shown with "(7)" appended, as a critical box.
    EXPECT_EQ(platform::MessageScript::Shown()[0].text, "The disk is full.(7)");
    EXPECT_EQ(platform::MessageScript::Shown()[0].icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(files(g.Rip.RipMp3Folder).isEmpty());  // nothing under the name, no scratch file
    // A failed track keeps its check, so a later rip tries it again.
    EXPECT_EQ(checks(), (QStringList{"x", "x"}));
    expectAtRest();
}

// ---- the CD-database lookup ----

class RipperLookup : public RipperWindow {
protected:
    void SetUp() override
    {
        RipperWindow::SetUp();
        // The lookup goes to the fake server on the loopback address, with the online check forced
        // true.
        window->LookupServerHost = "127.0.0.1";
        window->LookupServerPort = server.Port();
        window->cFreeDB1->OnlineCheck = [] { return true; };
        window->cFreeDB1->TimeoutMs = 3000;
    }
    // Runs a lookup to its end.
    void lookUp()
    {
        // The spy is made before the click so that Finished cannot be missed.
        QSignalSpy finished(window->cFreeDB1, &cFreeDB::Finished);
        window->CommandInfo->click();
        ASSERT_TRUE(finished.wait(10000));
        QCoreApplication::processEvents();
    }
    FakeCddbServer server;
};

TEST_F(RipperLookup, MatchFillsTheDiscAndTheRowsByTrackNumber)
{
    // Track titles in the entry are numbered from zero: TTITLE1 fills the row of track 2.
    const QByteArray entry =
        Entry("DTITLE=Some Artist / Some Album\r\nDYEAR=2001\r\nTTITLE0=Opening\r\nTTITLE1=Closing\r\n");
    // One exact match (200) and one inexact list (211). Both cases must yield the first listed
    // disc.
    const QByteArray replies[] = {
        "200 rock 0a0b0c03 Some Artist / Some Album\r\n",
        "211 Found inexact matches, list follows\r\nrock 0a0b0c03 Some Artist / Some Album\r\n"
        "misc 0a0b0c04 Other / Disc\r\n.\r\n",
    };
    for (const QByteArray& reply : replies) {
        SCOPED_TRACE(reply.left(3).toStdString());
        server.Respond = Knows(reply, entry);
        readDisc(disc.CuePath);
        // The second row is selected so the later reset to row 0 can be seen.
        window->SelectRow(1);
        lookUp();
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(window->LabelAlbum->text(), "Some Album");
        EXPECT_EQ(window->LabelArtist->text(), "Some Artist");
        EXPECT_EQ(window->LabelYear->text(), "0000");  // the lookup leaves year and genre alone
        EXPECT_EQ(window->RowValues(0).Title, "Opening");
        EXPECT_EQ(window->RowValues(1).Title, "Closing");
        // Without various artists, each row's artist becomes the disc artist.
        EXPECT_EQ(window->RowValues(1).Artist, "Some Artist");
        EXPECT_EQ(window->windowTitle(), "CD Ripper");
        // One second after the end the first row is selected and shown.
        EXPECT_TRUE(window->Timer1->isActive());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Timer1->isActive(); }, 3000));
        EXPECT_EQ(window->SelectedRow(), 0);
        EXPECT_EQ(window->TextTrackTitle->text(), "Opening");
        // The server must have received this greeting line.
        EXPECT_TRUE(server.Received.contains("cddb hello clsCDDB localhost clsCDDB v0.5"));
    }
}

TEST_F(RipperLookup, VariousArtistsDiscSplitsTheTitles)
{
    // A disc artist of "Various" turns the switch on and splits each track title at its separator.
    server.Respond = Knows("200 misc 0a0b0c03 Various / Hits\r\n",
                           Entry("DTITLE=Various / Hits\r\nTTITLE0=Singer A / Song-One\r\nTTITLE1=Three\r\n"));
    readDisc(disc.CuePath);
    lookUp();
    EXPECT_EQ(window->LabelArtist->text(), "Various Artists");
    EXPECT_TRUE(window->CheckVA->isChecked());
    EXPECT_TRUE(window->TextTrackArtist->isEnabled());
    EXPECT_EQ(window->RowValues(0).Artist, "Singer A");
    EXPECT_EQ(window->RowValues(0).Title, "Song-One");
    EXPECT_EQ(window->RowValues(1).Artist, "Artist 2");  // no split character: the artist stays
    EXPECT_EQ(window->RowValues(1).Title, "Three");

    // A various-artists rip: pattern B names by each row's own artist, and the tag says so.
    g.Rip.RipAs = 0;
    window->CommandRip->click();
    // Pattern B orders album, track, row artist, title.
    const QString name = g.Rip.RipMp3Folder + "/Hits - 01 - Singer A - Song-One.mp3";
    ASSERT_TRUE(QFile::exists(name)) << files(g.Rip.RipMp3Folder).join(", ").toStdString();
    engine.ReadTagV2(name);
    EXPECT_EQ(engine.Tag2Info.Artist, "Singer A");
    EXPECT_EQ(engine.Tag2Info.VA, "Yes");
}

TEST_F(RipperLookup, FailuresAreShownAndLeaveTheFieldsAsTheyWere)
{
    struct Case {
        const char* name;
        QByteArray banner;
        QByteArray queryReply;
        QByteArray entry;
        const char* ending;
    };
    // The default greeting comes from a fresh server, so each case starts from it.
    const QByteArray banner = FakeCddbServer().Banner;
    // Each case's message must end with the code shown. For no match this is the server's own 202;
    // an empty banner is a server that never answers.
    const Case cases[] = {
        {"no match", banner, "202 No match for disc ID 0a0b0c03.\r\n", {}, "(202)"},
        {"malformed entry", banner, "200 rock 0a0b0c03 A / B\r\n", Entry("# nothing\r\nDYEAR=1990\r\n"), "(4)"},
        {"malformed match", banner, "200 ROCK; quit 0a0b0c03 A / B\r\n", {}, "(4)"},
        {"never answers", {}, {}, {}, "(3)"},
    };
    // A short timeout, so the "never answers" case ends quickly.
    window->cFreeDB1->TimeoutMs = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MessageScript::Start();
        server.Banner = c.banner;
        server.Respond = Knows(c.queryReply, c.entry);
        readDisc(disc.CuePath);
        lookUp();
        const auto shown = platform::MessageScript::Shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].text.endsWith(c.ending)) << shown[0].text.toStdString();
        EXPECT_EQ(shown[0].title, "Songdeck");
        EXPECT_EQ(shown[0].icon, platform::MsgIcon::Critical);
        // After a failure, the disc and rows keep the values read from the disc.
        EXPECT_EQ(window->LabelAlbum->text(), "Album");
        EXPECT_EQ(window->RowValues(0).Title, "Title 1");
        EXPECT_FALSE(state.RipperBusy);
    }
}

TEST_F(RipperLookup, ReadingTheDiscAgainEndsTheLookupsCaption)
{
    server.Banner.clear();  // a server that never answers: the lookup would wait its time
    window->cFreeDB1->TimeoutMs = 1500;
    readDisc(disc.CuePath);
    QSignalSpy status(window->cFreeDB1, &cFreeDB::Status);
    window->CommandInfo->click();
    // The Status signal may already have come before the spy waits, hence the check of count
    // first.
    ASSERT_TRUE(status.count() > 0 || status.wait(3000));
    // While a lookup runs, the caption starts with "CD Ripper - ".
    ASSERT_TRUE(window->windowTitle().startsWith("CD Ripper - "));
    window->CommandRefresh->click();
    EXPECT_EQ(window->windowTitle(), "CD Ripper");
    QTest::qWait(2000);  // nothing of the abandoned lookup comes back
    EXPECT_EQ(window->windowTitle(), "CD Ripper");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

TEST_F(RipperLookup, NoLookupWithoutADiscIdOrAConnection)
{
    drives = {disc.CuePath};
    window->Form_Load();
    // Before any disc is read there is no disc id, so the first box appears.
    window->CommandInfo->click();
    // The disc is now read but the connection check fails, so the second box appears.
    window->cFreeDB1->OnlineCheck = [] { return false; };
    readDisc(disc.CuePath);
    window->CommandInfo->click();
    EXPECT_EQ(messages(), (QStringList{"Songdeck: Please selecte a legal audio CD drive.",
                                       "Songdeck: There is not an internet connection..."}));
    EXPECT_FALSE(window->cFreeDB1->IsLookingUp());
    // The server was never contacted.
    EXPECT_TRUE(server.Received.isEmpty());
    EXPECT_FALSE(state.RipperBusy);
}

TEST_F(RipperLookup, AResultThatArrivesDuringARipWaitsUntilItHasEnded)
{
    readDisc(disc.CuePath);
    g.Rip.RipAs = 1;
    onFirstProgress([&] {
        // The lookup's signals arrive while track 1 is being ripped.
        emit window->cFreeDB1->AlbumTitle("Late Album");
        emit window->cFreeDB1->TrackInfo("Late Artist", 2, "Late Title");
        emit window->cFreeDB1->Finished();
    });
    window->CommandRip->click();
    // The rip names its files by the values it started with.
    EXPECT_EQ(files(g.Rip.RipWavFolder),
              (QStringList{"Artist - Album - 01 - Title 1.wav", "Artist - Album - 02 - Title 2.wav"}));
    // Once the rip ends, the held result is applied and the one-second timer starts.
    EXPECT_EQ(window->LabelAlbum->text(), "Late Album");
    EXPECT_EQ(window->RowValues(1).Title, "Late Title");
    EXPECT_TRUE(window->Timer1->isActive());
}

}  // namespace
