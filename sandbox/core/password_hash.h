#pragma once

#include <QString>

namespace tarvexa::sandbox {

// Salted PBKDF2-HMAC-SHA256, stored as "pbkdf2-sha256$<iterations>$<salt b64>$<hash b64>".
QString hashPassword(const QString &password);
bool verifyPassword(const QString &password, const QString &stored);

} // namespace tarvexa::sandbox
