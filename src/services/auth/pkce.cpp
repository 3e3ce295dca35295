/*
 * Makes the random tokens and the challenge for a browser sign-in, all as unpadded base64url text.
 */
#include "services/auth/pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace tarvexa::pkce {

namespace {

constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// The buffer is filled in 4-byte words, so bytes must be a multiple of 4: 32 gives 8 words and 43
// characters.
QString randomToken(int bytes)
{
    QByteArray buffer(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(buffer.data()), bytes / 4);
    return QString::fromLatin1(buffer.toBase64(base64url));
}

} // namespace

QString generateVerifier()
{
    // 64 random bytes give 86 characters, inside the 43..128 the standard allows.
    return randomToken(64);
}

QString challengeS256(const QString &verifier)
{
    // Hashes the verifier's characters, not the random bytes behind them.
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(base64url));
}

QString generateState()
{
    return randomToken(32);
}

} // namespace tarvexa::pkce
