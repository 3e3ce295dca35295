/*
 * Lets members of a shared board list its mail, read a conversation, place their own mail on it
 * and take mail off again. A placement is a shared_board_emails row that links a board to an
 * e-mail; the e-mail itself stays in its owner's mailbox and is never copied or changed here. Each
 * operation first passes boardOrThrow, and failures travel as a thrown SharedBoardError that
 * answeringMail turns into the HTTP answer. Placing and removing work on whole conversations,
 * found through threadKey, although the client names a single e-mail.
 */
#include "sharedboards/shared_board_mail.h"

#include "backend/backend_request.h"
#include "core/http_util.h"
#include "core/sandbox_database.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QSet>
#include <QUrl>

namespace tarvexa::sandbox {

namespace {

using Method = QHttpServerRequest::Method;

// Wraps a handler that returns a JSON object: the object becomes the answer, and a
// SharedBoardError becomes its status and detail. Other exceptions are not caught here.
template <typename Handler>
auto answeringMail(SandboxContext &context, Handler handler)
{
    return authenticated(context, [handler](const QHttpServerRequest &request, const BackendUser &user) {
        try {
            return http::json(handler(request, user));
        } catch (const SharedBoardError &error) {
            return http::detailError(error.status, error.detail);
        }
    });
}

// An e-mail without a thread_id is a conversation of its own, keyed by its id. The queries that
// use this key therefore compare it with both columns.
QString threadKey(const QJsonObject &email)
{
    const QString thread = email.value(QStringLiteral("thread_id")).toString();
    return thread.isEmpty() ? email.value(QStringLiteral("id")).toString() : thread;
}

// An e-mail as a member reads it on the board: the owner's row, whose it is and where it stands.
QJsonObject sharedEmail(QJsonObject email, qint64 position)
{
    // The row is a copy taken by value, so the added fields go to the client and not to the
    // database.
    const QString owner = email.value(QStringLiteral("user_id")).toString();
    email.insert(QStringLiteral("shared_board_position"), position);
    email.insert(QStringLiteral("email_owner"), owner);
    return email;
}

} // namespace

// The rules take the database by dereferencing the context's pointer, so it must be set before
// this object is built.
SharedBoardMail::SharedBoardMail(SandboxContext &context)
    : m_context(context)
    , m_rules(*context.database)
{
}

void SharedBoardMail::install(QHttpServer &server)
{
    // The route handlers keep `this` and the context by reference, so both must outlive the
    // server's use of them. The inner lambdas capture the path arguments by reference too, which
    // holds because the wrapped handler is called at once, within the same request.
    SandboxContext &ctx = m_context;
    server.route(QStringLiteral("/shared-boards/<arg>/emails"), Method::Get,
                 [this, &ctx](const QString &id, const QHttpServerRequest &request) {
                     return answeringMail(ctx, [&](const QHttpServerRequest &, const BackendUser &u) {
                         return emails(pathSegment(id), u);
                     })(request);
                 });
    server.route(QStringLiteral("/shared-boards/<arg>/emails"), Method::Post,
                 [this, &ctx](const QString &id, const QHttpServerRequest &request) {
                     return answeringMail(ctx, [&](const QHttpServerRequest &r, const BackendUser &u) {
                         // Reading the body inside the wrapped handler lets its 422 take the same
                         // way out as the other errors.
                         const auto body = http::jsonObjectBody(r);
                         if (!body)
                             throw SharedBoardError{422, QStringLiteral("Body must be a JSON object")};
                         return add(pathSegment(id), *body, u);
                     })(request);
                 });
    server.route(QStringLiteral("/shared-boards/<arg>/emails/<arg>"), Method::Delete,
                 [this, &ctx](const QString &id, const QString &emailId, const QHttpServerRequest &request) {
                     return answeringMail(ctx, [&](const QHttpServerRequest &, const BackendUser &u) {
                         return removeEmail(pathSegment(id), pathSegment(emailId), u);
                     })(request);
                 });
    server.route(QStringLiteral("/shared-boards/<arg>/thread/<arg>"), Method::Get,
                 [this, &ctx](const QString &id, const QString &threadId, const QHttpServerRequest &request) {
                     return answeringMail(ctx, [&](const QHttpServerRequest &, const BackendUser &u) {
                         return thread(pathSegment(id), pathSegment(threadId), u);
                     })(request);
                 });
}

// Whenever the rules return no board for this user, the answer is the same 404, whatever the
// reason.
QJsonObject SharedBoardMail::boardOrThrow(const QString &boardId, const BackendUser &user)
{
    const auto board = m_rules.visibleBoard(boardId, user.email);
    if (!board)
        throw SharedBoardError{404, QStringLiteral("Shared board not found")};
    return *board;
}

QJsonObject SharedBoardMail::emails(const QString &boardId, const BackendUser &user)
{
    boardOrThrow(boardId, user);
    // The newest placement stands first.
    SandboxDatabase &db = *m_context.database;
    // The rowid settles the order of placements with the same created_at, which messages placed
    // together by one add may share.
    const QList<QJsonObject> placements = db.select(QStringLiteral("shared_board_emails"),
                                                    QStringLiteral("shared_board_id = ?"), {boardId},
                                                    QStringLiteral("created_at DESC, rowid DESC"));
    QJsonArray list;
    // Positions are computed for each answer and not stored. They count only e-mails that are
    // found: if the second of three placements has no e-mail row, the others get 0 and 1000.
    qint64 position = 0;
    for (const QJsonObject &placement : placements) {
        const auto row = db.selectOne(QStringLiteral("emails"), QStringLiteral("id = ?"),
                                      {placement.value(QStringLiteral("email_id")).toString()});
        if (!row)
            continue;
        list.append(sharedEmail(*row, position));
        position += 1000;
    }
    return QJsonObject{{QStringLiteral("emails"), list}};
}

// threadId is a thread_id or, for an e-mail without one, its own id. The subquery finds the owners
// with at least one message of the conversation on this board; the outer query then returns all of
// their messages in it, newest first, even those without a placement. Another user's copy stays
// out unless that user placed it as well.
QJsonObject SharedBoardMail::thread(const QString &boardId, const QString &threadId, const BackendUser &user)
{
    boardOrThrow(boardId, user);
    // The conversation of every owner who placed it on the board.
    const QList<QJsonObject> rows = m_context.database->select(
        QStringLiteral("emails"),
        QStringLiteral("(thread_id = ? OR (COALESCE(thread_id, '') = '' AND id = ?)) AND user_id IN "
                       "(SELECT e.user_id FROM emails e JOIN shared_board_emails s ON s.email_id = e.id "
                       "WHERE s.shared_board_id = ? AND (e.thread_id = ? OR e.id = ?))"),
        {threadId, threadId, boardId, threadId, threadId}, QStringLiteral("internal_date DESC"));
    // Position is 0 for each message here; the order is that of the list.
    QJsonArray list;
    for (const QJsonObject &row : rows)
        list.append(sharedEmail(row, 0));
    return QJsonObject{{QStringLiteral("emails"), list}};
}

QJsonObject SharedBoardMail::add(const QString &boardId, const QJsonObject &body, const BackendUser &user)
{
    boardOrThrow(boardId, user);
    const QString emailId = body.value(QStringLiteral("email_id")).toString();
    if (emailId.isEmpty())
        throw SharedBoardError{422, QStringLiteral("Field required: email_id")};
    SandboxDatabase &db = *m_context.database;
    const auto email = db.selectOne(QStringLiteral("emails"), QStringLiteral("id = ?"), {emailId});
    if (!email)
        throw SharedBoardError{404, QStringLiteral("Email not found")};
    // Membership of the board is not enough to place mail: the e-mail must belong to the caller.
    if (email->value(QStringLiteral("user_id")).toString() != user.email)
        throw SharedBoardError{403, QStringLiteral("You can only share your own emails")};
    const QString key = threadKey(*email);
    // The user_id condition keeps the selection to the caller's mailbox, since the key alone does
    // not say whose mail it is.
    const QList<QJsonObject> thread = db.select(QStringLiteral("emails"),
                                                QStringLiteral("user_id = ? AND (thread_id = ? OR id = ?)"),
                                                {user.email, key, key});
    QJsonArray placed;
    // Groups the inserts, so that the conversation is placed as a whole when commit is reached.
    Transaction tx(db);
    for (const QJsonObject &message : thread) {
        const QString id = message.value(QStringLiteral("id")).toString();
        // Listed before the check, so email_ids names the whole conversation and not just the new
        // rows. Adding again after a fourth message has joined three placed ones inserts one row
        // and returns four ids.
        placed.append(id);
        if (db.count(QStringLiteral("shared_board_emails"), QStringLiteral("shared_board_id = ? AND email_id = ?"),
                     {boardId, id})
            == 0)
            db.insert(QStringLiteral("shared_board_emails"), QJsonObject{{QStringLiteral("shared_board_id"), boardId},
                                                                         {QStringLiteral("email_id"), id},
                                                                         {QStringLiteral("added_by"), user.email}});
    }
    tx.commit();
    return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("email_ids"), placed}};
}

