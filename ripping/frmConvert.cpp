/*
 * Implements the converter window and drives cAudioConverter one file at a time. OpenAs stores the
 * chosen direction as decimal text in Tag, and ConvertMode turns it back into an index into Modes,
 * which the handlers use to find the source and target AudioType. The radio clicks and pickers set
 * ConvertSourceKind and ConvertTargetKind, then call checkConvertButton, which enables Convert
 * only when the source and target can be used. cmdConvert_Click hands convert to the job gate.
 * convert calls convertOne for each file, and convertOne calls ConvertFile, which starts the
 * component and waits until the Done, Error or Stopped handler sets its flag. The last source and
 * target folders are kept in g_.Store under the Convert section.
 */
#include "ripping/frmConvert.h"

#include "library/NamingPatterns.h"
#include "platform/FileDialogs.h"
#include "platform/GuiHelpers.h"
#include "platform/Helpers.h"
#include "platform/JobFiber.h"
#include "platform/MessageBox.h"
#include "platform/TemporaryFiles.h"
#include "ripping/FormatProperties.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace songdeck::ripping {
namespace {

using platform::MessageBox;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

// The section and keys under which g_.Store keeps the last source folder and the last target
// folder, so that a later opening starts where the user left off.
const QString ConvertSection = QStringLiteral("Convert");
const QString SourceFolderKey = QStringLiteral("SourceFolder");
const QString TargetFolderKey = QStringLiteral("TargetFolder");

// The order of this enum indexes both TypeOf's table and the OutputKind table in ConvertFile. A
// new type must take the same position in both.
enum class AudioType { Mp3, Wav, Wma };

// The texts for picking files of one type. The extension includes the dot and is used to compare
// names and build globs. The default extension has no dot. The last text is shown when a folder
// holds no file of the type.
struct SourceType {
    const char* extension;
    const char* title;
    const char* filter;
    const char* defaultExtension;
    const char* noFiles;
};

// Looks the entry up by the enum's integer value, so the table rows must follow AudioType's order.
const SourceType& TypeOf(AudioType type)
{
    static const SourceType types[] = {
        {".mp3", "Open MP3 Audio Track", "MP3 Files (*.mp3)", "mp3", "There are no mp3-tracks in this folder!"},
        {".wav", "Open WAV Audio Track", "WAV Files (*.wav)", "wav", "There are no wav-tracks in this folder!"},
        {".wma", "Open WMA Audio Track", "WMA Files (*.wma)", "wma", "There are no wma-tracks in this folder!"},
    };
    return types[int(type)];
}

struct Mode {
    const char* caption;
    AudioType source;
    AudioType target;
};

// The six directions, by the Convert menu's index.
constexpr Mode Modes[] = {
    {"Convert MP3 to WAV", AudioType::Mp3, AudioType::Wav}, {"Convert WAV to MP3", AudioType::Wav, AudioType::Mp3},
    {"Convert MP3 to WMA", AudioType::Mp3, AudioType::Wma}, {"Convert WMA to MP3", AudioType::Wma, AudioType::Mp3},
    {"Convert WAV to WMA", AudioType::Wav, AudioType::Wma}, {"Convert WMA to WAV", AudioType::Wma, AudioType::Wav},
};

// The dotted extension, for example ".mp3" for Mp3. checkConvertButton compares it with a picked
// file's last four characters, and targetFor appends it to target names.
QString Extension(AudioType type)
{
    return QString::fromLatin1(TypeOf(type).extension);
}
// A glob for ListFolderFiles; Wav, for example, gives "*.wav".
QString Pattern(AudioType type)
{
    return QLatin1Char('*') + Extension(type);
}

// Sets the object name and returns the same pointer, so that a widget is created and named in one
// expression.
template <typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Builds an indexed object name; indexed("Option1", 2), for example, gives "Option1_2".
QString indexed(const char* name, int i)
{
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i);
}

}  // namespace

