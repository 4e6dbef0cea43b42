#pragma once
// Finding playlist entries that show the same artist and the same title.
#include <QString>
#include <QStringList>
#include <QVector>

namespace songdeck::playback {

struct DuplicateGroup {
    int First = 0;           // 1-based playlist position of its first occurrence
    QVector<int> Positions;  // every position of the group, ascending (First included)
};

// The groups of two or more entries whose artist texts are equal and whose title texts are equal
// (exactly: letter case and blanks count), in the order of their first occurrence; each entry
// belongs to at most one group. artists and titles are parallel, entry i at index i - 1. One
// pass with a hash of (artist, title), so a long playlist costs no comparison of every pair.
QVector<DuplicateGroup> FindDuplicateGroups(const QStringList& artists, const QStringList& titles);

// A group's text: " '" title "' by '" artist "' ".
QString DuplicateGroupText(const QString& artist, const QString& title);

}  // namespace songdeck::playback
