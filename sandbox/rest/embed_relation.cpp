/*
 * Finds the foreign key that links a parent table to an embedded one, collecting candidates from
 * both tables and throwing unless exactly one remains.
 */
#include "rest/embed_relation.h"

#include "rest/rest_error.h"
#include "rest/select_list.h"

namespace tarvexa::sandbox {

EmbedRelation EmbedRelation::resolve(const TableCatalog &catalog, const TableInfo &parent, const SelectEmbed &embed)
{
    const TableInfo *target = catalog.table(embed.relation);
    if (!target || !target->exposed)
        throw RestError::missingRelationship(parent.name, embed.relation);

    // An empty hint accepts every key; otherwise it must equal the key's name or its referencing
    // column.
    const auto hinted = [&](const ForeignKey &key) {
        return embed.hint.isEmpty() || embed.hint == key.name || embed.hint == key.column;
    };
    QList<EmbedRelation> candidates;
    // With orders.customer_id referring to customers.id, embedding customers in orders joins
    // customer_id to id and gives one object. Embedding orders in customers is found by the second
    // loop, which swaps the columns and gives an array.
    for (const ForeignKey &key : parent.foreignKeys) {
        if (key.refTable == target->name && hinted(key))
            candidates.append({target, key.column, key.refColumn, true});
    }
    for (const ForeignKey &key : target->foreignKeys) {
        if (key.refTable == parent.name && hinted(key))
            candidates.append({target, key.refColumn, key.column, false});
    }
    if (candidates.isEmpty())
        throw RestError::missingRelationship(parent.name, embed.relation);
    if (candidates.size() > 1) {
        RestError error{300, QStringLiteral("PGRST201"),
                        QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'")
                            .arg(parent.name, embed.relation),
                        {},
                        QStringLiteral("Try changing '%1' to one of the foreign key names").arg(embed.relation)};
        throw error;
    }
    return candidates.first();
}

} // namespace tarvexa::sandbox
