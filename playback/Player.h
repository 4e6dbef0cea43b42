#pragma once
// The player: the transport (play, pause, stop, next, previous, playing straight from the
// library), the playlist commands that involve it, the play clock and marquee of the main timer,
// and the handling of the player panel's controls (volume, balance, mute, seeking, random order,
// looping). It alone builds and drops the media graph (PlayerState::Graph).
//
// Tracks are played from their own files: GStreamer reads a leading ID3v2 tag itself, and a tag
// editor that replaces the file while it plays renames a new file over it, which leaves the open
// one playing. A file counts as playable when the engine finds MPEG audio in it (WAV and WMA
// files are handed to the graph as they are).
#include "common/Global.h"
#include "playback/PlayerControls.h"
#include "playback/Playlist.h"

#include <QString>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QAbstractItemView;
class QEventLoop;
class QWidget;

namespace songdeck::tagengine {
class Id3Module;
}

namespace songdeck::playback {

class CoverWindowLink;
class TrackLength;

// What the player uses of the main window besides its own panel.
struct PlayerWindowParts {
    QAbstractItemView* MP3_List = nullptr;  // the library list, read through its model only
    QAbstractItemView* Play_List = nullptr;
    QWidget* FrameLibrary = nullptr;        // visible while the library view shows
    std::function<void()> EnableTagFrames;  // FrameTag1 and FrameTag2 enabled again
    std::function<void()> ShowLibraryRow;   // the editor panels show MP3_List's current row
};

class Player {
public:
    Player(PlayerState& state, tagengine::Id3Module& engine, const Global& global, PlaylistModel& model,
           PlayerWindowParts parts);
    ~Player();

    // The player panel's controls; the window builds them into its frame.
    PlayerControls& Controls() { return c_; }
    Playlist& List() { return list_; }
    void SetCoverWindow(CoverWindowLink* window) { cover_ = window; }

    // Start-up: the mute switch shows sound, the slider tips, the two volumes.
    void StartUp();
    // Exit: the graph is dropped.
    void Release();

    // How long a start waits at most for the track's length: GStreamer tells a file's at once
    // when the file states it, else after some of its audio was parsed (well under a second);
    // the program's own count of an MP3 file's frames often comes sooner. A file that reaches
    // this bound is not played.
    static constexpr int DurationBoundMs = 10000;

    // ---- playlist ----
    // Appends library row libIndex (1-based row of MP3_List) as an entry for path.
    bool Add_To_PlayList(const QString& path, int libIndex);
    void Add_Track_To_Array(const QString& path);
    void Add_Entree_To_PlayList(const QString& path);
    // Selects row index of Play_List (and only it) and scrolls to it; false without such a row.
    bool PlayFind(int index);
    // Deletes entry index; deleting the entry that is playing moves playback on first.
    void Playlist_Track_Delete(int index);
    // The selected row's entry; nothing without a selected row.
    void DeleteSelectedTrack();
    void ClearPlaylist();
    // The key released over Play_List: Delete deletes the selected entry, then a space selects
    // the row that now has the focus.
    void PlayListKeyUp(int key, int shift);

    // ---- transport ----
    void Play();
    void Pause();
    void Stop();
    void Next();
    void Previous();
    void PlayLibraryTrack(const QString& path);
    void Load_Play_Cover(const QString& path);
    // Right-button release over the library list plays its selected file.
    void LibraryListMouseUp(Qt::MouseButton button);
    // Double click on a playlist row plays that entry.
    void PlayListDblClick();
    // Double click on the marquee shows the playing library file in the library list.
    void SongDblClick();
    platform::MediaGraph::State GraphState() const;

    // ---- main timer ----
    void ScrollSongTitle();
    void UpdatePlayPosition();
    // Advances when the playing track has reached its end (or broke off); run on every tick.
    void CheckTrackEnd();

    // ---- panel controls ----
    void VolumeChanged();
    void BalanceChanged();
    void MuteClicked();
    void TimeSliderPressed();
    void TimeSliderValueChanged();
    void TimeSliderSeek();
    void TimeSliderReleased();
    void RandomClicked();
    void LoopClicked();
    void FocusBack();
    void OpenCoverWindow();
    bool Muted() const;

private:
    // What a start came to: playing, failed, or overtaken while it waited for the graph (another
    // start or a Stop ran meanwhile, which then decides what plays).
    enum class Start { Playing, Failed, Overtaken };
    // Starts the current entry; on failure attempted names the file (when there was one) and
    // reason says why ("" when it failed before a graph was made).
    Start startCurrentEntry(QString& attempted, QString& reason);
    void startFromCurrent();
    bool advancePosition();
    Start startGraph(const QString& file, QString& reason);
    Start waitForLength(double& seconds, QString& reason);
    // The playing track's length (TrackLength: the program's count, else GStreamer's figure);
    // false while neither is known.
    bool currentLength(double& seconds) const;
    // A length as the position slider's maximum and the clock's total.
    bool takeDuration(double seconds);
    // The program's count of the playing track arrived: a waiting start goes on, a playing
    // track's slider and clock take it at once.
    void lengthCounted();
    // The clock and the slider's tip at a whole number of seconds, against the total.
    void showClock(qint64 seconds);
    // A start begins at the track's beginning: the slider and the clock leave the previous place.
    void showStartPosition();
    void dropGraph();
    void libraryWalk(bool forward);
    void libraryFailed(const QString& path, const QString& reason);
    QAbstractItemModel* libraryModel() const;
    QString libraryRowPath(int row) const;  // 1-based row
    void setVolume(int hundredthsDb);

    PlayerState& s_;
    tagengine::Id3Module& engine_;
    const Global& g_;
    Playlist list_;
    PlayerControls c_;
    PlayerWindowParts parts_;
    CoverWindowLink* cover_ = nullptr;
    std::unique_ptr<TrackLength> length_;  // the current graph's track length
    QEventLoop* waiting_ = nullptr;        // the loop of a start that waits for its track's length
    quint64 graphSerial_ = 0;              // counts the graphs made and dropped
};

}  // namespace songdeck::playback
