#pragma once

#include "services/data/email.h"

#include <QString>

#include <optional>

namespace tarvexa::data {

// A message's membership in a suggestion (table `suggestion_emails`), with the joined whole
// `emails` row when the read asked for it.
struct SuggestionEmail
{
    QString suggestionId;
    QString emailId;
    bool isExcluded = false;
    std::optional<Email> email;

    static SuggestionEmail fromJson(const QJsonObject &row);
};

} // namespace tarvexa::data
