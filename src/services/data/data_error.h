#pragma once

#include <QString>

#include <stdexcept>

class QByteArray;

namespace tarvexa::data {

// A failed table request, carrying the database's four-key error so that callers can branch
// on the code (23505, PGRST116, …) rather than on wording that changes between versions.
class DataError : public std::runtime_error
{
public:
    // Codes of failures the client detects itself; lower-case words cannot collide with the
    // database's SQLSTATE and PGRST codes.
    static constexpr auto kNetworkCode = "network";
    static constexpr auto kInvalidResponseCode = "invalid_response";
    static constexpr auto kResponseTooLargeCode = "response_too_large";
    static constexpr auto kTimeoutCode = "timeout";
    static constexpr auto kNotAuthenticatedCode = "not_authenticated";
    static constexpr auto kNoRowsCode = "PGRST116";
    static constexpr auto kDuplicateKeyCode = "23505";

    explicit DataError(const QString &message, const QString &code = {}, const QString &details = {},
                       const QString &hint = {}, int status = 0);

    // Reads an error body; a body that is not the JSON object the service promises still
    // yields an error that names the HTTP status.
    static DataError fromResponse(int status, const QByteArray &body);

    const QString &message() const { return m_message; }
    const QString &code() const { return m_code; }
    const QString &details() const { return m_details; }
    const QString &hint() const { return m_hint; }
    int status() const { return m_status; }

    // A single-row read that found zero or several rows.
    bool isNoRows() const { return m_code == QLatin1String(kNoRowsCode); }
    bool isDuplicateKey() const { return m_code == QLatin1String(kDuplicateKeyCode); }
    // 401 for an expired token: PGRST303 on current servers, PGRST301 with that text on older.
    bool isExpiredToken() const
    {
        return m_status == 401
               && (m_code == QLatin1String("PGRST303")
                   || (m_code == QLatin1String("PGRST301") && m_message.contains(QLatin1String("expired"), Qt::CaseInsensitive)));
    }

private:
    QString m_message;
    QString m_code;
    QString m_details;
    QString m_hint;
    int m_status = 0;
};

} // namespace tarvexa::data
