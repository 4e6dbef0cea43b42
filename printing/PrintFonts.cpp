/*
 * Maps office font names to installed families by a case-insensitive table lookup, and builds the
 * print font from that family, size and weight.
 */
#include "printing/PrintFonts.h"

namespace songdeck::printing {

QString PrintFontFamily(const QString& name)
{
    static const std::pair<const char*, const char*> fonts[] = {
        {"Arial", "DejaVu Sans"},
        {"Helvetica", "DejaVu Sans"},
        {"MS Sans Serif", "DejaVu Sans"},
        {"Times New Roman", "DejaVu Serif"},
        {"Courier New", "DejaVu Sans Mono"},
    };
    for (auto [named, installed] : fonts) {
        // Letter case is ignored, so "arial" maps just as "Arial" does.
        if (name.compare(QLatin1String(named), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(installed);
    }
    return name;
}

QFont PrintFont(const QString& name, qreal points, bool bold)
{
    QFont font(PrintFontFamily(name));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

}  // namespace songdeck::printing
