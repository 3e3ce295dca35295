/*
 * Serves the shared boards of teams over HTTP: listing, creating, editing and deleting them, and
 * keeping their lists of extra members. A request passes through answering, which supplies the
 * signed-in user and turns a thrown SharedBoardError into its status and detail, so the methods
 * simply return JSON or throw. Methods that change an existing board call managedBoard before they
 * touch a row. The service holds no copy of the boards; the place number a board shows is worked
 * out for each user by list.
 */
#include "sharedboards/shared_board_service.h"

#include "backend/backend_request.h"
#include "core/http_util.h"
#include "core/sandbox_database.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QRegularExpression>
#include <QUrl>

namespace tarvexa::sandbox {

namespace {

using Method = QHttpServerRequest::Method;

// Matched exactly by choiceOf, so "Team" with a capital is refused. The values also appear in the
// SQL of the visibility rule and in allowsWriting, and have to change together with those.
const QStringList kAccessTypes{QStringLiteral("team"), QStringLiteral("members")};
const QStringList kPermissions{QStringLiteral("read"), QStringLiteral("write")};

// Must be called inside a handler wrapped by answering, since the 422 for a body that is no JSON
// object leaves here as an exception.
QJsonObject requestBody(const QHttpServerRequest &request)
{
    const auto body = http::jsonObjectBody(request);
    if (!body)
        throw SharedBoardError{422, QStringLiteral("Body must be a JSON object")};
    return *body;
}

// A missing key and an explicit null are treated alike: an error when required, otherwise empty
// text. Required asks only that the key holds text, so "" or blanks still pass and callers such as
// create trim and check for themselves. A number or a list is refused rather than converted.
QString textOf(const QJsonObject &body, const QString &key, bool required)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            throw SharedBoardError{422, QStringLiteral("Field required: %1").arg(key)};
        return {};
    }
    if (!value.isString())
        throw SharedBoardError{422, QStringLiteral("%1: must be text").arg(key)};
    return value.toString();
}

// Missing, null and empty values all give the fallback, which is not itself checked against the
// choices.
QString choiceOf(const QJsonObject &body, const QString &key, const QStringList &choices, const QString &fallback)
{
    const QString value = textOf(body, key, false);
    if (value.isEmpty())
        return fallback;
    if (!choices.contains(value))
        throw SharedBoardError{422, QStringLiteral("%1: must be one of %2").arg(key, choices.join(QStringLiteral(", ")))};
    return value;
}

// Brings a typed address into the form the member rows are compared in. Without it the same person
// could be listed twice, or not be found on removal, because of a capital or a stray blank.
QString address(const QString &text)
{
    return text.trimmed().toLower();
}

// The handler is copied into the returned callable, so the callable can outlive this call, as the
// list and create routes need. What the handler itself captured by reference must still be alive
// when it runs.
template <typename Handler>
auto answering(SandboxContext &context, Handler handler)
{
    return authenticated(context, [handler](const QHttpServerRequest &request, const BackendUser &user) {
        try {
            return http::json(handler(request, user));
        } catch (const SharedBoardError &error) {
            return http::detailError(error.status, error.detail);
        }
    });
}

} // namespace

// Copies named columns only, so a column added to the table stays hidden from clients until it is
// listed here. A column that the row lacks is left out of the record, because inserting an
// undefined value adds no key.
QJsonObject sharedBoardRecord(const QJsonObject &row, int displayOrder)
{
    QJsonObject record;
    for (const char *key : {"id", "team_id", "name", "slug", "color", "description", "access_type", "permission",
                            "created_by", "created_at", "updated_at"})
        record.insert(QLatin1String(key), row.value(QLatin1String(key)));
    record.insert(QStringLiteral("display_order"), displayOrder);
    return record;
}

SharedBoardService::SharedBoardService(SandboxContext &context)
    : m_context(context)
    , m_rules(*context.database)
{
}

