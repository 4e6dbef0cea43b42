// Every job of the program goes on while a window opened meanwhile stands, modal or not, and
// finishes with its rows and files right before that window closes. Each row starts a job through
// the real windows; once it runs, a timer opens a modal window (the album dialog, an About page,
// the converter's folder picker or a message box, the last two held open as a user would) and,
// in that window's own loop, waits for the job to be done and checks what it did.
#include "JobsFixture.h"

#include "common/TagOptions.h"
#include "frame/About.h"
#include "library/LibraryListModel.h"
#include "library/LibraryUse.h"
#include "platform/InputBox.h"
#include "platform/PrintDialog.h"
#include "platform/PrinterSpooler.h"
#include "platform/SettingsStore.h"
#include "playback/FrmScanDups.h"
#include "ripping/frmConvert.h"
#include "ripping/frmRipper.h"
#include "support/CueImages.h"
#include "support/LibraryFixtures.h"
#include "support/Mp3Fixtures.h"
#include "tagedit/FilenameTag.h"
#include "tagedit/SuperTagging.h"
#include "tagengine/Id3Module.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <ostream>

using namespace songdeck;
using namespace songdeck::frame;
namespace MessageScript = platform::MessageScript;
namespace DialogScript = platform::DialogScript;
namespace InputScript = platform::InputScript;
namespace PrintDialogScript = platform::PrintDialogScript;

namespace {

// How long a window waits for the job before it gives up (the test then fails): generous, for
// a slow and loaded machine; a job here takes well under a second.
constexpr qint64 BoundMs = 60000;

enum class Window { AlbumDialog, About, FolderPicker, MessageBox };

const char* const HeldMessage = "A message the user reads while the job runs.";

// When the window opens: once the job runs (the timer fires in the job's first event round), or
// before it starts, for a job that lets no events run (or none before it is done): it is then
// started from the window's own loop.
enum class When { WhileItRuns, Before };

class JobsUnderWindows;

struct JobRow {
    const char* name;
    Window window;
    // Puts what the job needs in place (after the library of three tracks is open).
    std::function<void(JobsUnderWindows&)> prepare;
    // Starts the job as the user does.
    std::function<void(JobsUnderWindows&)> start;
    // "" once the job is done with everything right; otherwise what is not (yet) right.
    std::function<QString(JobsUnderWindows&)> wrong;
    When when = When::WhileItRuns;
    // Whether it runs now; none: while it holds the job gate.
    std::function<bool(JobsUnderWindows&)> running = {};
    // What the user does once the window has closed.
    std::function<void(JobsUnderWindows&)> after = {};
};

void PrintTo(const JobRow& row, std::ostream* out)
{
    *out << row.name;
}

// The ID3v2.3 tag of the file as it is now.
tagengine::Tag2Record Tag2(const QString& path)
{
    tagengine::Id3Module engine(QString(), FactoryTagOptions);
    engine.ReadTagV2(path);
    return engine.Tag2Info;
}
QString Artist(const QString& path)
{
    return Tag2(path).Artist;
}
QString Album(const QString& path)
{
    return Tag2(path).Album;
}

// A library of three tracks, and the windows of the jobs.
class JobWindows : public test::JobsFixture {
public:
    using JobsFixture::openRipperOnDisc;
    using JobsFixture::ripper;
    using StartedBase::base;
    using StartedBase::ctx;
    using StartedBase::home;
    using StartedBase::make;

