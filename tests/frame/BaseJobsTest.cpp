// One job at a time for the whole program, through the real windows: while a rip, a conversion or
// a tag write runs, starting either of the others from its window is refused with a message that
// names what runs, and nothing of it happens; and while a job runs, every command of every window
// that would start one is refused the same way.
#include "JobsFixture.h"

#include "frame/Options.h"
#include "library/JobGate.h"
#include "platform/InputBox.h"
#include "platform/PrintDialog.h"
#include "platform/PrinterSpooler.h"
#include "playback/frmPlayCover.h"
#include "ripping/CDAConverter.h"
#include "ripping/cAudioConverter.h"
#include "ripping/frmConvert.h"
#include "ripping/frmRipper.h"
#include "support/CueImages.h"
#include "support/LibraryFixtures.h"
#include "support/Mp3Fixtures.h"
#include "tagedit/FilenameTag.h"
#include "tagedit/SuperTagging.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <ostream>

using namespace songdeck;
using namespace songdeck::frame;
namespace MessageScript = platform::MessageScript;
namespace DialogScript = platform::DialogScript;
namespace InputScript = platform::InputScript;
namespace PrintDialogScript = platform::PrintDialogScript;

namespace {

enum class Kind { Rip, Convert, TagWrite };

struct JobPair {
    Kind first;
    Kind second;
    const char* name;
};

void PrintTo(const JobPair& pair, std::ostream* out)
{
    *out << pair.name;
}

// What the refusal names while each kind runs.
QString RunningText(Kind kind)
{
    switch (kind) {
    case Kind::Rip:
        return QStringLiteral("ripping tracks from the CD");
    case Kind::Convert:
        return QStringLiteral("converting audio files");
    case Kind::TagWrite:
        return QStringLiteral("re-tagging tracks");
    }
    return {};
}

// Runs f once, at the object's first report of progress.
template <typename Sender>
void OnFirstProgress(Sender* sender, std::function<void()> f)
{
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(sender, &Sender::Progress, sender, [once, f] {
        QObject::disconnect(*once);
        f();
    });
}

class OneJob : public test::JobsFixture {
protected:
    // A library of two tracks, the ripper window with a disc of two tracks read and set to rip
    // into the library, and the converter window on a WAV file of its own.
    void prepare()
    {
        start();
        ctx->Printing.Spooler = std::make_shared<platform::ScriptedSpooler>(QStringList{"Office"}, "Office");

        root = home.path() + "/Music";
        test::WriteTrack(root + "/Band/Record/01 First.mp3", test::Song("Band", "Record", "1", "First"));
        test::WriteTrack(root + "/Band/Record/02 Second.mp3", test::Song("Band", "Record", "2", "Second"));
        DialogScript::QueueAnswer({root});
        base->MenuItem("mnu_Library_Open")->trigger();
        ASSERT_EQ(base->LibraryModel->rowCount(), 2);
        base->MP3_List->setCurrentIndex(base->LibraryModel->index(0, 0));
        base->MP3_List->selectionModel()->select(base->LibraryModel->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        for (int i = 0; i < 2; ++i) {
            const QString path = ctx->Library.List().Row(i).Path();
            tracks[path] = test::ReadAll(path);
        }

        openRipperOnDisc();
        if (HasFatalFailure())
            return;

        const QString wav = home.path() + "/Convert/tone.wav";
        QDir().mkpath(home.path() + "/Convert");
        ASSERT_TRUE(
            test::RunTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "3", "sine", "440"}));
        converted = home.path() + "/Convert/tone.mp3";
        base->MenuItem("mnu_convert_track_1")->trigger();  // WAV to MP3, beside the source
        converter = base->ConvertWindow.get();
        ASSERT_NE(converter, nullptr);
        DialogScript::QueueAnswer({wav});
        converter->cmdSource_Click(0);
        ASSERT_TRUE(converter->cmdConvert->isEnabled());

        MessageScript::Stop();
        MessageScript::Start();
        DialogScript::Stop();
        DialogScript::Start();
    }

