/*
 * Declares the builders of the chat model's error replies: error() makes the general envelope, and
 * the others call it with a fixed code and status.
 */
#pragma once

#include <QHttpServerResponse>
#include <QJsonArray>
#include <QString>

namespace tarvexa::sandbox::chat_model {

// Google's error envelope: {"error":{"code","message","status"[,"details"]}}.
QHttpServerResponse error(int code, const QString &status, const QString &message, const QJsonArray &details = {});
QHttpServerResponse invalidArgument(const QString &message);
QHttpServerResponse invalidApiKey();
QHttpServerResponse missingApiKey();
QHttpServerResponse modelNotFound(const QString &model);

} // namespace tarvexa::sandbox::chat_model
