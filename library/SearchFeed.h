#pragma once
// What the library tells the library search: the artist, album and title of every row it loads
// or adds, and the moments at which the search's value lists and their cache files are loaded,
// saved, filtered or reset. The search implements it (the library cannot see the search, which
// lies above it); the library calls it on its roads in the order the search expects.
#include <QString>

namespace songdeck::library {

class SearchFeed {
public:
    virtual ~SearchFeed() = default;

    // While the value lists are being built (BuildSearchArrays), the library hands them the
    // artist, album and title of every row it loads or adds; after a track it added, the lists
    // count as ahead of their cache files (SetSearchArraysDirty).
    virtual void AddSearchArtist(const QString& value) = 0;
    virtual void AddSearchAlbum(const QString& value) = 0;
    virtual void AddSearchTitle(const QString& value) = 0;

    virtual bool BuildSearchArrays() const = 0;
    virtual void SetBuildSearchArrays(bool on) = 0;
    virtual bool SearchArraysDirty() const = 0;
    virtual void SetSearchArraysDirty() = 0;

    // The cache files of the open library. stamp names the state of the library database the
    // lists belong to (TrackLibrary::ChangeStamp); a cache written at another stamp is stale.
    virtual void LoadSearchCache(const QString& stamp) = 0;
    virtual void SaveSearchCache(const QString& stamp) = 0;
    virtual void FilterSearchLevel1() = 0;
    virtual void ResetSearch() = 0;
};

}  // namespace songdeck::library
