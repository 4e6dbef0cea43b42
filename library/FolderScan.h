#pragma once
// Walking a library's folder tree for its MP3 files, and reading the tags of many files at once.
#include "library/LibraryRow.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace songdeck::library {

class ThumbnailCache;

// A folder that holds MP3 files: its path (without a trailing "/") and the names of its files
// whose names end in ".mp3" in any letter case, in name order.
struct Mp3Folder {
    QString Folder;
    QStringList Files;
};

// Walks the tree at root depth first: a folder's subfolders (in name order, each with its whole
// subtree) before the folder's own files. visit gets every folder that holds at least one MP3
// name, in that order; afterFolder runs after each folder listed. Symbolic links to folders are
// followed, but no folder is walked twice, so a link loop ends; hidden entries are left out. The
// tree of leaveOut (when given), under whatever path the walk meets it, is not walked. What the
// walk has to pass over goes to problem (when given) as a report line naming it: a folder it
// cannot read or may list but not enter (once, for all that is below it), and an MP3 file or a
// folder whose name is not valid UTF-8 (its bytes shown, the others as "\xNN"), which no path of
// the program's reaches. A link with an MP3 name that leads where nothing may be looked at is
// listed as a file: what reads it says why it cannot.
void WalkMp3Folders(const QString& root, bool recurse, const std::function<void(Mp3Folder&&)>& visit,
                    const std::function<void()>& afterFolder, const QString& leaveOut = QString(),
                    const std::function<void(const QString&)>& problem = {});

// What reading one file of a scan gave. A file that was written to while it was read is read
// again; one that kept changing is Unreadable (a later scan or refresh takes it), so a row never
// pairs the tag of one state of a file with the time and length of another.
struct ScannedTrack {
    enum class Kind { Track, NotMpeg, Unreadable };
    Kind kind = Kind::NotMpeg;
    LibraryRow row;      // for a track: the tag values cut to the library's widths, and the file's texts
    QString key;         // its CoverKey
    QString problem;     // why an unreadable file was skipped, or what the engine reported
    quint64 Device = 0;  // what the file is (for a track): one file reached by two paths is
    quint64 Inode = 0;   // known by these
};

// Reads the files of a scan on worker threads, each with an engine of its own: whether a file is
// MPEG audio, its ID3v2.3 tag and, for the first track of an album that has no current
// thumbnail, its front cover at thumbnail size (handed to the ThumbnailCache). Results are taken in the files' order; readers
// run a bounded distance ahead. No dialog is shown from a reader: what the engine would report
// becomes the result's problem text. With mpegOnly off, a file that is not MPEG audio is read
// as a track all the same (a library row being brought up to date with its file). afterRead,
// when given, runs on the reader's thread each time a file's contents were read, before the
// second look at the file (tests change files there).
class ScanReader {
public:
    ScanReader(QStringList paths, ThumbnailCache& thumbnails, int threads = 0, bool mpegOnly = true,
               std::function<void(const QString& path)> afterRead = {});
    // A scan whose files come in as a walk lists them (Add), read from the first ones on.
    explicit ScanReader(ThumbnailCache& thumbnails);
    ~ScanReader();  // stops the readers and waits for them
    // The number of reader threads for that many files (threads 0: one a core, at most eight).
    static int ThreadCount(qsizetype files, int threads = 0);
    ScanReader(const ScanReader&) = delete;
    ScanReader& operator=(const ScanReader&) = delete;

    // More files to read, after those given before; Finish: no more come.
    void Add(const QStringList& paths);
    void Finish();

    // The result of file i (taken in increasing order); idle runs while it is not ready yet.
    ScannedTrack Take(int i, const std::function<void()>& idle);

private:
    struct Shared;
    // What makes each reader thread's reading function (with an engine of its own).
    std::function<std::function<ScannedTrack(int)>()> readers();
    // The result of a file whose read failed (it threw): unreadable, with the reason.
    std::function<ScannedTrack(int, const QString&)> failed();
    std::unique_ptr<Shared> shared_;
};

}  // namespace songdeck::library