    // Three tracks of one album in a library, all of them selected and the first shown.
    void openLibrary()
    {
        start();
        ctx->Printing.Spooler = std::make_shared<platform::ScriptedSpooler>(QStringList{"Office"}, "Office");
        root = home.path() + "/Music";
        for (int i = 0; i < 3; ++i) {
            const QString n = QString::number(i + 1);
            paths << test::WriteTrack(root + "/in/track" + n + ".mp3", test::Song("Band", "Record", n, "Song " + n));
        }
        DialogScript::QueueAnswer({root});
        base->MenuItem("mnu_Library_Open")->trigger();
        ASSERT_EQ(rows(), 3);
        selectAll();
        shown = row(0).Path();
        for (const QString& p : paths)
            before[p] = test::ReadAll(p);
        MessageScript::Stop();
        MessageScript::Start();
        DialogScript::Stop();
        DialogScript::Start();
    }
    void selectAll()
    {
        base->MP3_List->setCurrentIndex(base->LibraryModel->index(0, 0));
        base->MP3_List->selectAll();
        base->MP3_List_Click();
    }
    // A menu command as the user reaches it, with the menu states the main timer would have shown.
    void trigger(const char* item)
    {
        base->UpdateMenuStates();
        QAction* action = base->MenuItem(QString::fromLatin1(item));
        ASSERT_TRUE(action->isEnabled()) << item;
        action->trigger();
    }
    int rows() const { return ctx->Library.List().Count(); }
    const library::LibraryRow& row(int i) const { return ctx->Library.List().Row(i); }
    int rowOf(const QString& path) const
    {
        for (int i = 0; i < rows(); ++i) {
            if (row(i).Path() == path)
                return i;
        }
        return -1;
    }
    // "" when the row of the file and the file carry the artist.
    QString artistOf(const QString& path, const QString& artist) const
    {
        const int at = rowOf(path);
        if (at < 0 || row(at).Artist != artist || Artist(path) != artist)
            return path + " or its row keeps its artist";
        return {};
    }
    // "" when every row names a file that is there.
    QString rowsWithoutFiles() const
    {
        QStringList missing;
        for (int i = 0; i < rows(); ++i) {
            if (!QFile::exists(row(i).Path()))
                missing << row(i).Path();
        }
        return missing.isEmpty() ? QString() : "rows without files: " + missing.join(", ");
    }
    // "" when every row and its file carry the artist.
    QString everyArtist(const QString& artist) const
    {
        for (int i = 0; i < rows(); ++i) {
            if (row(i).Artist != artist || Artist(row(i).Path()) != artist)
                return "row " + QString::number(i) + ": " + row(i).Artist + " / " + Artist(row(i).Path());
        }
        return {};
    }

    // The converter window, for a conversion or for its folder picker.
    ripping::frmConvert* openConverter()
    {
        trigger("mnu_convert_track_1");  // WAV to MP3, beside the source
        converter = base->ConvertWindow.get();
        return converter;
    }

    // The converter window on a folder of three WAV files, to convert into MP3 files beside them.
    void prepareConversion()
    {
        const QString folder = home.path() + "/Convert";
        QDir().mkpath(folder);
        for (int i = 1; i <= 3; ++i) {
            ASSERT_TRUE(
                test::RunTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16",
                                      folder + "/tone" + QString::number(i) + ".wav", "synth", "1", "sine", "440"}));
        }
        ASSERT_NE(openConverter(), nullptr);
        converter->Option1[2]->setChecked(true);
        DialogScript::QueueAnswer({folder});
        converter->cmdSource_Click(1);
        ASSERT_TRUE(converter->cmdConvert->isEnabled());
    }
    QString converted() const
    {
        for (int i = 1; i <= 3; ++i) {
            if (!QFile::exists(home.path() + "/Convert/tone" + QString::number(i) + ".mp3"))
                return "tone" + QString::number(i) + ".mp3 missing";
        }
        return {};
    }
    // The boxes shown so far, one a line.
    static QString messages()
    {
        QStringList lines;
        for (const platform::MessageRecord& r : MessageScript::Shown())
            lines << "\n" + r.title + ": " + r.text;
        return lines.join(QString());
    }
    QString ripped() const
    {
        if (rows() != 5)
            return QString::number(rows()) + " rows";
        if (ripper->RowChecked(0) || ripper->RowChecked(1))
            return "a ripped row is still checked";
        return rowsWithoutFiles();
    }

    QString root;
    QString shown;                     // the track the panels show
    QStringList paths;                 // the three tracks as the library was opened
    QMap<QString, QByteArray> before;  // their bytes then
    ripping::frmConvert* converter = nullptr;
};

