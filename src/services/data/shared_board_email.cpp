/*
 * Builds a SharedBoardEmail from a JSON row by passing each column name to lenient::text.
 */
#include "services/data/shared_board_email.h"

#include "services/data/lenient_json.h"

namespace tarvexa::data {

SharedBoardEmail SharedBoardEmail::fromJson(const QJsonObject &row)
{
    return {lenient::text(row, "shared_board_id"), lenient::text(row, "email_id")};
}

} // namespace tarvexa::data
