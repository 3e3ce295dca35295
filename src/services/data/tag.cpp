/*
 * Turns one `tags` row into a Tag through the lenient readers and keeps the whole row in `raw`
 * beside the typed fields.
 */
#include "services/data/tag.h"

#include "services/data/lenient_json.h"

namespace tarvexa::data {

Tag Tag::fromJson(const QJsonObject &row)
{
    using namespace lenient;
    Tag t;
    t.id = text(row, "id");
    t.name = text(row, "name");
    t.color = text(row, "color");
    t.description = text(row, "description");
    t.userId = text(row, "user_id");
    t.isSystemTag = flag(row, "is_system_tag");
    t.raw = row;
    return t;
}

} // namespace tarvexa::data
