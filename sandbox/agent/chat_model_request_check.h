#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tarvexa::sandbox {

class ThoughtSignature;

namespace chat_model {

// A field of a request object under its JSON name or its proto field name ("functionCall" or
// "function_call"); the service takes both.
QJsonValue field(const QJsonObject &object, const QString &camelName);

// What the service refuses with 400 INVALID_ARGUMENT before any model runs: fields it does not
// know, function declarations whose parameters are not an OBJECT schema of known schema fields,
// a function call turn not followed by its responses (same count, same names), and a function
// call part whose thought signature is missing or not the one it was sent with. Empty when the
// request is acceptable, else the error message.
QString checkRequest(const QJsonObject &request, const ThoughtSignature &signatures);

} // namespace chat_model
} // namespace tarvexa::sandbox
