#pragma once
// The library search state of one run. Start-up resets it; the search owns it.
#include "search/SearchValueList.h"

namespace songdeck::search {

struct SearchState {
    int SearchLevel = 0;
    int SearchLevel1Field = 0;
    int SearchLevel2Field = 0;
    bool ArtistCacheOk = false;
    bool AlbumCacheOk = false;
    bool TitleCacheOk = false;

    // The whole library's distinct artists, albums and titles, kept in the cache files
    // "sf1.scf", "sf2.scf" and "sf3.scf" of the library folder.
    SearchValueList SearchArtists;
    SearchValueList SearchAlbums;
    SearchValueList SearchTitles;
    int SearchArtistCount() const { return SearchArtists.Count(); }
    int SearchAlbumCount() const { return SearchAlbums.Count(); }
    int SearchTitleCount() const { return SearchTitles.Count(); }

    // While set, the rows the library loads or adds feed the three lists.
    bool BuildSearchArrays = false;
    // The lists hold values of added tracks that the cache files do not hold yet.
    bool SearchArraysDirty = false;

    void Reset() { *this = SearchState{}; }
};

}  // namespace songdeck::search