// The routes keep this object and its context, so both must stay alive for as long as the server
// answers requests.
void SharedBoardService::install(QHttpServer &server)
{
    SandboxContext &ctx = m_context;
    server.route(QStringLiteral("/shared-boards"), Method::Get,
                 answering(ctx, [this](const QHttpServerRequest &, const BackendUser &u) { return list(u); }));
    server.route(QStringLiteral("/shared-boards"), Method::Post,
                 answering(ctx, [this](const QHttpServerRequest &r, const BackendUser &u) {
                     return create(requestBody(r), u);
                 }));
    // The id is known only once a request arrives, so the answering wrapper is built and called
    // within that request. Decoding the id and reading the body happen inside it, which lets their
    // errors become proper answers too.
    server.route(QStringLiteral("/shared-boards/<arg>"), Method::Patch,
                 [this, &ctx](const QString &id, const QHttpServerRequest &request) {
                     return answering(ctx, [&](const QHttpServerRequest &r, const BackendUser &u) {
                         return update(pathSegment(id), requestBody(r), u);
                     })(request);
                 });
    server.route(QStringLiteral("/shared-boards/<arg>"), Method::Delete,
                 [this, &ctx](const QString &id, const QHttpServerRequest &request) {
                     return answering(ctx, [&](const QHttpServerRequest &, const BackendUser &u) {
                         return remove(pathSegment(id), u);
                     })(request);
                 });
    server.route(QStringLiteral("/shared-boards/<arg>/members"), Method::Get,
                 [this, &ctx](const QString &id, const QHttpServerRequest &request) {
                     return answering(ctx, [&](const QHttpServerRequest &, const BackendUser &u) {
                         return members(pathSegment(id), u);
                     })(request);
                 });
    server.route(QStringLiteral("/shared-boards/<arg>/members"), Method::Post,
                 [this, &ctx](const QString &id, const QHttpServerRequest &request) {
                     return answering(ctx, [&](const QHttpServerRequest &r, const BackendUser &u) {
                         return addMember(pathSegment(id), requestBody(r), u);
                     })(request);
                 });
    server.route(QStringLiteral("/shared-boards/<arg>/members/<arg>"), Method::Delete,
                 [this, &ctx](const QString &id, const QString &member, const QHttpServerRequest &request) {
                     return answering(ctx, [&](const QHttpServerRequest &, const BackendUser &u) {
                         return removeMember(pathSegment(id), pathSegment(member), u);
                     })(request);
                 });
}

// Repeats the conditions of SharedBoardRules::visibleBoard without the board id. The two must
// change together, or a board could be listed and then answer 404 when opened. The address is
// bound four times, once for each way of seeing a board.
QJsonObject SharedBoardService::list(const BackendUser &user)
{
    const QString me = user.email;
    const QList<QJsonObject> rows = m_context.database->select(
        QStringLiteral("shared_boards"),
        QStringLiteral("created_by = ? "
                       "OR id IN (SELECT shared_board_id FROM shared_board_members WHERE user_id = ?) "
                       "OR (access_type = 'team' AND team_id IN (SELECT team_id FROM team_members WHERE user_id = ?)) "
                       "OR team_id IN (SELECT team_id FROM team_members WHERE user_id = ? AND role = 'admin')"),
        {me, me, me, me}, QStringLiteral("created_at, rowid"));
    // The place is the position in this user's list, counted from 1 and never stored. The same
    // board can be 1 for one user and 3 for another, and it moves up when an older board
    // disappears.
    QJsonArray boards;
    for (const QJsonObject &row : rows)
        boards.append(sharedBoardRecord(row, int(boards.size()) + 1));
    return QJsonObject{{QStringLiteral("shared_boards"), boards}};
}

// Blanks become hyphens before the other characters are dropped, so words stay apart: "Sales &
// Ops" turns into "sales-&-ops" and then "sales--ops". A name with no usable letters or digits,
// such as one in Cyrillic, ends up empty and becomes "board".
QString SharedBoardService::freeSlug(const QString &name)
{
    QString slug = name.trimmed().toLower();
    slug.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral("-"));
    slug.remove(QRegularExpression(QStringLiteral("[^a-z0-9-]")));
    if (slug.isEmpty())
        slug = QStringLiteral("board");
    // Columns are told apart by slug, so no two shared boards share one.
    QString candidate = slug;
    // Counting starts at 2 because the plain slug is the first: with "board" and "board-2" taken,
    // the result is "board-3".
    for (int n = 2; m_context.database->count(QStringLiteral("shared_boards"), QStringLiteral("slug = ?"), {candidate}) > 0; ++n)
        candidate = slug + QLatin1Char('-') + QString::number(n);
    return candidate;
}

