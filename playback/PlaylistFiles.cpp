#include "playback/PlaylistFiles.h"

#include "common/Global.h"
#include "common/TagOptions.h"
#include "library/OrderedReads.h"
#include "platform/FileDialogs.h"
#include "platform/FileMoves.h"
#include "platform/Helpers.h"
#include "platform/JobFiber.h"
#include "platform/MediaGraph.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"
#include "playback/EventPacer.h"
#include "playback/Player.h"
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace songdeck::playback {
namespace {

using platform::MessageBox;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

constexpr int ProblemLinesShown = 20;

const QString CrLf = QStringLiteral("\r\n");

QString windowsPathWarning(const QString& line)
{
    return line + QStringLiteral(" is a Windows path.");
}

// The address line of a kept stream (its last line).
QString streamAddress(const QStringList& stream)
{
    return stream.isEmpty() ? QString() : stream.last();
}

// Adds the streams of `more` that `kept` does not hold yet (by address).
void addStreams(QList<QStringList>& kept, const QList<QStringList>& more)
{
    QSet<QString> known;
    for (const QStringList& s : kept)
        known.insert(streamAddress(s));
    for (const QStringList& s : more) {
        if (!known.contains(streamAddress(s))) {
            known.insert(streamAddress(s));
            kept.append(s);
        }
    }
}

}  // namespace

bool IsPlaylistFileName(const QString& path)
{
    return path.endsWith(QLatin1String(".m3u"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive);
}

QString ProblemsText(const QStringList& problems, qsizetype leftOut)
{
    if (problems.size() <= 1 && leftOut == 0)
        return problems.value(0);
    QString text = problems.mid(0, ProblemLinesShown).join(CrLf);
    const qsizetype more = std::max<qsizetype>(problems.size() - ProblemLinesShown, 0) + leftOut;
    if (more > 0)
        text += CrLf + QStringLiteral("... and %1 more.").arg(more);
    return text;
}

namespace {

enum class Check : quint8 { Missing, NotAFile, Accepted, Skipped, Failed };
struct CheckedEntry {
    QString Path;
    Check Result = Check::Missing;
    std::optional<PlaylistRow> Row;  // an accepted entry's row: from its info line, or from the file's tag
    QString Reason;                  // why a check failed
};

std::function<void(const QString&)>& entryCheckProbe()
{
    static std::function<void(const QString&)> probe;
    return probe;
}

// The entry whose check threw: failed, with the reason when even that can be said.
CheckedEntry failedCheck(const QString& path, const std::exception_ptr& caught)
{
    CheckedEntry c;
    c.Result = Check::Failed;
    c.Path = path;  // shared, not copied
    try {
        c.Reason = library::ExceptionReason(caught);
    } catch (...) {
    }
    return c;
}

// Whether the file at path is taken, and its row from its tag when withRow: one open for both.
bool checkFile(const QString& path, tagengine::Id3Module& engine, bool withRow, CheckedEntry& out)
{
    tagengine::FileBytes file(path);
    if (!engine.IsMpeg1Layer3(file))
        return false;
    if (withRow)
        out.Row = PlaylistRowFromTag(engine, file, path);
    return true;
}

// One entry's file, as the line names it or after the accent repair; withRow also reads the row
// of an accepted entry from its tag (a plain list's rows come from the files).
CheckedEntry checkEntry(const QString& given, tagengine::Id3Module& engine, bool withRow)
{
    CheckedEntry c;
    if (checkFile(given, engine, withRow, c)) {
        c.Path = given;
        c.Result = Check::Accepted;
        return c;
    }
    c.Path = given;
    if (!FileExists(c.Path)) {
        c.Path = FixUtf8Accents(c.Path);
        if (!FileExists(c.Path))
            return c;
    }
    if (!platform::IsRegularFile(c.Path)) {  // a folder, or a FIFO no reader could have waited on
        c.Result = Check::NotAFile;
        return c;
    }
    c.Result = checkFile(c.Path, engine, withRow, c) ? Check::Accepted : Check::Skipped;
    return c;
}

// Checks batches of entries on helper threads (each with an engine of its own, as the engine
// asks) while the calling thread reads the file on: one batch is checked while the next one is
// parsed. A check opens and reads each file, which is what a large playlist costs. The calling
// thread takes its share of a batch when it waits for it, and keeps the windows responsive
// meanwhile. Helpers start with the first batch long enough to share.
class EntryChecks {
public:
    explicit EntryChecks(tagengine::Id3Module& engine) : engine_(engine) {}
    ~EntryChecks()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }
    EntryChecks(const EntryChecks&) = delete;
    EntryChecks& operator=(const EntryChecks&) = delete;

    bool Busy() const { return busy_; }

    // Starts the checks of entries; the batch started before must have been finished.
    void Start(QVector<PlaylistFileEntry>&& entries)
    {
        if (threads_.empty() && entries.size() > Chunk) {
            const int helpers = qBound(0, QThread::idealThreadCount() - 1, 7);
            threads_.reserve(size_t(helpers));
            for (int t = 0; t < helpers; ++t)
                threads_.emplace_back([this] { help(); });
        }
        {
            std::unique_lock lock(mutex_);
            finished_.wait(lock, [this] { return active_ == 0; });  // no helper still looks at the last one
            entries_ = std::move(entries);
            checked_ = QVector<CheckedEntry>(entries_.size());
            next_ = 0;
            done_ = 0;
            ++generation_;
        }
        busy_ = true;
        wake_.notify_all();
    }

    // Waits for the batch started last, taking part in its checks, and hands it over.
    void Finish(QVector<PlaylistFileEntry>& entries, QVector<CheckedEntry>& checked)
    {
        EventPacer pacer;
        work(engine_, &pacer);
        std::unique_lock lock(mutex_);
        while (done_ < entries_.size() || active_ > 0) {
            if (finished_.wait_for(lock, std::chrono::milliseconds(10)) == std::cv_status::timeout) {
                lock.unlock();
                pacer.Pump();
                lock.lock();
            }
        }
        entries = std::move(entries_);
        checked = std::move(checked_);
        entries_ = {};
        checked_ = {};
        busy_ = false;
    }

private:
    static constexpr qsizetype Chunk = 256;

    // Checks chunks of the current batch until none is left.
    void work(tagengine::Id3Module& engine, EventPacer* pacer)
    {
        const qsizetype n = entries_.size();
        PlaylistFileEntry* in = entries_.data();  // not shared: no copy is made
        CheckedEntry* out = checked_.data();
        for (;;) {
            const qsizetype from = next_.fetch_add(Chunk);
            if (from >= n)
                return;
            const qsizetype to = qMin(n, from + Chunk);
            for (qsizetype i = from; i < to; ++i) {
                PlaylistFileEntry& e = in[i];
                // Nothing thrown may leave a checking thread (it would end the program), nor the
                // batch unfinished: a check that throws fails its entry alone.
                try {
                    if (const auto& probe = entryCheckProbe())
                        probe(e.Path);
                    out[i] = checkEntry(e.Path, engine, !e.HasInfo);
                    CheckedEntry& c = out[i];
                    if (e.HasInfo && c.Result == Check::Accepted)  // the row from the info line, which has no more use
                        c.Row = PlaylistRow{std::move(e.Artist), std::move(e.Album),    std::move(e.Title),
                                            std::move(e.Time),   GetFolderPart(c.Path), GetFileNamePart(c.Path)};
                } catch (...) {
                    out[i] = failedCheck(e.Path, std::current_exception());
                }
            }
            if (done_.fetch_add(to - from) + (to - from) == n)
                finished_.notify_all();
            if (pacer)
                pacer->Pump();
        }
    }

    void help()
    {
        // A helper that cannot make its engine leaves the checks to the others and the calling
        // thread, which takes part in every batch.
        std::optional<tagengine::Id3Module> own;
        try {
            own.emplace(QString(), FactoryTagOptions);
        } catch (...) {
            return;
        }
        quint64 seen = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
                if (stop_)
                    return;
                seen = generation_;
                ++active_;  // the batch stays in place until this helper is out of it
            }
            work(*own, nullptr);
            {
                std::lock_guard lock(mutex_);
                --active_;
            }
            finished_.notify_all();
        }
    }

    tagengine::Id3Module& engine_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;      // a batch started, or the end
    std::condition_variable finished_;  // a batch's last check done, or a helper out of it
    QVector<PlaylistFileEntry> entries_;
    QVector<CheckedEntry> checked_;
    std::atomic<qsizetype> next_{0};
    std::atomic<qsizetype> done_{0};
    quint64 generation_ = 0;
    int active_ = 0;
    bool stop_ = false;
    bool busy_ = false;
};

}  // namespace