class JobsUnderWindows : public JobWindows, public ::testing::WithParamInterface<JobRow> {
public:
    // Opens the window and runs its loop until the job is done or BoundMs have passed; notes in
    // doneUnderWindow whether the job was done while the window still stood.
    void openWindow(Window window)
    {
        QElapsedTimer clock;
        clock.start();
        const auto over = [this, &clock] {
            if (!jobDone())
                return clock.elapsed() > BoundMs;
            doneUnderWindow = true;
            return true;
        };
        // Runs a loop of the window's own, as a user who keeps it open does.
        const auto hold = [&over] {
            QEventLoop loop;
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, &loop, [&] {
                if (over())
                    loop.quit();
            });
            look.start(5);
            loop.exec();
        };
        QTimer look;
        look.start(5);
        switch (window) {
        case Window::AlbumDialog:
            QObject::connect(&look, &QTimer::timeout, [this, &over] {
                if (over())
                    base->SuperTaggingWindow()->CommandCancel->click();
            });
            base->cmdAlbumTag_Click();  // "Tag Album..." on the current row
            break;
        case Window::About:
            QObject::connect(&look, &QTimer::timeout, [&over] {
                if (!over())
                    return;
                if (auto* about = qobject_cast<AboutWindow*>(QApplication::activeModalWidget()))
                    about->OKButton->click();
            });
            base->mnu_Extra_AboutMP3_Click();
            break;
        case Window::FolderPicker:
            look.stop();
            DialogScript::WhileShown([&hold](const platform::DialogRecord& r) {
                if (r.title == "Browsing")
                    hold();
            });
            converter->cmdDest_Click();  // cancelled when it closes
            break;
        case Window::MessageBox:
            look.stop();
            MessageScript::WhileShown([&hold](const platform::MessageRecord& r) {
                if (r.text == HeldMessage)
                    hold();
            });
            platform::MessageBox(HeldMessage);
            break;
        }
    }
    bool jobDone()
    {
        lastWrong = GetParam().wrong(*this);
        return !ctx->Jobs.Busy() && lastWrong.isEmpty();
    }

    QString lastWrong;
    bool doneUnderWindow = false;
    // The duplicate scan's window: it claims no job, its window is what runs.
    QPointer<playback::FrmScanDups> scan;
    int scanCopies = 0;  // the copies its window showed
};

