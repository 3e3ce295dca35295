#pragma once

#include "services/session_source.h"

namespace tarvexa::testing {

// A signed-out session source pointing at a scripted peer: the anon key stands in for tokens.
class FixedSession : public SessionSource
{
    Q_OBJECT
public:
    FixedSession(QString url, QString key)
        : m_url(std::move(url))
        , m_key(std::move(key))
    {
    }
    QString serviceUrl() const override { return m_url; }
    QString anonKey() const override { return m_key; }
    std::optional<AuthSession> currentSession() const override { return std::nullopt; }
    QCoro::Task<QString> freshAccessToken() override { co_return QString(); }

private:
    QString m_url;
    QString m_key;
};

} // namespace tarvexa::testing
