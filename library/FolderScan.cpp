#include "library/FolderScan.h"

#include "library/LibraryPlace.h"
#include "library/LibraryText.h"
#include "library/OrderedReads.h"
#include "library/Thumbnails.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "platform/TemporaryFiles.h"
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"

#include <dirent.h>
#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace songdeck::library {
namespace {

bool nameLess(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// One folder, whatever path leads to it.
using FolderId = std::pair<dev_t, ino_t>;

bool isMp3Name(const char* name)
{
    const size_t n = std::strlen(name);
    return n >= 4 && name[n - 4] == '.' && (name[n - 3] | 0x20) == 'm' && (name[n - 2] | 0x20) == 'p'
           && name[n - 1] == '3';
}

// A name's bytes as text: valid UTF-8 as it reads, every other byte as "\xNN".
QString escapedName(QByteArrayView name)
{
    QString out;
    for (qsizetype i = 0; i < name.size();) {
        const uchar lead = uchar(name[i]);
        const qsizetype length = lead < 0x80                    ? 1
                                 : lead >= 0xC2 && lead <= 0xDF ? 2
                                 : lead >= 0xE0 && lead <= 0xEF ? 3
                                 : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                : 0;
        const QByteArrayView sequence =
            length > 0 && i + length <= name.size() ? name.sliced(i, length) : QByteArrayView();
        if (lead >= 0x20 && lead != 0x7F && !sequence.isEmpty() && sequence.isValidUtf8()) {
            out += QString::fromUtf8(sequence);
            i += length;
        } else {
            out += QStringLiteral("\\x") + QString::number(lead, 16).toUpper().rightJustified(2, QLatin1Char('0'));
            ++i;
        }
    }
    return out;
}

// True when the program can name the entry: its name's bytes come back from the text they give.
bool nameReadable(const char* name)
{
    return QFile::encodeName(QFile::decodeName(name)) == QByteArrayView(name);
}

// Lists with the folder's own entry types, so that a large tree costs one read per folder and a
// look at a file only where the entry is a link or its type is unknown.
void walk(const QString& folder, bool recurse, std::set<FolderId>& walked,
          const std::function<void(Mp3Folder&&)>& visit, const std::function<void()>& afterFolder,
          const std::function<void(const QString&)>& problem)
{
    const auto unreadable = [&](int error) {
        if (problem)
            problem(UnreadableFolderLine(UnreadableFolder(folder, error), FolderTracks::LeftOut));
    };
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        unreadable(errno);
        return;
    }
    struct stat self {};
    if (::fstat(::dirfd(dir), &self) != 0 || !walked.insert({self.st_dev, self.st_ino}).second) {
        ::closedir(dir);
        return;
    }
    // A folder that may be listed but not entered (mode 444): its names are there, but no file
    // nor folder of it can be opened, nor a name looked up in it. It is said once, for all of them.
    struct stat entered {};
    if (::fstatat(::dirfd(dir), ".", &entered, 0) != 0) {
        const int error = errno;
        ::closedir(dir);
        unreadable(error);
        return;
    }
    QStringList subfolders;
    Mp3Folder here{folder, {}};
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')  // hidden, and the folder itself and its parent
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat target {};
            if (::fstatat(::dirfd(dir), entry->d_name, &target, 0) == 0)
                type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
            else if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
                continue;  // a broken link, or a loop of links
            else
                type = DT_REG;  // a link to a file that cannot be looked at: its reader says why
        }
        const bool wanted = type == DT_DIR ? recurse : type == DT_REG && isMp3Name(entry->d_name);
        if (!wanted)
            continue;
        if (!nameReadable(entry->d_name)) {
            // Bytes that are no UTF-8 (a name from an older system): no path the program
            // makes from it leads back to the entry. The user can rename it.
            if (problem)
                problem(AddBackslash(folder) + escapedName(entry->d_name)
                        + (type == DT_DIR
                               ? QStringLiteral(": the folder name is not valid UTF-8; rename the folder to "
                                                "take its tracks in.")
                               : QStringLiteral(": the file name is not valid UTF-8; rename the file to take "
                                                "it in.")));
            continue;
        }
        if (type == DT_DIR)
            subfolders.append(QFile::decodeName(entry->d_name));
        else
            here.Files.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    afterFolder();
    if (recurse) {
        std::sort(subfolders.begin(), subfolders.end(), nameLess);
        for (const QString& sub : subfolders)
            walk(AddBackslash(folder) + sub, recurse, walked, visit, afterFolder, problem);
    }
    if (!here.Files.isEmpty()) {
        std::sort(here.Files.begin(), here.Files.end(), nameLess);
        visit(std::move(here));
    }
}

// How far the readers may run ahead of the caller taking the results.
constexpr int ReadAhead = 2048;
// How often a file that changes while it is read is read again.
constexpr int ReadAttempts = 3;

}  // namespace

void WalkMp3Folders(const QString& root, bool recurse, const std::function<void(Mp3Folder&&)>& visit,
                    const std::function<void()>& afterFolder, const QString& leaveOut,
                    const std::function<void(const QString&)>& problem)
{
    std::set<FolderId> walked;
    struct stat left {};
    // Counted as walked already: every way into that tree ends there.
    if (!leaveOut.isEmpty() && ::stat(QFile::encodeName(leaveOut).constData(), &left) == 0)
        walked.insert({left.st_dev, left.st_ino});
    QString start = root;
    while (start.size() > 1 && start.endsWith(QLatin1Char('/')))
        start.chop(1);
    walk(start, recurse, walked, visit, afterFolder, problem);
}