namespace {

// Entries checked on disk at a time: the file is read on while the entries before wait in
// memory, never more of them than this.
constexpr qsizetype EntryBatch = 8192;
// A file read this far without a line that could name a file, and with lines that cannot, is
// taken for what it is: no playlist.
constexpr qint64 SniffBytes = 64 * 1024;
constexpr qint64 ReadBlock = 64 * 1024;

QString notAPlaylistText()
{
    return QStringLiteral("It is not a playlist: no line of it can name a track.");
}

void addProblem(PlaylistRead& r, const QString& problem)
{
    if (r.Problems.size() < MaxProblemsKept)
        r.Problems << problem;
    else
        ++r.ProblemsLeftOut;
}

// The accepted entries of one checked batch taken.
void acceptEntries(PlaylistRead& r, const QVector<PlaylistFileEntry>& entries, QVector<CheckedEntry>& checked,
                   bool warnPlainPaths)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const PlaylistFileEntry& e = entries[i];
        CheckedEntry& c = checked[i];
        if (!e.HasInfo && warnPlainPaths && e.WindowsPath)
            addProblem(r, windowsPathWarning(e.Line));
        if (c.Result == Check::Missing) {
            addProblem(r, QStringLiteral("Cannot find ") + c.Path);
            continue;
        }
        if (c.Result == Check::NotAFile) {
            addProblem(r, c.Path + QStringLiteral(" is not a file."));
            continue;
        }
        if (c.Result == Check::Failed) {
            addProblem(r, c.Path + QStringLiteral(": ")
                              + (c.Reason.isEmpty() ? QStringLiteral("it could not be read.") : c.Reason));
            continue;
        }
        if (c.Result == Check::Skipped)
            continue;
        PlaylistRow row =
            c.Row ? std::move(*c.Row) : PlaylistRow{{}, {}, {}, {}, GetFolderPart(c.Path), GetFileNamePart(c.Path)};
        if (e.HasInfo) {
            if (e.InfoHasBackslash)
                addProblem(r, e.Info + QStringLiteral(" contains invalid '\\' character."));
            // Entries of one folder mostly follow each other: they share its text.
            if (!r.Rows.isEmpty() && r.Rows.constLast().Folder == row.Folder)
                row.Folder = r.Rows.constLast().Folder;
            if (e.WindowsPath)
                addProblem(r, windowsPathWarning(e.Line));
        }
        r.Paths.append(std::move(c.Path));
        r.Rows.append(std::move(row));
    }
}

}  // namespace

