#pragma once
// The playlist: the entries' paths, the shuffle order and the current position (in PlayerState)
// together with the rows of Play_List (PlaylistModel), kept in step.
//
// The shuffle order PlayOrder is kept at every append and delete, whether random play is on or
// not, so that random play can be switched on at any moment without reshuffling: a new entry
// takes a random earlier place in the order (never the current position's) and the entry that
// stood there moves to the end.
#include "playback/PlayerState.h"
#include "playback/PlaylistModel.h"

#include <QRandomGenerator>

namespace songdeck::playback {

class Playlist {
public:
    Playlist(PlayerState& state, PlaylistModel& model);

    // Appends an entry to the arrays only (count, shuffle order, path); the caller adds its row.
    void AddTrackToArray(const QString& path);
    // The same for many entries at once, in their order: the arrays grow once.
    void AddTracksToArray(const QStringList& paths);
    // Appends an entry with its row.
    void Append(const QString& path, const PlaylistRow& row);
    // Deletes entry idx (1-based) from the arrays and the rows, repairing the shuffle order and
    // the current position so that the current entry stays current. When the current entry
    // itself goes, the position keeps its place (the following entry, in random play the
    // following one in list order or the one before the last). Nothing for an idx out of range.
    void Remove(int idx);
    // Removes every entry and row; nothing is current.
    void Clear();

    // The entry that a position designates: PlayOrder(position) in random play, else position
    // itself; 0 when it designates none (0, or past the end after a deletion).
    int EntryAt(int position) const;
    int CurrentEntry() const { return EntryAt(state_.PlayListCurrent); }
    QString PathOf(int entry) const;  // "" for an entry that does not exist

    // A whole number from 1 to n, drawn uniformly; the generator is seeded once per run.
    int Draw(int n);
    void Seed(quint32 seed) { random_.seed(seed); }

    PlaylistModel& Model() { return model_; }

private:
    // Gives the entry just counted as the n-th its place in the shuffle order.
    void placeInOrder(int n);

    PlayerState& state_;
    PlaylistModel& model_;
    QRandomGenerator random_;
};

}  // namespace songdeck::playback