// All input is checked before the transaction starts, so a refused request has written nothing.
// The user needs only to belong to the team to create a board in it, not to administer it.
QJsonObject SharedBoardService::create(const QJsonObject &body, const BackendUser &user)
{
    const QString teamId = textOf(body, QStringLiteral("team_id"), true);
    const QString name = textOf(body, QStringLiteral("name"), true).trimmed();
    if (name.isEmpty())
        throw SharedBoardError{422, QStringLiteral("name: must not be empty")};
    if (!m_rules.isTeamMember(teamId, user.email))
        throw SharedBoardError{403, QStringLiteral("You are not a member of this team")};
    const QString access = choiceOf(body, QStringLiteral("access_type"), kAccessTypes, QStringLiteral("team"));
    const QString permission = choiceOf(body, QStringLiteral("permission"), kPermissions, QStringLiteral("write"));
    const QString color = textOf(body, QStringLiteral("color"), false);
    const QString description = textOf(body, QStringLiteral("description"), false).trimmed();
    QStringList memberIds;
    const QJsonValue listed = body.value(QStringLiteral("member_user_ids"));
    if (!listed.isUndefined() && !listed.isNull() && !listed.isArray())
        throw SharedBoardError{422, QStringLiteral("member_user_ids: must be a list")};
    // A missing or null list reads as an empty array, and the board starts without extra members.
    // One person outside the team refuses the whole request. Repeats are dropped after the address
    // is normalised, so two spellings of one address give a single row.
    for (const QJsonValue &entry : listed.toArray()) {
        const QString member = address(entry.toString());
        if (!m_rules.isTeamMember(teamId, member))
            throw SharedBoardError{400, QStringLiteral("%1 is not a member of this team").arg(member)};
        if (!memberIds.contains(member))
            memberIds.append(member);
    }

    SandboxDatabase &db = *m_context.database;
    // The board and its member rows are written together, and the slug is looked up inside the
    // same transaction as the insert that uses it.
    Transaction tx(db);
    QJsonObject values{{QStringLiteral("team_id"), teamId},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("slug"), freeSlug(name)},
                       {QStringLiteral("access_type"), access},
                       {QStringLiteral("permission"), permission},
                       {QStringLiteral("created_by"), user.email}};
    // Empty optional fields are left out of the insert, so the columns keep what the database
    // gives them instead of an empty text.
    if (!color.isEmpty())
        values.insert(QStringLiteral("color"), color);
    if (!description.isEmpty())
        values.insert(QStringLiteral("description"), description);
    const QJsonObject row = db.insert(QStringLiteral("shared_boards"), values);
    for (const QString &member : std::as_const(memberIds))
        db.insert(QStringLiteral("shared_board_members"),
                  QJsonObject{{QStringLiteral("shared_board_id"), row.value(QStringLiteral("id"))},
                              {QStringLiteral("user_id"), member},
                              {QStringLiteral("added_by"), user.email}});
    tx.commit();
    // The list runs from oldest to newest, so the new board stands last and the count is its
    // place: a user who already saw two boards gets 3. It has to be counted after the insert.
    const int order = int(list(user).value(QStringLiteral("shared_boards")).toArray().size());
    return QJsonObject{{QStringLiteral("shared_board"), sharedBoardRecord(row, order)}};
}

// The gate for changes to an existing board. Someone who cannot see the board gets 404, while
// someone who sees it but may not manage it gets 403. Some callers ignore the returned row and
// rely on the exception alone.
QJsonObject SharedBoardService::managedBoard(const QString &boardId, const BackendUser &user)
{
    const auto board = m_rules.visibleBoard(boardId, user.email);
    if (!board)
        throw SharedBoardError{404, QStringLiteral("Shared board not found")};
    if (!m_rules.mayManage(*board, user.email))
        throw SharedBoardError{403, QStringLiteral("Only the board's creator or a team admin can manage it")};
    return *board;
}

// Changes just the fields present in the body; an absent key leaves its column alone. A null still
// counts as present: for the name it is an error, for the color it stores empty text, and for
// access_type or permission it sets the fallback. The slug is not recomputed, so renaming a board
// keeps its old one.
QJsonObject SharedBoardService::update(const QString &boardId, const QJsonObject &body, const BackendUser &user)
{
    managedBoard(boardId, user);
    QJsonObject changes;
    if (body.contains(QStringLiteral("name"))) {
        const QString name = textOf(body, QStringLiteral("name"), true).trimmed();
        if (name.isEmpty())
            throw SharedBoardError{422, QStringLiteral("name: must not be empty")};
        changes.insert(QStringLiteral("name"), name);
    }
    if (body.contains(QStringLiteral("color")))
        changes.insert(QStringLiteral("color"), textOf(body, QStringLiteral("color"), false));
    if (body.contains(QStringLiteral("description"))) {
        // An empty description clears it.
        const QString description = textOf(body, QStringLiteral("description"), false).trimmed();
        changes.insert(QStringLiteral("description"), description.isEmpty() ? QJsonValue() : QJsonValue(description));
    }
    if (body.contains(QStringLiteral("access_type")))
        changes.insert(QStringLiteral("access_type"),
                       choiceOf(body, QStringLiteral("access_type"), kAccessTypes, QStringLiteral("team")));
    if (body.contains(QStringLiteral("permission")))
        changes.insert(QStringLiteral("permission"),
                       choiceOf(body, QStringLiteral("permission"), kPermissions, QStringLiteral("write")));
    // Set even when the body names no known field, so an empty PATCH still moves the time of the
    // last change.
    changes.insert(QStringLiteral("updated_at"), SandboxDatabase::nowIso());
    const QList<QJsonObject> rows = m_context.database->update(QStringLiteral("shared_boards"), changes,
                                                               QStringLiteral("id = ?"), {boardId});
    // The answer comes from a fresh list because the place number depends on all the boards this
    // user sees. Should the board not be among them, the updated row is sent with place 0.
    const QJsonArray boards = list(user).value(QStringLiteral("shared_boards")).toArray();
    for (const QJsonValue &board : boards) {
        if (board[QStringLiteral("id")].toString() == boardId)
            return QJsonObject{{QStringLiteral("shared_board"), board}};
    }
    return QJsonObject{{QStringLiteral("shared_board"), sharedBoardRecord(rows.value(0), 0)}};
}

