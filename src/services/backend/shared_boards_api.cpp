/*
 * Maps each shared-board operation to one request under /shared-boards and returns the client's
 * answer unread. Callers pass raw ids: boardPath and segment do the encoding, so an id encoded
 * beforehand would be encoded twice. Every call goes through strict with a failure text of its
 * own. The id and object parameters are by value, so they stay valid while the coroutine is
 * suspended.
 */
#include "services/backend/shared_boards_api.h"

#include "services/backend/backend_client.h"
#include "net/url_query.h"

namespace tarvexa {

namespace {

// Every id and address goes into the path as one segment: a typed address may hold "+", "/"
// or "?", which would otherwise change the path the request reaches.
QString boardPath(const QString &boardId, const QString &rest = {})
{
    // Only the board id is encoded; rest is appended untouched, so it must begin with a slash and
    // have its own ids encoded already. Board "a/b" with "/emails" gives
    // "/shared-boards/a%2Fb/emails".
    return QStringLiteral("/shared-boards/") + net::encodeSegment(boardId) + rest;
}

// Brings its own leading slash, so it is joined directly to a literal that has none at its end:
// "/emails" and id "x" give "/emails/x".
QString segment(const QString &value)
{
    return QLatin1Char('/') + net::encodeSegment(value);
}

} // namespace

QCoro::Task<QJsonValue> SharedBoardsApi::list()
{
    // The collection path is written out, since boardPath would add a slash and an empty segment.
    co_return co_await m_client.strict(BackendRequest::get(QStringLiteral("/shared-boards")),
                                       QStringLiteral("Failed to fetch shared boards"));
}

QCoro::Task<QJsonValue> SharedBoardsApi::create(QJsonObject board)
{
    co_return co_await m_client.strict(BackendRequest::post(QStringLiteral("/shared-boards"), board),
                                       QStringLiteral("Failed to create shared board"));
}

QCoro::Task<QJsonValue> SharedBoardsApi::update(QString boardId, QJsonObject changes)
{
    // The object goes out as the caller built it; no key is added or checked here.
    co_return co_await m_client.strict(BackendRequest::patch(boardPath(boardId), changes),
                                       QStringLiteral("Failed to update shared board"));
}

QCoro::Task<QJsonValue> SharedBoardsApi::remove(QString boardId)
{
    co_return co_await m_client.strict(BackendRequest::remove(boardPath(boardId)),
                                       QStringLiteral("Failed to delete shared board"));
}

QCoro::Task<QJsonValue> SharedBoardsApi::emails(QString boardId)
{
    co_return co_await m_client.strict(BackendRequest::get(boardPath(boardId, QStringLiteral("/emails"))),
                                       QStringLiteral("Failed to fetch shared board emails"));
}

QCoro::Task<QJsonValue> SharedBoardsApi::thread(QString boardId, QString threadId)
{
    // For board "b1" and thread "t1" the path is "/shared-boards/b1/thread/t1", with "thread" in
    // the singular.
    co_return co_await m_client.strict(
        BackendRequest::get(boardPath(boardId, QStringLiteral("/thread") + segment(threadId))),
        QStringLiteral("Failed to fetch shared board thread"));
}

QCoro::Task<QJsonValue> SharedBoardsApi::addEmail(QString boardId, QString emailId)
{
    // Adding names the e-mail in the body, whereas removeEmail names it in the path.
    const QJsonObject body{{QLatin1String("email_id"), emailId}};
    co_return co_await m_client.strict(
        BackendRequest::post(boardPath(boardId, QStringLiteral("/emails")), body),
        QStringLiteral("Failed to add email to shared board"));
}

QCoro::Task<QJsonValue> SharedBoardsApi::removeEmail(QString boardId, QString emailId)
{
    // The e-mail id must pass through segment, because boardPath does not encode what it is given
    // as rest.
    co_return co_await m_client.strict(
        BackendRequest::remove(boardPath(boardId, QStringLiteral("/emails") + segment(emailId))),
        QStringLiteral("Failed to remove email from shared board"));
}

QCoro::Task<QJsonValue> SharedBoardsApi::members(QString boardId)
{
    co_return co_await m_client.strict(BackendRequest::get(boardPath(boardId, QStringLiteral("/members"))),
                                       QStringLiteral("Failed to fetch shared board members"));
}

QCoro::Task<QJsonValue> SharedBoardsApi::addMember(QString boardId, QString userId)
{
    // The value goes into the body as plain JSON text, so it needs no path encoding here, unlike
    // in removeMember.
    const QJsonObject body{{QLatin1String("user_id"), userId}};
    co_return co_await m_client.strict(
        BackendRequest::post(boardPath(boardId, QStringLiteral("/members")), body),
        QStringLiteral("Failed to add member"));
}

QCoro::Task<QJsonValue> SharedBoardsApi::removeMember(QString boardId, QString userId)
{
    co_return co_await m_client.strict(
        BackendRequest::remove(boardPath(boardId, QStringLiteral("/members") + segment(userId))),
        QStringLiteral("Failed to remove member"));
}

} // namespace tarvexa
