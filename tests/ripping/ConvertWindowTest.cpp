// The converter window driven through its controls, with real conversions of small generated
// files, message boxes and pickers answered by the scripts.
#include "AudioFixtures.h"

#include "platform/FileDialogs.h"
#include "platform/LoadedWindow.h"
#include "platform/MessageBox.h"
#include "ripping/frmConvert.h"
#include "support/Mp3Fixtures.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using namespace songdeck;
using namespace songdeck::ripping;
namespace MessageScript = platform::MessageScript;
namespace DialogScript = platform::DialogScript;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using test::ReadAll;
using test::ScratchDir;
using test::WriteAll;

namespace {

// Opens frmConvert over a scratch folder, with message boxes and file pickers answered from queues
// instead of shown, so each test scripts the user's answers in advance.
class ConvertWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripts start before the window exists, so no real dialog can appear.
        MessageScript::Start();
        DialogScript::Start();
        g.DataFolder = dir.path() + "/";
        QDir().mkpath(source());
        QDir().mkpath(target());
    }
    void TearDown() override
    {
        // Destroys the window before the scripts stop, the reverse of the order in SetUp.
        holder.reset(nullptr);
        MessageScript::Stop();
        DialogScript::Stop();
    }

    QString source() const { return dir.file("source"); }
    QString target() const { return dir.file("target"); }

    frmConvert& open(int mode)
    {
        // The window is made once and reused; later open calls only switch its mode, so one test
        // can run two directions in the same window.
        if (!holder)
            holder.reset(new frmConvert(g, jobs));
        holder.get()->OpenAs(mode);
        // Lets the events posted by OpenAs run, so the controls are settled before the test
        // clicks.
        QApplication::processEvents();
        return *holder.get();
    }
    frmConvert& w() { return *holder.get(); }

    void pickFile(const QString& path)
    {
        // The answer is queued before the click because the picker opens inside cmdSource_Click
        // and takes the next queued answer.
        DialogScript::QueueAnswer({path});
        w().cmdSource_Click(0);
    }
    void pickFolder(const QString& folder)
    {
        // Switches the source to a folder before the folder picker is opened.
        w().Option1[2]->setChecked(true);
        DialogScript::QueueAnswer({folder});
        w().cmdSource_Click(1);
    }
    void pickTarget(const QString& folder)
    {
        // Option2[2] makes the target a chosen folder; Option2[1], used later, writes beside the
        // source.
        w().Option2[2]->setChecked(true);
        DialogScript::QueueAnswer({folder});
        w().cmdDest_Click();
    }
    // Runs the conversion; the handler returns when the run is over.
    void convert()
    {
        // The button is enabled only once the source and target are complete; clicking it runs the
        // conversion to its end before returning.
        ASSERT_TRUE(w().cmdConvert->isEnabled());
        w().cmdConvert->click();
    }
    // Calls hook on every Progress event of the running conversion.
    void onProgress(std::function<void()> hook)
    {
        // Connected with the window as context, so the hook runs on each Progress and is dropped
        // with the window.
        QObject::connect(w().cAudioConverter1, &cAudioConverter::Progress, &w(), [hook] { hook(); });
    }

    QString mp3(const QString& folder, const QString& name, const QString& tagStatements = QString(),
                double seconds = 2.0)
    {
        test::AudioSpec shape;
        shape.seconds = seconds;
        const QString file = test::MakeMp3(folder, name, shape);
        // The tag statements are mutagen code run on the new file; an empty string leaves the MP3
        // without an ID3 tag.
        if (!tagStatements.isEmpty()) {
            EXPECT_TRUE(test::WriteTagWithMutagen(file, tagStatements));
        }
        return file;
    }

    QStringList texts() const
    {
        QStringList t;
        // Each shown box becomes "title: text", the form the tests compare against.
        for (const platform::MessageRecord& r : MessageScript::Shown())
            t << r.title + ": " + r.text;
        return t;
    }

    ScratchDir dir;
    platform::SettingsStore store{dir.file("Songdeck.ini")};
    Global g{store};
    library::JobGate jobs;
    platform::LoadedWindow<frmConvert> holder;
};

// ---- the six directions ----

struct Direction {
    int mode;
    const char* source;
    const char* target;
    const char* codec;
    int channels;
};

// Parameterised on Direction: mode selects the conversion, and codec and channels are what ffprobe
// must report for the output.
class ConvertDirections : public ConvertWindow, public ::testing::WithParamInterface<Direction> {};

