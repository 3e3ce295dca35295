/*
 * Checks stored colour text before it is drawn and finds its place in one fixed table of swatches.
 */
#include "settings_color_palette.h"

#include <QColor>

namespace tarvexa {

const QStringList &SettingsColorPalette::colors()
{
    static const QStringList table{
        QStringLiteral("#EF4444"), QStringLiteral("#F97316"), QStringLiteral("#F59E0B"),
        QStringLiteral("#EAB308"), QStringLiteral("#84CC16"), QStringLiteral("#22C55E"),
        QStringLiteral("#10B981"), QStringLiteral("#14B8A6"), QStringLiteral("#06B6D4"),
        QStringLiteral("#0EA5E9"), QStringLiteral("#3B82F6"), QStringLiteral("#6366F1"),
        QStringLiteral("#8B5CF6"), QStringLiteral("#A855F7"), QStringLiteral("#D946EF"),
        QStringLiteral("#EC4899"), QStringLiteral("#F43F5E"), QStringLiteral("#FB7185"),
        QStringLiteral("#38BDF8"), QStringLiteral("#4ADE80"), QStringLiteral("#FACC15"),
        QStringLiteral("#2DD4BF"), QStringLiteral("#818CF8"), QStringLiteral("#C084FC"),
    };
    return table;
}

// Surrounding spaces are dropped, but the text is otherwise returned as given, so "red" passes
// through though it is not a swatch.
QString SettingsColorPalette::displayColor(const QString &color)
{
    const QString trimmed = color.trimmed();
    return !trimmed.isEmpty() && QColor::isValidColor(trimmed) ? trimmed : fallbackColor();
}

// Upper-casing the input works because every table entry is upper case: " #ef4444 " becomes
// "#EF4444", index 0.
int SettingsColorPalette::indexOf(const QString &color)
{
    return colors().indexOf(color.trimmed().toUpper());
}

} // namespace tarvexa