void SetEntryCheckProbe(std::function<void(const QString& path)> probe)
{
    entryCheckProbe() = std::move(probe);
}

PlaylistRead ReadPlaylistEntries(const QString& file, tagengine::Id3Module& engine, bool warnPlainPaths)
{
    PlaylistRead r;
    QFile f(file);
    if (!platform::OpenRegularFile(f, QIODevice::ReadOnly, &r.Error)) {
        r.Readable = false;
        return r;
    }
    // The file is read a block at a time and its entries are checked in batches, so that what
    // the reading holds grows with the entries it keeps, not with the file.
    // A full batch is checked while the next one is parsed and the one before is taken.
    const QString folder = QFileInfo(file).absolutePath();
    EntryChecks checks(engine);
    // The batch being checked taken, and next (when not empty) started.
    const auto handOver = [&](QVector<PlaylistFileEntry>&& next) {
        QVector<PlaylistFileEntry> entries;
        QVector<CheckedEntry> checked;
        const bool taken = checks.Busy();
        if (taken)
            checks.Finish(entries, checked);
        if (!next.isEmpty())
            checks.Start(std::move(next));
        if (taken)
            acceptEntries(r, entries, checked, warnPlainPaths);
    };
    QVector<PlaylistFileEntry> batch;
    PlaylistParser parser(folder, [&](PlaylistFileEntry&& e) {
        batch.append(std::move(e));
        if (batch.size() >= EntryBatch) {
            handOver(std::exchange(batch, {}));
            batch.reserve(EntryBatch);
        }
    });
    const auto notAPlaylist = [&r] {
        r = PlaylistRead();
        r.Readable = false;
        r.Error = notAPlaylistText();
        return r;
    };
    qint64 read = 0;
    EventPacer pacer;
    for (;;) {
        pacer.Pump();
        const QByteArray block = f.read(ReadBlock);
        if (block.isEmpty())
            break;
        parser.Feed(block);
        read += block.size();
        if (read >= SniffBytes && parser.IsNotAPlaylist())
            return notAPlaylist();
    }
    parser.Finish();
    if (parser.IsNotAPlaylist())
        return notAPlaylist();
    handOver(std::move(batch));
    handOver({});
    r.Format = parser.Format();
    r.Streams = parser.TakeStreams();
    return r;
}

