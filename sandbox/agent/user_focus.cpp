/*
 * Stores which suggestion a user is looking at, with its answer buttons, as one row per user. The
 * three changing functions build a set of fields and hand it to write, which stamps the row,
 * upserts it and raises the user's state counter in one transaction. focusedSuggestion reads the
 * same row back.
 */
#include "agent/user_focus.h"

#include "core/change_feed.h"
#include "core/sandbox_context.h"
#include "core/sandbox_database.h"

#include <QJsonObject>

namespace tarvexa::sandbox::user_focus {

namespace {

// Callers pass only the columns they mean to change; clearButtons relies on the upsert leaving the
// focus columns alone.
void write(SandboxContext &context, const QString &userId, const QJsonObject &fields)
{
    SandboxDatabase &db = *context.database;
    Transaction tx(db);
    QJsonObject row = fields;
    row.insert(QStringLiteral("user_id"), userId);
    row.insert(QStringLiteral("updated_at"), SandboxDatabase::nowIso());
    db.upsert(QStringLiteral("user_states"), row, {QStringLiteral("user_id")});
    // Raised before the commit, so that the new row and the new counter become visible together.
    context.changeFeed->bumpVersion(userId, QStringLiteral("user_state_version"));
    tx.commit();
}

} // namespace

QJsonArray actionButtons(const QString &agentLanguage)
{
    // Exact match: "sv" gives Swedish labels, while any other value, an empty one included, gives
    // English.
    const bool swedish = agentLanguage == QLatin1String("sv");
    return QJsonArray{
        QJsonObject{{QStringLiteral("id"), QStringLiteral("accept")},
                    {QStringLiteral("label"), swedish ? QStringLiteral("Godkänn") : QStringLiteral("Accept")}},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("reject")},
                    {QStringLiteral("label"), swedish ? QStringLiteral("Avvisa") : QStringLiteral("Reject")}},
    };
}

void focus(SandboxContext &context, const QString &userId, const QString &suggestionId)
{
    // The user id is the e-mail address here. Without a matching user the language stays empty and
    // the labels are English.
    const auto user = context.database->selectOne(QStringLiteral("users"), QStringLiteral("email = ?"), {userId});
    const QString language = user ? user->value(QStringLiteral("agent_language")).toString() : QString();
    write(context, userId,
          QJsonObject{{QStringLiteral("focused_suggestion_id"), suggestionId},
                      {QStringLiteral("focused_at"), SandboxDatabase::nowIso()},
                      {QStringLiteral("action_buttons"), actionButtons(language)}});
}

void clear(SandboxContext &context, const QString &userId)
{
    // Explicit nulls are written because a column left out of the fields wouldn't be reset.
    write(context, userId,
          QJsonObject{{QStringLiteral("focused_suggestion_id"), QJsonValue::Null},
                      {QStringLiteral("focused_at"), QJsonValue::Null},
                      {QStringLiteral("action_buttons"), QJsonValue::Null}});
}

void clearButtons(SandboxContext &context, const QString &userId)
{
    write(context, userId, QJsonObject{{QStringLiteral("action_buttons"), QJsonValue::Null}});
}

QString focusedSuggestion(SandboxContext &context, const QString &userId)
{
    const auto row = context.database->selectOne(QStringLiteral("user_states"), QStringLiteral("user_id = ?"), {userId});
    // No row and a null column both come back as an empty string, so empty means no focus.
    return row ? row->value(QStringLiteral("focused_suggestion_id")).toString() : QString();
}

} // namespace tarvexa::sandbox::user_focus
