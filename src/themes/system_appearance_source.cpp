/*
 * Picks the appearance source at compile time; the caller gets a new object owned by the given
 * parent, if there is one.
 */
#include "themes/system_appearance_source.h"

#include "themes/palette_appearance.h"

#if defined(Q_OS_LINUX)
#include "themes/portal_appearance.h"
#endif

namespace tarvexa {

SystemAppearance *createSystemAppearance(QObject *parent)
{
#if defined(Q_OS_LINUX)
    return new PortalAppearance(parent);
#else
    return new PaletteAppearance(parent);
#endif
}

} // namespace tarvexa
