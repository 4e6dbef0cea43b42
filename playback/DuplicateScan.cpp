#include "playback/DuplicateScan.h"

#include <QHash>
#include <algorithm>
#include <utility>

namespace songdeck::playback {

QVector<DuplicateGroup> FindDuplicateGroups(const QStringList& artists, const QStringList& titles)
{
    const qsizetype n = qMin(artists.size(), titles.size());
    // Per (artist, title): minus the position of its single occurrence so far, or, from its
    // second occurrence on, the index of its group.
    QHash<std::pair<QString, QString>, int> seen;
    seen.reserve(n);
    QVector<DuplicateGroup> groups;
    for (qsizetype i = 0; i < n; ++i) {
        const int position = int(i) + 1;
        auto it = seen.find({artists[i], titles[i]});
        if (it == seen.end()) {
            seen.insert({artists[i], titles[i]}, -position);
        } else if (*it < 0) {
            const int first = -*it;
            *it = int(groups.size());
            groups.append({first, {first, position}});
        } else {
            groups[*it].Positions.append(position);
        }
    }
    // Numbered by first occurrence: a group is created at its second occurrence.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const DuplicateGroup& a, const DuplicateGroup& b) { return a.First < b.First; });
    return groups;
}

QString DuplicateGroupText(const QString& artist, const QString& title)
{
    return QStringLiteral(" '") + title + QStringLiteral("' by '") + artist + QStringLiteral("' ");
}

}  // namespace songdeck::playback
