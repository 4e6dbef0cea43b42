#pragma once
// The library search state of one run. Start-up resets it; the search owns it.
#include "search/SearchValueList.h"

#include <QString>
#include <QVector>

namespace songdeck::search {

// The fields the search levels offer, as SearchLevel1Field numbers them.
enum SearchField { FieldArtist = 0, FieldAlbum = 1, FieldTitle = 2 };

// The values of a source list that a level's prefix let through: 0-based positions in the
// source list, in the source's order.
using SearchMatchList = QVector<int>;

struct SearchState {
    // The deepest level whose value is picked (0 to 3); Play and Add act on it.
    int SearchLevel = 0;
    int SearchLevel1Field = 0;  // the checked level-1 option: a SearchField
    int SearchLevel2Field = 0;  // the checked level-2 option, 0 or 1
    // The values picked in the three result lists.
    QString SearchSel1;
    QString SearchSel2;
    QString SearchSel3;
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

    // The candidates of levels 2 and 3: the values found in the library rows that carry the
    // values picked at the levels before.
    SearchValueList Level2Artists, Level2Albums, Level2Titles;
    SearchValueList Level3Artists, Level3Albums, Level3Titles;

    // What each level's filter let through, per field.
    SearchMatchList Level1ArtistMatches, Level1AlbumMatches, Level1TitleMatches;
    SearchMatchList Level2ArtistMatches, Level2AlbumMatches, Level2TitleMatches;
    SearchMatchList Level3ArtistMatches, Level3AlbumMatches, Level3TitleMatches;

    // While set, the rows the library loads or adds feed the three whole-library lists.
    bool BuildSearchArrays = false;
    // The lists hold values of added tracks that the cache files do not hold yet.
    bool SearchArraysDirty = false;

    // A level's source list of a field: level 1 the whole-library list, levels 2 and 3 their
    // candidates.
    SearchValueList& Source(int level, int field);
    SearchMatchList& Matches(int level, int field);

    void Reset() { *this = SearchState{}; }
};

// The field of level 2 for the level-1 field and the checked level-2 option, and the field of
// level 3 (the one left over); -1 for numbers out of range.
int Level2Field(int level1Field, int option2);
int Level3Field(int level1Field, int level2Option);
// "Artist", "Album" or "Title".
QString FieldCaption(int field);

}  // namespace songdeck::search
