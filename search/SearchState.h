#pragma once
// The library search state of one run. Start-up resets it; the search owns it.

namespace songdeck::search {

struct SearchState {
    int SearchLevel = 0;
    int SearchLevel1Field = 0;
    int SearchLevel2Field = 0;
    int SearchArtistCount = 0;
    int SearchAlbumCount = 0;
    int SearchTitleCount = 0;
    bool ArtistCacheOk = false;
    bool AlbumCacheOk = false;
    bool TitleCacheOk = false;

    void Reset() { *this = SearchState{}; }
};

}  // namespace songdeck::search
