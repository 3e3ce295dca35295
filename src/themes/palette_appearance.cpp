/*
 * Derives the dark preference from the application palette's window colour, caches it, and signals
 * only when a palette change flips the cached answer.
 */
#include "themes/palette_appearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace tarvexa {

PaletteAppearance::PaletteAppearance(QObject *parent)
    : SystemAppearance(parent)
    , m_prefersDark(paletteIsDark())
{
    // The starting value is read before the filter goes in; later palette changes arrive only as
    // events on the application object.
    if (qApp)
        qApp->installEventFilter(this);
}

bool PaletteAppearance::paletteIsDark()
{
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

bool PaletteAppearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        const bool dark = paletteIsDark();
        if (dark != m_prefersDark) {
            m_prefersDark = dark;
            Q_EMIT prefersDarkChanged();
        }
    }
    return SystemAppearance::eventFilter(watched, event);
}

} // namespace tarvexa
