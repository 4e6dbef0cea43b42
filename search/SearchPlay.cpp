#include "search/SearchPlay.h"

#include "library/LibraryListModel.h"
#include "platform/Helpers.h"
#include "playback/Player.h"

namespace songdeck::search {

QVector<SearchMatch> SearchMatchesOf(const library::LibraryListModel& list, const QVector<int>& rows)
{
    QVector<SearchMatch> matches;
    matches.reserve(rows.size());
    for (int r : rows)
        matches.append({r + 1, list.Row(r).Path()});
    return matches;
}

void EnqueueSearchMatches(playback::Player& player, playback::PlayerState& state, const QVector<SearchMatch>& matches,
                          bool replace)
{
    if (replace) {
        player.Stop();
        if (state.PlayListCount > 0)
            player.List().Clear();
    }
    for (const SearchMatch& m : matches) {
        if (!FileExists(m.Path))
            continue;
        player.Add_To_PlayList(m.Path, m.Row);
        // Only the add that made the playlist one entry long starts playback: a skipped file
        // leaves the count where it was, and must not start an entry that was there before.
        if (state.PlayListCount == 1) {
            state.PlayListCurrent = 1;
            player.Play();
        }
    }
}

}  // namespace songdeck::search
