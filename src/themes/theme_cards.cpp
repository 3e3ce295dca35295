/*
 * Builds the fixed list of preview cards once, on first use, and hands out a reference that stays
 * valid until the program exits. Each row gives a theme id, a catalog key stem and four hex
 * colours. The rows follow the order of themeNames(), so the two lists have to be changed
 * together.
 */
#include "themes/theme_cards.h"

namespace tarvexa {

namespace {

ThemeCard card(const char *id, const char *key, const char *a, const char *b, const char *c,
               const char *d)
{
    // The key "dimSmalt" gives "themes.dimSmalt" and "themes.dimSmaltDesc", while the id stays
    // "dim-smalt".
    const QString name = QLatin1String("themes.") + QLatin1String(key);
    return {QString::fromLatin1(id), name, name + QLatin1String("Desc"),
            {QColor::fromString(QLatin1String(a)), QColor::fromString(QLatin1String(b)),
             QColor::fromString(QLatin1String(c)), QColor::fromString(QLatin1String(d))}};
}

} // namespace

// The previews are their own colours, not read from the palettes: "system" shows light and
// dark side by side, which no single palette holds.
const QList<ThemeCard> &themeCards()
{
    // Apart from "system", the four colours repeat that palette's --bg-primary, --bg-card,
    // --accent-primary and --text-primary, so a change to one of those belongs here too.
    static const QList<ThemeCard> cards = {
        card("light", "light", "#f8f9fa", "#ffffff", "#22c55e", "#1e293b"),
        card("dark", "dark", "#0f172a", "#1e293b", "#22c55e", "#f1f5f9"),
        card("system", "system", "#f8f9fa", "#0f172a", "#22c55e", "#1e293b"),
        card("sand", "sand", "#f5f1e8", "#faf8f3", "#b8985f", "#3d3426"),
        card("vermillion", "vermillion", "#1a0f0e", "#2a1614", "#ef4444", "#fef2f2"),
        card("coral", "coral", "#fff5f5", "#fffafa", "#fb7185", "#4a1d1f"),
        card("pale", "pale", "#fafafa", "#ffffff", "#9b9bbb", "#4a4a5a"),
        card("lagoon", "lagoon", "#e8f4f8", "#f0f9fc", "#14b8a6", "#0f4c5c"),
        card("mocha", "mocha", "#2b1f1a", "#3d2d25", "#b48c64", "#f5e6d3"),
        card("sunburst", "sunburst", "#fff4e0", "#fffbf0", "#ff8c00", "#4a2800"),
        card("dim-smalt", "dimSmalt", "#1a1d2e", "#252a3f", "#60a5fa", "#e0e7ff"),
        card("ale", "ale", "#1a0f08", "#2d1810", "#ff8c00", "#ffecd9"),
    };
    return cards;
}

} // namespace tarvexa
