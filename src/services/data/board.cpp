/*
 * Builds a board record from one table row, reading each known column through the lenient helpers.
 */
#include "services/data/board.h"

#include "services/data/lenient_json.h"

namespace tarvexa::data {

Board Board::fromJson(const QJsonObject &row)
{
    using namespace lenient;
    Board b;
    b.id = text(row, "id");
    b.name = text(row, "name");
    b.slug = text(row, "slug");
    b.color = text(row, "color");
    b.description = text(row, "description");
    b.displayOrder = integer(row, "display_order");
    b.isDefault = flag(row, "is_default");
    b.isPreprocessing = flag(row, "is_preprocessing");
    b.isHidden = flag(row, "is_hidden");
    b.userId = text(row, "user_id");
    // The whole row is kept beside the typed fields, so columns without a field of their own stay
    // reachable.
    b.raw = row;
    return b;
}

} // namespace tarvexa::data