bool IsPlaylistContent(const QString& file, QString* error)
{
    QFile f(file);
    if (!platform::OpenRegularFile(f, QIODevice::ReadOnly, error))
        return false;
    PlaylistParser parser(QFileInfo(file).absolutePath(), [](PlaylistFileEntry&&) {});
    const QByteArray head = f.read(SniffBytes);
    parser.Feed(head);
    if (f.atEnd())
        parser.Finish();
    if (parser.IsNotAPlaylist()) {
        if (error)
            *error = notAPlaylistText();
        return false;
    }
    return true;
}

PlaylistFiles::PlaylistFiles(Player& player, PlayerState& state, tagengine::Id3Module& engine, Global& global,
                             PlaylistFileWindowParts parts)
    : player_(player), s_(state), engine_(engine), g_(global), parts_(parts)
{
}

QString PlaylistFiles::dialogFolder()
{
    // The program's own folder is no place for the user's playlists here: the dialogs start in
    // the music folder until a playlist was opened or saved.
    if (g_.PlaylistFolder.isEmpty()) {
        // A music folder that is not there would be offered as a file name to open.
        g_.PlaylistFolder = GetSpecialFolderPath(FolderMusic);
        if (g_.PlaylistFolder.isEmpty() || !QFileInfo(g_.PlaylistFolder).isDir())
            g_.PlaylistFolder = QDir::homePath();
    }
    return g_.PlaylistFolder;
}

QString PlaylistFiles::askForPlaylist(const QString& filter)
{
    const QString folder = dialogFolder();
    const QString chosen =
        platform::ShowFileDialog(parts_.Owner, platform::FileDialogOpen, QStringLiteral("Open Playlist"), QString(),
                                 filter, folder, QStringLiteral("m3u"), 0);
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile() || !IsPlaylistFileName(chosen))
        return {};
    QString error;
    if (!IsPlaylistContent(chosen, &error)) {
        // Said before anything changes: the playlist in the window stays as it is.
        MessageBox(QStringLiteral("The playlist ") + chosen + QStringLiteral(" could not be read.") + CrLf + error,
                   MsgButtons::Ok, QStringLiteral("Open Playlist"), MsgIcon::Exclamation);
        return {};
    }
    return chosen;
}

void PlaylistFiles::rememberFolder(const QString& path)
{
    g_.PlaylistFolder = GetFolderPart(path);
    g_.Store.Set(QStringLiteral("Folders"), QStringLiteral("Playlist"), g_.PlaylistFolder);
}