TEST_P(ConvertDirections, ConvertAFileWithItsTags)
{
    SONGDECK_REQUIRE_TOOLS("lame", "sox", "ffmpeg", "ffprobe", "mutagen");
    const Direction d = GetParam();
    const bool wma = QString(d.source) == "wma" || QString(d.target) == "wma";
    // WMA runs need an encoder that ffmpeg may lack, so these cases skip rather than fail.
    if (wma && !WmaEncoderAvailable())
        GTEST_SKIP() << "no WMA encoder";
    // Only mode 5 makes the WAV mono, which matches that Direction's channel count of 1.
    g.Rip.RipWavChannelsIndex = d.mode == 5 ? 0 : 1;  // WMA to WAV in mono
    g.Rip.RipMp3Vbr = d.mode != 3;                    // WMA to MP3 at a constant bitrate

    QString file;
    const QString name = QString("song.") + d.source;
    // The MP3 source gets a UTF-16 Greek artist and a Latin-1 title, so the tag text must survive
    // both encodings.
    if (QString(d.source) == "mp3")
        file = mp3(source(), name,
                   "tags.add(TPE1(encoding=1, text='Ελληνικά'))\ntags.add(TIT2(encoding=0, text='Title'))");
    else if (QString(d.source) == "wav")
        file = test::MakeWav(source(), name, 2.0);
    else
        file = test::MakeWma(source(), name, 2.0, {{"title", "Wma Title"}, {"artist", "Wma Artist"}});
    ASSERT_FALSE(file.isEmpty());

    frmConvert& win = open(d.mode);
    pickFile(file);
    convert();

    // A single-file run writes the target beside the source, with the extension replaced.
    const QString out = source() + "/song." + d.target;
    const test::AudioProbe p = test::ProbeAudio(out);
    EXPECT_EQ(p.codec, d.codec);
    EXPECT_EQ(p.channels, d.channels);
    EXPECT_NEAR(p.duration, 2.0, 0.1);
    // No message box may appear on success; the joined texts show any that did.
    EXPECT_TRUE(texts().isEmpty()) << texts().join("\n").toStdString();
    EXPECT_TRUE(test::StrayFiles(source()).isEmpty()) << test::StrayFiles(source()).join(", ").toStdString();
    // The run ends with the bar full and a word that the file is done.
    EXPECT_EQ(win.lblProgress->text(), "Converted to " + out);
    EXPECT_EQ(win.PrgCurrent->value(), 100);
    EXPECT_TRUE(win.cmdConvert->isEnabled());

    // Tags: an MP3 source's ID3v2.3 tag goes along; a WMA source's own descriptions reach an
    // MP3 target; a WAV source without any leaves the MP3 without placeholder texts.
    if (QString(d.target) == "mp3") {
        QMap<QString, QString> text;
        // Tags are keyed by frame id; "#version" carries the ID3 version that mutagen reports.
        for (const QJsonValue& v : test::ReadTagWithMutagen(out).value_or(QJsonArray()))
            text.insert(v["id"].toString(), v["text"].toString());
        if (QString(d.source) == "wma") {
            EXPECT_EQ(text["TIT2"], "Wma Title");
            EXPECT_EQ(text["TPE1"], "Wma Artist");
            EXPECT_EQ(text["#version"], "2.3.0");
        }
        // No frame may carry placeholder text starting with Tag_, and no TYER frame may appear.
        for (const QString& value : text)
            EXPECT_FALSE(value.startsWith("Tag_")) << value.toStdString();
        EXPECT_FALSE(text.contains("TYER"));
    } else if (QString(d.source) == "mp3") {
        EXPECT_EQ(p.tags["artist"].toString(), "Ελληνικά");
        EXPECT_EQ(p.tags["title"].toString(), "Title");
    }
}

// Modes 0 to 5 in order: MP3 to WAV, WAV to MP3, MP3 to WMA, WMA to MP3, WAV to WMA and WMA to
// WAV.
INSTANTIATE_TEST_SUITE_P(SixDirections, ConvertDirections,
                         ::testing::Values(Direction{0, "mp3", "wav", "pcm_s16le", 2},
                                           Direction{1, "wav", "mp3", "mp3", 2}, Direction{2, "mp3", "wma", "wmav2", 2},
                                           Direction{3, "wma", "mp3", "mp3", 2}, Direction{4, "wav", "wma", "wmav2", 2},
                                           Direction{5, "wma", "wav", "pcm_s16le", 1}));

