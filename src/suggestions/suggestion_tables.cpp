/*
 * Reads and writes the suggestion tables through the table client it is given. Each function
 * builds a query, awaits the client and keeps no state between calls. Nothing is caught here, so a
 * failing call reaches the awaiting caller as an exception. Ids are taken by value because a
 * coroutine can outlive its caller's strings; the client is a reference and must live until the
 * call ends.
 */
#include "suggestions/suggestion_tables.h"

#include "services/data/table_client.h"

#include <QDateTime>

namespace tarvexa::suggestions {

namespace {

const QString kUserStates = QStringLiteral("user_states");
const QString kSuggestions = QStringLiteral("suggestions");
const QString kSuggestionEmails = QStringLiteral("suggestion_emails");

} // namespace

QCoro::Task<std::optional<UserFocus>> readUserFocus(data::TableClient &tables, QString userId)
{
    data::TableQuery query(kUserStates);
    query.select(QStringLiteral("focused_suggestion_id,action_buttons")).eq(QStringLiteral("user_id"), userId);
    const std::optional<QJsonObject> row = co_await tables.selectMaybeSingle(std::move(query));
    if (!row)
        co_return std::nullopt;
    // A null focus column turns into an empty id, which means nothing is focused. The buttons stay
    // a raw JSON value, so the caller has to check for an array.
    co_return UserFocus{row->value(QStringLiteral("focused_suggestion_id")).toString(),
                        row->value(QStringLiteral("action_buttons"))};
}

QCoro::Task<QJsonObject> readSuggestion(data::TableClient &tables, QString suggestionId)
{
    data::TableQuery query(kSuggestions);
    query.select(QStringLiteral("*")).eq(QStringLiteral("id"), suggestionId);
    co_return co_await tables.selectSingle(std::move(query));
}

QCoro::Task<QList<data::Email>> readIncludedEmails(data::TableClient &tables, QString suggestionId)
{
    data::TableQuery query(kSuggestionEmails);
    // The emails(*) part embeds the e-mail itself in each link row, which saves a second query.
    query.select(QStringLiteral("email_id,is_excluded,emails(*)"))
        .eq(QStringLiteral("suggestion_id"), suggestionId)
        .eq(QStringLiteral("is_excluded"), QStringLiteral("false"));
    const QJsonArray rows = co_await tables.select(std::move(query));
    QList<data::Email> emails;
    for (const QJsonValue &row : rows) {
        // A link row such as {"email_id": "e1", "emails": null} yields an empty object and is
        // skipped, so the result can be shorter than the rows read.
        const QJsonObject email = row.toObject().value(QStringLiteral("emails")).toObject();
        if (!email.isEmpty())
            emails.append(data::Email::fromJson(email));
    }
    co_return emails;
}

QCoro::Task<void> rejectSuggestion(data::TableClient &tables, QString suggestionId)
{
    data::TableQuery target(kSuggestions);
    target.eq(QStringLiteral("id"), suggestionId);
    QJsonObject changes;
    changes.insert(QStringLiteral("status"), QStringLiteral("rejected"));
    // The time comes from this machine's clock, written in UTC with milliseconds.
    changes.insert(QStringLiteral("resolved_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    co_await tables.update(std::move(target), std::move(changes));
}

QCoro::Task<void> includeEmail(data::TableClient &tables, QString suggestionId, QString emailId)
{
    data::TableQuery target(kSuggestionEmails);
    // The pair of ids is the conflict key: an existing row has its flag set back to false instead
    // of gaining a duplicate, and a missing one is inserted.
    target.onConflict({QStringLiteral("suggestion_id"), QStringLiteral("email_id")});
    QJsonObject row;
    row.insert(QStringLiteral("suggestion_id"), suggestionId);
    row.insert(QStringLiteral("email_id"), emailId);
    row.insert(QStringLiteral("is_excluded"), false);
    co_await tables.upsert(std::move(target), QJsonValue(row));
}

QCoro::Task<void> excludeEmail(data::TableClient &tables, QString suggestionId, QString emailId)
{
    data::TableQuery target(kSuggestionEmails);
    target.eq(QStringLiteral("suggestion_id"), suggestionId).eq(QStringLiteral("email_id"), emailId);
    QJsonObject changes;
    // An update rather than a delete or an upsert: the link row stays, and an e-mail without one
    // gets none.
    changes.insert(QStringLiteral("is_excluded"), true);
    co_await tables.update(std::move(target), std::move(changes));
}

QCoro::Task<void> clearUserFocus(data::TableClient &tables, QString userId)
{
    data::TableQuery target(kUserStates);
    target.eq(QStringLiteral("user_id"), userId);
    QJsonObject cleared;
    // The columns are sent as explicit nulls, since a column left out of an update would keep its
    // old value.
    for (const char *column : {"focused_suggestion_id", "focused_at", "action_buttons"})
        cleared.insert(QLatin1String(column), QJsonValue::Null);
    co_await tables.update(std::move(target), std::move(cleared));
}

} // namespace tarvexa::suggestions
