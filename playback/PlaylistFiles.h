#pragma once
// The PlayList menu's file commands: Open, Save, Save As, Merge and Export Tracks.
//
// A playlist file is read whole, its entries checked on disk (the file exists, it is MPEG 1
// Layer III), and the accepted entries appended; what could not be used is told in one message
// at the end rather than one box per line. Saving writes the own form into a temporary file
// beside the target and renames it over the target only when it is complete, so a failed write
// keeps the old file; web streams the file held are kept (or, for streams of a file the
// playlist did not come from, the user is asked). Export copies the playlist's tracks into a
// folder the same safe way, asks before it replaces a file there and reports failed copies.
#include "playback/PlaylistFormat.h"
#include "playback/PlaylistModel.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QAbstractItemView;
class QAction;
class QObject;
class QWidget;

namespace songdeck {
class Global;
}
namespace songdeck::tagengine {
class Id3Module;
}

namespace songdeck::playback {

class Player;
struct PlayerState;

struct PlaylistRead {
    bool Readable = true;  // the file could be read
    QString Error;         // why not
    PlaylistFormat Format = PlaylistFormat::Plain;
    // The entries that passed the checks on disk, in file order, and their rows: from the info
    // line in the own form, else read from the file's tag at its check.
    QStringList Paths;
    QVector<PlaylistRow> Rows;
    QStringList Problems;           // the messages for the user, in file order (the first MaxProblemsKept)
    qsizetype ProblemsLeftOut = 0;  // how many more there were
    QList<QStringList> Streams;
};

inline constexpr qsizetype MaxProblemsKept = 1000;

// Reads a playlist file and checks its entries. A playlist that is no regular file (a FIFO) is
// not read, and one in which no line can name a track is refused as no playlist; what the reading
// holds grows with the entries it keeps, not with the file. A path that does not exist is tried
// again after FixUtf8Accents, then reported ("Cannot find ..."); one that names no regular file
// is reported ("... is not a file."); a file that is not MPEG 1 Layer III is skipped without a
// word; an own-form info text with a "\" and a path that looks like a Windows path are reported
// as warnings (the entry is still taken). warnPlainPaths also warns for the Windows-looking path
// lines of a plain list (Open does, Merge does not). A check that throws (memory running out on
// a checking thread) fails that entry alone, which is reported ("<path>: there was not enough
// memory to read it."). Pending events are processed now and then.
PlaylistRead ReadPlaylistEntries(const QString& file, tagengine::Id3Module& engine, bool warnPlainPaths);

// Tests: runs before each entry's check, on the thread that checks it, with the entry's path; it
// may throw, as a check would that runs out of memory. Empty by default.
void SetEntryCheckProbe(std::function<void(const QString& path)> probe);

// Looks at the start of a file (and at all of a short one): false, with the reason, when it is
// no regular file or no playlist.
bool IsPlaylistContent(const QString& file, QString* error);

// The one message for a list of problems: the problem itself when there is one, else the first
// twenty lines and how many more there were (leftOut more than the list holds).
QString ProblemsText(const QStringList& problems, qsizetype leftOut = 0);

// Accepted playlist file names: ".m3u" and ".m3u8", in any letter case.
bool IsPlaylistFileName(const QString& path);

// What the commands use of the main window.
struct PlaylistFileWindowParts {
    QObject* Owner = nullptr;       // owner of the file dialogs
    QWidget* PlayShield = nullptr;  // covers the playlist while a file is read
    QAbstractItemView* Play_List = nullptr;
    QAction* PlayListMenu = nullptr;  // the "&PlayList" menu, off while a file is read
    QAction* ExportItem = nullptr;    // "&Export Tracks to...", off while it runs
};

class PlaylistFiles {
public:
    PlaylistFiles(Player& player, PlayerState& state, tagengine::Id3Module& engine, Global& global,
                  PlaylistFileWindowParts parts);

    void Open();
    void Save();
    void SaveAs();
    void Merge();
    void Export();

    // Writes the playlist in the own form to path, the file's streams kept; false (with a
    // message) when it could not be written or the user cancelled.
    bool WritePlaylist(const QString& path);

private:
    // The folder the dialogs start in, set when it is still empty.
    QString dialogFolder();
    QString askForPlaylist(const QString& filter);
    void beginLoading(bool hideList);
    void endLoading();
    void rememberFolder(const QString& path);

    Player& player_;
    PlayerState& s_;
    tagengine::Id3Module& engine_;
    Global& g_;
    PlaylistFileWindowParts parts_;
    bool exporting_ = false;  // Export runs (it lets events run between files)
};

}  // namespace songdeck::playback