QJsonObject SharedBoardService::remove(const QString &boardId, const BackendUser &user)
{
    managedBoard(boardId, user);
    SandboxDatabase &db = *m_context.database;
    // The placements, the members and the board go in one transaction, the board row last, so no
    // rows are left pointing at a board that is gone.
    Transaction tx(db);
    // Each placement goes on its own, so every member's feed hears its card leave.
    db.remove(QStringLiteral("shared_board_emails"), QStringLiteral("shared_board_id = ?"), {boardId});
    db.remove(QStringLiteral("shared_board_members"), QStringLiteral("shared_board_id = ?"), {boardId});
    db.remove(QStringLiteral("shared_boards"), QStringLiteral("id = ?"), {boardId});
    tx.commit();
    return QJsonObject{{QStringLiteral("success"), true}};
}

// Whoever may see the board may read this list, not just those who manage it. It holds only people
// added one by one; those who see the board as its creator or through the team appear only if they
// were added too.
QJsonObject SharedBoardService::members(const QString &boardId, const BackendUser &user)
{
    if (!m_rules.visibleBoard(boardId, user.email))
        throw SharedBoardError{404, QStringLiteral("Shared board not found")};
    QJsonArray list;
    for (const QJsonObject &row : m_context.database->select(QStringLiteral("shared_board_members"),
                                                             QStringLiteral("shared_board_id = ?"), {boardId},
                                                             QStringLiteral("created_at, rowid")))
        list.append(QJsonObject{{QStringLiteral("user_id"), row.value(QStringLiteral("user_id"))},
                                {QStringLiteral("added_by"), row.value(QStringLiteral("added_by"))},
                                {QStringLiteral("created_at"), row.value(QStringLiteral("created_at"))}});
    return QJsonObject{{QStringLiteral("members"), list}};
}

// Only people of the board's own team can be added. Unlike create, which quietly drops repeats,
// adding someone twice is answered with 409.
QJsonObject SharedBoardService::addMember(const QString &boardId, const QJsonObject &body, const BackendUser &user)
{
    const QJsonObject board = managedBoard(boardId, user);
    const QString member = address(textOf(body, QStringLiteral("user_id"), true));
    if (!m_rules.isTeamMember(board.value(QStringLiteral("team_id")).toString(), member))
        throw SharedBoardError{400, QStringLiteral("%1 is not a member of this team").arg(member)};
    if (m_context.database->count(QStringLiteral("shared_board_members"),
                                  QStringLiteral("shared_board_id = ? AND user_id = ?"), {boardId, member})
        > 0)
        throw SharedBoardError{409, QStringLiteral("%1 is already a member of this board").arg(member)};
    m_context.database->insert(QStringLiteral("shared_board_members"),
                               QJsonObject{{QStringLiteral("shared_board_id"), boardId},
                                           {QStringLiteral("user_id"), member},
                                           {QStringLiteral("added_by"), user.email}});
    return QJsonObject{{QStringLiteral("success"), true}};
}

// The removed rows tell whether the person was listed, so a second removal gets 404. A listed
// member who does not manage the board cannot take themselves off it, since managedBoard refuses
// first.
QJsonObject SharedBoardService::removeMember(const QString &boardId, const QString &member, const BackendUser &user)
{
    managedBoard(boardId, user);
    const QList<QJsonObject> removed = m_context.database->remove(
        QStringLiteral("shared_board_members"), QStringLiteral("shared_board_id = ? AND user_id = ?"),
        {boardId, address(member)});
    if (removed.isEmpty())
        throw SharedBoardError{404, QStringLiteral("Member not found")};
    return QJsonObject{{QStringLiteral("success"), true}};
}

} // namespace tarvexa::sandbox
