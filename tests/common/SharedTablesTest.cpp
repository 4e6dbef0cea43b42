/*
 * Pins the shared lookup tables: the 150 genre names, the eight separator names with the
 * separators they map to, and the MPEG bitrate table.
 */
#include "common/SharedTables.h"

#include <gtest/gtest.h>

using namespace songdeck;

TEST(SharedTables, GenreListKeepsItsExactSpellings)
{
    const QStringList& g = GenreList();
    ASSERT_EQ(g.size(), 150);
    // Each entry is compared letter for letter, so any change to a listed spelling fails here,
    // even one that reads oddly.
    const std::pair<int, const char*> spotChecks[] = {
        {0, "Blues"},          {17, "Rock"},        {14, "R&B"},
        {67, "Phychedelic"},   {90, "Avantegarde"}, {140, "Comteporary Christian"},
        {144, "Trash Metal"},  {147, "Synth Pop"},  {148, "Unknown"},
        {149, "User Defined"}, {78, "Rock & Roll"}, {123, "A Capella"},
    };
    for (auto [i, name] : spotChecks)
        EXPECT_EQ(g[i], QString::fromLatin1(name)) << i;
}

TEST(SharedTables, SeparatorNamesAndTheSeparatorTheyStandFor)
{
    const QStringList& s = SeparatorNames();
    ASSERT_EQ(s.size(), 8);
    const char* const separators[8] = {"", " ", "-", ".", "_", " - ", " . ", " _ "};
    // Every name carries a parenthesized description, and SeparatorText maps each name back to its
    // separator.
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(s[i].contains('(')) << i;
        EXPECT_EQ(SeparatorText(s[i]), QString::fromLatin1(separators[i])) << i;
    }
    EXPECT_EQ(s[5], " - (Space+Strip+Space)");
}

TEST(SharedTables, BitrateTableMatchesTheStandardTables)
{
    const BitrateTableType& t = BitrateTable();
    // Indexes follow the MPEG audio frame header: version (3 is MPEG 1, 2 is MPEG 2, 0 is MPEG
    // 2.5), then layer (1 is Layer III, 3 is Layer I), then bitrate index. Values are in bits per
    // second.
    EXPECT_EQ(t[3][1][9], 128000);   // MPEG 1 Layer III
    EXPECT_EQ(t[2][1][9], 80000);    // MPEG 2 Layer III
    EXPECT_EQ(t[0][1][14], 160000);  // MPEG 2.5 Layer III
    EXPECT_EQ(t[3][3][14], 448000);  // MPEG 1 Layer I
    EXPECT_EQ(t[3][2][14], 384000);  // MPEG 1 Layer II
    EXPECT_EQ(t[3][1][1], 32000);
    EXPECT_EQ(t[3][1][14], 320000);
    EXPECT_EQ(t[2][3][14], 256000);  // MPEG 2 Layer I
    EXPECT_EQ(t[2][2][1], 8000);     // MPEG 2 Layer II
    // Version 1 and layer 0 are reserved header values, and bitrate index 0 is free format; all of
    // them read 0.
    for (int l = 0; l < 4; ++l)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(t[1][l][i], 0);
    for (int v = 0; v < 4; ++v) {
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(t[v][0][i], 0);
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(t[v][l][0], 0);
    }
}
