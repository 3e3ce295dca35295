#pragma once

#include <QString>

namespace tarvexa {

// The English texts of the theme page's catalog keys, for a page shown without a catalog.
// Unknown keys come back as the key itself, as the catalog shows them.
QString englishThemeText(const QString &key);

} // namespace tarvexa
