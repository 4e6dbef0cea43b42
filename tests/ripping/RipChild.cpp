// A rip through the ripper window in a process of its own, for the tests that kill it part-way:
//     ripping_rip_child <cue sheet> <folder> folder|library <library template> [tagging <n>]
// It reads the disc of the cue sheet and rips every track as MP3 into folder (the MP3 folder
// route), or into a new library made in folder (the library route). It writes "ready" before the
// rip, "item" whenever the window's caption changes (a track starts, its tags are written, it
// enters the library) and "done" at the end.
//
// With "tagging <n>" the rip stands still in the middle of the n-th track's tag write: it writes
// "stopped" there and waits to be killed. From the caption that tells the track's tags are being
// written on, the rip lets events run first inside the tag writer (while it copies the audio
// behind the new tag), so the first timer the event loop delivers after that caption finds the
// rip suspended there; the child never returns from it.
#include "common/Global.h"
#include "library/LibraryDatabase.h"
#include "library/NamingPatterns.h"
#include "library/TrackLibrary.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "ripping/RipperState.h"
#include "ripping/frmRipper.h"
#include "tagengine/Id3Module.h"

#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Once armed, stops the process for good at the next timer the event loop delivers.
class StopAtNextTimer : public QObject {
public:
    bool Armed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (Armed && event->type() == QEvent::Timer) {
            say("stopped");
            for (;;)
                pause();
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 5 && argc != 7)
        return 2;
    const int stopInTagOf = argc == 7 && QByteArray(argv[5]) == "tagging" ? QByteArray(argv[6]).toInt() : 0;
    if (argc == 7 && stopInTagOf < 1)
        return 2;
    const QString cue = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const bool intoLibrary = QByteArray(argv[3]) == "library";
    QTemporaryDir home;
    songdeck::platform::SettingsStore store(home.filePath("Songdeck.ini"));
    songdeck::Global g(store);
    g.DataFolder = home.path() + "/";
    g.CoverCacheFolder = g.DataFolder;
    g.Rip.RipAs = 0;
    g.Rip.RipMp3ToLibrary = intoLibrary;
    g.Rip.RipMp3Vbr = false;
    g.Rip.RipMp3Folder = folder;
    songdeck::tagengine::Id3Module engine(g.DataFolder, g.TagOption);
    songdeck::library::TrackLibrary library(g, engine);
    if (intoLibrary) {
        QDir().mkpath(folder);
        g.LibraryFolder = folder;
        g.LibraryDatabasePath = folder + "/Songdeck.mdb";
        QString error;
        if (!songdeck::library::LibraryDatabase::CreateFromTemplate(QString::fromLocal8Bit(argv[4]),
                                                                    g.LibraryDatabasePath, &error)
            || !library.OpenLibraryConnection(&error))
            return 1;
        library.Database().StartWriting();  // as a new library's scan does before its first row
    }
    songdeck::ripping::RipperState state;
    songdeck::library::NamingPatterns patterns;
    songdeck::platform::MessageCapture quiet;  // a box would wait for an answer
    auto* window = new songdeck::ripping::frmRipper(g, state, patterns, library, engine);
    window->cCDAConverter1->ListDrives = [cue] { return QStringList{cue}; };
    window->Form_Load();
    window->Combo_CD_Drives->setCurrentIndex(0);
    window->Combo_CD_Drives_Click();
    QCoreApplication::processEvents();
    window->LabelArtist->setText(QStringLiteral("Band"));
    window->LabelAlbum->setText(QStringLiteral("Record"));
    window->LabelYear->setText(QStringLiteral("1999"));
    if (window->RowCount() == 0)
        return 1;
    StopAtNextTimer stop;
    app.installEventFilter(&stop);
    int tagCaptions = 0;
    QObject::connect(window, &QWidget::windowTitleChanged, [&](const QString& caption) {
        say("item");
        if (caption.endsWith(QStringLiteral("Updating ID3v2.3 Tag")) && ++tagCaptions == stopInTagOf)
            stop.Armed = true;
    });
    say("ready");
    window->CommandRip->click();
    while (window->Ripping())  // should the rip run from the event loop
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    say("done");
    delete window;
    return 0;
}
