#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tarvexa::sandbox {

// Checks tool arguments against the tool's input schema, as a server built on typed models does
// before running a tool: types, required and unknown properties, enums, bounds and `oneOf`.
// Empty when the value fits, else one line naming the first misfit ("email_ids: expected array").
QString checkArguments(const QJsonValue &value, const QJsonObject &schema, const QString &path = {});

} // namespace tarvexa::sandbox
