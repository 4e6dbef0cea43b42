#pragma once
// The playlist and player state of one run. Start-up resets it; the player and playlist
// commands own it.
#include <QString>
#include <QStringList>
#include <QVector>

namespace songdeck::playback {

struct PlayerState {
    // Playlist: entry i (1-based) is PlayListPaths[i - 1] and row i - 1 of Play_List.
    QStringList PlayListPaths;
    int PlayListCount = 0;
    int PlayListCurrent = 0;     // 1-based position, 0 for none (a PlayOrder position in random play)
    QVector<int> PlayOrder;      // the shuffle order, a permutation of 1..PlayListCount
    bool PlaylistLoading = false;

    bool LoopMode = false;
    bool RandomMode = true;
    bool LibraryPlayMode = false;
    bool CoverWindowOpen = false;
    bool BaseVolumeBusy = false;
    bool CoverVolumeBusy = false;

    QString PlayingPath;
    QString PlayingArtist;
    QString PlayingAlbum;
    QString LastRenderedFile;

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
        PlayListCount = PlayListCurrent = 0;
        LastRenderedFile.clear();
        PlayingPath.clear();
        PlayingArtist.clear();
        PlayingAlbum.clear();
    }
};

}  // namespace songdeck::playback
