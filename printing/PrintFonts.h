#pragma once
// The fonts the album sheets are set in.
//
// The sheets are laid out for the classic office fonts; Linux systems do not have them, so each
// is printed in a font that Debian ships (fonts-dejavu-core). This is the one place that maps them.
#include <QFont>
#include <QString>

namespace songdeck::printing {

// The font the sheets name, and its size in points.
inline const QString SheetFontName = QStringLiteral("Arial");
inline constexpr int SheetFontSize = 9;

// The installed family that prints in place of a named font: "Arial" gives "DejaVu Sans",
// "Times New Roman" "DejaVu Serif", "Courier New" "DejaVu Sans Mono"; other names stay as they are.
QString PrintFontFamily(const QString& name);

// The font to print with for a named font, size in points and weight.
QFont PrintFont(const QString& name, qreal points, bool bold);

}  // namespace songdeck::printing
