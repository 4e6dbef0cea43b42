/*
 * Maps a level and field to the state's lists, derives the fields of levels 2 and 3 from the
 * options, and names fields.
 */
#include "search/SearchState.h"

namespace songdeck::search {

SearchValueList& SearchState::Source(int level, int field)
{
    // Rows are levels 1 to 3, columns the SearchField order; level must be 1 to 3 and field 0 to
    // 2, and neither is checked here.
    SearchValueList* const lists[3][3] = {{&SearchArtists, &SearchAlbums, &SearchTitles},
                                          {&Level2Artists, &Level2Albums, &Level2Titles},
                                          {&Level3Artists, &Level3Albums, &Level3Titles}};
    return *lists[level - 1][field];
}

SearchMatchList& SearchState::Matches(int level, int field)
{
    SearchMatchList* const lists[3][3] = {{&Level1ArtistMatches, &Level1AlbumMatches, &Level1TitleMatches},
                                          {&Level2ArtistMatches, &Level2AlbumMatches, &Level2TitleMatches},
                                          {&Level3ArtistMatches, &Level3AlbumMatches, &Level3TitleMatches}};
    return *lists[level - 1][field];
}

// With level 1 on Album, option 0 gives Artist (0) and option 1 gives Title (2).
int Level2Field(int level1Field, int option2)
{
    if (level1Field < 0 || level1Field > 2 || option2 < 0 || option2 > 1)
        return -1;
    // The two fields other than the level-1 field, in field order.
    return option2 == 0 ? (level1Field == FieldArtist ? FieldAlbum : FieldArtist)
                        : (level1Field == FieldTitle ? FieldAlbum : FieldTitle);
}

int Level3Field(int level1Field, int level2Option)
{
    const int second = Level2Field(level1Field, level2Option);
    // The three field numbers sum to 0+1+2 = 3, so the third is 3 minus the other two: Album (1)
    // and Artist (0) give Title (2).
    return second < 0 ? -1 : 3 - level1Field - second;
}

QString FieldCaption(int field)
{
    switch (field) {
    case FieldArtist:
        return QStringLiteral("Artist");
    case FieldAlbum:
        return QStringLiteral("Album");
    case FieldTitle:
        return QStringLiteral("Title");
    }
    return {};
}

}  // namespace songdeck::search
