#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

namespace tarvexa {

// The executed autopilot actions that concern a conversation: from the activity feed's
// groups, those whose e-mail is in the thread, without triage and without repeats, oldest
// first.
QList<QJsonObject> executionsForThread(const QJsonArray &groups, const QSet<QString> &emailIds);

} // namespace tarvexa