// ---- folder runs ----

TEST_F(ConvertWindow, AFolderWithABrokenFileConvertsTheRestAndSaysWhichFailed)
{
    SONGDECK_REQUIRE_TOOLS("lame", "sox");
    mp3(source(), "a.mp3", "tags.add(TPE1(encoding=0, text='First'))", 1.0);
    // 6000 bytes of 'U' make a file with an .mp3 name but nothing decodable.
    WriteAll(source() + "/b.mp3", QByteArray(6000, 'U'));  // no audio at all
    mp3(source(), "c.mp3", QString(), 1.0);                // no ID3v2.3 tag

    open(0);
    pickFolder(source());
    pickTarget(target());
    convert();

    // Only the good files produce outputs, and neither folder keeps scratch files afterwards.
    EXPECT_EQ(QDir(target()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.wav", "c.wav"}));
    const QList<platform::MessageRecord> shown = MessageScript::Shown();
    ASSERT_EQ(shown.size(), 2) << texts().join("\n").toStdString();
    EXPECT_EQ(shown[0].title, "Error");
    // The failure box gives error number 1 and the broken file's path; the summary box then lists
    // the failed name.
    EXPECT_TRUE(shown[0].text.startsWith("Error Number: 1\n\r ")) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(source() + "/b.mp3")) << shown[0].text.toStdString();
    EXPECT_EQ(shown[1].title, "Convert");
    EXPECT_EQ(shown[1].text, "2 of 3 files converted.\nFailed: b.mp3");
    EXPECT_TRUE(test::StrayFiles(source()).isEmpty());
    EXPECT_TRUE(test::StrayFiles(target()).isEmpty());
    // The file without a tag of its own does not get the tag of the file before it.
    EXPECT_EQ(test::ProbeAudio(target() + "/a.wav").tags["artist"].toString(), "First");
    EXPECT_FALSE(test::ProbeAudio(target() + "/c.wav").tags.contains("artist"));
}

TEST_F(ConvertWindow, StopEndsOnlyTheCurrentFileAndWritesNothingForIt)
{
    SONGDECK_REQUIRE_TOOLS("sox");
    // Eight-second files make each conversion long enough for progress events to arrive in the
    // middle of a file.
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        ASSERT_FALSE(test::MakeWav(source(), name, 8.0).isEmpty());
    WriteAll(source() + "/b.mp3", "the user's older b.mp3");

    frmConvert& win = open(1);
    pickFolder(source());
    // Answers the overwrite question for b.mp3 so that the run reaches b.wav.
    MessageScript::QueueAnswer(MsgAnswer::Yes);  // overwrite b.mp3
    bool stopped = false;
    onProgress([&] {
        // Stop is clicked on the first progress of b.wav; it must end that file and still let
        // c.wav run.
        if (!stopped && win.lblProgress->text().endsWith("/b.wav")) {
            stopped = true;
            win.cmdStop->click();
        }
    });
    convert();

    EXPECT_TRUE(stopped);
    EXPECT_EQ(test::ProbeAudio(source() + "/a.mp3").codec, "mp3");
    EXPECT_EQ(test::ProbeAudio(source() + "/c.mp3").codec, "mp3");
    // The stopped file's existing target keeps its old content, so nothing was written over it.
    EXPECT_EQ(ReadAll(source() + "/b.mp3"), "the user's older b.mp3");
    ASSERT_FALSE(MessageScript::Shown().isEmpty());
    EXPECT_EQ(MessageScript::Shown().last().text, "2 of 3 files converted.\nStopped (not written): b.wav");
    EXPECT_TRUE(test::StrayFiles(source()).isEmpty());

    // One file stopped says so too.
    MessageScript::Start();
    stopped = false;
    win.Option1[1]->setChecked(true);
    pickFile(source() + "/b.wav");
    MessageScript::QueueAnswer(MsgAnswer::Yes);
    convert();
    EXPECT_EQ(texts().last(),
              "Convert: The conversion of " + source() + "/b.wav was stopped.\nNo target file was written.");
    // A stopped file leaves the bar at 0 and the label at its idle text.
    EXPECT_EQ(win.PrgCurrent->value(), 0) << "a stopped file is not done";
    EXPECT_EQ(win.lblProgress->text(), "Progress");
}

TEST_F(ConvertWindow, TheOverwriteQuestionBothWays)
{
    SONGDECK_REQUIRE_TOOLS("sox", "ffprobe");
    const QString wav = test::MakeWav(source(), "x.wav", 1.0);
    const QString existing = source() + "/x.mp3";
    WriteAll(existing, "old");

    open(1);
    pickFile(wav);
    // Answering No leaves the existing file as it was. The question's text, buttons, icon and
    // second-button default are checked word for word.
    MessageScript::QueueAnswer(MsgAnswer::No);
    convert();
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    const platform::MessageRecord q = MessageScript::Shown().front();
    EXPECT_EQ(q.title, "Duplicate Filename");
    EXPECT_EQ(q.text, "Target file:\r\n" + existing + "\r\nallready exists!\r\nDo you want to overwrite this file?");
    EXPECT_EQ(q.buttons, MsgButtons::YesNo);
    EXPECT_EQ(q.icon, MsgIcon::Exclamation);
    EXPECT_EQ(q.defaultButton, platform::MsgDefault::Second);
    EXPECT_EQ(ReadAll(existing), "old");

    // The second run reuses the same window and source; answering Yes replaces the old bytes with
    // real MP3 audio.
    MessageScript::QueueAnswer(MsgAnswer::Yes);
    convert();
    EXPECT_EQ(MessageScript::Shown().size(), 2);
    EXPECT_EQ(test::ProbeAudio(existing).codec, "mp3");
    EXPECT_TRUE(test::StrayFiles(source()).isEmpty());
}

TEST_F(ConvertWindow, TheLongestNamesAreConvertedBothWays)
{
    SONGDECK_REQUIRE_TOOLS("lame", "sox");
    for (const QString& name : test::LongTrackNames())  // lame's helper files would not fit such names
        ASSERT_TRUE(QFile::rename(mp3(source(), "short.mp3", QString(), 1.0), source() + "/" + name));
    // The expected names swap the last three characters for the target's extension: chopped(3)
    // drops "mp3" and keeps the dot.
    const auto namesWith = [](const char* extension) {
        QStringList names;
        for (const QString& name : test::LongTrackNames())
            names << name.chopped(3) + extension;
        names.sort();
        return names;
    };
    const auto listed = [](const QString& folder) {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };

    open(0);  // MP3 to WAV, by way of a scratch copy without the tag
    pickFolder(source());
    pickTarget(target());
    convert();
    EXPECT_EQ(listed(target()), namesWith("wav"));

    // The run back to MP3 goes into a separate folder, so its listing holds only the round-tripped
    // files.
    const QString back = dir.file("back");
    QDir().mkpath(back);
    open(1);  // WAV to MP3, tagged behind the encoded audio
    pickFolder(target());
    pickTarget(back);
    convert();
    EXPECT_EQ(listed(back), namesWith("mp3"));
    // No box from either run may start with Error.
    for (const QString& t : texts())
        EXPECT_FALSE(t.startsWith("Error")) << t.toStdString();
    EXPECT_TRUE(test::StrayFiles(source()).isEmpty());
}

TEST_F(ConvertWindow, DeviceNamesGetTheSafeNameEveryOtherNameGets)
{
    // "CON.mp3" cannot be kept on the drives a user carries music to: the target is named as
    // the program names every file ("CON_.mp3"), into a target folder and beside the source.
    SONGDECK_REQUIRE_TOOLS("sox", "ffprobe");
    const struct {
        const char* source;
        const char* target;
    } names[] = {{"CON.wav", "CON_.mp3"},
                 {"nul.wav", "nul_.mp3"},
                 {"Lpt1.wav", "Lpt1_.mp3"},
                 {"aux.x.wav", "aux_.x.mp3"},
                 {"Console.wav", "Console.mp3"}};
    // Only the part before the first dot is compared with device names, so aux.x becomes aux_.x,
    // while Console, which merely starts with a device name, stays as it is.
    QStringList expected;
    for (const auto& n : names) {
        ASSERT_FALSE(test::MakeWav(source(), n.source, 0.5).isEmpty());
        expected << n.target;
    }
    expected.sort();

    open(1);  // WAV to MP3
    pickFolder(source());
    pickTarget(target());
    convert();
    QStringList made = QDir(target()).entryList(QDir::Files | QDir::Hidden);
    made.sort();
    EXPECT_EQ(made, expected);
    for (const QString& name : made)
        EXPECT_EQ(test::ProbeAudio(target() + "/" + name).codec, "mp3") << name.toStdString();

    open(1);  // one file, beside its source
    // Sets the target beside the source and a single file as the source, to check that the
    // device-name rule applies there too.
    w().Option2[1]->setChecked(true);
    w().Option1[1]->setChecked(true);
    pickFile(source() + "/CON.wav");
    convert();
    EXPECT_EQ(test::ProbeAudio(source() + "/CON_.mp3").codec, "mp3");
    // The unsafe name itself must not be created.
    EXPECT_FALSE(QFile::exists(source() + "/CON.mp3"));
    for (const QString& t : texts())
        EXPECT_FALSE(t.startsWith("Error")) << t.toStdString();
}

TEST_F(ConvertWindow, TheScratchCopyNeverTouchesAUserFileOfItsName)
{
    SONGDECK_REQUIRE_TOOLS("lame", "sox");
    const QString song = mp3(source(), "song.mp3", "tags.add(TIT2(encoding=0, text='T'))", 1.0);
    // A user file with the scratch copy's base name must be left untouched by the conversion.
    WriteAll(source() + "/convert_temp.mp3", "mine");
    frmConvert& win = open(0);
    pickFile(song);
    QString input;
    // InputFile is read during the run, while the component is working on the scratch copy.
    onProgress([&] { input = win.cAudioConverter1->InputFile; });
    convert();
    // The component read a copy without the tag, under a hidden name of its own.
    EXPECT_TRUE(input.startsWith(source() + "/.convert_temp-")) << input.toStdString();
    EXPECT_TRUE(input.endsWith(".mp3"));
    EXPECT_EQ(ReadAll(source() + "/convert_temp.mp3"), "mine");
    EXPECT_TRUE(QFile::exists(source() + "/song.wav"));
    EXPECT_TRUE(test::StrayFiles(source()).isEmpty());
}

TEST_F(ConvertWindow, ADirectionChangeDuringARunIsRefused)
{
    SONGDECK_REQUIRE_TOOLS("sox");
    const QString wav = test::MakeWav(source(), "x.wav", 4.0);
    frmConvert& win = open(1);
    pickFile(wav);
    bool tried = false;
    onProgress([&] {
        if (!tried) {
            tried = true;
            // OpenAs(0) in the middle of a run must be refused with a box; the window stays in
            // mode 1 and the run goes on.
            win.OpenAs(0);
        }
    });
    convert();
    EXPECT_TRUE(tried);
    EXPECT_EQ(win.Tag, "1");
    EXPECT_EQ(win.windowTitle(), "Convert WAV to MP3");
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_TRUE(MessageScript::Shown().front().text.startsWith("A conversion is running."));
    EXPECT_EQ(test::ProbeAudio(source() + "/x.mp3").codec, "mp3");
    // No doubled-extension WAV appears, so the refused switch did not change the running
    // conversion.
    EXPECT_FALSE(QFile::exists(source() + "/x.wav.wav"));
}

// ---- the window's rules ----

TEST_F(ConvertWindow, OpeningTakesTheRememberedFoldersAndChoosesFileAndSourceFolder)
{
    // Folders remembered from an earlier session are loaded into the boxes when the window opens.
    store.Set("Convert", "SourceFolder", source());
    store.Set("Convert", "TargetFolder", target());
    frmConvert& win = open(3);
    EXPECT_EQ(win.windowTitle(), "Convert WMA to MP3");
    // Opening chooses a single file as the source and the source folder as the target, so only the
    // file box is enabled.
    EXPECT_TRUE(win.Option1[1]->isChecked());
    EXPECT_TRUE(win.Option2[1]->isChecked());
    EXPECT_EQ(win.ConvertSourceKind, 1);
    EXPECT_EQ(win.ConvertTargetKind, 1);
    EXPECT_TRUE(win.txtSource[0]->text().isEmpty());
    EXPECT_EQ(win.txtSource[1]->text(), source());
    EXPECT_EQ(win.txtDest->text(), target());
    // No file is picked yet, so Convert stays disabled.
    EXPECT_FALSE(win.cmdConvert->isEnabled());
    EXPECT_TRUE(win.txtSource[0]->isEnabled());
    EXPECT_FALSE(win.txtSource[1]->isEnabled());
    EXPECT_FALSE(win.txtDest->isEnabled());
    EXPECT_TRUE(win.cmdStop->isEnabled());
}

TEST_F(ConvertWindow, PicksDecideTheConvertButtonAndAreRemembered)
{
    WriteAll(source() + "/Song.MP3", "x");
    WriteAll(target() + "/only.wav", "x");
    frmConvert& win = open(0);

    pickFile(source() + "/Song.MP3");
    EXPECT_TRUE(win.cmdConvert->isEnabled());  // the extension is compared in lower case
    // Picking a file remembers its folder with a trailing slash.
    EXPECT_EQ(store.Get("Convert", "SourceFolder", ""), source() + "/");
    const QList<platform::DialogRecord> dialogs = DialogScript::Shown();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].title, "Open MP3 Audio Track");
    EXPECT_EQ(dialogs[0].filter, "MP3 Files (*.mp3)");
    EXPECT_EQ(dialogs[0].defExt, "mp3");

    win.Option2[2]->setChecked(true);  // a target folder still to be chosen
    EXPECT_FALSE(win.cmdConvert->isEnabled());
    pickTarget(target());
    EXPECT_TRUE(win.cmdConvert->isEnabled());
    EXPECT_EQ(store.Get("Convert", "TargetFolder", ""), target());

    // A folder without MP3 files: the box and the setting stay.
    win.Option1[2]->setChecked(true);
    const QString before = win.txtSource[1]->text();
    // The chosen folder holds only a WAV file, so the pick is refused in MP3 mode and nothing is
    // remembered.
    DialogScript::QueueAnswer({target()});
    win.cmdSource_Click(1);
    EXPECT_EQ(texts(), QStringList{"File error: There are no mp3-tracks in this folder!"});
    EXPECT_EQ(win.txtSource[1]->text(), before);
    EXPECT_EQ(store.Get("Convert", "SourceFolder", ""), source() + "/");

    pickFolder(source());
    EXPECT_EQ(win.txtSource[1]->text(), source());
    // A folder pick remembers the folder without a trailing slash, unlike a file pick.
    EXPECT_EQ(store.Get("Convert", "SourceFolder", ""), source());
    EXPECT_TRUE(win.cmdConvert->isEnabled());

    // A cancelled picker changes nothing.
    win.cmdSource_Click(1);
    EXPECT_EQ(win.txtSource[1]->text(), source());
}