QJsonObject SharedBoardMail::removeEmail(const QString &boardId, const QString &emailId, const BackendUser &user)
{
    const QJsonObject board = boardOrThrow(boardId, user);
    SandboxDatabase &db = *m_context.database;
    // The placement shows that the mail is on this board and who added it; the e-mail row gives
    // the owner. Without either one the answer is 404.
    const auto placement = db.selectOne(QStringLiteral("shared_board_emails"),
                                        QStringLiteral("shared_board_id = ? AND email_id = ?"), {boardId, emailId});
    const auto email = db.selectOne(QStringLiteral("emails"), QStringLiteral("id = ?"), {emailId});
    if (!placement || !email)
        throw SharedBoardError{404, QStringLiteral("Email is not on this board")};
    const QString owner = email->value(QStringLiteral("user_id")).toString();
    // Any one of four grounds is enough: owning the mail, having placed it, managing the board, or
    // a board that allows writing. The 403 is left for a member with none of them.
    if (owner != user.email && placement->value(QStringLiteral("added_by")).toString() != user.email
        && !m_rules.mayManage(board, user.email) && !SharedBoardRules::allowsWriting(board))
        throw SharedBoardError{403, QStringLiteral("This shared board is read only")};
    const QString key = threadKey(*email);
    // Selects by the mail's owner, not the caller, so a manager can take off someone else's
    // conversation, while another owner's placements of the same thread stay. Only placements are
    // deleted: with three messages placed, naming any one of them removes all three and reports 3.
    const QList<QJsonObject> removed = db.remove(
        QStringLiteral("shared_board_emails"),
        QStringLiteral("shared_board_id = ? AND email_id IN (SELECT id FROM emails WHERE user_id = ? AND "
                       "(thread_id = ? OR id = ?))"),
        {boardId, owner, key, key});
    return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("removed"), removed.size()}};
}

} // namespace tarvexa::sandbox