void PlaylistFiles::beginLoading(bool hideList)
{
    s_.PlaylistLoading = true;
    if (parts_.PlayShield) {
        parts_.PlayShield->show();
        parts_.PlayShield->raise();
    }
    if (parts_.PlayListMenu)
        parts_.PlayListMenu->setEnabled(false);
    if (parts_.Play_List) {
        // The list takes no keys or clicks while its rows are incomplete.
        parts_.Play_List->setEnabled(false);
        if (hideList) {
            parts_.Play_List->setUpdatesEnabled(false);
            parts_.Play_List->hide();
        }
    }
}

void PlaylistFiles::endLoading()
{
    if (parts_.Play_List) {
        parts_.Play_List->setEnabled(true);
        parts_.Play_List->setUpdatesEnabled(true);
        parts_.Play_List->show();
    }
    if (parts_.PlayListMenu)
        parts_.PlayListMenu->setEnabled(true);
    if (parts_.PlayShield)
        parts_.PlayShield->hide();
    s_.PlaylistLoading = false;
}

namespace {

void showReadProblems(const QString& file, const PlaylistRead& read)
{
    if (!read.Readable) {
        MessageBox(QStringLiteral("The playlist ") + file + QStringLiteral(" could not be read.") + CrLf + read.Error,
                   MsgButtons::Ok, QStringLiteral("Open Playlist"), MsgIcon::Exclamation);
    } else if (!read.Problems.isEmpty()) {
        MessageBox(ProblemsText(read.Problems, read.ProblemsLeftOut), MsgButtons::Ok);
    }
}

// The accepted entries with their rows, in one insertion; the rows are taken out of read.
void appendWithRows(Playlist& list, PlaylistRead& read)
{
    list.AddTracksToArray(read.Paths);
    list.Model().AppendRows(std::exchange(read.Rows, {}));
}

}  // namespace

void PlaylistFiles::Open()
{
    if (s_.PlaylistLoading)
        return;  // the cover window's Open while a file is still being read
    const QString path = askForPlaylist(QStringLiteral("MP3 Playlist Files (*.m3u *.m3u8)"));
    if (path.isEmpty())
        return;
    beginLoading(false);
    player_.ClearPlaylist();
    s_.PlaylistFile = path;
    s_.PlaylistFileName = GetFileNamePart(path);
    rememberFolder(path);

    // GStreamer's plugins load while the file is read, not when its first track starts.
    std::jthread plugins(&platform::MediaGraph::LoadPlugins);
    PlaylistRead read = ReadPlaylistEntries(path, engine_, true);
    const bool rowsNow = read.Format == PlaylistFormat::Own;
    // Plain lists: the rows come from each file's own tag, read at its check (on the checking
    // threads, in the same open); they join the list while the first track plays.
    QStringList plainPaths;
    QVector<PlaylistRow> plainRows;
    if (rowsNow) {
        appendWithRows(player_.List(), read);
    } else {
        plainPaths = read.Paths;
        plainRows = std::exchange(read.Rows, {});
        player_.List().AddTracksToArray(plainPaths);
    }
    s_.PlaylistStreams = read.Streams;
    showReadProblems(path, read);
    plugins.join();
    if (s_.PlayListCount > 0) {
        s_.PlayListCurrent = 1;
        player_.Play();
        platform::JobFiber::ProcessEvents();
    }
    PlaylistModel& model = player_.List().Model();
    if (!rowsNow && model.rowCount() == 0 && s_.PlayListPaths == plainPaths) {
        // Events left the playlist as the file gave it: every row
        // joins it at once.
        model.AppendRows(std::exchange(plainRows, {}));
        plainPaths.clear();
    }
    if (!rowsNow) {
        // The rows join the list in batches, each just before events run.
        QVector<PlaylistRow> batch;
        EventPacer pacer;
        const auto pump = [&] {
            if (!pacer.Due())
                return;
            model.AppendRows(std::exchange(batch, {}));
            pacer.Pump();
        };
        for (int i = 1; i <= s_.PlayListCount && model.rowCount() + batch.size() == i - 1; ++i) {
            // Events ran meanwhile: the entry may be gone, or another one may stand there now,
            // which is read here as it is.
            const QString& entry = s_.PlayListPaths.at(i - 1);
            batch.append(i <= plainPaths.size() && entry == plainPaths[i - 1] ? std::move(plainRows[i - 1])
                                                                              : PlaylistRowFromTag(engine_, entry));
            pump();
        }
        model.AppendRows(std::move(batch));
        // The playing entry started before its row existed: select it now and take its texts
        // (its length stays the one the player found, which the slider follows).
        const int playing = player_.List().CurrentEntry();
        if (s_.IsPlaying && !s_.LibraryPlayMode && model.HasRow(playing)
            && s_.PlayListPaths[playing - 1] == s_.PlayingPath) {
            player_.PlayFind(playing);
            const PlaylistRow& row = model.Row(playing);
            s_.PlayingArtist = row.Artist;
            s_.PlayingAlbum = row.Album;
        }
    }
    endLoading();
}

