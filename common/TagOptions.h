#pragma once
// The fifteen switches that decide which frames the tag writers write or keep. The settings keep
// them per library; the tag engine obeys them.
#include <array>

namespace songdeck {

using TagOptionArray = std::array<bool, 15>;

// The factory tag options: everything on but 11 (discard other pictures), 12 (discard unlisted
// frames) and 14 (unsynchronisation).
inline constexpr TagOptionArray FactoryTagOptions = {true, true, true, true,  true,  true, true, true,
                                                     true, true, true, false, false, true, false};
// Artist, title, album and genre are always written: no key, never stored, always on.
inline constexpr bool TagOptionAlwaysOn(int i)
{
    return i <= 2 || i == 5;
}

}  // namespace songdeck
