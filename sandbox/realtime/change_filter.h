#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvexa::sandbox {

// The `filter` of a postgres_changes binding: `column=op.value` with eq, neq, lt, lte, gt, gte
// or in. It travels inside JSON, so it is not URL-decoded.
struct ChangeFilter
{
    enum class Op { Eq, Neq, Lt, Lte, Gt, Gte, In };

    QString column;
    Op op = Op::Eq;
    QString value;
    QStringList values;

    // nullopt with a reason for text the service would refuse.
    static std::optional<ChangeFilter> parse(const QString &text, QString *reason);

    // A record that lacks the column never matches (DELETE old records hold only the key).
    bool matches(const QJsonObject &record) const;
};

} // namespace tarvexa::sandbox