    void startJob(Kind kind)
    {
        switch (kind) {
        case Kind::Rip:
            ripper->CommandRip->click();
            break;
        case Kind::Convert:
            converter->cmdConvert->click();
            break;
        case Kind::TagWrite:
            base->MenuItem("mnu_Tag_QRetag_All")->trigger();
            break;
        }
    }
    // Runs f once while the job of that kind, started next, runs.
    void whileRunning(Kind kind, std::function<void()> f)
    {
        switch (kind) {
        case Kind::Rip:
            OnFirstProgress(ripper->cCDAConverter1, std::move(f));
            break;
        case Kind::Convert:
            OnFirstProgress(converter->cAudioConverter1, std::move(f));
            break;
        case Kind::TagWrite:
            // The run lets the window handle events before and while it writes.
            QTimer::singleShot(0, base.get(), std::move(f));
            break;
        }
    }
    bool ran(Kind kind) const
    {
        switch (kind) {
        case Kind::Rip:
            return !ripper->RowChecked(0) && ctx->Library.List().Count() == 4;
        case Kind::Convert:
            return QFile::exists(converted);
        case Kind::TagWrite:
            for (auto it = tracks.cbegin(); it != tracks.cend(); ++it) {
                if (test::ReadAll(it.key()) == it.value())
                    return false;
            }
            return true;
        }
        return false;
    }
    bool untouched(Kind kind) const
    {
        switch (kind) {
        case Kind::Rip:
            // The disc's tracks would go to "A/Artist/Album" of the library.
            return ripper->RowChecked(0) && ripper->RowChecked(1) && ctx->Library.List().Count() == 2
                   && !QDir(root + "/A").exists();
        case Kind::Convert:
            return !QFile::exists(converted);
        case Kind::TagWrite:
            for (auto it = tracks.cbegin(); it != tracks.cend(); ++it) {
                if (test::ReadAll(it.key()) != it.value())
                    return false;
            }
            return true;
        }
        return false;
    }
    QStringList texts() const
    {
        QStringList t;
        for (const platform::MessageRecord& r : MessageScript::Shown())
            t << r.text;
        return t;
    }

    QString root;
    QMap<QString, QByteArray> tracks;  // the library's files as they were before the jobs
    ripping::frmConvert* converter = nullptr;
    QString converted;
};

class JobPairs : public OneJob, public ::testing::WithParamInterface<JobPair> {};

}  // namespace

