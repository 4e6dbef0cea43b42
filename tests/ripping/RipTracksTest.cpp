// The ripper's plain rules: the rip target texts, the split of various-artists titles, the names
// and the tag values of ripped tracks.
#include "library/NamingPatterns.h"
#include "ripping/RipTracks.h"
#include "tagedit/TagEditState.h"

#include <gtest/gtest.h>

using namespace songdeck;
using namespace songdeck::ripping;

// RipAs picks the format: 0 is MP3, 1 WAV, 2 WMA. RipMp3ToLibrary only changes the texts for MP3.
// Any other RipAs value gives empty texts and no route.
TEST(RipTracks, TheRipButtonAndStatusBarNameWhereRipsGo)
{
    // The three folders differ, so each status text shows which folder the code picked.
    RipSettings rip;
    rip.RipMp3Folder = "/music/mp3";
    rip.RipWavFolder = "/music/wav";
    rip.RipWmaFolder = "/music/wma";
    struct Case {
        int ripAs;
        bool toLibrary;
        const char* caption;
        const char* status;
    };
    // WAV with the library switch on still names its own folder, so the switch only counts for
    // MP3.
    const Case cases[] = {
        {0, true, "Rip As MP3", "Tracks will be ripped as MP3 to the current Library"},
        {0, false, "Rip As MP3", "Target Folder: /music/mp3"},
        {1, true, "Rip As WAV", "Target Folder: /music/wav"},
        {2, false, "Rip As WMA", "Target Folder: /music/wma"},
        {3, false, "", ""},
    };
    for (const Case& c : cases) {
        rip.RipAs = c.ripAs;
        rip.RipMp3ToLibrary = c.toLibrary;
        EXPECT_EQ(rip.RipButtonCaption(), c.caption) << c.ripAs;
        EXPECT_EQ(rip.RipTargetStatus(), c.status) << c.ripAs;
        // RouteFor returns a route exactly for the cases whose caption is not empty.
        EXPECT_EQ(RouteFor(rip).has_value(), c.ripAs <= 2);
    }
}

TEST(RipTracks, VariousArtistsTitlesSplitAtTheFirstKindOfSeparatorThatOccurs)
{
    struct Case {
        const char* title;
        bool split;
        const char* artist;
        const char* title2;
    };
    // A title with no separator is only trimmed: HasArtist stays false and the artist is empty.
    const Case cases[] = {
        {"Band-X / Song - Live", true, "Band-X", "Song - Live"},  // a slash wins over later hyphens
        {"A_B - Song_Two", true, "A_B", "Song_Two"},              // the last hyphen, underscores aside
        {"Name_Title", true, "Name", "Title"},
        {"Back\\Slash", true, "Back", "Slash"},
        {"  Plain Title  ", false, "", "Plain Title"},
    };
    for (const Case& c : cases) {
        const SplitTitle s = SplitVariousArtistsTitle(c.title);
        EXPECT_EQ(s.HasArtist, c.split) << c.title;
        EXPECT_EQ(s.Artist, c.artist) << c.title;
        EXPECT_EQ(s.Title, c.title2) << c.title;
    }
}

TEST(RipTracks, NamesAndTagsTakeTheAlbumArtistUnlessTheDiscIsVariousArtists)
{
    const library::NamingPatterns patterns;
    // The disc is not various artists, so the row's own artist "Artist 12" is ignored in favour of
    // the disc artist "Band", both in the name and in the tag.
    DiscFields disc{"Band", "Record", "Other", "1999", 149, false, ""};
    const TrackRowValues row{12, "Artist 12", "Song", "03:25"};
    EXPECT_EQ(RipFileName(patterns, RipRoute::Library, disc, row), "Band - Record - 12 - Song.mp3");
    // The library and WAV routes share one pattern and differ only in the extension.
    EXPECT_EQ(RipFileName(patterns, RipRoute::Wav, disc, row), "Band - Record - 12 - Song.wav");

    tagengine::Tag2Record tag2;
    tagengine::Tag1Record tag1;
    // NewCover is set beforehand to show that FillRippedTags clears it when the disc has no cover
    // file.
    tag2.NewCover = true;
    FillRippedTags(tag2, tag1, disc, row);
    EXPECT_EQ(tag2.Artist, "Band");
    EXPECT_EQ(tag2.Track, "12");
    EXPECT_EQ(tag2.Time, "03:25");
    EXPECT_EQ(tag2.VA, "No");
    EXPECT_EQ(tag2.Genre, "Other");
    EXPECT_EQ(tag2.GenreIndex, 149);
    EXPECT_EQ(tag2.Comment, tagedit::ProductTagComment);
    EXPECT_FALSE(tag2.NewCover);
    EXPECT_EQ(tag1.Track, 12);
    EXPECT_EQ(tag1.Genre, 149);
    // The product comment goes into the ID3v2 tag only; the v1.1 comment stays empty.
    EXPECT_EQ(tag1.Comment, "");

    // With the various-artists switch on, the row's artist replaces the disc artist, the track
    // number is padded to two digits ("01"), and the disc's cover file becomes the new cover.
    disc.VariousArtists = true;
    disc.CoverFile = "/data/RipCover.jpg";
    const TrackRowValues first{1, "Singer", "Hit", "02:00"};
    // The various-artists pattern orders album, track, row artist, title.
    EXPECT_EQ(RipFileName(patterns, RipRoute::Wma, disc, first), "Record - 01 - Singer - Hit.wma");
    FillRippedTags(tag2, tag1, disc, first);
    EXPECT_EQ(tag2.Artist, "Singer");
    EXPECT_EQ(tag2.Track, "01");
    EXPECT_EQ(tag2.VA, "Yes");
    EXPECT_TRUE(tag2.NewCover);
    EXPECT_EQ(tag2.NewCoverFile, "/data/RipCover.jpg");
    EXPECT_EQ(tag1.Track, 1);

    // Database text that would leave the folder or is not a valid name stays a plain name.
    const TrackRowValues hostile{3, "../../etc", "a/b:c*?", "01:00"};
    // Slashes, colons and the like become underscores while dots stay, so "../../etc" turns into
    // ".._.._etc". The neighbouring "*?" yield a single underscore: "a/b:c*?" gives "a_b_c_".
    EXPECT_EQ(RipFileName(patterns, RipRoute::Mp3Folder, disc, hostile), "Record - 03 - .._.._etc - a_b_c_.mp3");
}
