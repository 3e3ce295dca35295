/*
 * Serves the mail endpoints: sending, sending for a shared board, drafts, trash, reading time and
 * attachments. A handler checks the request, calls a mail function with the address whose mailbox
 * it concerns, and turns the result into JSON. The POST handlers report refusals by throwing
 * MailError, which answering() turns into a response, so they need no error paths of their own.
 * Times are taken here and passed down to the mail functions as milliseconds since the epoch.
 */
#include "backend/backend_mail_service.h"

#include "backend/backend_request.h"
#include "core/http_util.h"
#include "core/multipart_form.h"
#include "core/sandbox_database.h"
#include "mail/mailbox_actions.h"
#include "mail/outgoing_mail.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QUrl>

namespace tarvexa::sandbox {

namespace {

using Method = QHttpServerRequest::Method;

// Uploads larger than a mail server takes are refused before anything is stored.
constexpr qsizetype kMaxMessageBytes = 25 * 1024 * 1024;

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// FastAPI answers a body that is not the expected JSON with 422.
QJsonObject mailRequestBody(const QHttpServerRequest &request)
{
    // Throws instead of returning an empty object, so this may only be used in handlers that run
    // inside answering().
    const auto body = http::jsonObjectBody(request);
    if (!body)
        throw MailError(422, QStringLiteral("Body must be a JSON object"));
    return *body;
}

// Mail errors as {"detail"}; anything else falls through to authenticated()'s 500.
BackendHandler
answering(std::function<QHttpServerResponse(const QHttpServerRequest &, const BackendUser &)> handler)
{
    // The handler is captured by copy because the returned function lives on in the route after
    // this call has ended.
    return [handler](const QHttpServerRequest &request, const BackendUser &user) -> QHttpServerResponse {
        try {
            return handler(request, user);
        } catch (const MailError &error) {
            return http::detailError(error.status, error.detail());
        }
    };
}

// email_id is the id of the stored row, while message_id is the provider's id for the same mail;
// clients must not mix them up.
QJsonObject sentAnswer(const SentMail &sent)
{
    return QJsonObject{{QStringLiteral("success"), true},
                       {QStringLiteral("email_id"), sent.row.value(QStringLiteral("id"))},
                       {QStringLiteral("message_id"), sent.row.value(QStringLiteral("provider_message_id"))},
                       {QStringLiteral("thread_id"), sent.row.value(QStringLiteral("thread_id"))},
                       {QStringLiteral("delivered_to"), QJsonArray::fromStringList(sent.deliveredTo)}};
}

// RFC 6266: a plain fallback name plus the exact one in UTF-8.
QByteArray contentDisposition(const QString &filename)
{
    // Anything outside printable ASCII, as well as quotes and backslashes, becomes an underscore,
    // so the name can neither end the quoted string nor break the header line. "Résumé.pdf" gives
    // "R_sum_.pdf" here and "R%C3%A9sum%C3%A9.pdf" in the second form. A character outside the
    // basic plane is two QChars and gives two underscores.
    QString plain;
    for (const QChar c : filename)
        plain.append(c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'"' && c != u'\\' ? c : QChar(u'_'));
    return "attachment; filename=\"" + plain.toLatin1() + "\"; filename*=UTF-8''"
           + QUrl::toPercentEncoding(filename);
}

} // namespace

BackendMailService::BackendMailService(SandboxContext &context)
    : m_context(context)
{
}

void BackendMailService::install(QHttpServer &server)
{
    auto &ctx = m_context;
    // Registers a POST route for a member function taking request and user. answering() sits
    // inside authenticated(), so a MailError becomes its own status before the outer wrapper could
    // turn it into a 500.
    auto route = [&](const char *path, auto member) {
        server.route(
            QString::fromLatin1(path), Method::Post,
            authenticated(ctx, answering([this, member](const QHttpServerRequest &r, const BackendUser &u) {
                              return (this->*member)(r, u);
                          })));
    };
    route("/emails/send", &BackendMailService::send);
    route("/emails/send-with-attachments", &BackendMailService::sendWithAttachments);
    route("/emails/send-as", &BackendMailService::sendAs);
    route("/emails/drafts", &BackendMailService::saveDraft);
    route("/emails/trash", &BackendMailService::trash);
    route("/emails/reading-time", &BackendMailService::readingTime);
    // The path arguments do not fit the helper above. The wrapper is built and called within the
    // same request, which is why it may capture the arguments by reference. There is no
    // answering() here, as attachment() returns its 404 itself.
    server.route(
        QStringLiteral("/emails/<arg>/attachments/<arg>"), Method::Get,
        [this](const QString &messageId, const QString &attachmentId, const QHttpServerRequest &request) {
            return authenticated(m_context, [&](const QHttpServerRequest &, const BackendUser &u) {
                return attachment(messageId, attachmentId, u);
            })(request);
        });
}

// The sender is the authenticated caller, passed separately from the parsed body.
QHttpServerResponse BackendMailService::send(const QHttpServerRequest &request, const BackendUser &user)
{
    const OutgoingMail mail = OutgoingMail::fromJson(mailRequestBody(request));
    return http::json(sentAnswer(sendMail(m_context, user.email, mail, now())));
}

QHttpServerResponse BackendMailService::sendWithAttachments(const QHttpServerRequest &request,
                                                            const BackendUser &user)
{
    // Measures the whole request body, with text fields and multipart boundaries, so the files
    // together must stay somewhat below the 26214400 bytes. Checking before parsing avoids copying
    // the parts of a refused upload.
    if (request.body().size() > kMaxMessageBytes)
        throw MailError(413, QStringLiteral("Message too large"));
    QString error;
    const auto parts = http::parseMultipartForm(http::header(request, "content-type"), request.body(),
                                                &error);
    if (!parts)
        throw MailError(400, error);
    QHash<QString, QString> fields;
    QList<MailFile> files;
    // Sorts the parts into files and text fields. A file under another name than "files" is
    // dropped silently, and when a text field occurs twice the last one wins.
    for (const http::FormPart &part : *parts) {
        if (part.name == QLatin1String("files") && part.isFile) {
            // One nameless file refuses the whole message, so nothing is sent with an attachment
            // missing.
            if (part.filename.trimmed().isEmpty())
                throw MailError(422, QStringLiteral("files: every file needs a file name"));
            files.append({part.filename,
                          part.contentType.isEmpty() ? QStringLiteral("application/octet-stream")
                                                     : QString::fromLatin1(part.contentType),
                          part.body});
        } else if (!part.isFile) {
            fields.insert(part.name, QString::fromUtf8(part.body));
        }
    }
    OutgoingMail mail = OutgoingMail::fromFormFields(fields);
    // The form fields carry only text, so the files are attached after the message has been built
    // from them.
    mail.files = files;
    return http::json(sentAnswer(sendMail(m_context, user.email, mail, now())));
}

// Sends from a board member's address on behalf of the caller. The checks go from the board to the
// caller to the chosen sender, and all of them come before the transaction, so a refusal leaves
// nothing behind.
QHttpServerResponse BackendMailService::sendAs(const QHttpServerRequest &request, const BackendUser &user)
{
    const QJsonObject body = mailRequestBody(request);
    const QString boardId = mail::textField(body, QStringLiteral("shared_board_id"), true).trimmed();
    // The comparisons with user.email below are case-sensitive, so this counts on the caller's
    // address being in lower case as well.
    const QString sendAsUser =
        mail::textField(body, QStringLiteral("send_as_user"), true).trimmed().toLower();
    OutgoingMail mail = OutgoingMail::fromJson(body);
    mail.draftId.clear(); // drafts belong to the caller's own mailbox, not the board's
    // Looked up apart from the access rule, so an unknown board answers 404 and an existing one
    // without access 403.
    if (m_context.database->count(QStringLiteral("shared_boards"), QStringLiteral("id = ?"), {boardId}) == 0)
        throw MailError(404, QStringLiteral("Shared board not found"));
    if (!canUseSharedBoard(boardId, user.email))
        throw MailError(403, QStringLiteral("You do not have access to this shared board"));
    // A caller who sends under their own address passes over this check and the "write" check, so
    // a read-only board still lets them answer as themselves.
    if (sendAsUser != user.email && !canUseSharedBoard(boardId, sendAsUser))
        throw MailError(403, QStringLiteral("Cannot send as %1 from this shared board").arg(sendAsUser));
    // Answering as another member is what "write" grants; a read-only board only shows mail.
    if (sendAsUser != user.email
        && m_context.database->count(QStringLiteral("shared_boards"), QStringLiteral("id = ? AND permission = 'write'"),
                                     {boardId})
               == 0)
        throw MailError(403, QStringLiteral("This shared board is read only"));

    SandboxDatabase &db = *m_context.database;
    // Spans the sending and the board entry, so that a failure between them does not commit a sent
    // mail that is absent from its board.
    Transaction tx(db);
    const SentMail sent = sendMail(m_context, sendAsUser, mail, now());
    // The answer joins the board when its conversation is there, so every member sees it.
    const QString threadId = sent.row.value(QStringLiteral("thread_id")).toString();
    // Looks only at mails in the sender's own mailbox, since that is where the new mail's
    // thread_id was taken from. A message that starts a new conversation finds nothing on the
    // board and stays off it.
    const bool threadOnBoard = db.count(QStringLiteral("shared_board_emails"),
                                        QStringLiteral(
                                            "shared_board_id = ? AND email_id IN (SELECT id FROM emails "
                                            "WHERE user_id = ? AND thread_id = ?)"),
                                        {boardId, sendAsUser, threadId})
                               > 0;
    if (threadOnBoard) {
        // added_by names the caller, not the address the mail was sent from, so the board shows
        // who really acted.
        db.insert(QStringLiteral("shared_board_emails"),
                  QJsonObject{{QStringLiteral("shared_board_id"), boardId},
                              {QStringLiteral("email_id"), sent.row.value(QStringLiteral("id"))},
                              {QStringLiteral("added_by"), user.email}});
    }
    tx.commit();
    QJsonObject answer = sentAnswer(sent);
    answer.insert(QStringLiteral("sent_as"), sendAsUser);
    answer.insert(QStringLiteral("shared_board_id"), boardId);
    return http::json(answer);
}

// Access comes in four ways: having created the board, being a listed member, belonging to the
// team of a board with access_type 'team', or being an admin of the board's team whatever its
// access_type. Permission is not looked at, so sendAs() checks "write" on its own. The values bind
// by position: the board id first, then the address once for each of the four conditions.
bool BackendMailService::canUseSharedBoard(const QString &boardId, const QString &email)
{
    // The row rule of shared_board_emails, for one board.
    return m_context.database->count(
               QStringLiteral("shared_boards"),
               QStringLiteral(
                   "id = ? AND (created_by = ? "
                   "OR id IN (SELECT shared_board_id FROM shared_board_members WHERE user_id = ?) "
                   "OR (access_type = 'team' AND team_id IN (SELECT team_id FROM team_members WHERE user_id "
                   "= ?)) "
                   "OR team_id IN (SELECT team_id FROM team_members WHERE user_id = ? AND role = 'admin'))"),
               {boardId, email, email, email, email})
           > 0;
}

QHttpServerResponse BackendMailService::saveDraft(const QHttpServerRequest &request, const BackendUser &user)
{
    const DraftInput draft = DraftInput::fromJson(mailRequestBody(request), user.email);
    // The namespace is needed: inside the class the plain name finds this method and hides the
    // free function.
    const QJsonObject row = sandbox::saveDraft(m_context, user.email, draft, now());
    return http::json(QJsonObject{{QStringLiteral("success"), true},
                                  {QStringLiteral("draft_id"), row.value(QStringLiteral("id"))},
                                  {QStringLiteral("draft"), row}});
}

// A missing email_ids and an empty list get different messages, though both answer 422. The
// address goes along with the ids, so trashEmails() knows whose mailbox is meant.
QHttpServerResponse BackendMailService::trash(const QHttpServerRequest &request, const BackendUser &user)
{
    const QJsonObject body = mailRequestBody(request);
    if (!body.contains(QStringLiteral("email_ids")))
        throw MailError(422, QStringLiteral("Field required: email_ids"));
    const QStringList ids = mail::textList(body, QStringLiteral("email_ids"));
    if (ids.isEmpty())
        throw MailError(422, QStringLiteral("email_ids must not be empty"));
    const TrashResult result = trashEmails(m_context, user.email, ids, now());
    // Besides the mails trashed, the answer reports how many links to suggestions went with them,
    // which lets a client refresh both views.
    return http::json(QJsonObject{{QStringLiteral("success"), true},
                                  {QStringLiteral("trashed"), result.trashed},
                                  {QStringLiteral("removed_from_suggestions"), result.unlinked}});
}

QHttpServerResponse BackendMailService::readingTime(const QHttpServerRequest &request,
                                                    const BackendUser &user)
{
    const QJsonObject body = mailRequestBody(request);
    const QString emailId = mail::textField(body, QStringLiteral("email_id"), true).trimmed();
    // The whole-number test below works through toInteger(), which returns 0 for a fraction: 1.5
    // is compared with 0 and refused, while 90 equals itself and passes. Both ends are allowed, so
    // 0 and 86400 are accepted and 86401 is not.
    const QJsonValue seconds = body.value(QStringLiteral("active_seconds"));
    if (seconds.isUndefined() || seconds.isNull())
        throw MailError(422, QStringLiteral("Field required: active_seconds"));
    // A day at most: anything longer is a stuck timer, not reading.
    if (!seconds.isDouble() || seconds.toDouble() != double(seconds.toInteger()) || seconds.toInteger() < 0
        || seconds.toInteger() > 86400)
        throw MailError(422, QStringLiteral("active_seconds must be a whole number from 0 to 86400"));
    // The answer carries the total that recordReadingTime() returns, not the seconds just sent.
    const qint64 total = recordReadingTime(m_context, user.email, emailId, seconds.toInteger());
    return http::json(QJsonObject{{QStringLiteral("success"), true},
                                  {QStringLiteral("email_id"), emailId},
                                  {QStringLiteral("total_seconds"), total}});
}

QHttpServerResponse BackendMailService::attachment(const QString &messageId, const QString &attachmentId,
                                                   const BackendUser &user)
{
    // The caller's address is part of the lookup. Whatever the reason for finding nothing, the
    // answer is the same 404, so it does not tell which of the ids failed to match.
    const auto file = findAttachment(m_context, user.email, messageId, attachmentId);
    if (!file)
        return http::detailError(404, QStringLiteral("Attachment not found"));
    // A file stored without a type is sent as plain bytes, the same fallback that uploads get.
    const QByteArray type = file->mimeType.isEmpty() ? QByteArrayLiteral("application/octet-stream")
                                                     : file->mimeType.toLatin1();
    QHttpServerResponse response(type, file->content);
    // Marks the file as a download under its own name, so a browser saves it instead of showing it
    // in place.
    response.setHeader(QByteArrayLiteral("Content-Disposition"), contentDisposition(file->filename));
    return response;
}

} // namespace tarvexa::sandbox
