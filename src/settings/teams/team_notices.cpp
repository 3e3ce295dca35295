/*
 * Keeps an error and a success text side by side, where setting one leaves the other standing, and
 * signals only when a text really changes.
 */
#include "settings/teams/team_notices.h"

#include <exception>

namespace tarvexa {

void TeamNotices::setError(const QString &text)
{
    if (text == m_error)
        return;
    m_error = text;
    Q_EMIT changed();
}

void TeamNotices::setSuccess(const QString &text)
{
    if (text == m_success)
        return;
    m_success = text;
    Q_EMIT changed();
}

void TeamNotices::clearBoth()
{
    if (m_error.isEmpty() && m_success.isEmpty())
        return;
    m_error.clear();
    m_success.clear();
    Q_EMIT changed();
}

QString TeamNotices::messageOf(const std::exception &error, const QString &fallback)
{
    const QString message = QString::fromUtf8(error.what());
    // An exception with an empty message would otherwise set an empty notice.
    return message.isEmpty() ? fallback : message;
}

} // namespace tarvexa
