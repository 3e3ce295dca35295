#pragma once

#include "services/session_source.h"

#include <QStringList>

namespace tarvexa::testing {

// Hands out the given access tokens in order (the last one repeats), to put a stale token in
// front of the table client the way a sleeping laptop would.
class ScriptedTokens : public SessionSource
{
    Q_OBJECT
public:
    ScriptedTokens(QString url, QString key, QStringList tokens)
        : m_url(std::move(url))
        , m_key(std::move(key))
        , m_tokens(std::move(tokens))
    {
    }
    QString serviceUrl() const override { return m_url; }
    QString anonKey() const override { return m_key; }
    std::optional<AuthSession> currentSession() const override { return std::nullopt; }
    QCoro::Task<QString> freshAccessToken() override
    {
        const QString token = m_tokens.value(qMin(m_handedOut, int(m_tokens.size()) - 1));
        ++m_handedOut;
        co_return token;
    }
    int handedOut() const { return m_handedOut; }

private:
    QString m_url;
    QString m_key;
    QStringList m_tokens;
    int m_handedOut = 0;
};

} // namespace tarvexa::testing