struct ScanReader::Shared {
    Shared(QStringList p, ThumbnailCache& t, bool m, std::function<void(const QString&)> a)
        : paths(std::move(p)), thumbnails(t), mpegOnly(m), afterRead(std::move(a))
    {
    }
    QString path(int i)
    {
        std::lock_guard lock(pathsMutex);
        return paths.value(i);
    }
    std::mutex pathsMutex;  // the paths grow while readers read
    QStringList paths;
    ThumbnailCache& thumbnails;
    const bool mpegOnly;
    const std::function<void(const QString&)> afterRead;
    std::unique_ptr<OrderedReads<ScannedTrack>> reads;

    static ScannedTrack unreadable(const QString& problem)
    {
        ScannedTrack t;
        t.kind = ScannedTrack::Kind::Unreadable;
        t.problem = problem;
        return t;
    }

    ScannedTrack read(tagengine::Id3Module& engine, const QString& path, int index)
    {
        ScannedTrack t;
        platform::MessageCapture capture;  // a reader never shows a dialog
        // The file's state before and after the reads: the row takes the time and length of
        // the state its tag was read from, or the file is left for a later scan.
        bool steady = false;
        std::optional<tagengine::FileBytes> opened;
        for (int attempt = 0; attempt < ReadAttempts && !steady; ++attempt) {
            // One open for the look at the audio, the tag and the cover; what was opened is the
            // state before.
            tagengine::FileBytes& file = opened.emplace(path);
            const FileFacts before = file.isOpen() ? FileFactsOf(file.facts()) : StatFile(path);
            if (!before.Exists)
                return unreadable(path + QStringLiteral(": the file is gone."));
            if (!engine.IsMpegAudio(file)) {
                const QFileInfo info(path);
                if (!info.exists())
                    return unreadable(path + QStringLiteral(": the file is gone."));
                if (!info.isReadable())
                    return unreadable(path + QStringLiteral(": the file cannot be read."));
                if (mpegOnly) {
                    if (StatFile(path).SameState(before))
                        return t;  // NotMpeg
                    continue;
                }
            }
            engine.Tag2Info.CoverExtractFile.clear();
            engine.ReadTagV2(file);
            if (afterRead)
                afterRead(path);
            const FileFacts after = StatFile(path);
            if (!after.Exists)
                return unreadable(path + QStringLiteral(": the file is gone."));
            steady = after.SameState(before);
            if (steady) {
                tagengine::Tag2Record tag = engine.Tag2Info;
                ClipTagFieldsForLibrary(tag);
                t.row = RowFromTag(tag, path, before);
                t.Device = before.Device;
                t.Inode = before.Inode;
            }
        }
        if (!steady)
            return unreadable(
                path + QStringLiteral(": the file changed while it was read; it is left for the next refresh."));
        t.kind = ScannedTrack::Kind::Track;
        t.key = CoverKey(t.row.Artist, t.row.Album, t.row.VA);
        if (thumbnails.Claim(t.key, t.row.LastChanged, index)) {
            QImage image;
            try {
                image = thumbnails.MakeImage(engine, *opened);
            } catch (...) {
                thumbnails.Finish(t.key, index, QImage());  // a claim is always finished
                throw;
            }
            thumbnails.Finish(t.key, index, image);
        }
        if (!capture.Lines().isEmpty())
            t.problem = path + QStringLiteral(": ") + capture.Lines().join(QStringLiteral("; "));
        return t;
    }
};

ScanReader::ScanReader(QStringList paths, ThumbnailCache& thumbnails, int threads, bool mpegOnly,
                       std::function<void(const QString& path)> afterRead)
    : shared_(std::make_unique<Shared>(std::move(paths), thumbnails, mpegOnly, std::move(afterRead)))
{
    Shared& s = *shared_;
    s.reads =
        std::make_unique<OrderedReads<ScannedTrack>>(int(s.paths.size()), readers(), threads, ReadAhead, failed());
}

ScanReader::ScanReader(ThumbnailCache& thumbnails)
    : shared_(std::make_unique<Shared>(QStringList(), thumbnails, true, std::function<void(const QString&)>()))
{
    shared_->reads = std::make_unique<OrderedReads<ScannedTrack>>(readers(), 0, ReadAhead, failed());
}

std::function<ScannedTrack(int, const QString&)> ScanReader::failed()
{
    Shared& s = *shared_;
    return [&s](int i, const QString& reason) { return Shared::unreadable(s.path(i) + QStringLiteral(": ") + reason); };
}

std::function<std::function<ScannedTrack(int)>()> ScanReader::readers()
{
    Shared& s = *shared_;
    return [&s]() -> OrderedReads<ScannedTrack>::Reader {
        // readers write no scratch files of the engine's
        auto engine = std::make_shared<tagengine::Id3Module>(QString(), FactoryTagOptions);
        return [&s, engine](int i) { return s.read(*engine, s.path(i), i); };
    };
}

void ScanReader::Add(const QStringList& paths)
{
    {
        std::lock_guard lock(shared_->pathsMutex);
        shared_->paths.append(paths);
    }
    shared_->reads->Add(int(paths.size()));
}

void ScanReader::Finish()
{
    shared_->reads->Finish();
}

int ScanReader::ThreadCount(qsizetype files, int threads)
{
    return OrderedReads<ScannedTrack>::ThreadCount(files, threads);
}

ScanReader::~ScanReader() = default;

ScannedTrack ScanReader::Take(int i, const std::function<void()>& idle)
{
    return shared_->reads->Take(i, idle);
}

}  // namespace songdeck::library