void PlaylistFiles::Merge()
{
    if (s_.PlayListCount == 0 || s_.PlaylistLoading)
        return;
    if (MessageBox(
            QStringLiteral("This will let you open a previously saved playlist and merge it with the current playlist.")
                + CrLf + QStringLiteral("Proceed with this action?"),
            MsgButtons::YesNo, QStringLiteral("Merging Playlists"))
        != MsgAnswer::Yes)
        return;
    const QString path = askForPlaylist(QStringLiteral("Songdeck Playlist Files (*.m3u *.m3u8)"));
    if (path.isEmpty())
        return;
    beginLoading(true);
    PlaylistRead read = ReadPlaylistEntries(path, engine_, false);
    appendWithRows(player_.List(), read);
    addStreams(s_.PlaylistStreams, read.Streams);
    showReadProblems(path, read);
    // The merged playlist is not written into the playlist file: Save does that when asked.
    endLoading();
}

bool PlaylistFiles::WritePlaylist(const QString& path)
{
    QList<QStringList> streams = s_.PlaylistStreams;
    // Streams the file being replaced holds and the playlist does not: the user decides.
    QFile old(path);
    if (platform::OpenRegularFile(old, QIODevice::ReadOnly)) {
        PlaylistParser parser(QFileInfo(path).absolutePath(), {});  // its streams only
        for (QByteArray block; !(block = old.read(ReadBlock)).isEmpty();)
            parser.Feed(block);
        parser.Finish();
        old.close();
        const QList<QStringList> held = parser.TakeStreams();
        if (!held.isEmpty()) {
            QList<QStringList> missing;
            addStreams(missing, held);
            QSet<QString> kept;
            for (const QStringList& s : streams)
                kept.insert(streamAddress(s));
            missing.removeIf([&kept](const QStringList& s) { return kept.contains(streamAddress(s)); });
            if (!missing.isEmpty()) {
                const MsgAnswer answer = MessageBox(
                    path
                        + QStringLiteral(" holds %1 web stream address(es) that are not in the playlist, such as")
                              .arg(missing.size())
                        + CrLf + streamAddress(missing.first()) + CrLf
                        + QStringLiteral("Keep them in the saved playlist?"),
                    MsgButtons::YesNoCancel, QStringLiteral("Save Playlist"), MsgIcon::Question);
                if (answer == MsgAnswer::Cancel)
                    return false;
                if (answer == MsgAnswer::Yes) {
                    streams.append(missing);
                    s_.PlaylistStreams = streams;
                }
            }
        }
    }

    const PlaylistModel& model = player_.List().Model();
    QVector<PlaylistRow> rows;
    rows.reserve(s_.PlayListCount);
    for (int i = 1; i <= s_.PlayListCount; ++i) {
        const QString& entry = s_.PlayListPaths[i - 1];
        rows.append(model.HasRow(i) ? model.Row(i)
                                    : PlaylistRow{{}, {}, {}, {}, GetFolderPart(entry), GetFileNamePart(entry)});
    }
    const bool existed = QFileInfo::exists(path);
    QString error;
    QStringList leftOut;
    if (platform::WriteFileSafely(path, OwnFormText(rows, s_.PlayListPaths.mid(0, s_.PlayListCount), streams, &leftOut),
                                  &error)) {
        if (!leftOut.isEmpty()) {
            QStringList shown;
            for (QString p : leftOut)
                shown.append(p.replace(QLatin1Char('\r'), QLatin1String("\\r"))
                                 .replace(QLatin1Char('\n'), QLatin1String("\\n")));
            MessageBox(QStringLiteral("These tracks were left out of %1: a line break in a name cannot stand in a "
                                      "playlist file. Rename them to keep them in it.")
                               .arg(path)
                           + CrLf + shown.join(CrLf),
                       MsgButtons::Ok, QStringLiteral("Save Playlist"), MsgIcon::Exclamation);
        }
        return true;
    }
    QString text = QStringLiteral("The playlist could not be saved to ") + path + QStringLiteral(".") + CrLf + error;
    if (existed)
        text += CrLf + QStringLiteral("The file was left as it was.");
    MessageBox(text, MsgButtons::Ok, QStringLiteral("Save Playlist"), MsgIcon::Exclamation);
    return false;
}

