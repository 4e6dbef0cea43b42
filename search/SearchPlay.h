#pragma once
// Playing and enqueueing the library tracks that match the search panel's picks.
#include <QString>
#include <QVector>

namespace songdeck::playback {
class Player;
struct PlayerState;
}  // namespace songdeck::playback
namespace songdeck::library {
class LibraryListModel;
}

namespace songdeck::search {

struct SearchMatch {
    int Row = 0;   // 1-based position in the library list
    QString Path;  // the track file
};

// The matches of the given rows (0-based list positions), in their order.
QVector<SearchMatch> SearchMatchesOf(const library::LibraryListModel& list, const QVector<int>& rows);

// Hands the matches to the playlist in their order, skipping silently those whose file does not
// exist. Replace (Play) first stops the player and empties the playlist; without it (Add) the
// matches follow the entries there. The match whose adding made it the playlist's only entry is
// started (a paused player resumes instead, a playing one goes on).
void EnqueueSearchMatches(playback::Player& player, playback::PlayerState& state, const QVector<SearchMatch>& matches,
                          bool replace);

}  // namespace songdeck::search
