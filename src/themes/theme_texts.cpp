/*
 * Looks up the English wording of the theme page in one fixed table. Each theme has a pair of keys
 * there, a name such as "themes.sand" and a description under the same key with "Desc" added, next
 * to the title and description of the page itself. The lookup has no failure result, so a caller
 * can show whatever comes back.
 */
#include "themes/theme_texts.h"

#include <QHash>

namespace tarvexa {

QString englishThemeText(const QString &key)
{
    // Built on the first call and shared by later ones; the language runs that build once even
    // when threads arrive together.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("themes.title"), QStringLiteral("Themes")},
        {QStringLiteral("themes.description"), QStringLiteral("Customize the appearance of your inbox")},
        {QStringLiteral("themes.light"), QStringLiteral("Light")},
        {QStringLiteral("themes.lightDesc"), QStringLiteral("Clean and bright interface")},
        {QStringLiteral("themes.dark"), QStringLiteral("Dark")},
        {QStringLiteral("themes.darkDesc"), QStringLiteral("Easy on the eyes in low light")},
        {QStringLiteral("themes.system"), QStringLiteral("System")},
        {QStringLiteral("themes.systemDesc"), QStringLiteral("Automatically match your system preferences")},
        {QStringLiteral("themes.sand"), QStringLiteral("Sand")},
        {QStringLiteral("themes.sandDesc"), QStringLiteral("Warm neutral tones")},
        {QStringLiteral("themes.vermillion"), QStringLiteral("Vermillion")},
        {QStringLiteral("themes.vermillionDesc"), QStringLiteral("Bold red on deep dark")},
        {QStringLiteral("themes.coral"), QStringLiteral("Coral")},
        {QStringLiteral("themes.coralDesc"), QStringLiteral("Soft and warm pink")},
        {QStringLiteral("themes.pale"), QStringLiteral("Pale")},
        {QStringLiteral("themes.paleDesc"), QStringLiteral("Muted and minimal")},
        {QStringLiteral("themes.lagoon"), QStringLiteral("Lagoon")},
        {QStringLiteral("themes.lagoonDesc"), QStringLiteral("Calm teal waters")},
        {QStringLiteral("themes.mocha"), QStringLiteral("Mocha")},
        {QStringLiteral("themes.mochaDesc"), QStringLiteral("Rich coffee browns")},
        {QStringLiteral("themes.sunburst"), QStringLiteral("Sunburst")},
        {QStringLiteral("themes.sunburstDesc"), QStringLiteral("Bright and energetic orange")},
        {QStringLiteral("themes.dimSmalt"), QStringLiteral("Dim Smalt")},
        {QStringLiteral("themes.dimSmaltDesc"), QStringLiteral("Deep blue for focus")},
        {QStringLiteral("themes.ale"), QStringLiteral("Ale")},
        {QStringLiteral("themes.aleDesc"), QStringLiteral("Amber glow in the dark")},
    };
    // The key doubles as the default value: "themes.dark" gives "Dark", while a key without an
    // entry, say "themes.other", gives "themes.other".
    return texts.value(key, key);
}

} // namespace tarvexa
