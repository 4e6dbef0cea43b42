#pragma once
// The lookup tables shared by the whole program. They are constants: built once, never changed.
#include <QString>
#include <QStringList>
#include <array>

namespace songdeck {

// 150 genre names: 0..147 the extended ID3v1 list, 148 "Unknown", 149 "User Defined".
// The spellings are part of the data (tag texts are compared with them), misspellings included.
const QStringList& GenreList();
inline constexpr int GenreUnknown = 148;
inline constexpr int GenreUserDefined = 149;

// The eight separator choices of the naming patterns, e.g. " - (Space+Strip+Space)".
const QStringList& SeparatorNames();
// The separator a choice stands for: the text before the entry's last "(" (" - " for entry 5).
QString SeparatorText(const QString& separatorName);

// MPEG audio bitrates in bit/s, indexed by the raw header fields:
// [version bits 0..3][layer bits 0..3][bitrate index 0..15].
using BitrateTableType = std::array<std::array<std::array<int, 16>, 4>, 4>;
const BitrateTableType& BitrateTable();

}  // namespace songdeck
