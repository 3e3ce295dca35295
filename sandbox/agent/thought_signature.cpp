/*
 * Issues and checks self-contained signatures, so nothing has to be stored between sign and
 * verify. Both compute the same keyed MAC, and verify takes the nonce back out of the signature
 * itself.
 */
#include "agent/thought_signature.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace tarvexa::sandbox {

namespace {
// Must stay a multiple of 4, because sign fills the nonce in 32-bit words: 24 / 4 = 6.
constexpr int kNonceBytes = 24;
// SHA-256 gives 32 bytes, of which mac keeps the first 24. Nonce and MAC make 48 bytes, or 64
// Base64 characters without padding.
constexpr int kMacBytes = 24;
} // namespace

QByteArray ThoughtSignature::mac(const QByteArray &nonce, const QString &functionName) const
{
    QMessageAuthenticationCode code(QCryptographicHash::Sha256, m_key);
    code.addData(nonce);
    code.addData(functionName.toUtf8());
    return code.result().left(kMacBytes);
}

QString ThoughtSignature::sign(const QString &functionName) const
{
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(nonce.data()), kNonceBytes / 4);
    return QString::fromLatin1((nonce + mac(nonce, functionName)).toBase64());
}

bool ThoughtSignature::verify(const QString &signature, const QString &functionName) const
{
    const auto result = QByteArray::fromBase64Encoding(signature.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray decoded = result.decoded;
    // The exact length also keeps the at() calls in the loop below within range.
    if (!result || decoded.size() != kNonceBytes + kMacBytes)
        return false;
    const QByteArray given = decoded.mid(kNonceBytes);
    const QByteArray expected = mac(decoded.left(kNonceBytes), functionName);
    // Constant-time compare: a signature is a credential of sorts.
    unsigned char diff = 0;
    for (int i = 0; i < kMacBytes; ++i)
        diff |= static_cast<unsigned char>(given.at(i) ^ expected.at(i));
    return diff == 0;
}

} // namespace tarvexa::sandbox
