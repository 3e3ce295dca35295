#pragma once

#include <QString>

namespace tarvexa::data {

// What a channel listens to: row changes of one table, optionally filtered
// ("user_id=eq.someone@example.com"; travels inside JSON, so no URL encoding).
struct ChangeBinding
{
    QString event = QStringLiteral("*");      // INSERT, UPDATE, DELETE or *
    QString schema = QStringLiteral("public");
    QString table;
    QString filter;
};

} // namespace tarvexa::data
