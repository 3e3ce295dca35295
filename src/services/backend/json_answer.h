#pragma once

#include "services/backend/http_response.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tarvexa {

// Reading a service's answer. Each failure throws ServiceError with a message that names the
// request (context, e.g. "GET /teams") and what was wrong, never the body itself, which may hold
// secrets.
QJsonValue parseAnswer(const HttpResponse &response, const QString &context);

// What a refused request says to a person: the answer's `detail` text when it has one, made fit
// for a label (one line, capped: the text is the peer's, and a label lays out all it gets),
// else the fallback.
QString failureDetail(const QJsonValue &answer, const QString &fallback);

// The answer must be an object.
QJsonObject answerObject(const QJsonValue &answer, const QString &context);

// Typed field reads: a missing field yields the fallback, a field of the wrong type throws.
QString textField(const QJsonObject &object, QLatin1StringView key, const QString &context,
                  const QString &fallback = {});
bool boolField(const QJsonObject &object, QLatin1StringView key, const QString &context,
               bool fallback = false);
qint64 integerField(const QJsonObject &object, QLatin1StringView key, const QString &context,
                    qint64 fallback = 0);
QJsonArray listField(const QJsonObject &object, QLatin1StringView key, const QString &context);
QJsonObject objectField(const QJsonObject &object, QLatin1StringView key, const QString &context);

} // namespace tarvexa
