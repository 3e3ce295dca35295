#include "themes/theme_palettes.h"

#include <array>
#include <utility>

namespace tarvexa {

namespace {

using PaletteValues = std::array<const char *, themeVariableCount>;

// Kept as CSS text so that the values stay comparable with the design's; nullptr means unset.
const std::array<std::pair<QLatin1StringView, PaletteValues>, 11> &palettes()
{
    static const std::array<std::pair<QLatin1StringView, PaletteValues>, 11> table = {{
        {QLatin1StringView("light"), {
            "#f8f9fa", // --bg-primary
            "#f1f5f9", // --bg-secondary
            "#ffffff", // --bg-card
            "#f8fafc", // --bg-hover
            "#f0fdf4", // --bg-active
            "#e2e8f0", // --border-primary
            "#cbd5e1", // --border-secondary
            "#22c55e", // --border-active
            "#ef4444", // --border-red
            "#1e293b", // --text-primary
            "#475569", // --text-secondary
            "#64748b", // --text-tertiary
            "#94a3b8", // --text-muted
            "#ef4444", // --text-red
            "#22c55e", // --accent-primary
            "#16a34a", // --accent-primary-dark
            "#3b82f6", // --accent-blue
            "#ef4444", // --accent-red
            "#fef2f2", // --accent-red-bg
            "color-mix(in srgb, #ef4444 15%, var(--bg-card))", // --bg-red
            "0 1px 2px rgba(0, 0, 0, .04)", // --shadow-sm
            "0 2px 8px rgba(0, 0, 0, .08)", // --shadow-md
            "0 4px 20px rgba(0, 0, 0, .1)", // --shadow-lg
            "0 12px 28px rgba(0, 0, 0, .15)", // --shadow-drag
            "#1e293b", // --bg-tooltip
            "#ffffff", // --text-tooltip
        }},
        {QLatin1StringView("dark"), {
            "#0f172a", // --bg-primary
            "#1e293b", // --bg-secondary
            "#1e293b", // --bg-card
            "#334155", // --bg-hover
            "rgba(34, 197, 94, .08)", // --bg-active
            "#334155", // --border-primary
            "#475569", // --border-secondary
            "#22c55e", // --border-active
            "#ef4444", // --border-red
            "#f1f5f9", // --text-primary
            "#cbd5e1", // --text-secondary
            "#94a3b8", // --text-tertiary
            "#64748b", // --text-muted
            "#ef4444", // --text-red
            "#22c55e", // --accent-primary
            "#16a34a", // --accent-primary-dark
            "#3b82f6", // --accent-blue
            "#ef4444", // --accent-red
            "#450a0a", // --accent-red-bg
            "color-mix(in srgb, #ef4444 20%, var(--bg-card))", // --bg-red
            "0 1px 2px rgba(0, 0, 0, .2)", // --shadow-sm
            "0 2px 8px rgba(0, 0, 0, .3)", // --shadow-md
            "0 4px 20px rgba(0, 0, 0, .4)", // --shadow-lg
            "0 12px 28px rgba(0, 0, 0, .5)", // --shadow-drag
            "#f1f5f9", // --bg-tooltip
            "#0f172a", // --text-tooltip
        }},
        {QLatin1StringView("sand"), {
            "#f5f1e8", // --bg-primary
            "#ebe4d6", // --bg-secondary
            "#faf8f3", // --bg-card
            "#f0ebe0", // --bg-hover
            "#fff8e8", // --bg-active
            "#d4c4a8", // --border-primary
            "#c4b49a", // --border-secondary
            "#b8985f", // --border-active
            "#c97064", // --border-red
            "#3d3426", // --text-primary
            "#5c5040", // --text-secondary
            "#7a6d5a", // --text-tertiary
            "#9a8d7a", // --text-muted
            "#c97064", // --text-red
            "#b8985f", // --accent-primary
            "#9a7d4d", // --accent-primary-dark
            "#8b9dc3", // --accent-blue
            "#c97064", // --accent-red
            "#fdf0ee", // --accent-red-bg
            "color-mix(in srgb, #c97064 15%, var(--bg-card))", // --bg-red
            "0 1px 2px rgba(61, 52, 38, .06)", // --shadow-sm
            "0 2px 8px rgba(61, 52, 38, .1)", // --shadow-md
            "0 4px 20px rgba(61, 52, 38, .12)", // --shadow-lg
            "0 12px 28px rgba(61, 52, 38, .18)", // --shadow-drag
            "#3d3426", // --bg-tooltip
            "#faf8f3", // --text-tooltip
        }},
        {QLatin1StringView("vermillion"), {
            "#1a0f0e", // --bg-primary
            "#2a1614", // --bg-secondary
            "#2a1614", // --bg-card
            "#3d211e", // --bg-hover
            "rgba(239, 68, 68, .1)", // --bg-active
            "#4a2d28", // --border-primary
            "#5c3832", // --border-secondary
            "#ef4444", // --border-active
            "#ef4444", // --border-red
            "#fef2f2", // --text-primary
            "#fecaca", // --text-secondary
            "#fca5a5", // --text-tertiary
            "#f87171", // --text-muted
            "#ef4444", // --text-red
            "#ef4444", // --accent-primary
            "#dc2626", // --accent-primary-dark
            "#f97316", // --accent-blue
            "#ef4444", // --accent-red
            "#450a0a", // --accent-red-bg
            "color-mix(in srgb, #ef4444 20%, var(--bg-card))", // --bg-red
            "0 1px 2px rgba(239, 68, 68, .15)", // --shadow-sm
            "0 2px 8px rgba(239, 68, 68, .25)", // --shadow-md
            "0 4px 20px rgba(239, 68, 68, .35)", // --shadow-lg
            "0 12px 28px rgba(239, 68, 68, .45)", // --shadow-drag
            "#fef2f2", // --bg-tooltip
            "#1a0f0e", // --text-tooltip
        }},
        {QLatin1StringView("coral"), {
            "#fff5f5", // --bg-primary
            "#ffe9e9", // --bg-secondary
            "#fffafa", // --bg-card
            "#ffefef", // --bg-hover
            "#fff0f0", // --bg-active
            "#fecdd3", // --border-primary
            "#fda4af", // --border-secondary
            "#fb7185", // --border-active
            "#f43f5e", // --border-red
            "#4a1d1f", // --text-primary
            "#6b2d30", // --text-secondary
            "#8b4449", // --text-tertiary
            "#a85b60", // --text-muted
            "#f43f5e", // --text-red
            "#fb7185", // --accent-primary
            "#f43f5e", // --accent-primary-dark
            "#ec4899", // --accent-blue
            "#f43f5e", // --accent-red
            "#fff1f2", // --accent-red-bg
            "color-mix(in srgb, #f43f5e 15%, var(--bg-card))", // --bg-red
            "0 1px 2px rgba(251, 113, 133, .08)", // --shadow-sm
            "0 2px 8px rgba(251, 113, 133, .12)", // --shadow-md
            "0 4px 20px rgba(251, 113, 133, .15)", // --shadow-lg
            "0 12px 28px rgba(251, 113, 133, .2)", // --shadow-drag
            "#4a1d1f", // --bg-tooltip
            "#fffafa", // --text-tooltip
        }},
        {QLatin1StringView("pale"), {
            "#fafafa", // --bg-primary
            "#f0f0f0", // --bg-secondary
            "#ffffff", // --bg-card
            "#f5f5f5", // --bg-hover
            "#f8f8ff", // --bg-active
            "#e0e0e0", // --border-primary
            "#d0d0d0", // --border-secondary
            "#9b9bbb", // --border-active
            "#c89b9b", // --border-red
            "#4a4a5a", // --text-primary
            "#6a6a7a", // --text-secondary
            "#8a8a9a", // --text-tertiary
            "#aaaaba", // --text-muted
            "#c89b9b", // --text-red
            "#9b9bbb", // --accent-primary
            "#7b7b9b", // --accent-primary-dark
            "#8b9dc3", // --accent-blue
            "#c89b9b", // --accent-red
            "#fef5f5", // --accent-red-bg
            "color-mix(in srgb, #c89b9b 15%, var(--bg-card))", // --bg-red
            "0 1px 2px rgba(74, 74, 90, .04)", // --shadow-sm
            "0 2px 8px rgba(74, 74, 90, .06)", // --shadow-md
            "0 4px 20px rgba(74, 74, 90, .08)", // --shadow-lg
            "0 12px 28px rgba(74, 74, 90, .12)", // --shadow-drag
            "#4a4a5a", // --bg-tooltip
            "#ffffff", // --text-tooltip
        }},
        {QLatin1StringView("lagoon"), {
            "#e8f4f8", // --bg-primary
            "#d4e9f0", // --bg-secondary
            "#f0f9fc", // --bg-card
            "#e0f2f7", // --bg-hover
            "#d1f2eb", // --bg-active
            "#b8dce8", // --border-primary
            "#9ec9d8", // --border-secondary
            "#14b8a6", // --border-active
            "#f97316", // --border-red
            "#0f4c5c", // --text-primary
            "#1a6b7a", // --text-secondary
            "#2d8a98", // --text-tertiary
            "#5aa9b6", // --text-muted
            "#f97316", // --text-red
            "#14b8a6", // --accent-primary
            "#0d9488", // --accent-primary-dark
            "#06b6d4", // --accent-blue
            "#f97316", // --accent-red
            "#fff7ed", // --accent-red-bg
            "color-mix(in srgb, #f97316 15%, var(--bg-card))", // --bg-red
            "0 1px 2px rgba(15, 76, 92, .08)", // --shadow-sm
            "0 2px 8px rgba(15, 76, 92, .12)", // --shadow-md
            "0 4px 20px rgba(15, 76, 92, .15)", // --shadow-lg
            "0 12px 28px rgba(15, 76, 92, .2)", // --shadow-drag
            "#0f4c5c", // --bg-tooltip
            "#f0f9fc", // --text-tooltip
        }},
        {QLatin1StringView("mocha"), {
            "#2b1f1a", // --bg-primary
            "#3d2d25", // --bg-secondary
            "#3d2d25", // --bg-card
            "#4d3d33", // --bg-hover
            "rgba(180, 140, 100, .15)", // --bg-active
            "#5d4d43", // --border-primary
            "#6d5d53", // --border-secondary
            "#b48c64", // --border-active
            nullptr, // --border-red
            "#f5e6d3", // --text-primary
            "#d4c5b2", // --text-secondary
            "#b4a592", // --text-tertiary
            "#948575", // --text-muted
            nullptr, // --text-red
            "#b48c64", // --accent-primary
            "#9a7654", // --accent-primary-dark
            "#8b9dc3", // --accent-blue
            "#d4876f", // --accent-red
            "#3d2520", // --accent-red-bg
            "color-mix(in srgb, #d4876f 20%, var(--bg-card))", // --bg-red
            "0 1px 2px rgba(0, 0, 0, .25)", // --shadow-sm
            "0 2px 8px rgba(0, 0, 0, .35)", // --shadow-md
            "0 4px 20px rgba(0, 0, 0, .45)", // --shadow-lg
            "0 12px 28px rgba(0, 0, 0, .55)", // --shadow-drag
            "#f5e6d3", // --bg-tooltip
            "#2b1f1a", // --text-tooltip
        }},
        {QLatin1StringView("sunburst"), {
            "#fff4e0", // --bg-primary
            "#ffe8c0", // --bg-secondary
            "#fffbf0", // --bg-card
            "#ffeccc", // --bg-hover
            "#ffe0a8", // --bg-active
            "#ffb84d", // --border-primary
            "#ff9f1a", // --border-secondary
            "#ff8c00", // --border-active
            nullptr, // --border-red
            "#4a2800", // --text-primary
            "#6b3d00", // --text-secondary
            "#8c5200", // --text-tertiary
            "#ad6700", // --text-muted
            nullptr, // --text-red
            "#ff8c00", // --accent-primary
            "#e67700", // --accent-primary-dark
            "#ff6b00", // --accent-blue
            "#ff4500", // --accent-red
            "#fff0e6", // --accent-red-bg
            "color-mix(in srgb, #ff4500 15%, var(--bg-card))", // --bg-red
            "0 1px 2px rgba(255, 140, 0, .15)", // --shadow-sm
            "0 2px 8px rgba(255, 140, 0, .25)", // --shadow-md
            "0 4px 20px rgba(255, 140, 0, .35)", // --shadow-lg
            "0 12px 28px rgba(255, 140, 0, .45)", // --shadow-drag
            "#4a2800", // --bg-tooltip
            "#fffbf0", // --text-tooltip
        }},
        {QLatin1StringView("dim-smalt"), {
            "#1a1d2e", // --bg-primary
            "#252a3f", // --bg-secondary
            "#252a3f", // --bg-card
            "#2f3548", // --bg-hover
            "rgba(96, 165, 250, .1)", // --bg-active
            "#3d4458", // --border-primary
            "#4d5468", // --border-secondary
            "#60a5fa", // --border-active
            nullptr, // --border-red
            "#e0e7ff", // --text-primary
            "#c7d2fe", // --text-secondary
            "#a5b4fc", // --text-tertiary
            "#818cf8", // --text-muted
            nullptr, // --text-red
            "#60a5fa", // --accent-primary
            "#3b82f6", // --accent-primary-dark
            "#60a5fa", // --accent-blue
            "#f87171", // --accent-red
            "#3d1f1f", // --accent-red-bg
            "color-mix(in srgb, #f87171 20%, var(--bg-card))", // --bg-red
            "0 1px 2px rgba(96, 165, 250, .15)", // --shadow-sm
            "0 2px 8px rgba(96, 165, 250, .2)", // --shadow-md
            "0 4px 20px rgba(96, 165, 250, .25)", // --shadow-lg
            "0 12px 28px rgba(96, 165, 250, .35)", // --shadow-drag
            "#e0e7ff", // --bg-tooltip
            "#1a1d2e", // --text-tooltip
        }},
        {QLatin1StringView("ale"), {
            "#1a0f08", // --bg-primary
            "#2d1810", // --bg-secondary
            "#2d1810", // --bg-card
            "#3d2418", // --bg-hover
            "rgba(255, 140, 0, .15)", // --bg-active
            "#4d3420", // --border-primary
            "#6d4830", // --border-secondary
            "#ff8c00", // --border-active
            nullptr, // --border-red
            "#ffecd9", // --text-primary
            "#ffd9b3", // --text-secondary
            "#ffb366", // --text-tertiary
            "#ff9933", // --text-muted
            nullptr, // --text-red
            "#ff8c00", // --accent-primary
            "#e67700", // --accent-primary-dark
            "#ff9f1a", // --accent-blue
            "#ff6b00", // --accent-red
            "#3d1f0a", // --accent-red-bg
            "color-mix(in srgb, #ff6b00 20%, var(--bg-card))", // --bg-red
            "0 1px 2px rgba(255, 140, 0, .2)", // --shadow-sm
            "0 2px 8px rgba(255, 140, 0, .3)", // --shadow-md
            "0 4px 20px rgba(255, 140, 0, .4)", // --shadow-lg
            "0 12px 28px rgba(255, 140, 0, .5)", // --shadow-drag
            "#ffecd9", // --bg-tooltip
            "#1a0f08", // --text-tooltip
        }},    }};
    return table;
}

const PaletteValues *find(const QString &palette)
{
    for (const auto &[name, values] : palettes()) {
        if (name == palette)
            return &values;
    }
    return nullptr;
}

} // namespace

bool hasPalette(const QString &palette)
{
    return find(palette) != nullptr;
}

QString paletteValue(const QString &palette, ThemeVariable variable)
{
    const PaletteValues *values = find(palette);
    const char *text = values ? (*values)[size_t(variable)] : nullptr;
    if (!text)
        text = palettes().front().second[size_t(variable)];
    return QString::fromLatin1(text);
}

} // namespace tarvexa
