/*
 * Looks up an icon's SVG path data by name in a fixed table, so the view can stroke it in its own
 * colour and size.
 */
#include "settings/line_icons.h"

#include <QHash>

namespace tarvexa {

QString LineIcons::path(const QString &name)
{
    // Built on the first call and shared by later ones. Capital letters take absolute points and
    // small ones relative steps: "M9 6l6 6l-6 6" runs from (9,6) to (15,12) to (9,18). Circles are
    // two half arcs, because an arc that ends where it starts is not drawn. "h.01" is a tiny line
    // that appears as a dot when stroked with round caps.
    static const QHash<QString, QString> paths = {
        {QStringLiteral("gear"),
         QStringLiteral("M12 9a3 3 0 1 0 0 6a3 3 0 1 0 0-6z M12 5a7 7 0 1 0 0 14a7 7 0 1 0 0-14z "
                        "M12 2v3 M12 19v3 M2 12h3 M19 12h3 M4.9 4.9l2.1 2.1 M17 17l2.1 2.1 "
                        "M4.9 19.1l2.1-2.1 M17 7l2.1-2.1")},
        {QStringLiteral("squares"),
         QStringLiteral("M4 4h6v6H4z M14 4h6v6h-6z M4 14h6v6H4z M14 14h6v6h-6z")},
        {QStringLiteral("tag"),
         QStringLiteral("M3 4v7l10 10l8-8L11 3H4a1 1 0 0 0-1 1z M7.5 7.5h.01")},
        {QStringLiteral("speech"),
         QStringLiteral("M4 5h16v11H10l-5 4v-4H4z M8.5 10.5h.01 M12 10.5h.01 M15.5 10.5h.01")},
        {QStringLiteral("people"),
         QStringLiteral("M9 4a3.5 3.5 0 1 0 0 7a3.5 3.5 0 1 0 0-7z M2.5 20c0-3.6 2.9-6 6.5-6s6.5 2.4 6.5 6 "
                        "M16 4.3a3.5 3.5 0 0 1 0 6.4 M18 14.5c2 .6 3.5 2.6 3.5 5.5")},
        {QStringLiteral("sun"),
         QStringLiteral("M12 8a4 4 0 1 0 0 8a4 4 0 1 0 0-8z M12 2v2 M12 20v2 M4.9 4.9l1.4 1.4 "
                        "M17.7 17.7l1.4 1.4 M2 12h2 M20 12h2 M6.3 17.7l-1.4 1.4 M19.1 4.9l-1.4 1.4")},
        {QStringLiteral("external"),
         QStringLiteral("M14 4h6v6 M20 4l-9 9 M18 14v5a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1h5")},
        {QStringLiteral("bolt"), QStringLiteral("M13 2L4 14h7l-1 8l9-12h-7z")},
        {QStringLiteral("exit"),
         QStringLiteral("M9 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h4 M16 17l5-5l-5-5 M21 12H9")},
        {QStringLiteral("arrowLeft"), QStringLiteral("M19 12H5 M12 19l-7-7l7-7")},
        {QStringLiteral("alert"),
         QStringLiteral("M12 3a9 9 0 1 0 0 18a9 9 0 1 0 0-18z M12 8v4 M12 16h.01")},
        {QStringLiteral("chevronRight"), QStringLiteral("M9 6l6 6l-6 6")},
    };
    // value() returns an empty string for an unknown name and adds nothing to the table.
    return paths.value(name);
}

} // namespace tarvexa
