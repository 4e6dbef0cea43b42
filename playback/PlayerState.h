#pragma once
// The playlist and player state of one run. Start-up resets it; the player and playlist
// commands own it.
#include "platform/MediaGraph.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace songdeck::playback {

struct PlayerState {
    // Playlist: entry i (1-based) is PlayListPaths[i - 1] and row i - 1 of Play_List. Both arrays
    // always hold exactly PlayListCount elements.
    QStringList PlayListPaths;
    int PlayListCount = 0;
    int PlayListCurrent = 0;       // 1-based position, 0 for none (a PlayOrder position in random play)
    QVector<int> PlayOrder;        // the shuffle order, a permutation of 1..PlayListCount
    bool PlaylistLoading = false;  // a playlist file is being read (Open, Merge)

    // Playlist files: the file Save rewrites ("" until the first Open or Save As) and its name.
    // Clear PlayList leaves them.
    QString PlaylistFile;
    QString PlaylistFileName;
    // Web streams and other addresses the playlist file held that the player cannot play, each
    // with its "#EXTINF:" line when it had one (one or two lines per stream, as read). They are
    // written back after the entries whenever the playlist is saved; Clear PlayList forgets them.
    QList<QStringList> PlaylistStreams;

    // The duplicate scan: its window has finished the scan it runs when it loads, and the last
    // scan found at least one group.
    bool DupScanDone = false;
    bool DuplicatesFound = false;

    bool LoopMode = false;
    bool RandomMode = true;
    bool LibraryPlayMode = false;
    bool CoverWindowOpen = false;
    bool BaseVolumeBusy = false;
    bool CoverVolumeBusy = false;

    // The current media graph (what the player calls MediaControl, MediaPosition and
    // BasicAudio: one object here); empty when there is none. Only the player builds and drops it.
    std::unique_ptr<platform::MediaGraph> Graph;

    bool IsPlaying = false;    // a graph was started and not stopped (also while paused)
    bool TrackEnded = false;   // the play clock saw the end of the track
    QString LibraryPlayPath;   // the library file chosen last in library play
    int LibraryPlayIndex = 0;  // its 1-based row in MP3_List; the library walk moves it
    QString PlayingPath;       // the track started or attempted last (its own path)
    QString PlayingArtist;
    QString PlayingAlbum;
    QString LastRenderedFile;  // the file handed to the graph last
    QString TotalTimeText;     // the clock's total time
    QString TickerText;        // the marquee, rotated by the main timer
    QString ElapsedText;       // the clock's elapsed time
    bool HasLyrics = false;
    int LyricIndex = 0;
    QString CoverCaption;
    int TimeSliderDragging = 0;  // 1 from a press on Time_Slider until its release

    // Volumes in hundredths of a decibel: slider value x 70 - 7000.
    int PlayVolume = 0;
    int MuteVolume = 0;
    static int VolumeOf(int sliderValue) { return sliderValue * 70 - 7000; }

    // The run's state after start-up (volumes are set from the volume slider separately).
    void Reset()
    {
        LibraryPlayMode = CoverWindowOpen = BaseVolumeBusy = CoverVolumeBusy = LoopMode = false;
        RandomMode = true;
        PlaylistLoading = false;
        PlaylistStreams.clear();
        PlayListCount = PlayListCurrent = 0;
        PlayListPaths.clear();
        PlayOrder.clear();
        IsPlaying = TrackEnded = false;
        LastRenderedFile.clear();
        PlayingPath.clear();
        PlayingArtist.clear();
        PlayingAlbum.clear();
    }
};

}  // namespace songdeck::playback
