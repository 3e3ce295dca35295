#pragma once

#include "themes/theme_palette.h"
#include "themes/theme_writer.h"
#include "themes/user_id_reader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

class SystemAppearance;

// The one source of colours for every view. Views bind to the palette properties, which share
// one change signal so that a theme switch recolours everything in the same frame, and animate
// colour changes over `transitionDuration`.
//
// There is no global instance: the application creates one store (with the platform's
// appearance from createSystemAppearance), hands it to the root view as an initial property and
// each page declares `required property ThemeStore theme` and passes it on:
//
//     Rectangle {
//         color: theme.bgCard
//         border.color: theme.borderPrimary
//         Behavior on color { ColorAnimation { duration: theme.transitionDuration } }
//     }
class ThemeStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application owns the store and hands it to the views")
    Q_PROPERTY(QString currentTheme READ currentTheme NOTIFY currentThemeChanged)
    Q_PROPERTY(QString appliedTheme READ appliedTheme NOTIFY paletteChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY paletteChanged)
    Q_PROPERTY(int transitionDuration READ transitionDuration CONSTANT)
    Q_PROPERTY(QStringList themeNames READ themeNames CONSTANT)
    Q_PROPERTY(QColor bgPrimary READ bgPrimary NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgSecondary READ bgSecondary NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgCard READ bgCard NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgHover READ bgHover NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgActive READ bgActive NOTIFY paletteChanged)
    Q_PROPERTY(QColor borderPrimary READ borderPrimary NOTIFY paletteChanged)
    Q_PROPERTY(QColor borderSecondary READ borderSecondary NOTIFY paletteChanged)
    Q_PROPERTY(QColor borderActive READ borderActive NOTIFY paletteChanged)
    Q_PROPERTY(QColor borderRed READ borderRed NOTIFY paletteChanged)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY paletteChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY paletteChanged)
    Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY paletteChanged)
    Q_PROPERTY(QColor textMuted READ textMuted NOTIFY paletteChanged)
    Q_PROPERTY(QColor textRed READ textRed NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentPrimary READ accentPrimary NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentPrimaryDark READ accentPrimaryDark NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentBlue READ accentBlue NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentRed READ accentRed NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentRedBg READ accentRedBg NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgRed READ bgRed NOTIFY paletteChanged)
    Q_PROPERTY(ThemeShadow shadowSm READ shadowSm NOTIFY paletteChanged)
    Q_PROPERTY(ThemeShadow shadowMd READ shadowMd NOTIFY paletteChanged)
    Q_PROPERTY(ThemeShadow shadowLg READ shadowLg NOTIFY paletteChanged)
    Q_PROPERTY(ThemeShadow shadowDrag READ shadowDrag NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgTooltip READ bgTooltip NOTIFY paletteChanged)
    Q_PROPERTY(QColor textTooltip READ textTooltip NOTIFY paletteChanged)public:
    // The colour change of a theme switch, in milliseconds.
    static constexpr int kTransitionMs = 200;

    // Without an appearance the system counts as light.
    explicit ThemeStore(SystemAppearance *appearance = nullptr, QObject *parent = nullptr);

    QString currentTheme() const { return m_current; }
    // The palette in effect: never "system".
    QString appliedTheme() const { return m_applied; }
    bool isDark() const;
    int transitionDuration() const { return kTransitionMs; }
    QStringList themeNames() const;

    QColor color(ThemeVariable variable) const { return m_palette.color(variable); }
    ThemeShadow shadow(ThemeVariable variable) const { return m_palette.shadow(variable); }
    // A variable by its css name ("--bg-red"): a colour, a ThemeShadow, or nothing.
    Q_INVOKABLE QVariant value(const QString &cssName) const;

    Q_INVOKABLE void setTheme(const QString &name);
    // Every run starts light, whatever the system prefers.
    Q_INVOKABLE void initTheme();
    // The stored choice of a user; anything outside the list is light.
    Q_INVOKABLE void loadUserTheme(const QString &name);
    // From now on, a change of the system's preference re-applies "system".
    Q_INVOKABLE void watchSystemTheme();

    // A user's pick: applied at once, then stored when the user is known.
    Q_INVOKABLE void chooseTheme(const QString &name, const QString &userId);
    void setThemeWriter(ThemeWriter writer) { m_writer = std::move(writer); }
    // Who the theme page stores the choice for; the application wires it next to the writer.
    void setUserIdReader(UserIdReader reader) { m_userIdReader = std::move(reader); }
    UserIdReader userIdReader() const { return m_userIdReader; }

    QColor bgPrimary() const { return m_palette.color(ThemeVariable::BgPrimary); }
    QColor bgSecondary() const { return m_palette.color(ThemeVariable::BgSecondary); }
    QColor bgCard() const { return m_palette.color(ThemeVariable::BgCard); }
    QColor bgHover() const { return m_palette.color(ThemeVariable::BgHover); }
    QColor bgActive() const { return m_palette.color(ThemeVariable::BgActive); }
    QColor borderPrimary() const { return m_palette.color(ThemeVariable::BorderPrimary); }
    QColor borderSecondary() const { return m_palette.color(ThemeVariable::BorderSecondary); }
    QColor borderActive() const { return m_palette.color(ThemeVariable::BorderActive); }
    QColor borderRed() const { return m_palette.color(ThemeVariable::BorderRed); }
    QColor textPrimary() const { return m_palette.color(ThemeVariable::TextPrimary); }
    QColor textSecondary() const { return m_palette.color(ThemeVariable::TextSecondary); }
    QColor textTertiary() const { return m_palette.color(ThemeVariable::TextTertiary); }
    QColor textMuted() const { return m_palette.color(ThemeVariable::TextMuted); }
    QColor textRed() const { return m_palette.color(ThemeVariable::TextRed); }
    QColor accentPrimary() const { return m_palette.color(ThemeVariable::AccentPrimary); }
    QColor accentPrimaryDark() const { return m_palette.color(ThemeVariable::AccentPrimaryDark); }
    QColor accentBlue() const { return m_palette.color(ThemeVariable::AccentBlue); }
    QColor accentRed() const { return m_palette.color(ThemeVariable::AccentRed); }
    QColor accentRedBg() const { return m_palette.color(ThemeVariable::AccentRedBg); }
    QColor bgRed() const { return m_palette.color(ThemeVariable::BgRed); }
    ThemeShadow shadowSm() const { return m_palette.shadow(ThemeVariable::ShadowSm); }
    ThemeShadow shadowMd() const { return m_palette.shadow(ThemeVariable::ShadowMd); }
    ThemeShadow shadowLg() const { return m_palette.shadow(ThemeVariable::ShadowLg); }
    ThemeShadow shadowDrag() const { return m_palette.shadow(ThemeVariable::ShadowDrag); }
    QColor bgTooltip() const { return m_palette.color(ThemeVariable::BgTooltip); }
    QColor textTooltip() const { return m_palette.color(ThemeVariable::TextTooltip); }
Q_SIGNALS:
    void currentThemeChanged();
    void paletteChanged();

private:
    void apply();
    void onSystemAppearanceChanged();

    QPointer<SystemAppearance> m_appearance;
    QString m_current;
    QString m_applied;
    ThemePalette m_palette;
    ThemeWriter m_writer;
    UserIdReader m_userIdReader;
};

} // namespace tarvexa