void PlaylistFiles::Save()
{
    if (s_.PlaylistFile.isEmpty() || !FileExists(s_.PlaylistFile)) {
        SaveAs();
        return;
    }
    WritePlaylist(s_.PlaylistFile);
}

void PlaylistFiles::SaveAs()
{
    const QString folder = dialogFolder();
    const QString path =
        platform::ShowFileDialog(parts_.Owner, platform::FileDialogSave, QStringLiteral("Save Playlist As"), QString(),
                                 QStringLiteral("Songdeck Playlist Files (*.m3u)"), folder, QStringLiteral("m3u"), 0);
    if (path.isEmpty())
        return;
    rememberFolder(path);
    // The playlist takes the file's name only once the file holds it.
    if (WritePlaylist(path)) {
        s_.PlaylistFile = path;
        s_.PlaylistFileName = GetFileNamePart(path);
    }
}

void PlaylistFiles::Export()
{
    if (s_.PlayListCount == 0 || exporting_)
        return;
    const QString target = platform::BrowseForFolder();
    if (target.isEmpty())
        return;
    if (parts_.ExportItem)
        parts_.ExportItem->setEnabled(false);
    exporting_ = true;
    // The list as it stands now: events run meanwhile and may change the playlist.
    const QStringList paths = s_.PlayListPaths.mid(0, s_.PlayListCount);
    QStringList failed;
    QSet<QString> done;
    EventPacer pacer;
    for (const QString& source : paths) {
        pacer.Pump();
        if (done.contains(source))
            continue;  // the same file twice in the playlist
        done.insert(source);
        const QString copy = AddBackslash(target) + GetFileNamePart(source);
        if (platform::SameFile(source, copy))
            continue;  // the track lies in that folder already
        const QFileInfo there(copy);
        if (there.exists() || there.isSymLink()) {
            const MsgAnswer answer = MessageBox(copy + QStringLiteral(" already exists.") + CrLf
                                                    + QStringLiteral("Replace it with ") + source + QStringLiteral("?"),
                                                MsgButtons::YesNoCancel, QStringLiteral("Export Tracks"),
                                                MsgIcon::Question, platform::MsgDefault::Second);
            if (answer == MsgAnswer::Cancel)
                break;
            if (answer != MsgAnswer::Yes)
                continue;
        }
        QString error;
        if (platform::CopyTrackFile(source, copy, platform::Overwrite::Yes, &error) != platform::FileMove::Done)
            failed << source + QStringLiteral(": ") + error;
    }
    exporting_ = false;
    if (parts_.ExportItem)
        parts_.ExportItem->setEnabled(true);
    if (!failed.isEmpty()) {
        MessageBox(QStringLiteral("%1 of %2 tracks could not be copied to %3:")
                           .arg(failed.size())
                           .arg(paths.size())
                           .arg(target)
                       + CrLf + ProblemsText(failed),
                   MsgButtons::Ok, QStringLiteral("Export Tracks"), MsgIcon::Exclamation);
    }
}

}  // namespace songdeck::playback
