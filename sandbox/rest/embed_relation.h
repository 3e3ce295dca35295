#pragma once

#include "core/table_catalog.h"

namespace tarvexa::sandbox {

struct SelectEmbed;

// How an embedded resource hangs off its parent, found through the catalog's foreign keys.
struct EmbedRelation
{
    const TableInfo *target = nullptr;
    QString parentColumn;   // parent's join column
    QString targetColumn;   // target's join column
    bool toOne = false;     // many-to-one: an object or null; otherwise an array

    // Throws RestError PGRST200 (no relationship) or PGRST201 (ambiguous without a hint).
    static EmbedRelation resolve(const TableCatalog &catalog, const TableInfo &parent, const SelectEmbed &embed);
};

} // namespace tarvexa::sandbox
