/*
 * Tests that tag values are turned into library file names and folder levels, that those names
 * keep within fixed bounds, that previews match the builders, and that the patterns are stored per
 * library. Each table test starts from factory NamingPatterns, applies a case's Change lambda,
 * then compares a builder's output with the expected text, labelled by the case's `what`. The
 * file-system checks make folders under a ScratchDir and compare canonical paths against the
 * library root. Load and Save act only once a library folder is bound to an option section.
 */
#include "library/NamingPatterns.h"

#include "common/Global.h"
#include "library/LibraryText.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <functional>

using namespace songdeck;
using namespace songdeck::library;
using songdeck::platform::SettingsStore;
using songdeck::test::ScratchDir;

namespace {

using Change = std::function<void(NamingPatterns&)>;

// Positions count from 1, in detail order. So onlyOn(p, {4, 6}) leaves only indexes 3 and 5 on,
// which the cases below show to be Title and Year.
void onlyOn(FileNamePattern& p, std::initializer_list<int> positions)
{
    // Everything is cleared first, so the listed positions are the only details left on, whatever
    // the factory flags were.
    p.FileNameDetailOn.fill(false);
    for (int i : positions)
        p.FileNameDetailOn[i - 1] = true;
}

// An independent check of builder output. It rejects a name that would be hidden or trimmed (a
// leading dot or blank, a trailing dot or blank), one with a path separator or NUL, one over 255
// UTF-8 bytes, or one holding control characters.
bool isSafeName(const QString& name)
{
    if (name.startsWith('.') || name.startsWith(' ') || name.contains('/') || name.contains(QChar(0)))
        return false;
    if (name.endsWith('.') || name.endsWith(' ') || name.toUtf8().size() > 255)
        return false;
    for (QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    // A name cut inside a surrogate pair leaves a lone surrogate. That does not survive the UTF-8
    // round trip, so the comparison fails.
    return QString::fromUtf8(name.toUtf8()) == name;  // no character cut in half
}

}  // namespace

// Pattern 0 builds the first file-name pattern and pattern 1 the second. The expected names keep
// two digits of the track: 112 gives 12, 40007 gives 07, and -5 gives 95, which is -5 wrapped into
// 0 to 99.
TEST(NamingPatterns, FileNames)
{
    struct Case {
        const char* what;
        Change change;
        int track;
        QString artist, album, title, genre, year, expected;
        // Defaults to 0, so only the "factory B" case needs to name a pattern.
        int pattern = 0;
    };
    // Leaves the factory patterns as they are, for the cases that test factory output.
    const Change none = [](NamingPatterns&) {};
    const Case cases[] = {
        {"factory A", none, 6, "A/B", "Blue Days", "Rain", "Rock", "1999", "A_B - Blue Days - 06 - Rain.mp3"},
        {"empty album keeps its separators", none, 6, "A/B", "", "Rain", "", "", "A_B -  - 06 - Rain.mp3"},
        {"separator (none)", [](NamingPatterns& p) { p.FileName[0].SeparatorIndex = 0; }, 6, "A/B", "Blue Days", "Rain",
         "", "", "A_BBlue Days06Rain.mp3"},
        {"one detail, no separator", [](NamingPatterns& p) { onlyOn(p.FileName[0], {4}); }, 6, "A/B", "Blue Days",
         "Rain", "", "", "Rain.mp3"},
        {"'?' removed, values trimmed",
         [](NamingPatterns& p) {
             onlyOn(p.FileName[0], {4, 6});
             // By the expected "Why_1999", separator index 4 joins the values with a bare
             // underscore.
             p.FileName[0].SeparatorIndex = 4;
         },
         1, "x", "y", "  Why? ", "", "  1999 ", "Why_1999.mp3"},
        {"track 7", [](NamingPatterns& p) { onlyOn(p.FileName[0], {3}); }, 7, "", "", "", "", "", "07.mp3"},
        {"track 0", [](NamingPatterns& p) { onlyOn(p.FileName[0], {3}); }, 0, "", "", "", "", "", "00.mp3"},
        {"track 112", [](NamingPatterns& p) { onlyOn(p.FileName[0], {3}); }, 112, "", "", "", "", "", "12.mp3"},
        {"negative track", [](NamingPatterns& p) { onlyOn(p.FileName[0], {3}); }, -5, "", "", "", "", "", "95.mp3"},
        {"track beyond 16 bits", [](NamingPatterns& p) { onlyOn(p.FileName[0], {3}); }, 40007, "", "", "", "", "",
         "07.mp3"},
        {"reordered, genre and year on",
         [](NamingPatterns& p) {
             // Details are reordered by name, and the on flags follow the new positions. So Year,
             // Genre and Title are on here, joined by index 7 as " _ ".
             p.FileName[0].FileNameDetail = {"Year", "Genre", "Title", "Artist", "Album", "Tracknumber"};
             p.FileName[0].FileNameDetailOn = {true, true, true, false, false, false};
             p.FileName[0].SeparatorIndex = 7;
         },
         3, "a", "b", "Song", "Pop", "2001", "2001 _ Pop _ Song.mp3"},
        {"factory B", none, 3, "Someone", "Hits", "Song", "", "", "Hits - 03 - Someone - Song.mp3", 1},
        {"nothing on: the title names the track", [](NamingPatterns& p) { p.FileName[0].FileNameDetailOn.fill(false); },
         6, "A", "B", "Rain", "", "", "Rain.mp3"},
        {"nothing left to name: a stand-in", [](NamingPatterns& p) { onlyOn(p.FileName[0], {4}); }, 6, "A", "B", "???",
         "", "", "_.mp3"},
        {"dots stay inside a name", none, 6, "R.E.M.", "Automatic...", "Drive", "", "",
         "R.E.M. - Automatic... - 06 - Drive.mp3"},
        {"a title ending in dots", [](NamingPatterns& p) { onlyOn(p.FileName[0], {4}); }, 1, "", "", "Why?..", "", "",
         "Why...mp3"},
        {"an empty first value: no leading blank", none, 6, "", "Blue Days", "Rain", "", "",
         "- Blue Days - 06 - Rain.mp3"},
        {"a leading dot: not hidden", none, 1, ".38 Special", "Wild", "Hold On", "", "",
         "_.38 Special - Wild - 01 - Hold On.mp3"},
        {"a device name", [](NamingPatterns& p) { onlyOn(p.FileName[0], {4}); }, 1, "", "", "con", "", "", "con_.mp3"},
        {"a device name before a dot", [](NamingPatterns& p) { onlyOn(p.FileName[0], {4}); }, 1, "", "", "LPT1. Live",
         "", "", "LPT1_. Live.mp3"},
        {"no device name", [](NamingPatterns& p) { onlyOn(p.FileName[0], {4}); }, 1, "", "", "Console", "", "",
         "Console.mp3"},
    };
    // Each case gets fresh patterns, so no case's change carries into the next.
    for (const Case& c : cases) {
        NamingPatterns p;
        c.change(p);
        EXPECT_EQ(BuildFileName(p, c.pattern, c.track, c.artist, c.album, c.title, c.genre, c.year), c.expected)
            << c.what;
    }
}

// Pattern 2 builds from Folder[0] with an optional initial level, and pattern 3 from Folder[1]
// without one. The initial is the upper-cased first letter, "0-9" for a digit, and "_#_" for
// anything else, an accented letter included.
TEST(NamingPatterns, FolderLevels)
{
    struct Case {
        const char* what;
        Change change;
        int pattern;
        QString artist, album;
        QStringList expected;
    };
    const Change none = [](NamingPatterns&) {};
    // Turns off only the initial level, leaving the artist and album levels.
    const Change noPrefix = [](NamingPatterns& p) { p.ArtistInitialFolder = false; };
    const Case cases[] = {
        {"lower-case initial", none, 2, "abba", "Gold", {"A", "abba", "Gold"}},
        {"digit", none, 2, "10cc", "Hits", {"0-9", "10cc", "Hits"}},
        {"parenthesis", none, 2, "(hed)", "X", {"_#_", "(hed)", "X"}},
        {"accented letter", none, 2, "\u00e9ric", "X", {"_#_", "\u00e9ric", "X"}},
        {"artist only '?'", none, 2, "?", "X", {"X"}},
        {"empty album adds no level", none, 2, " abba ", "", {"A", "abba"}},
        {"initial switch off", noPrefix, 2, "abba", "Gold", {"abba", "Gold"}},
        {"D never has an initial", none, 3, "abba", "Hits", {"Various Artists", "Hits"}},
        {"C with nothing on",
         [](NamingPatterns& p) { p.Folder[0].FolderDetailOn.fill(false); },
         2,
         "abba",
         "Gold",
         {"A"}},
        {"D with nothing on", [](NamingPatterns& p) { p.Folder[1].FolderDetailOn.fill(false); }, 3, "abba", "Gold", {}},
        {"genre and year",
         [](NamingPatterns& p) {
             // With genre, year and album on and the initial off, the levels are the fixed "Pop"
             // and "1992" passed in the loop, then the album.
             p.Folder[0].FolderDetail = {"Genre", "Year", "Artist", "Album"};
             p.Folder[0].FolderDetailOn = {true, true, false, true};
             p.ArtistInitialFolder = false;
         },
         // clang-format off
         2, "abba", "Gold", {"Pop", "1992", "Gold"}},
        {"leading dots: not hidden", none, 2, ".38 Special", "...And Justice for All",
         {"_#_", "_.38 Special", "_...And Justice for All"}},
        {"trailing dots leave the end of a folder name", none, 2, "R.E.M.", "Automatic...",
         // clang-format on
         {"R", "R.E.M", "Automatic"}},
        {"device names", none, 2, "Con", "nul", {"C", "Con_", "nul_"}},
        {"a name of dots only", none, 3, "x", "...", {"Various Artists", "_"}},
    };
    // Every case passes genre "Pop" and year "1992". So a case shows them only when its pattern
    // turns them on.
    for (const Case& c : cases) {
        NamingPatterns p;
        c.change(p);
        EXPECT_EQ(LibraryFolderLevels(p, c.pattern, c.artist, c.album, "Pop", "1992"), c.expected) << c.what;
    }

    // BuildLibraryFolder makes the levels on disk below the root and returns the full path.
    ScratchDir dir;
    const QString root = dir.path() + "/Lib";
    QDir().mkdir(root);
    const QString folder = BuildLibraryFolder(NamingPatterns{}, root, 2, "abba", "Gold", "", "");
    EXPECT_EQ(folder, root + "/A/abba/Gold");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // An existing folder is simply used again.
    EXPECT_EQ(BuildLibraryFolder(NamingPatterns{}, root, 2, "Abba", "Gold", "", ""), root + "/A/Abba/Gold");
    // An empty library root gives an empty path, and nothing is made.
    EXPECT_EQ(BuildLibraryFolder(NamingPatterns{}, "", 2, "abba", "Gold", "", ""), "");
}

TEST(NamingPatterns, NamesFromTagTextStayInsideTheLibrary)
{
    // A value keeps its dots and blanks: only a whole name loses them at its end.
    const std::pair<QString, QString> values[] = {
        {"", ""},
        {"a/b\\c*d<e>f|g:h\"i", "a_b_c_d_e_f_g_h_i"},
        {"Why?", "Why"},
        {"?", ""},
        {"..", ".."},
        {"../../x", ".._.._x"},
        {"R.E.M.", "R.E.M."},
        {"Tail . ", "Tail . "},
        {"a\tb\nc\x01"
         "d\x7f"
         "e\u0085f",
         "abcdef"},
        {"  lead", "  lead"},
        {QString(300, 'a'), QString(255, 'a')},
        {QString(200, QChar(0x00e9)), QString(127, QChar(0x00e9))},  // 2 bytes each: 254
        {QString(100, QChar(0x20ac)), QString(85, QChar(0x20ac))},   // 3 bytes each: 255
    };
    // Only the first 40 characters label a failure, which keeps the 300-character cases readable.
    for (const auto& [text, expected] : values)
        EXPECT_EQ(MakeValidFileName(text), expected) << text.left(40).toStdString();

    // A whole folder or file name.
    const std::pair<QString, QString> names[] = {
        {"", ""},
        {".", "_"},
        {"..", "_"},
        {" . ", "_"},
        {"R.E.M.", "R.E.M"},
        {"Hits..", "Hits"},
        {"Tail . ", "Tail"},
        {"  lead", "lead"},
        {".38 Special", "_.38 Special"},
        {"...And Justice for All", "_...And Justice for All"},
        {" .hidden", "_.hidden"},
        {"CON", "CON_"},
        {"prn", "prn_"},
        {"Aux ", "Aux_"},
        {"NUL.mp3", "NUL_.mp3"},
        {"com1", "com1_"},
        {"COM9.tar.gz", "COM9_.tar.gz"},
        {"LPT5 .txt", "LPT5_ .txt"},
        {" con", "con_"},
        {".con", "_.con"},
        {"COM0", "COM0"},
        {"LPT10", "LPT10"},
        {"CONSOLE", "CONSOLE"},
        {"Con Funk Shun", "Con Funk Shun"},
        {QString(300, 'a'), QString(255, 'a')},
        {QString("a") + QString(300, '.') + "b", "a"},
    };
    // Each non-empty result must both equal the table and pass isSafeName. So the table and the
    // independent rules cannot drift apart.
    for (const auto& [name, expected] : names) {
        EXPECT_EQ(SafeName(name), expected) << name.left(40).toStdString();
        EXPECT_TRUE(name.isEmpty() || isSafeName(SafeName(name))) << name.left(40).toStdString();
    }
    // 70 characters of 4 bytes make 280 bytes. Keeping 64 would be 256 bytes, over the limit, so
    // 63 remain. Each is a surrogate pair in QString, so a careless cut would split one.
    QString emoji;
    for (int i = 0; i < 70; ++i)
        emoji += QString::fromUcs4(U"\U0001F3B5");
    const QString fitted = MakeValidFileName(emoji);
    EXPECT_EQ(fitted.toUtf8().size(), 252);  // 63 whole characters of 4 bytes
    EXPECT_TRUE(isSafeName(fitted));

    // A whole file name stays within 255 bytes, whatever its parts.
    NamingPatterns p;
    // The artist alone is 200 bytes and the album 600 bytes. The built name must still be
    // shortened to a safe length that keeps its ".mp3".
    const QString longName = BuildFileName(p, 0, 1, QString(200, 'x'), QString(200, QChar(0x20ac)), "t", "", "");
    EXPECT_TRUE(isSafeName(longName)) << longName.toUtf8().size();
    EXPECT_TRUE(longName.endsWith(".mp3"));
    // Separators and dot names in tags must not add a path level to a file name.
    EXPECT_FALSE(BuildFileName(p, 0, 1, "..", "../../x", "a/../b", "", "").contains('/'));

    // Folders built from hostile tags are made below the library folder and nowhere else.
    ScratchDir dir;
    const QString root = dir.path() + "/Lib";
    QDir().mkdir(root);
    const QString outside[] = {dir.path() + "/x", dir.path() + "/Gold"};
    // Each tuple is artist, album, genre and year, made of dot names and absolute paths.
    const std::array<QString, 4> hostile[] = {
        {"..", "../../x", "", ""}, {".", "..", "/", "."}, {"../..", "/etc", "..", ".."}};
    for (const auto& [artist, album, genre, year] : hostile) {
        NamingPatterns all;
        // Genre and year are turned on too, so all four hostile values reach a level. By the
        // FolderLevels cases, the factory pattern leaves them out.
        all.Folder[0].FolderDetailOn.fill(true);
        const QString folder = BuildLibraryFolder(all, root, 2, artist, album, genre, year);
        // canonicalFilePath resolves any "..". Comparing with the root plus "/" demands a folder
        // strictly below the root, not the root or a sibling named alike.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        EXPECT_TRUE(canonical.startsWith(QFileInfo(root).canonicalFilePath() + "/")) << folder.toStdString();
        for (const QString& level : LibraryFolderLevels(all, 2, artist, album, genre, year))
            EXPECT_TRUE(isSafeName(level)) << level.toStdString();
    }
    // Nothing may appear beside Lib, under the names the hostile values point at.
    for (const QString& path : outside)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    // The scratch folder must hold Lib alone, so no other escape went unnoticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Lib"});
}

// By these cases, placeholder values like "Unknown Artist", blank values, a zero track, a value
// the pattern leaves out, and a value that cleans to nothing all count as giving the name nothing
// of the track's own.
TEST(NamingPatterns, ANameOfPlaceholdersOnlyTellsNothingOfItsTrack)
{
    struct Case {
        const char* what;
        Change change;
        int track;
        QString artist, album, title;
        bool own;
    };
    const Change none = [](NamingPatterns&) {};
    const Change titleOnly = [](NamingPatterns& p) { onlyOn(p.FileName[0], {4}); };
    const Case cases[] = {
        {"an untagged track", none, 0, "Unknown Artist", "Unknown Album", "Unknown Title", false},
        {"empty values", none, 0, "", " ", "", false},
        {"a track number", none, 3, "Unknown Artist", "Unknown Album", "Unknown Title", true},
        {"a title", none, 0, "Unknown Artist", "Unknown Album", "Rain", true},
        {"a value the pattern leaves out", titleOnly, 4, "Band", "Album", "Unknown Title", false},
        {"a value that is only cleaned away", titleOnly, 0, "", "", "???", false},
    };
    for (const Case& c : cases) {
        NamingPatterns p;
        c.change(p);
        EXPECT_EQ(FileNameHasOwnValues(p, 0, c.track, c.artist, c.album, c.title, "Unknown", ""), c.own) << c.what;
    }
}

// Blanks and the listed punctuation go. Letters keep their case and accents, and double quotes
// stay.
TEST(NamingPatterns, SquashName)
{
    EXPECT_EQ(SquashName("Rock & Roll (Live)"), "RockRollLive");
    EXPECT_EQ(SquashName("A/B"), "AB");
    EXPECT_EQ(SquashName("-_&@'(!)/\\*<>|:,;.?+= "), "");
    EXPECT_EQ(SquashName("Say \"Hi\" Caf\u00e9"), "Say\"Hi\"Caf\u00e9");  // quotes and case stay
    EXPECT_EQ(SquashName(""), "");
}

// The previews are the builders applied to the detail names: put a track number in place of
// "Tracknumber" and the two agree for every pattern, the odd ones included.
TEST(NamingPatterns, PreviewsAgreeWithTheBuilders)
{
    // A preview puts detail names where values go, so it can be read as a template.
    EXPECT_EQ(FileNamePreview(FactoryFileNamePattern(0)), "Artist - Album - Tracknumber - Title.mp3");
    EXPECT_EQ(FileNamePreview(FactoryFileNamePattern(1)), "Album - Tracknumber - Artist - Title.mp3");
    // The last argument turns the initial level on or off. Pattern 3 shows no initial even when it
    // is on.
    EXPECT_EQ(FolderPreview(FactoryFolderPattern(0), 2, true), "LIBRARY_FOLDER/A/Artist/Album/");
    EXPECT_EQ(FolderPreview(FactoryFolderPattern(0), 2, false), "LIBRARY_FOLDER/Artist/Album/");
    EXPECT_EQ(FolderPreview(FactoryFolderPattern(1), 3, true), "LIBRARY_FOLDER/Various Artists/Album/");

    // Variant 0 is factory. Variant 1 has everything off, variant 2 everything on with no
    // separator, and variant 3 is reordered with a padded detail name and Tracknumber on.
    std::vector<NamingPatterns> variants(4);
    variants[1].FileName[0].FileNameDetailOn.fill(false);
    variants[1].Folder[0].FolderDetailOn.fill(false);
    variants[2].FileName[0].SeparatorIndex = 0;
    variants[2].FileName[0].FileNameDetailOn.fill(true);
    variants[2].Folder[0].FolderDetailOn.fill(true);
    variants[3].FileName[0].FileNameDetail = {" Title ", "Year", "Genre", "Album", "Artist", "Tracknumber"};
    variants[3].FileName[0].FileNameDetailOn = {true, false, false, false, false, true};
    variants[3].ArtistInitialFolder = false;
    for (size_t i = 0; i < variants.size(); ++i) {
        const NamingPatterns& p = variants[i];
        QString preview = FileNamePreview(p.FileName[0]);
        // replace changes the preview in place. The builder, given track 6, writes "06" where the
        // preview wrote the detail name.
        EXPECT_EQ(preview.replace("Tracknumber", "06"),
                  BuildFileName(p, 0, 6, "Artist", "Album", "Title", "Genre", "Year"))
            << i;
        const QStringList levels = LibraryFolderLevels(p, 2, "Artist", "Album", "Genre", "Year");
        // Every level is followed by '/'. An empty level list gives "LIBRARY_FOLDER/" alone.
        EXPECT_EQ(FolderPreview(p.Folder[0], 2, p.ArtistInitialFolder),
                  "LIBRARY_FOLDER/" + (levels.isEmpty() ? "" : levels.join('/') + '/'))
            << i;
    }
}

TEST(NamingPatterns, StoredPerLibrary)
{
    ScratchDir dir;
    // Settings go to an ini file in the scratch folder, so the test reads back exactly what was
    // written.
    SettingsStore store(dir.file("Songdeck.ini"));
    Global g(store);

    // Without a library nothing is read or written.
    NamingPatterns p;
    p.FileName[0].SeparatorIndex = 2;
    // With no library folder, loading fails and leaves the patterns untouched, as the separator
    // check after it shows.
    EXPECT_FALSE(LoadFilenamePatterns(p, g));
    EXPECT_FALSE(LoadFolderPatterns(p, g));
    EXPECT_EQ(p.FileName[0].SeparatorIndex, 2);
    g.CurrentOptionSection = "MP3Options01";  // a stale section stays untouched
    SaveFilenamePatterns(p, g);
    SaveFolderPatterns(p, g);
    // A section name set by hand is not enough: without a library, saving writes no section at
    // all.
    EXPECT_TRUE(store.Sections().isEmpty());

    // A section without pattern keys gives the factory patterns.
    g.LibraryFolder = "/music/Main";
    // Binding picks this library's option section. Load and Save work only after it.
    g.BindLibraryOptionSection();
    EXPECT_TRUE(LoadFilenamePatterns(p, g));
    EXPECT_TRUE(LoadFolderPatterns(p, g));
    // No stored keys: both loads succeed and reset every field to factory, undoing the earlier
    // separator change.
    EXPECT_EQ(p, NamingPatterns{});

    // What is saved is read back; names are written trimmed.
    p.FileName[0].FileNameDetail = {" Title", "Year", "Genre", "Album", "Artist", "Tracknumber"};
    p.FileName[0].FileNameDetailOn = {true, false, false, false, false, true};
    p.FileName[1].SeparatorIndex = 0;
    p.Folder[1].FolderDetail = {"Album", "Various Artists", "Year", "Genre"};
    p.Folder[1].FolderDetailOn = {false, false, true, false};
    p.ArtistInitialFolder = false;
    SaveFilenamePatterns(p, g);
    SaveFolderPatterns(p, g);
    // Keys are lettered A and B for the file-name patterns and C and D for the folder patterns,
    // with the detail position after the letter. Flags are stored as "True" or "False".
    const QString s = g.CurrentOptionSection;
    EXPECT_EQ(store.Get(s, "DETAIL_A1", ""), "Title");
    EXPECT_EQ(store.Get(s, "DETAIL_A1_STATE", ""), "True");
    EXPECT_EQ(store.Get(s, "DETAIL_A2_STATE", ""), "False");
    EXPECT_EQ(store.Get(s, "SEPARATOR_A", ""), "5");
    EXPECT_EQ(store.Get(s, "SEPARATOR_B", ""), "0");
    EXPECT_EQ(store.Get(s, "DETAIL_C1", ""), "Artist");
    EXPECT_EQ(store.Get(s, "PREFIX", ""), "False");
    EXPECT_EQ(store.Get(s, "DETAIL_D2", ""), "Various Artists");
    EXPECT_EQ(store.Get(s, "DETAIL_D3_STATE", ""), "True");

    NamingPatterns back;
    EXPECT_TRUE(LoadFilenamePatterns(back, g));
    EXPECT_TRUE(LoadFolderPatterns(back, g));
    // The saved name was trimmed, so the expected value is trimmed to match what loads back.
    p.FileName[0].FileNameDetail[0] = "Title";
    EXPECT_EQ(back, p);

    // Values this program never writes read as the factory ones.
    store.Set(s, "SEPARATOR_A", "12");
    store.Set(s, "SEPARATOR_B", "dash");
    store.Set(s, "DETAIL_A2_STATE", "maybe");
    EXPECT_TRUE(LoadFilenamePatterns(back, g));
    EXPECT_EQ(back.FileName[0].SeparatorIndex, FactorySeparatorIndex);
    EXPECT_EQ(back.FileName[1].SeparatorIndex, FactorySeparatorIndex);
    EXPECT_TRUE(back.FileName[0].FileNameDetailOn[1]);
}

// Only ASCII digits at the start, after trimming, count. A value above 32767, a sign, or another
// script's digit gives 0.
TEST(TrackNumberOf, TheValueOfTheLeadingDigitsWhenItFitsATrackNumber)
{
    const struct {
        QString text;
        int number;
    } cases[] = {
        {"7", 7},
        {"07", 7},
        {"3/12", 3},
        {" 12 ", 12},
        {"0000000001234", 1234},
        {"32767", 32767},
        {"32768", 0},
        {"40000", 0},
        {"99999999999999", 0},
        {"", 0},
        {"x3", 0},
        {"-4", 0},
        {QStringLiteral("\u0663"), 0},  // an Arabic-Indic three
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrackNumberOf(c.text), c.number) << c.text.toStdString();
    // A name and a sort key take the same number.
    EXPECT_EQ(BuildFileName(NamingPatterns{}, 0, TrackNumberOf("0000000001234"), "A", "B", "C", "", ""),
              "A - B - 34 - C.mp3");
}
