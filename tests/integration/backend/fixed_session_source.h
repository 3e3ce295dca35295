#pragma once

#include "services/session_source.h"

// A session source holding one given token, for wire-format tests that need no sign-in.
class FixedSessionSource : public tarvexa::SessionSource
{
public:
    explicit FixedSessionSource(QString token) : m_token(std::move(token)) {}

    QString serviceUrl() const override { return {}; }
    QString anonKey() const override { return {}; }
    std::optional<tarvexa::AuthSession> currentSession() const override
    {
        if (m_token.isEmpty())
            return std::nullopt;
        tarvexa::AuthSession session;
        session.accessToken = m_token;
        return session;
    }
    QCoro::Task<QString> freshAccessToken() override { co_return QString(m_token); }

private:
    QString m_token;
};
