#pragma once

#include <QByteArray>
#include <QString>

namespace tarvexa::sandbox {

// Opaque signatures on the model's answer parts. A thinking model wants every part it sent back
// exactly as it was; these let the sandbox tell an echoed part from an altered one: random bytes
// followed by a MAC over them and the part's function name (empty for text).
class ThoughtSignature
{
public:
    explicit ThoughtSignature(const QByteArray &key) : m_key(key) {}

    QString sign(const QString &functionName) const;
    bool verify(const QString &signature, const QString &functionName) const;

private:
    QByteArray mac(const QByteArray &nonce, const QString &functionName) const;
    QByteArray m_key;
};

} // namespace tarvexa::sandbox
