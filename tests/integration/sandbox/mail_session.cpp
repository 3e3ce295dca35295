/*
 * Gives the mail tests short calls into one running sandbox. account creates a user and signs it
 * in, and the backend calls and table reads take the resulting Account and send its token, so they
 * act as that user. Single values such as a mail, a board id or a counter are first-row reads on
 * top of rows. The sandbox is held by reference and must outlive the session.
 */
#include "mail_session.h"

namespace tarvexa::testing {

namespace {
const QString kPassword = QStringLiteral("secret-pass");
}

// If the user can't be created, both fields stay empty. If the sign-in gives no access_token, just
// the token is empty.
Account MailSession::account(const QString &seed)
{
    const QString email = SandboxInstance::uniqueEmail(QStringLiteral("mail"));
    if (m_sandbox.createUser(email, kPassword, seed).isEmpty())
        return {};
    return {email,
            m_sandbox.signIn(email, kPassword).value(QStringLiteral("access_token")).toString().toUtf8()};
}

HttpReply MailSession::post(const Account &who, const QString &path, const QJsonObject &body) const
{
    return httpJson("POST", url(path), body, bearer(who.token));
}

// The query goes into the URL as written, so the caller encodes special characters. Both arguments
// are put in by one arg call, which leaves percent codes inside the query alone.
QJsonArray MailSession::rows(const Account &who, const QString &table, const QString &query) const
{
    Headers headers = bearer(who.token);
    headers.append({"apikey", m_sandbox.anonKey().toUtf8()});
    return httpSend("GET", url(QStringLiteral("/rest/v1/%1?%2").arg(table, query)), {}, headers).jsonArray();
}

// With no matching row, at(0) is undefined and the result is an empty object; boardId gives an
// empty string and counter 0 in the same way.
QJsonObject MailSession::email(const Account &who, const QString &id) const
{
    return rows(who, QStringLiteral("emails"), QStringLiteral("id=eq.") + id).at(0).toObject();
}

QString MailSession::boardId(const Account &who, const QString &slug) const
{
    return rows(who, QStringLiteral("boards"), QStringLiteral("slug=eq.") + slug)
        .at(0)[QStringLiteral("id")]
        .toString();
}

qint64 MailSession::counter(const Account &who, const QString &column) const
{
    return rows(who, QStringLiteral("user_notifications"), QStringLiteral("select=") + column)
        .at(0)[column]
        .toInteger();
}

QJsonObject MailSession::deliver(const QJsonObject &body, int *status)
{
    return m_sandbox.request("POST", QStringLiteral("/__sandbox/deliver"), body, status);
}

HttpReply MailSession::download(const Account &who, const QString &messageId,
                                const QString &attachmentId) const
{
    return httpSend("GET", url(QStringLiteral("/emails/%1/attachments/%2").arg(messageId, attachmentId)), {},
                    bearer(who.token));
}

QJsonObject MailSession::outgoing(const QStringList &to, const QString &subject)
{
    return {{QStringLiteral("to_emails"), QJsonArray::fromStringList(to)},
            {QStringLiteral("subject"), subject},
            {QStringLiteral("body_text"), QStringLiteral("Body of ") + subject}};
}

// Each part opens with "--" and the boundary, and the last delimiter has "--" after it as well:
// boundary b closes with "--b--". The boundary must not occur in a value or file, and the
// request's Content-Type has to name the same one.
QByteArray MailSession::multipartBody(const QByteArray &boundary, const Headers &fields,
                                      const QList<std::tuple<QByteArray, QByteArray, QByteArray>> &files)
{
    QByteArray body;
    for (const auto &[name, value] : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value
                + "\r\n";
    for (const auto &[filename, type, content] : files)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"files\"; filename=\"" + filename
                + "\"\r\nContent-Type: " + type + "\r\n\r\n" + content + "\r\n";
    return body + "--" + boundary + "--\r\n";
}

} // namespace tarvexa::testing