const JobRow Rows[] = {
    {"Rip", Window::AlbumDialog, [](JobsUnderWindows& t) { t.openRipperOnDisc(); },
     [](JobsUnderWindows& t) { t.ripper->CommandRip->click(); }, [](JobsUnderWindows& t) { return t.ripped(); }},
    {"FolderConversion", Window::About, [](JobsUnderWindows& t) { t.prepareConversion(); },
     [](JobsUnderWindows& t) { t.converter->cmdConvert->click(); }, [](JobsUnderWindows& t) { return t.converted(); }},
    {"QuickRetagAll", Window::FolderPicker, [](JobsUnderWindows& t) { ASSERT_NE(t.openConverter(), nullptr); },
     [](JobsUnderWindows& t) { t.trigger("mnu_Tag_QRetag_All"); },
     [](JobsUnderWindows& t) -> QString {
         for (const QString& p : t.paths) {
             if (test::ReadAll(p) == t.before[p])
                 return p + " not rewritten";
         }
         return t.everyArtist("Band");
     }},
    {"TagSelection",
     Window::MessageBox,
     {},
     [](JobsUnderWindows& t) {
         InputScript::QueueAnswer("Selected Artist");
         t.trigger("mnu_Tag_Selection_Artist");
     },
     [](JobsUnderWindows& t) { return t.everyArtist("Selected Artist"); }},
    {"AlbumWrite",
     Window::About,
     {},
     [](JobsUnderWindows& t) {
         QTimer::singleShot(0, t.base.get(), [&t] {
             tagedit::SuperTagging* album = t.base->SuperTaggingWindow();
             album->TextAlbum->setText("Album Written");
             album->CommandOK->click();
         });
         t.base->cmdAlbumTag_Click();
     },
     [](JobsUnderWindows& t) -> QString {
         for (int i = 0; i < t.rows(); ++i) {
             if (t.row(i).Album != "Album Written" || Album(t.row(i).Path()) != "Album Written")
                 return "row " + QString::number(i) + ": " + t.row(i).Album;
         }
         return {};
     }},
    {"FilenameTaggerWrite", Window::About,
     [](JobsUnderWindows& t) {
         t.trigger("mnu_Extra_Filename_Tag");
         t.base->MP3_List_Click();  // hands the tagger the shown track
         tagedit::FilenameTag* tagger = t.base->FilenameTagWindow();
         tagger->FT_Check_Autoselect->setChecked(false);
         tagger->FT_Option1[1]->setChecked(true);
         tagger->FT_Tag2_Combo_Artist->setEditText("Tagger Artist");
     },
     [](JobsUnderWindows& t) { t.base->FilenameTagWindow()->FT_Command_Write_Tag->click(); },
     [](JobsUnderWindows& t) { return t.artistOf(t.shown, "Tagger Artist"); }, When::Before},
    {"TagPanelWrite",
     Window::About,
     {},
     [](JobsUnderWindows& t) {
         t.base->Tag2_Text_Artist->setText("Panel Artist");
         t.base->Command_Write_Tag2->click();
     },
     [](JobsUnderWindows& t) { return t.artistOf(t.shown, "Panel Artist"); }},
    {"RenameAll",
     Window::About,
     {},
     [](JobsUnderWindows& t) { t.trigger("mnu_Library_Rename_All"); },
     [](JobsUnderWindows& t) -> QString {
         for (const QString& p : t.paths) {
             if (QFile::exists(p))
                 return p + " keeps its name";
         }
         return t.rows() == 3 ? t.rowsWithoutFiles() : "rows lost";
     }},
    {"RelocateAll",
     Window::About,
     {},
     [](JobsUnderWindows& t) { t.trigger("mnu_Library_Relocate_All"); },
     [](JobsUnderWindows& t) -> QString {
         if (QDir(t.root + "/in").exists())
             return "the old folder is still there";
         return t.rows() == 3 ? t.rowsWithoutFiles() : "rows lost";
     }},
    {"CopySelection",
     Window::About,
     {},
     [](JobsUnderWindows& t) {
         QDir().mkpath(t.home.path() + "/Copies");
         DialogScript::QueueAnswer({t.home.path() + "/Copies"});
         t.trigger("mnu_Copy_Selection");
     },
     [](JobsUnderWindows& t) -> QString {
         for (const QString& p : t.paths) {
             if (test::ReadAll(t.home.path() + "/Copies/" + QFileInfo(p).fileName()) != t.before[p])
                 return p + " not copied";
         }
         return {};
     }},
    {"RemoveSelection",
     Window::About,
     {},
     [](JobsUnderWindows& t) { t.trigger("mnu_Remove_Selection"); },
     [](JobsUnderWindows& t) -> QString {
         if (t.rows() != 0 || t.ctx->Library.Database().RowCount() != 0)
             return "rows left";
         for (const QString& p : t.paths) {
             if (!QFile::exists(p))
                 return p + " gone";
         }
         return {};
     }},
    {"EraseSelection",
     Window::About,
     {},
     [](JobsUnderWindows& t) {
         MessageScript::QueueAnswer(platform::MsgAnswer::Yes);
         t.trigger("mnu_Erase_Selection");
     },
     [](JobsUnderWindows& t) -> QString {
         if (t.rows() != 0 || t.ctx->Library.Database().RowCount() != 0)
             return "rows left";
         for (const QString& p : t.paths) {
             if (QFile::exists(p))
                 return p + " still there";
         }
         return {};
     }},
    {"ImportTree", Window::About,
     [](JobsUnderWindows& t) {
         for (int i = 4; i <= 5; ++i) {
             const QString n = QString::number(i);
             test::WriteTrack(t.home.path() + "/Incoming/Other/import" + n + ".mp3",
                              test::Song("Other", "Imported", n, "Import " + n));
         }
     },
     [](JobsUnderWindows& t) {
         DialogScript::QueueAnswer({t.home.path() + "/Incoming"});
         t.trigger("mnu_Import_Tree");
     },
     [](JobsUnderWindows& t) -> QString {
         if (t.rows() != 5 || t.ctx->Library.Database().RowCount() != 5)
             return QString::number(t.rows()) + " rows";
         return t.rowsWithoutFiles();
     }},
    {"Refresh", Window::About,
     [](JobsUnderWindows& t) {
         test::WriteTrack(t.root + "/in/track4.mp3", test::Song("Band", "Record", "4", "Song 4"));
         ASSERT_TRUE(QFile::remove(t.paths[2]));
     },
     [](JobsUnderWindows& t) { t.trigger("mnu_Library_Refresh"); },
     [](JobsUnderWindows& t) -> QString {
         if (t.rows() != 3 || t.ctx->Library.Database().RowCount() != 3)
             return QString::number(t.rows()) + " rows";
         if (t.rowOf(t.root + "/in/track4.mp3") < 0)
             return "the new track has no row";
         return t.rowsWithoutFiles();
     }},
    {"PrintAll",
     Window::About,
     {},
     [](JobsUnderWindows& t) {
         PrintDialogScript::QueueAnswer(platform::PrintDialogAnswer::ToFile(t.home.path() + "/sheets.pdf"));
         t.trigger("mnu_Library_Print_All");
     },
     [](JobsUnderWindows& t) -> QString {
         return QFileInfo(t.home.path() + "/sheets.pdf").size() > 0 ? QString() : QStringLiteral("no pages");
     }},
    {"LibraryOpen", Window::About,
     [](JobsUnderWindows& t) {
         for (int i = 1; i <= 2; ++i) {
             const QString n = QString::number(i);
             test::WriteTrack(t.home.path() + "/Second/s" + n + ".mp3", test::Song("Second", "Album", n, "S" + n));
         }
     },
     [](JobsUnderWindows& t) {
         DialogScript::QueueAnswer({t.home.path() + "/Second"});
         t.trigger("mnu_Library_Open");
     },
     [](JobsUnderWindows& t) -> QString {
         if (t.ctx->global.LibraryFolder != t.home.path() + "/Second" || t.rows() != 2)
             return QString::number(t.rows()) + " rows of " + t.ctx->global.LibraryFolder;
         return t.rowsWithoutFiles();
     }},
    {"StartUpLoad", Window::About,
     [](JobsUnderWindows& t) {
         // The next start reopens the last library.
         platform::SettingsStore(platform::SettingsStore::DefaultPath()).Set("Folders", "Startup", "1");
         t.base.reset();
         t.ctx.reset();
         t.make();
     },
     [](JobsUnderWindows& t) { EXPECT_TRUE(t.base->Form_Load()); },
     [](JobsUnderWindows& t) -> QString {
         if (t.rows() != 3)
             return QString::number(t.rows()) + " rows";
         return t.rowsWithoutFiles();
     }},
    // The scan claims no job: it runs until its window shows the copies.
    {"DuplicateScan", Window::About,
     [](JobsUnderWindows& t) {
         t.base->Add_To_PlayList(t.paths[0], t.rowOf(t.paths[0]) + 1);
         t.base->Add_To_PlayList(t.paths[0], t.rowOf(t.paths[0]) + 1);
     },
     // (its menu item waits for the main timer to see the playlist's entries)
     [](JobsUnderWindows& t) { t.base->mnu_Playlist_Duplicates_Click(); },
     [](JobsUnderWindows& t) -> QString { return t.scanCopies == 2 ? QString() : QStringLiteral("no copies shown"); },
     When::WhileItRuns,
     [](JobsUnderWindows& t) {
         t.scan = qobject_cast<playback::FrmScanDups*>(QApplication::activeModalWidget());
         t.scanCopies = t.scan ? t.scan->ShownCount : 0;
         return !t.scan.isNull();
     },
     [](JobsUnderWindows& t) {
         if (t.scan)
             t.scan->cmdClose_Click();
     }},
};

}  // namespace

