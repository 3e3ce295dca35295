#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace tarvexa::sandbox::chat_model {

// The scripted model: deterministic rules that read the conversation and the declared functions
// and answer either with one function call or with text (docs/sandbox.md lists the rules). The
// parts come without thought signatures; the service adds them.
QJsonArray scriptedReply(const QJsonObject &request);

} // namespace tarvexa::sandbox::chat_model