TEST_P(JobPairs, TheSecondJobIsRefusedWhileTheFirstRunsAndNothingOfItHappens)
{
    SONGDECK_REQUIRE_TOOLS("sox");
    const JobPair p = GetParam();
    prepare();

    bool tried = false;
    bool busyMeanwhile = false;
    whileRunning(p.first, [&] {
        tried = true;
        busyMeanwhile = ctx->Jobs.Busy();
        startJob(p.second);
    });
    startJob(p.first);

    ASSERT_TRUE(tried);
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_EQ(texts(), QStringList{library::JobGate::BusyText(RunningText(p.first))});
    EXPECT_TRUE(ran(p.first));
    EXPECT_TRUE(untouched(p.second));
    // The refusal is still open, the user never closed it: the first job ran to its end meanwhile.
    ASSERT_EQ(MessageScript::OpenNotices().size(), 1);
    EXPECT_EQ(MessageScript::OpenNotices()[0].text, texts()[0]);
    MessageScript::CloseNotices();
    // The gate is free again: the refused job runs now.
    EXPECT_FALSE(ctx->Jobs.Busy());
    startJob(p.second);
    EXPECT_TRUE(ran(p.second));
    EXPECT_EQ(MessageScript::Shown().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(EachWhileEachOther, JobPairs,
                         ::testing::Values(JobPair{Kind::TagWrite, Kind::Rip, "RipDuringQuickRetag"},
                                           JobPair{Kind::TagWrite, Kind::Convert, "ConversionDuringQuickRetag"},
                                           JobPair{Kind::Rip, Kind::TagWrite, "QuickRetagDuringRip"},
                                           JobPair{Kind::Rip, Kind::Convert, "ConversionDuringRip"},
                                           JobPair{Kind::Convert, Kind::Rip, "RipDuringConversion"},
                                           JobPair{Kind::Convert, Kind::TagWrite, "QuickRetagDuringConversion"}),
                         [](const ::testing::TestParamInfo<JobPair>& p) { return std::string(p.param.name); });

TEST_F(OneJob, EveryWindowRefusesEveryJobWhileOneRuns)
{
    SONGDECK_REQUIRE_TOOLS("sox");
    prepare();
    base->MP3_List_Click();  // the panels show the first track
    tagedit::FilenameTag* filenameTag = base->FilenameTagWindow();
    const library::LibraryRow first = ctx->Library.List().Row(0);
    filenameTag->InitFilenameTag(first.Path(), first.Folder, first.FileName, true, 1);
    MessageScript::Stop();
    MessageScript::Start();

    struct Attempt {
        const char* what;
        std::function<void()> start;
    };
    const auto menu = [this](const char* item) { return [this, item] { base->MenuItem(item)->trigger(); }; };
    const Attempt attempts[] = {
        {"Library > Open", menu("mnu_Library_Open")},
        {"Library > Refresh", menu("mnu_Library_Refresh")},
        {"Library > Clear", menu("mnu_Library_Clear")},
        {"Library > Print > All Albums", menu("mnu_Library_Print_All")},
        {"Import > Track", menu("mnu_Import_Track")},
        {"Import > Tree", menu("mnu_Import_Tree")},
        {"Remove > Track", menu("mnu_Remove_Track")},
        {"Copy > Album", menu("mnu_Copy_Album")},
        {"Erase > Selection", menu("mnu_Erase_Selection")},
        {"Rename > All", menu("mnu_Library_Rename_All")},
        {"Relocate > Track", menu("mnu_Library_Relocate_Track")},
        {"Tag Selection > Artist", menu("mnu_Tag_Selection_Artist")},
        {"Tag Selection > Various Artists On", menu("mnu_Tag_Selection_VA_On")},
        {"Quick Retag > Track", menu("mnu_Tag_QRetag_Track")},
        {"ID3v2.3 panel Write",
         [this] {
             base->Tag2_Text_Artist->setText("Changed");
             base->Command_Write_Tag2->click();
         }},
        {"ID3v1.1 panel Write",
         [this] {
             base->Tag1_Text_Artist->setText("Changed");
             base->Command_Write_Tag1->click();
         }},
        {"file-name tagger Write", [filenameTag] { filenameTag->FT_Command_Write_Tag->click(); }},
        {"album dialog OK", [this] { base->SuperTaggingWindow()->CommandOK->click(); }},
        {"cover window PlayList > Open", [this] { base->PlayCoverWindow().mnu_PlayList_Open->trigger(); }},
        {"PlayList > Open", menu("mnu_PlayList_Open")},
        // (their menu items wait for playlist entries: the commands themselves)
        {"PlayList > Merge", [this] { base->mnu_PlayList_Merge_Click(); }},
        {"PlayList > Scan Duplicates", [this] { base->mnu_Playlist_Duplicates_Click(); }},
        {"ripper Rip", [this] { ripper->CommandRip->click(); }},
        // A running rip or rename reads the settings Options writes, track by track.
        {"Extra > Options", menu("mnu_Extra_Options")},
        {"ripper Options", [this] { ripper->CommandOptions->click(); }},
        {"Options OK",
         [this] {
             base->OptionsDialog()->chkVBRMP3->setChecked(true);
             base->OptionsDialog()->CommandOK->click();
         }},
    };

    const QString refusal = library::JobGate::BusyText(RunningText(Kind::Convert));
    bool tried = false;
    whileRunning(Kind::Convert, [&] {
        tried = true;
        for (const Attempt& a : attempts) {
            SCOPED_TRACE(a.what);
            const qsizetype before = MessageScript::Shown().size();
            a.start();
            ASSERT_EQ(MessageScript::Shown().size(), before + 1);
            EXPECT_EQ(MessageScript::Shown().last().text, refusal);
        }
    });
    startJob(Kind::Convert);

    ASSERT_TRUE(tried);
    EXPECT_TRUE(ran(Kind::Convert));
    // Nothing was asked for (Library > Open claims before it asks for its folder), Options never
    // opened nor took its controls over, and nothing changed: files, rows, the open library, the
    // ripper's tracks.
    EXPECT_TRUE(DialogScript::Shown().isEmpty());
    EXPECT_FALSE(base->OptionsDialog()->isVisible());
    EXPECT_FALSE(ctx->global.Rip.RipMp3Vbr);
    EXPECT_TRUE(InputScript::Shown().isEmpty());
    EXPECT_TRUE(PrintDialogScript::Shown().isEmpty());
    EXPECT_TRUE(untouched(Kind::TagWrite));
    EXPECT_TRUE(untouched(Kind::Rip));
    EXPECT_EQ(ctx->global.LibraryFolder, root);
    EXPECT_EQ(ctx->Library.Database().RowCount(), 2);
    EXPECT_TRUE(base->SuperTaggingWindow()->Written.isEmpty());
    EXPECT_FALSE(ctx->Jobs.Busy());
}
