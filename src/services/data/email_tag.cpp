/*
 * Maps a tag link to and from its table row, reading both ids leniently so numeric ones become
 * text.
 */
#include "services/data/email_tag.h"

#include "services/data/lenient_json.h"

namespace tarvexa::data {

EmailTag EmailTag::fromJson(const QJsonObject &row)
{
    return {lenient::text(row, "email_id"), lenient::text(row, "tag_id")};
}

QJsonObject EmailTag::toJson() const
{
    return {{QStringLiteral("email_id"), emailId}, {QStringLiteral("tag_id"), tagId}};
}

} // namespace tarvexa::data
