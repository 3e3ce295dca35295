#pragma once

#include "fixtures/sandbox_instance.h"
#include "sandbox_http.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <tuple>

namespace tarvexa::testing {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// A signed-in sandbox user, as the backend and the table REST interface see it.
struct Account
{
    QString email;
    QByteArray token;
};

// The mail tests' way into one running sandbox: users, backend calls and table reads.
class MailSession
{
public:
    explicit MailSession(SandboxInstance &sandbox)
        : m_sandbox(sandbox)
    {
    }

    QUrl url(const QString &path) const { return QUrl(m_sandbox.backendUrl() + path); }
    static Headers bearer(const QByteArray &token) { return {{"Authorization", "Bearer " + token}}; }

    // A new user with the given mailbox seed, signed in; empty on failure.
    Account account(const QString &seed = QStringLiteral("empty"));
    HttpReply post(const Account &who, const QString &path, const QJsonObject &body) const;
    // Rows of a table through /rest/v1 as the user sees them; `query` is PostgREST's.
    QJsonArray rows(const Account &who, const QString &table, const QString &query) const;
    QJsonObject email(const Account &who, const QString &id) const;
    QString boardId(const Account &who, const QString &slug) const;
    qint64 counter(const Account &who, const QString &column = QStringLiteral("emails_version")) const;
    // POST /__sandbox/deliver.
    QJsonObject deliver(const QJsonObject &body, int *status = nullptr);
    // GET /emails/{message}/attachments/{attachment}.
    HttpReply download(const Account &who, const QString &messageId, const QString &attachmentId) const;

    // A body for /emails/send to `to`.
    static QJsonObject outgoing(const QStringList &to, const QString &subject = QStringLiteral("Hello"));
    // A multipart/form-data body with text fields and `files` parts (file name, type, bytes).
    static QByteArray multipartBody(const QByteArray &boundary, const Headers &fields,
                                    const QList<std::tuple<QByteArray, QByteArray, QByteArray>> &files);

private:
    SandboxInstance &m_sandbox;
};

} // namespace tarvexa::testing
