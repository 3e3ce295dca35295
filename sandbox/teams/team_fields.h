#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tarvexa::sandbox {

// The writable fields of a team: its name and the seven company fields.
const QStringList &teamCompanyFields();

// The columns a create or update body asks to write, checked (422 TeamError otherwise): texts
// trimmed, an empty or null company field written as null (cleared), the name never empty, an
// invoice address that is an address. `requireName` for a create. Unknown keys are ignored.
QJsonObject teamChanges(const QJsonObject &body, bool requireName);

// A plausible e-mail address: something, "@", a domain with a dot, no spaces.
bool isEmailAddress(const QString &text);

} // namespace tarvexa::sandbox
