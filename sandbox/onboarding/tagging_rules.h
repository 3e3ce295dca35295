#pragma once

#include <QJsonObject>
#include <QStringList>

namespace tarvexa::sandbox {

// The names of the system tags that the backend's first tagging gives an e-mail, chosen by its
// sender and by keywords of its subject and snippet. An e-mail no rule matches gets "Follow-up":
// the user marked it as still needing action.
QStringList tagNamesFor(const QJsonObject &email);

} // namespace tarvexa::sandbox