QStringList ListFolderFiles(const QString& folder, const QString& pattern, bool* listed)
{
    const QDir dir(folder);
    // The folder counts as listed only when it is non-empty, exists and is readable.
    const bool readable = !folder.isEmpty() && dir.exists() && dir.isReadable();
    // listed is written before any return, so a caller can tell an unreadable folder from a
    // readable one that holds no matching file.
    if (listed)
        *listed = readable;
    if (!readable)
        return {};
    // Only plain files whose names match, sorted by name without regard to case. Hidden files are
    // not included, because QDir::Hidden is not requested.
    return dir.entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

frmConvert::frmConvert(Global& global, library::JobGate& jobs, QWidget* parent)
    : QWidget(parent, Qt::Window), g_(global), jobs_(jobs), engine_(global.DataFolder, global.TagOption)
{
    setObjectName(QStringLiteral("frmConvert"));
    // The window is deleted once a close is accepted, and the destructor then stops any conversion
    // still running.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(6135 / TwipsPerPixel * 2, 4335 / TwipsPerPixel);

    frmSource = named(new QGroupBox(QStringLiteral("Source")), QStringLiteral("frmSource"));
    auto* source = new QGridLayout(frmSource);
    const char* const sourceCaptions[] = {"Selected File", "Selected Folder"};
    // The radios use indexes 1 and 2 (Option1[0] stays null), while the boxes and buttons use 0
    // and 1. Grid row i-1 holds one radio with its box and picker.
    for (int i = 1; i <= 2; ++i) {
        Option1[i] = named(new QRadioButton(QString::fromLatin1(sourceCaptions[i - 1])), indexed("Option1", i));
        txtSource[i - 1] = named(new QLineEdit, indexed("txtSource", i - 1));
        cmdSource[i - 1] = named(new QPushButton(QStringLiteral("...")), indexed("cmdSource", i - 1));
        txtSource[i - 1]->setReadOnly(true);  // filled by the pickers only
        // Both rows start disabled; Option1_Click enables only the row of the radio that is
        // chosen.
        txtSource[i - 1]->setEnabled(false);
        cmdSource[i - 1]->setEnabled(false);
        source->addWidget(Option1[i], i - 1, 0);
        source->addWidget(txtSource[i - 1], i - 1, 1);
        source->addWidget(cmdSource[i - 1], i - 1, 2);
        // Choosing a button that was not chosen runs its click, also when code chooses it.
        connect(Option1[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                Option1_Click(i);
        });
        // cmdSource index 0 opens the file picker and index 1 the folder picker (see
        // cmdSource_Click).
        connect(cmdSource[i - 1], &QPushButton::clicked, this, [this, i] { cmdSource_Click(i - 1); });
    }
    source->setColumnStretch(1, 1);

    frmTarget = named(new QGroupBox(QStringLiteral("Target")), QStringLiteral("frmTarget"));
    auto* target = new QGridLayout(frmTarget);
    const char* const targetCaptions[] = {"Source Folder", "Selected Folder"};
    for (int i = 1; i <= 2; ++i) {
        Option2[i] = named(new QRadioButton(QString::fromLatin1(targetCaptions[i - 1])), indexed("Option2", i));
        target->addWidget(Option2[i], i - 1, 0);
        connect(Option2[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                Option2_Click(i);
        });
    }
    // The target folder box and its picker share row 1 with the "Selected Folder" radio and are
    // enabled only while that radio is chosen.
    txtDest = named(new QLineEdit, QStringLiteral("txtDest"));
    txtDest->setReadOnly(true);
    txtDest->setEnabled(false);
    cmdDest = named(new QPushButton(QStringLiteral("...")), QStringLiteral("cmdDest"));
    cmdDest->setEnabled(false);
    connect(cmdDest, &QPushButton::clicked, this, [this] { cmdDest_Click(); });
    target->addWidget(txtDest, 1, 1);
    target->addWidget(cmdDest, 1, 2);
    target->setColumnStretch(1, 1);

    lblProgress = named(new QLabel(QStringLiteral("Progress")), QStringLiteral("lblProgress"));
    PrgCurrent = named(new QProgressBar, QStringLiteral("PrgCurrent"));
    // Percent. cAudioConverter1_Progress caps reported values at 100.
    PrgCurrent->setRange(0, 100);
    PrgCurrent->setValue(0);

    cmdConvert = named(new QPushButton(QStringLiteral("Convert")), QStringLiteral("cmdConvert"));
    cmdStop = named(new QPushButton(QStringLiteral("Stop")), QStringLiteral("cmdStop"));
    cmdClose = named(new QPushButton(QStringLiteral("Close")), QStringLiteral("cmdClose"));
    connect(cmdConvert, &QPushButton::clicked, this, [this] { cmdConvert_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdConvert);
    buttons->addWidget(cmdStop);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frmSource);
    layout->addWidget(frmTarget);
    layout->addWidget(lblProgress);
    layout->addWidget(PrgCurrent);
    layout->addLayout(buttons);

    // The component is a child of the window and goes with it. Its four signals set the flags that
    // ConvertFile waits on, or move the progress bar.
    cAudioConverter1 = new cAudioConverter(this);
    cAudioConverter1->setObjectName(QStringLiteral("cAudioConverter1"));
    connect(cAudioConverter1, &cAudioConverter::Progress, this, &frmConvert::cAudioConverter1_Progress);
    connect(cAudioConverter1, &cAudioConverter::Done, this, &frmConvert::cAudioConverter1_Done);
    connect(cAudioConverter1, &cAudioConverter::Error, this, &frmConvert::cAudioConverter1_Error);
    connect(cAudioConverter1, &cAudioConverter::Stopped, this, &frmConvert::cAudioConverter1_Stopped);
}

frmConvert::~frmConvert()
{
    // The component waits for its worker when it goes; a conversion still running is stopped
    // first, and removes what it began.
    cAudioConverter1->StopConvert();
}

// Compares Tag as text with "0" to "5". Anything else, including an empty Tag or "05", gives -1,
// and handlers that need a direction then return early.
int frmConvert::ConvertMode() const
{
    for (int i = 0; i < int(std::size(Modes)); ++i) {
        if (Tag == QString::number(i))
            return i;
    }
    return -1;
}

// ---- opening and activation ----

void frmConvert::OpenAs(int Index)
{
    // An index outside the six directions is ignored without a message.
    if (Index < 0 || Index >= int(std::size(Modes)))
        return;
    if (running_) {
        MessageBox(QStringLiteral("A conversion is running.\nStop it, or wait until it ends, before you choose "
                                  "another direction."),
                   MsgButtons::Ok, QStringLiteral("Convert"), MsgIcon::Exclamation);
        raise();
        activateWindow();
        return;
    }
    // Tag is set before the radios are chosen below, because choosing a radio runs Option1_Click,
    // and that call reaches checkConvertButton, which reads the mode.
    Tag = QString::number(Index);
    txtSource[0]->clear();
    txtSource[1]->clear();
    txtDest->clear();
    // Convert stays disabled until a picker fills a box and checkConvertButton finds the source
    // usable.
    cmdConvert->setEnabled(false);
    PrgCurrent->setValue(0);
    setWindowTitle(QString::fromLatin1(Modes[Index].caption));
    // If a radio is already checked, setChecked emits no toggled signal, so its click handler does
    // not run and the enabled rows stay as they were.
    Option1[1]->setChecked(true);
    Option2[1]->setChecked(true);
    show();
    raise();
    activateWindow();
}

// Runs Form_Activate each time the window becomes the active window, not only when it first opens.
void frmConvert::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmConvert::Form_Activate()
{
    // Reads the kinds back from the radios; 0 means neither radio is checked.
    ConvertSourceKind = Option1[2]->isChecked() ? 2 : (Option1[1]->isChecked() ? 1 : 0);
    ConvertTargetKind = Option2[2]->isChecked() ? 2 : (Option2[1]->isChecked() ? 1 : 0);
    // The stored folder wins, with the current value as the default. A box is filled only when the
    // value is non-empty, so an empty stored value leaves the box as it is.
    ConvertSourceFolder = g_.Store.Get(ConvertSection, SourceFolderKey, ConvertSourceFolder);
    if (!ConvertSourceFolder.isEmpty())
        txtSource[1]->setText(ConvertSourceFolder);
    ConvertTargetFolder = g_.Store.Get(ConvertSection, TargetFolderKey, ConvertTargetFolder);
    if (!ConvertTargetFolder.isEmpty())
        txtDest->setText(ConvertTargetFolder);
}

// ---- choices and pickers ----

void frmConvert::Option1_Click(int Index)
{
    // Only 1 and 2 are radio indexes.
    if (Index != 1 && Index != 2)
        return;
    ConvertSourceKind = Index;
    // Enables the chosen radio's row and disables the other; Index 2, for example, enables
    // txtSource[1] and cmdSource[1].
    for (int i = 0; i < 2; ++i) {
        txtSource[i]->setEnabled(i == Index - 1);
        cmdSource[i]->setEnabled(i == Index - 1);
    }
    checkConvertButton();
}

void frmConvert::Option2_Click(int Index)
{
    if (Index != 1 && Index != 2)
        return;
    ConvertTargetKind = Index;
    txtDest->setEnabled(Index == 2);
    cmdDest->setEnabled(Index == 2);
    // Choosing a target folder before one has been picked disables Convert at once, without
    // looking at the source.
    if (Index == 2 && txtDest->text().isEmpty()) {
        cmdConvert->setEnabled(false);
        return;
    }
    checkConvertButton();
}

void frmConvert::checkConvertButton()
{
    const int mode = ConvertMode();
    // Without a direction, or below without a source kind, the button keeps whatever state it had.
    if (mode < 0)
        return;
    const AudioType type = Modes[mode].source;
    bool sourceUsable = false;
    if (ConvertSourceKind == 1) {
        const QString file = txtSource[0]->text();
        // A file is usable if it exists and its last four characters, lowercased, equal the source
        // extension; "Song.MP3", for example, matches Mp3.
        sourceUsable = !file.isEmpty() && FileExists(file) && file.right(4).toLower() == Extension(type);
    } else if (ConvertSourceKind == 2) {
        bool listed = false;
        const QStringList files = ListFolderFiles(txtSource[1]->text(), Pattern(type), &listed);
        if (!listed) {
            // A folder that can no longer be read: the box falls back to the root folder and
            // the button keeps its state.
            txtSource[1]->setText(QStringLiteral("/"));
            return;
        }
        // A folder is usable if at least one file of the source type is in it.
        sourceUsable = !files.isEmpty();
    } else {
        return;
    }
    // Target kind 1 writes beside the source, so it needs no folder.
    const bool targetUsable = ConvertTargetKind != 2 || !txtDest->text().isEmpty();
    cmdConvert->setEnabled(sourceUsable && targetUsable);
}

// Index 0 picks one file, starting in the last source folder. Index 1 picks a folder, starting at
// the folder box's text. Both are ignored while a conversion runs.
void frmConvert::cmdSource_Click(int Index)
{
    const int mode = ConvertMode();
    if (mode < 0 || running_)
        return;
    const AudioType type = Modes[mode].source;
    const SourceType& t = TypeOf(type);
    if (Index == 0) {
        const QString file = platform::ShowFileDialog(this, platform::FileDialogOpen, QString::fromLatin1(t.title),
                                                      QString(), QString::fromLatin1(t.filter), ConvertSourceFolder,
                                                      QString::fromLatin1(t.defaultExtension), 0);
        // The picker was cancelled, or the file no longer exists.
        if (file.isEmpty() || !FileExists(file))
            return;
        txtSource[0]->setText(file);
        // Keeps everything before the name part, so the remembered folder is the picked file's
        // folder.
        ConvertSourceFolder = file.left(file.size() - GetFileNamePart(file).size());
        g_.Store.Set(ConvertSection, SourceFolderKey, ConvertSourceFolder);
        // Called directly because the radio may already be checked, in which case no toggled
        // signal would run the handler. The call re-enables the row and re-checks Convert.
        Option1_Click(1);
    } else if (Index == 1) {
        const QString folder = platform::BrowseForFolderEx(this, txtSource[1]->text(), QStringLiteral("Browsing"));
        if (folder.isEmpty())
            return;
        // A folder with no file of the source type is refused, and the box keeps its previous
        // folder.
        if (ListFolderFiles(folder, Pattern(type)).isEmpty()) {
            MessageBox(QString::fromLatin1(t.noFiles), MsgButtons::Ok, QStringLiteral("File error"), MsgIcon::None);
            return;
        }
        ConvertSourceFolder = folder;
        txtSource[1]->setText(folder);
        g_.Store.Set(ConvertSection, SourceFolderKey, ConvertSourceFolder);
        // Called directly for the same reason as above.
        Option1_Click(2);
    }
}

void frmConvert::cmdDest_Click()
{
    if (running_)
        return;
    const QString folder = platform::BrowseForFolderEx(this, txtDest->text(), QStringLiteral("Browsing"));
    if (folder.isEmpty())
        return;
    ConvertTargetFolder = folder;
    txtDest->setText(folder);
    g_.Store.Set(ConvertSection, TargetFolderKey, ConvertTargetFolder);
    // Runs again now that txtDest has text, so the target check passes and the source decides the
    // button.
    Option2_Click(2);
}

// ---- closing ----

void frmConvert::cmdClose_Click()
{
    if (running_)
        return;
    // Marks this close as wanted, so that closeEvent accepts it.
    unloading_ = true;
    close();
}

void frmConvert::Form_QueryUnload(bool& Cancel)
{
    // Only the Close button (or code) unloads the window; the title bar's close never does.
    Cancel = !unloading_ || running_;
}

void frmConvert::closeEvent(QCloseEvent* event)
{
    bool cancel = false;
    Form_QueryUnload(cancel);
    if (cancel) {
        event->ignore();
        // A refused close clears the mark, so a later title-bar close is refused again.
        unloading_ = false;
    } else {
        event->accept();
    }
}

// ---- the run ----

void frmConvert::setRunning(bool running)
{
    running_ = running;
    cmdConvert->setEnabled(!running);
    cmdClose->setEnabled(!running);
    frmSource->setEnabled(!running);
    frmTarget->setEnabled(!running);
}

QString frmConvert::targetFor(const QString& source, const QString& extension) const
{
    // The source's name with the new end, made safe as every name the program makes: a source
    // named for a device ("CON.wav") gives "CON_.mp3", which drives of every kind can hold.
    const QString name = GetFileNamePart(source);
    // Drops the source's four-character extension and appends the new one; "Track.wav", for
    // example, becomes "Track" plus ".mp3".
    const QString target = library::SafeName(name.left(name.size() - 4) + extension);
    // Target kind 2 writes into the remembered target folder; otherwise the target goes into the
    // source's own folder.
    if (ConvertTargetKind == 2)
        return AddBackslash(ConvertTargetFolder) + target;
    return source.left(source.size() - name.size()) + target;
}

frmConvert::FileOutcome frmConvert::convertOne(const QString& source, const QString& extension)
{
    const QString target = targetFor(source, extension);
    // If the target exists, the user is asked. No is the default button, and any answer but Yes
    // skips the file and leaves the existing target in place.
    if (FileExists(target)) {
        const MsgAnswer answer =
            MessageBox(QStringLiteral("Target file:\r\n") + target
                           + QStringLiteral("\r\nallready exists!\r\nDo you want to overwrite this file?"),
                       MsgButtons::YesNo, QStringLiteral("Duplicate Filename"), MsgIcon::Exclamation,
                       platform::MsgDefault::Second);
        if (answer != MsgAnswer::Yes)
            return FileOutcome::Skipped;
    }
    bool ok = false;
    ConvertFile(source, target, ok);
    if (ok)
        return FileOutcome::Converted;
    // A failure counts as Stopped when the component reported a stop, and as Failed otherwise.
    return ConvertStopped ? FileOutcome::Stopped : FileOutcome::Failed;
}

void frmConvert::cmdConvert_Click()
{
    const int mode = ConvertMode();
    if (running_ || mode < 0)
        return;
    // The mode is taken when the button is clicked and passed on, so the run keeps that direction.
    jobs_.Run(QStringLiteral("converting audio files"), [this, mode] { convert(mode); });
}

void frmConvert::convert(int mode)
{
    setRunning(true);
    // ConvertFile reads runMode_ during a run, not Tag.
    runMode_ = mode;
    runAborted_ = false;
    const QString extension = Extension(Modes[mode].target);

    // Indexed by the FileOutcome value: Converted 0, Failed 1, Stopped 2, Skipped 3.
    QStringList names[4];  // by FileOutcome
    int total = 0;
    QString single;
    if (ConvertSourceKind == 1) {
        single = txtSource[0]->text();
        total = 1;
        names[int(convertOne(single, extension))].append(single);
    } else if (ConvertSourceKind == 2) {
        // The folder the box shows: the one the Convert button was checked against.
        const QString folder = txtSource[1]->text();
        bool listed = false;
        const QStringList files = ListFolderFiles(folder, Pattern(Modes[mode].source), &listed);
        // An unreadable folder, or one with no matching file, gets a message. total then stays 0,
        // the loop does nothing, and no summary follows.
        if (!listed) {
            MessageBox(QStringLiteral("The folder %1 cannot be read.").arg(folder), MsgButtons::Ok,
                       QStringLiteral("File error"), MsgIcon::Exclamation);
        } else if (files.isEmpty()) {
            MessageBox(QString::fromLatin1(TypeOf(Modes[mode].source).noFiles), MsgButtons::Ok,
                       QStringLiteral("File error"), MsgIcon::None);
        }
        total = int(files.size());
        for (const QString& name : files) {
            // runAborted_ is set by ConvertFile when its wait was ended from outside; the
            // remaining files are not tried.
            if (runAborted_)
                break;
            // The bare file name, without its folder, is stored for the summary.
            names[int(convertOne(AddBackslash(folder) + name, extension))].append(name);
        }
    }
    runMode_ = -1;
    setRunning(false);
    // An aborted run ends without any report.
    if (runAborted_)
        return;

    const QStringList& stopped = names[int(FileOutcome::Stopped)];
    // A single file reports only a stop; a failure has already shown the component's error
    // message.
    if (ConvertSourceKind == 1) {
        if (!stopped.isEmpty()) {
            MessageBox(QStringLiteral("The conversion of %1 was stopped.\nNo target file was written.").arg(single),
                       MsgButtons::Ok, QStringLiteral("Convert"), MsgIcon::Information);
        }
    } else if (ConvertSourceKind == 2 && total > 0) {
        // With five files, for example, of which three were converted, one failed and one was
        // skipped, the report reads "3 of 5 files converted.", then a "Failed:" line, then a
        // "Skipped (target kept):" line. Empty groups are left out.
        QStringList lines{
            QStringLiteral("%1 of %2 files converted.").arg(names[int(FileOutcome::Converted)].size()).arg(total)};
        const std::pair<FileOutcome, const char*> kinds[] = {{FileOutcome::Stopped, "Stopped (not written): "},
                                                             {FileOutcome::Failed, "Failed: "},
                                                             {FileOutcome::Skipped, "Skipped (target kept): "}};
        for (const auto& [outcome, label] : kinds) {
            if (!names[int(outcome)].isEmpty())
                lines.append(QString::fromLatin1(label) + names[int(outcome)].join(QStringLiteral(", ")));
        }
        MessageBox(lines.join(QLatin1Char('\n')), MsgButtons::Ok, QStringLiteral("Convert"), MsgIcon::Information);
    }
}

void frmConvert::cmdStop_Click()
{
    // The component's Stopped signal then sets ConvertStopped, which ends ConvertFile's wait.
    cAudioConverter1->StopConvert();
}

void frmConvert::ConvertFile(const QString& source, const QString& target, bool& ok)
{
    ok = false;
    // Uses the run's direction during a run, or the window's current direction when called at
    // another time.
    const int mode = runMode_ >= 0 ? runMode_ : ConvertMode();
    if (mode < 0)
        return;
    cAudioConverter& c = *cAudioConverter1;

    // The copy of an MP3 source without its tag, under a name that no file of the user's can
    // have; it goes on every way out of this call.
    struct TemporaryCopy {
        QString path;
        ~TemporaryCopy()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } copy;

    // Only an MP3 source has its tag carried over and is first stripped to its audio.
    if (Modes[mode].source == AudioType::Mp3) {
        tagengine::Tag2Record& t = engine_.Tag2Info;
        // A source without an ID3v2.3 tag hands over nothing; the component then takes what
        // the file itself says (an ID3v1 trailer, another tag version).
        t = tagengine::Tag2Record();
        if (engine_.IsTagV2(source))
            engine_.ReadTagV2(source);
        c.TagAlbum = t.Album;
        c.TagArtist = t.Artist;
        c.TagComment = t.Comment;
        c.TagGenre = t.Genre;
        c.TagYear = t.Year;
        c.TagTitle = t.Title;
        c.TagTrack = t.Track;
        // Reserves a file with a temporary prefix and an .mp3 ending in the source's own folder.
        copy.path = platform::ReserveTemporaryFile(GetFolderPart(source), QStringLiteral(".convert_temp-"),
                                                   QStringLiteral(".mp3"));
        // If stripping fails, the reserved file is deleted and the path is cleared, so that the
        // component reads the original source.
        if (!copy.path.isEmpty() && !engine_.StripToAudio(source, copy.path)) {
            QFile::remove(copy.path);
            copy.path.clear();
        }
    } else {
        // WAV and WMA sources hand over the placeholder tag values.
        c.TagAlbum = PlaceholderTag::Album;
        c.TagArtist = PlaceholderTag::Artist;
        c.TagComment = PlaceholderTag::Comment;
        c.TagGenre = PlaceholderTag::Genre;
        c.TagYear = PlaceholderTag::Year;
        c.TagTitle = PlaceholderTag::Title;
        c.TagTrack = PlaceholderTag::Track;
    }
    c.InputFile = copy.path.isEmpty() ? source : copy.path;

    constexpr OutputKind kinds[] = {OutputKind::Mp3, OutputKind::Wav, OutputKind::Wma};  // by AudioType
    // Sets the output format from the target type and the program's rip settings.
    SetFormatProperties(c, kinds[int(Modes[mode].target)], g_.Rip);
    c.TagOptions = g_.TagOption;
    lblProgress->setText(QStringLiteral("Converting ") + source);
    PrgCurrent->setValue(0);
    c.OutputFile = target;

    // The flags are reset before the start, so a flag left from the previous file cannot end this
    // wait.
    ConvertDone = 0;
    ConvertError = 0;
    ConvertStopped = false;
    c.StartConvert();
    // WaitUntil returns false only when the wait was ended from outside, not by one of the three
    // flags.
    if (!platform::JobFiber::WaitUntil([this] { return ConvertDone || ConvertError || ConvertStopped; })) {
        // The wait was ended from outside (the program is closing): stop the conversion and the
        // run; the component removes what it began.
        c.StopConvert();
        runAborted_ = true;
    }
    // The component writes under a temporary name and renames only a complete file, so after
    // an error or a stop there is no partial target to delete, and a file the user agreed to
    // overwrite is still there.
    ok = ConvertDone && !ConvertError && !ConvertStopped;

    // The converter is closed after every file, whether it succeeded or failed.
    c.CloseConverter();
    // A file converted leaves the bar full and says where it went; anything else leaves it at rest.
    PrgCurrent->setValue(ok ? 100 : 0);
    lblProgress->setText(ok ? QStringLiteral("Converted to ") + target : QStringLiteral("Progress"));
}

void frmConvert::cAudioConverter1_Progress(int value)
{
    // Zero and negative values are ignored, and values over 100 show as 100; 150, for example,
    // shows a full bar.
    if (value > 0)
        PrgCurrent->setValue(qMin(value, 100));
}

void frmConvert::cAudioConverter1_Done()
{
    // -1 stands for true; the wait only tests for non-zero.
    ConvertDone = -1;
}

void frmConvert::cAudioConverter1_Error(int number, const QString& text)
{
    MessageBox(QStringLiteral("Error Number: ") + QString::number(number) + QStringLiteral("\n\r ") + text,
               MsgButtons::Ok, QStringLiteral("Error"), MsgIcon::None);
    // The message is shown first; the flag then ends the wait with ok false.
    ConvertError = -1;
}

void frmConvert::cAudioConverter1_Stopped()
{
    ConvertStopped = true;
}

}  // namespace songdeck::ripping
