#pragma once

#include <QVariantList>

namespace tarvexa {

class MessageCatalog;

// Options of the preference dropdowns, each a map with "value" and "label".
namespace preference_options {

// "en" English, "sv" Svenska: fixed labels, the same in every language.
QVariantList languages();
// The 14 time zones, "auto" first (its label in the catalog's language).
QVariantList timeZones(const MessageCatalog *catalog);
// 24- and 12-hour with an example time; the words follow the catalog's language.
QVariantList timeFormats(const MessageCatalog *catalog);

} // namespace preference_options

} // namespace tarvexa
