/*
 * Each call builds a BackendRequest from its arguments, awaits it through the shared client and
 * hands back the answer. Most JSON calls go through strict with their own failure text, while
 * trash and reading time only yield a bool from statusOnly. The multipart send and the attachment
 * download take the raw response and judge its status here. Arguments are taken by value because a
 * coroutine can outlive the caller's variables while it is suspended.
 */
#include "services/backend/emails_api.h"

#include "core/json_util.h"
#include "services/backend/backend_client.h"
#include "services/backend/json_answer.h"
#include "services/backend/service_error.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>

namespace tarvexa {

namespace {

// Shared by the three ways of sending, so that their failures are worded alike.
const QString sendFailed = QStringLiteral("Failed to send email");

// The name is put between the quotes of the header as it stands, so pass only names without quotes
// or line breaks; the calls below use fixed literals.
void addTextPart(QHttpMultiPart *multiPart, const QString &name, const QByteArray &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value);
    multiPart->append(part);
}

// Values are plain text here, so a limit of 5 becomes "5"; encoding is left to the request, whose
// query items are always encoded.
net::QueryItems sendersQuery(const QString &userId, const QString &query, int limit)
{
    return {{QStringLiteral("user_id"), userId},
            {QStringLiteral("query"), query},
            {QStringLiteral("limit"), QString::number(limit)}};
}

// Works on its own copy, so the record keeps the real name: my "new".pdf is sent as my _new_.pdf.
QString quotedFilename(QString name)
{
    // A quote or line break in a file name would end the header field early.
    name.replace(u'"', u'_').replace(u'\r', u'_').replace(u'\n', u'_');
    return name;
}

} // namespace

QCoro::Task<QJsonValue> EmailsApi::search(EmailSearch search)
{
    co_return co_await m_client.strict(BackendRequest::post(QStringLiteral("/emails/search"), search.toJson()),
                                       QStringLiteral("Search failed"));
}

QCoro::Task<QJsonArray> EmailsApi::senders(QString userId, QString query, int limit)
{
    const QString path = QStringLiteral("/emails/senders");
    const net::QueryItems items = sendersQuery(userId, query, limit);
    const QJsonValue answer = co_await m_client.strict(BackendRequest::get(path, items),
                                                       QStringLiteral("Failed to fetch senders"));
    // Names the request in the error that either reader below throws.
    const QString context = QStringLiteral("GET ") + path;
    // A missing or null list comes back as an empty array, while an answer that is no object, or a
    // `senders` that is no list, throws ServiceError.
    co_return listField(answerObject(answer, context), QLatin1String("senders"), context);
}

QCoro::Task<QJsonValue> EmailsApi::send(OutgoingEmail email)
{
    co_return co_await m_client.strict(BackendRequest::post(QStringLiteral("/emails/send"), email.toJson()),
                                       sendFailed);
}

// Sends the same fields as OutgoingEmail::toJson, but as form parts built by hand, so a change to
// the keys there has to be repeated here.
QCoro::Task<QJsonValue> EmailsApi::sendWithAttachments(OutgoingEmail email, QList<AttachmentFile> files)
{
    // A multipart body has to stay alive while it is being uploaded, hence the heap object; it is
    // passed on to postMultipart and not freed in this function.
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // A form part holds bytes, not a list, so the recipients travel as one JSON array written out
    // as text, such as ["a","b"].
    addTextPart(multiPart, QStringLiteral("to_emails"), json::compact(QJsonArray::fromStringList(email.to)));
    addTextPart(multiPart, QStringLiteral("subject"), email.subject.toUtf8());
    addTextPart(multiPart, QStringLiteral("body_text"), email.bodyText.toUtf8());
    if (!email.cc.isEmpty())
        addTextPart(multiPart, QStringLiteral("cc_emails"), json::compact(QJsonArray::fromStringList(email.cc)));
    if (!email.bcc.isEmpty())
        addTextPart(multiPart, QStringLiteral("bcc_emails"), json::compact(QJsonArray::fromStringList(email.bcc)));
    if (email.inReplyToEmailId)
        addTextPart(multiPart, QStringLiteral("in_reply_to_email_id"), email.inReplyToEmailId->toUtf8());
    if (email.threadId)
        addTextPart(multiPart, QStringLiteral("thread_id"), email.threadId->toUtf8());
    if (email.draftId)
        addTextPart(multiPart, QStringLiteral("draft_id"), email.draftId->toUtf8());
    // Each file becomes a part of its own under the same field name, "files"; an empty list adds
    // no part.
    for (const AttachmentFile &file : files) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"files\"; filename=\"%1\"")
                           .arg(quotedFilename(file.filename)));
        // A file of unknown type is sent as generic binary data.
        part.setHeader(QNetworkRequest::ContentTypeHeader,
                       file.mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : file.mimeType);
        part.setBody(file.content);
        multiPart->append(part);
    }

    const QString path = QStringLiteral("/emails/send-with-attachments");
    const HttpResponse response = co_await m_client.postMultipart(path, multiPart);
    // Parsed before the status is judged, because a refusal carries its `detail` in the body too.
    // A body that is not valid JSON therefore throws here, whatever the status.
    const QJsonValue answer = parseAnswer(response, QStringLiteral("POST ") + path);
    if (!response.ok()) {
        throw ServiceError(failureDetail(answer, sendFailed), response.status);
    }
    co_return answer;
}

QCoro::Task<QJsonValue> EmailsApi::sendAs(SendAsEmail email)
{
    co_return co_await m_client.strict(BackendRequest::post(QStringLiteral("/emails/send-as"), email.toJson()),
                                       sendFailed);
}

QCoro::Task<QString> EmailsApi::saveDraft(DraftFields draft)
{
    const QString path = QStringLiteral("/emails/drafts");
    const QJsonValue answer = co_await m_client.strict(BackendRequest::post(path, draft.toJson()),
                                                       QStringLiteral("Failed to save draft"));
    const QString context = QStringLiteral("POST ") + path;
    // A missing or null id yields an empty string rather than an error; an id that is not text
    // throws.
    co_return textField(answerObject(answer, context), QLatin1String("draft_id"), context);
}

QCoro::Task<bool> EmailsApi::trash(QStringList emailIds)
{
    const QJsonObject body{{QLatin1String("email_ids"), QJsonArray::fromStringList(emailIds)}};
    co_return co_await m_client.statusOnly(BackendRequest::post(QStringLiteral("/emails/trash"), body));
}

QCoro::Task<bool> EmailsApi::recordReadingTime(QString emailId, int activeSeconds)
{
    const QJsonObject body{{QLatin1String("email_id"), emailId},
                           {QLatin1String("active_seconds"), activeSeconds}};
    co_return co_await m_client.statusOnly(BackendRequest::post(QStringLiteral("/emails/reading-time"), body));
}

QCoro::Task<QByteArray> EmailsApi::downloadAttachment(QString messageId, QString attachmentId)
{
    // The body is the file itself, not JSON, so the raw response is taken and nothing is parsed.
    const HttpResponse response = co_await m_client.send(
        BackendRequest::get(QStringLiteral("/emails/%1/attachments/%2").arg(messageId, attachmentId)));
    if (!response.ok())
        throw ServiceError(QStringLiteral("Failed to download attachment"), response.status);
    co_return response.body;
}

} // namespace tarvexa