TEST_P(JobsUnderWindows, TheJobFinishesWhileAWindowOpenedMeanwhileStands)
{
    SONGDECK_REQUIRE_TOOLS("sox");
    const JobRow& job = GetParam();
    openLibrary();
    if (job.prepare)
        job.prepare(*this);
    ASSERT_FALSE(HasFatalFailure());

    bool opened = false;
    if (job.when == When::Before) {
        QTimer::singleShot(0, [&] { job.start(*this); });
        opened = true;
        openWindow(job.window);
    } else {
        // Once the job runs, a timer opens the window.
        QTimer running;
        QObject::connect(&running, &QTimer::timeout, [&] {
            if (!(job.running ? job.running(*this) : ctx->Jobs.Busy()))
                return;
            running.stop();
            opened = true;
            openWindow(job.window);
            if (job.after)
                job.after(*this);
        });
        running.start(0);
        job.start(*this);
    }

    ASSERT_TRUE(opened) << "the job never let the window open";
    EXPECT_TRUE(doneUnderWindow) << "the job was held by the window: " << lastWrong.toStdString();
    const QString wrong = job.wrong(*this);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString();
    EXPECT_FALSE(ctx->Jobs.Busy());
}

INSTANTIATE_TEST_SUITE_P(EveryJob, JobsUnderWindows, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<JobRow>& p) { return std::string(p.param.name); });

// ---- closing while a job runs ----