TEST_F(ConvertWindow, OnlyTheCloseButtonUnloadsTheWindow)
{
    frmConvert& win = open(0);
    win.close();  // the title bar's close
    QApplication::processEvents();
    // The title bar's close is ignored: the window stays loaded and visible.
    ASSERT_TRUE(holder);
    EXPECT_TRUE(win.isVisible());
    win.cmdClose->click();
    QApplication::processEvents();
    // cmdClose unloads the window, which empties the holder.
    EXPECT_FALSE(holder);
}

TEST_F(ConvertWindow, AFolderEmptiedOrRemovedBeforeTheRunIsReported)
{
    const QString folder = dir.file("later gone");
    QDir().mkpath(folder);
    WriteAll(folder + "/a.wav", "x");
    frmConvert& win = open(1);
    pickFolder(folder);
    ASSERT_TRUE(win.cmdConvert->isEnabled());

    // Convert stays enabled after the pick, so the folder is checked again when the run starts:
    // first after it is emptied, then after it is removed.
    QFile::remove(folder + "/a.wav");
    convert();
    EXPECT_EQ(texts(), QStringList{"File error: There are no wav-tracks in this folder!"});
    QDir(folder).removeRecursively();
    convert();
    EXPECT_EQ(texts().last(), "File error: The folder " + folder + " cannot be read.");
    // After either failure the buttons are enabled again for another try.
    EXPECT_TRUE(win.cmdConvert->isEnabled());
    EXPECT_TRUE(win.cmdClose->isEnabled());
}

TEST_F(ConvertWindow, TheBarShowsPositiveProgressUpToTheFull)
{
    frmConvert& win = open(0);
    // Only positive values move the bar: -1 after 35 leaves 35, and 250 later is capped at 100.
    for (int value : {0, 35, -1})
        win.cAudioConverter1_Progress(value);
    EXPECT_EQ(win.PrgCurrent->value(), 35);
    win.cAudioConverter1_Progress(70);
    EXPECT_EQ(win.PrgCurrent->value(), 70);
    win.cAudioConverter1_Progress(250);
    EXPECT_EQ(win.PrgCurrent->value(), 100);
}

}  // namespace
