#include "playback/Playlist.h"

#include <QDateTime>

namespace songdeck::playback {

Playlist::Playlist(PlayerState& state, PlaylistModel& model)
    : state_(state),
      model_(model),
      random_(quint32(QDateTime::currentMSecsSinceEpoch()) ^ QRandomGenerator::system()->generate())
{
}

int Playlist::Draw(int n)
{
    return n < 1 ? 0 : int(random_.bounded(quint32(n))) + 1;
}

void Playlist::AddTrackToArray(const QString& path)
{
    const int n = ++state_.PlayListCount;
    state_.PlayListPaths.append(path);
    placeInOrder(n);
}

void Playlist::AddTracksToArray(const QStringList& paths)
{
    PlayerState& s = state_;
    if (s.PlayListPaths.isEmpty())
        s.PlayListPaths = paths;  // shared, not copied
    else
        s.PlayListPaths.append(paths);
    s.PlayOrder.reserve(s.PlayListCount + paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i)
        placeInOrder(++s.PlayListCount);
}

void Playlist::placeInOrder(int n)
{
    PlayerState& s = state_;
    s.PlayOrder.append(n);
    if (n >= 3) {
        // At least two of the n places qualify, so this ends.
        int r = 0;
        do {
            r = Draw(n);
        } while (r == n || r == s.PlayListCurrent);
        s.PlayOrder[n - 1] = s.PlayOrder[r - 1];
        s.PlayOrder[r - 1] = n;
    }
}

void Playlist::Append(const QString& path, const PlaylistRow& row)
{
    AddTrackToArray(path);
    model_.AppendRow(row);
}

void Playlist::Remove(int idx)
{
    PlayerState& s = state_;
    const int c = s.PlayListCount;
    if (idx < 1 || idx > c)
        return;
    s.PlayListPaths.removeAt(idx - 1);
    model_.RemoveRowAt(idx);

    // The order stays a permutation by taking the value c out of it (the value of position c
    // goes where c stood); the other values are not renumbered, so every value from idx on now
    // designates the entry that has that index after the deletion.
    QVector<int>& order = s.PlayOrder;
    int& current = s.PlayListCurrent;
    auto firstHolding = [&order](int value, int last) {
        for (int i = 1; i <= last; ++i) {
            if (order[i - 1] == value)
                return i;
        }
        return 0;
    };
    auto takeOutLast = [&] {
        const int k = firstHolding(c, c);
        order[k - 1] = order[c - 1];
        return k;
    };

    if (!s.RandomMode || current < 1 || current > c) {
        if (!s.RandomMode && current > idx)
            --current;
        takeOutLast();
    } else if (order[current - 1] != c) {
        const int k = takeOutLast();
        if (current == c)
            current = k;
        if (idx < order[current - 1])  // the current track moved down by one place
            current = firstHolding(order[current - 1] - 1, c - 1);
    } else {  // the current entry is the last in list order
        if (current != c)
            order[current - 1] = order[c - 1];
        current = firstHolding(c - 1, c);
    }
    order.resize(c - 1);
    s.PlayListCount = c - 1;
    if (s.PlayListCount == 0)
        current = 0;
}

void Playlist::Clear()
{
    model_.ClearRows();
    state_.PlayListPaths.clear();
    state_.PlayOrder.clear();
    state_.PlayListCount = 0;
    state_.PlayListCurrent = 0;
}

int Playlist::EntryAt(int position) const
{
    if (position < 1 || position > state_.PlayListCount)
        return 0;
    return state_.RandomMode ? state_.PlayOrder[position - 1] : position;
}

QString Playlist::PathOf(int entry) const
{
    return entry >= 1 && entry <= state_.PlayListCount ? state_.PlayListPaths[entry - 1] : QString();
}

}  // namespace songdeck::playback