namespace {

class ClosingDuringJobs : public JobWindows {
protected:
    // Runs start in the program's event loop and chooses Exit (the main window's close box, then
    // Yes) in the first event round of the job it starts; true when start returned before the
    // loop ended.
    bool exitDuring(const std::function<void()>& start);
};

// Runs f once, at the first event round in which a job runs.
class WhenBusy {
public:
    WhenBusy(const library::JobGate& jobs, std::function<void()> f)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, &jobs, f] {
            if (!jobs.Busy())
                return;
            timer_.stop();
            ran = true;
            f();
        });
        timer_.start(0);
    }
    bool ran = false;

private:
    QTimer timer_;
};

bool ClosingDuringJobs::exitDuring(const std::function<void()>& start)
{
    ctx->EndProcess = [this](int code) {
        exitCode = code;
        QCoreApplication::exit(code);
    };
    bool returned = false;
    const WhenBusy meanwhile(ctx->Jobs, [this] { base->close(); });  // "Do you really want to quit ?" Yes
    QTimer::singleShot(0, [&] {
        start();
        returned = true;
    });
    QCoreApplication::exec();
    EXPECT_TRUE(meanwhile.ran);
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(ctx->Jobs.Busy());
    return returned;
}

}  // namespace

TEST_F(ClosingDuringJobs, TheWindowOfARunningRipOrConversionStaysOpenUntilItEnds)
{
    SONGDECK_REQUIRE_TOOLS("sox");
    openLibrary();
    prepareConversion();
    openRipperOnDisc();
    ASSERT_FALSE(HasFatalFailure());
    QPointer<ripping::frmConvert> convertWindow(converter);
    QPointer<ripping::frmRipper> ripWindow(ripper);
    // Its Close button and its title bar's close, then the events that would delete a closed
    // window: it stands, and its job goes on.
    const auto stands = [](QWidget* window, QPushButton* close, const auto& held) {
        if (close)
            close->click();
        window->close();
        QCoreApplication::processEvents();
        return held && held->isVisible();
    };
    bool stood = false;
    {
        const WhenBusy meanwhile(ctx->Jobs, [&] { stood = stands(converter, converter->cmdClose, convertWindow); });
        converter->cmdConvert->click();
        ASSERT_TRUE(meanwhile.ran);
    }
    EXPECT_TRUE(stood);
    EXPECT_TRUE(converted().isEmpty()) << converted().toStdString() << messages().toStdString();
    stood = false;
    {
        const WhenBusy meanwhile(ctx->Jobs, [&] { stood = stands(ripper, nullptr, ripWindow); });
        ripper->CommandRip->click();
        ASSERT_TRUE(meanwhile.ran);
    }
    EXPECT_TRUE(stood);
    EXPECT_TRUE(ripped().isEmpty()) << ripped().toStdString() << messages().toStdString();
    // Once their jobs have ended the windows close.
    converter->cmdClose->click();
    EXPECT_TRUE(ripper->close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(convertWindow.isNull());
    EXPECT_TRUE(ripWindow.isNull());
}

// The main window's Exit asks every event loop to end. A rip then drops the track it reads and
// stops; a job of the main window goes on to its end; the program's loop ends after either.
TEST_F(ClosingDuringJobs, ExitDuringARipStopsItAndTheProgramEndsAfterIt)
{
    openLibrary();
    openRipperOnDisc();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(exitDuring([this] { ripper->CommandRip->click(); }));
    EXPECT_TRUE(ripper->RowChecked(1));  // the rip stopped before the second track
    EXPECT_LT(rows(), 5);
    EXPECT_TRUE(rowsWithoutFiles().isEmpty()) << rowsWithoutFiles().toStdString();
    // Once the program has gone, nothing half written is left (temporary files are hidden).
    base.reset();
    QStringList left;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString file = it.next();
        // The library's use lock is held as long as the library is open (here, by the context).
        if (it.fileName().startsWith('.') && it.fileName() != library::UseLockName)
            left << file;
    }
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

TEST_F(ClosingDuringJobs, ExitDuringALibraryJobLetsItEnd)
{
    openLibrary();
    EXPECT_TRUE(exitDuring([this] { trigger("mnu_Library_Rename_All"); }));
    for (const QString& p : paths)
        EXPECT_FALSE(QFile::exists(p)) << p.toStdString();
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(rowsWithoutFiles().isEmpty()) << rowsWithoutFiles().toStdString();
}
