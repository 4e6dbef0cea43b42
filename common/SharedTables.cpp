/*
 * Holds the program's constant lookup data. Genre names and separator choices are kept as
 * '|'-joined Latin-1 text and split into string lists on first use. The MPEG bitrate table is
 * computed entirely at compile time from formulas per version and layer. Callers receive const
 * references to these built values, which never change afterwards. SeparatorText turns a separator
 * choice's display name back into the text it stands for.
 */
#include "common/SharedTables.h"

namespace songdeck {
namespace {

// GenreList splits this text at every '|' in order, so an entry's position is its index in the
// list; a name must never contain '|' itself.
const char* const GenreText =
    "Blues|Classic Rock|Country|Dance|Disco|Funk|Grunge|Hip-Hop|Jazz|Metal|New Age|Oldies|Other|Pop|"
    "R&B|Rap|Reggae|Rock|Techno|Industrial|Alternative|Ska|Death Metal|Pranks|Soundtrack|"
    "Euro-Techno|Ambient|Trip Hop|Vocal|Jazz+Funk|Fusion|Trance|Classical|Instrumental|Acid|House|"
    "Game|Sound Clip|Gospel|Noise|Alt. Rock|Bass|Soul|Punk|Space|Meditative|Instrumental Pop|"
    "Instrumental Rock|Ethnic|Gothic|Darkwave|Techno-Industrial|Electronic|Pop-Folk|Eurodance|"
    "Dream|Southern Rock|Comedy|Cult|Gangsta Rap|Top 40|Christian Rap|Pop/Punk|Jungle|"
    "Native American|Cabaret|New Wave|Phychedelic|Rave|Showtunes|Trailer|Lo-Fi|Tribal|Acid Punk|"
    "Acid Jazz|Polka|Retro|Musical|Rock & Roll|Hard Rock|Folk|Folk/Rock|National Folk|Swing|"
    "Fast-Fusion|Bebob|Latin|Revival|Celtic|Blue Grass|Avantegarde|Gothic Rock|Progressive Rock|"
    "Psychedelic Rock|Symphonic Rock|Slow Rock|Big Band|Chorus|Easy Listening|Acoustic|Humour|"
    "Speech|Chanson|Opera|Chamber Music|Sonata|Symphony|Booty Bass|Primus|Porn Groove|Satire|"
    "Slow Jam|Club|Tango|Samba|Folklore|Ballad|Power Ballad|Rhythmic Soul|Freestyle|Duet|"
    "Punk Rock|Drum Solo|A Capella|Euro-House|Dance Hall|Goa|Drum & Bass|Club-House|Hardcore|"
    "Terror|Indie|Brit Pop|Negerpunk|Polsk Punk|Beat|Christian Gangsta Rap|Heavy Metal|"
    "Black Metal|Crossover|Comteporary Christian|Christian Rock|Merengue|Salsa|Trash Metal|Anime|"
    "JPop|Synth Pop|Unknown|User Defined";

// Each entry is the separator text followed by a bracketed description; SeparatorText cuts at the
// last '(', so the description must come last.
const char* const SeparatorText_ =
    "(none)| (Space)|-(Strip)|.(Dot)|_(Underscore)| - (Space+Strip+Space)| . (Space+Dot+Space)|"
    " _ (Space+Underscore+Space)";

// Bitrate in kbit/s for the raw header fields; 0 for reserved fields and the free-format index.
constexpr int kbit(int version, int layer, int i)
{
    // Version bits 1, layer bits 0, index 0 and index 15 all give 0 before any formula runs.
    if (version == 1 || layer == 0 || i <= 0 || i >= 15)
        return 0;
    if (version == 3) {  // MPEG 1
        switch (layer) {
        case 3:
            // Layer bits 3 step by 32 per index: index 14 gives 448, the last static_assert.
            return 32 * i;
        case 2:
            if (i <= 3)
                return i == 1 ? 32 : i == 2 ? 48 : 56;
            if (i <= 8)
                return 64 + 16 * (i - 4);
            if (i <= 12)
                return 160 + 32 * (i - 9);
            return 320 + 64 * (i - 13);
        default:  // Layer III
            // Layer bits 1 land here: index 9 gives 128 + 32 * 0 = 128, the first static_assert.
            if (i <= 4)
                return 32 + 8 * (i - 1);
            if (i <= 8)
                return 64 + 16 * (i - 5);
            if (i <= 12)
                return 128 + 32 * (i - 9);
            return 256 + 64 * (i - 13);
        }
    }
    // MPEG 2 and 2.5
    if (layer == 3) {
        if (i <= 3)
            return i == 1 ? 32 : i == 2 ? 48 : 56;
        if (i <= 12)
            return 64 + 16 * (i - 4);
        return 224 + 32 * (i - 13);
    }
    // Layer bits 1 and 2: index 9 gives 64 + 16 * 1 = 80, index 14 gives 64 + 16 * 6 = 160.
    return i < 8 ? 8 * i : 64 + 16 * (i - 8);
}

constexpr BitrateTableType buildBitrateTable()
{
    BitrateTableType t{};
    // All 256 entries are filled, reserved combinations included, and each holds 0 there; results
    // are scaled from kbit/s to bit/s.
    for (int v = 0; v < 4; ++v)
        for (int l = 0; l < 4; ++l)
            for (int i = 0; i < 16; ++i)
                t[v][l][i] = kbit(v, l, i) * 1000;
    return t;
}

constexpr BitrateTableType Bitrates = buildBitrateTable();
// Checks the formulas at compile time against four traced entries, so an edit that breaks them
// does not build.
static_assert(Bitrates[3][1][9] == 128000 && Bitrates[2][1][9] == 80000 && Bitrates[0][1][14] == 160000
              && Bitrates[3][3][14] == 448000);

}  // namespace

const QStringList& GenreList()
{
    // A function-local static is initialised once, on the first call, and the language makes that
    // initialisation thread-safe.
    static const QStringList list = QString::fromLatin1(GenreText).split(QLatin1Char('|'));
    return list;
}

const QStringList& SeparatorNames()
{
    static const QStringList list = QString::fromLatin1(SeparatorText_).split(QLatin1Char('|'));
    return list;
}

QString SeparatorText(const QString& separatorName)
{
    // " - (Space+Strip+Space)" has its last '(' at 3 and gives " - "; "(none)" has it at 0 and
    // gives an empty text; a name without '(' comes back whole.
    const qsizetype p = separatorName.lastIndexOf(QLatin1Char('('));
    return p < 0 ? separatorName : separatorName.left(p);
}

const BitrateTableType& BitrateTable()
{
    return Bitrates;
}

}  // namespace songdeck
