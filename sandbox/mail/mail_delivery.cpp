#include "mail/mail_delivery.h"

#include "core/change_feed.h"
#include "core/http_util.h"
#include "core/sandbox_context.h"
#include "core/sandbox_database.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUuid>

namespace tarvexa::sandbox {

namespace {

// The length the mail sync keeps for card previews.
constexpr qsizetype kSnippetLength = 140;

QString snippetOf(const QString &text)
{
    const QString flat = text.simplified();
    return flat.length() > kSnippetLength ? flat.left(kSnippetLength - 3) + QStringLiteral("...") : flat;
}

// Absent is allowed where a default exists; present with another type never is.
QString textField(const QJsonObject &body, const QString &key, bool required)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            throw DeliveryError(400, QStringLiteral("%1 is required").arg(key));
        return {};
    }
    if (!value.isString())
        throw DeliveryError(400, QStringLiteral("%1 must be a string").arg(key));
    const QString text = value.toString();
    if (required && text.trimmed().isEmpty())
        throw DeliveryError(400, QStringLiteral("%1 must not be empty").arg(key));
    return text;
}

QString iso(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace

IncomingMail IncomingMail::fromJson(const QJsonObject &body)
{
    IncomingMail mail;
    mail.userEmail = textField(body, QStringLiteral("email"), true).trimmed().toLower();
    mail.fromEmail = textField(body, QStringLiteral("from_email"), true).trimmed();
    if (!mail.fromEmail.contains(QLatin1Char('@')))
        throw DeliveryError(400, QStringLiteral("from_email must be an address"));
    mail.fromName = textField(body, QStringLiteral("from_name"), false);
    mail.subject = textField(body, QStringLiteral("subject"), false);
    mail.bodyText = textField(body, QStringLiteral("body_text"), false);
    mail.threadId = textField(body, QStringLiteral("thread_id"), false).trimmed();
    return mail;
}

DeliveredMail deliverMail(SandboxContext &context, const IncomingMail &mail, qint64 nowMs)
{
    SandboxDatabase &db = *context.database;
    const auto user = db.selectOne(QStringLiteral("users"), QStringLiteral("email = ?"), {mail.userEmail});
    if (!user)
        throw DeliveryError(404, QStringLiteral("no such user"));
    const auto board = db.selectOne(QStringLiteral("boards"), QStringLiteral("user_id = ? AND slug = ?"),
                                    {mail.userEmail, QStringLiteral("new")});
    if (!board)
        throw DeliveryError(409, QStringLiteral("the user has no \"new\" board"));

    const QString hex = QStringLiteral("0123456789abcdef");
    DeliveredMail out;
    out.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    out.threadId = mail.threadId.isEmpty() ? http::randomToken(16, hex) : mail.threadId;
    const QString provider = user->value(QStringLiteral("mail_provider")).toString();

    const QJsonObject row{
        {QStringLiteral("id"), out.id},
        {QStringLiteral("provider_message_id"), http::randomToken(16, hex)},
        {QStringLiteral("thread_id"), out.threadId},
        {QStringLiteral("subject"), mail.subject},
        {QStringLiteral("snippet"), snippetOf(mail.bodyText)},
        {QStringLiteral("from_email"), mail.fromEmail},
        {QStringLiteral("from_name"), mail.fromName},
        {QStringLiteral("to_emails"), QJsonArray{mail.userEmail}},
        {QStringLiteral("date"), iso(nowMs)},
        {QStringLiteral("internal_date"), nowMs},
        {QStringLiteral("labels"), QJsonArray{QStringLiteral("INBOX")}},
        {QStringLiteral("is_read_server"), false},
        {QStringLiteral("is_read_internal"), false},
        {QStringLiteral("is_inbox"), true},
        {QStringLiteral("is_draft"), false},
        {QStringLiteral("is_sent"), false},
        {QStringLiteral("created_internal"), false},
        {QStringLiteral("board_id"), board->value(QStringLiteral("id"))},
        {QStringLiteral("user_id"), mail.userEmail},
        {QStringLiteral("provider"), provider.isEmpty() ? QStringLiteral("smtp") : provider},
        {QStringLiteral("body_text"), mail.bodyText},
    };
    Transaction tx(db);
    db.insert(QStringLiteral("emails"), row);
    context.changeFeed->bumpVersion(mail.userEmail, QStringLiteral("emails_version"));
    tx.commit();
    return out;
}

} // namespace tarvexa::sandbox
