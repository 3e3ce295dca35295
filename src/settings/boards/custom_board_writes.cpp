/*
 * Builds the table queries that add, change and delete a custom board and runs them on the tables
 * of the data passed in. Arguments are taken by value, so a waiting coroutine does not depend on
 * the caller's variables, and the shared pointer keeps the data alive. Errors are not caught here
 * but reach the awaiting caller.
 */
#include "settings/boards/custom_board_writes.h"

#include "services/data/table_query.h"
#include "settings/settings_data.h"

#include <QJsonArray>

#include <stdexcept>

namespace tarvexa::custom_board_writes {

namespace {

const QString kBoards = QStringLiteral("boards");

data::TableQuery boardById(const QString &boardId)
{
    data::TableQuery query(kBoards);
    query.eq(QStringLiteral("id"), boardId);
    return query;
}

} // namespace

QCoro::Task<data::Board> insert(std::shared_ptr<SettingsData> data, QJsonObject row)
{
    data::TableQuery target(kBoards);
    const QJsonValue rows(row);
    const QJsonArray stored = co_await data->tables.insert(std::move(target), rows);
    // An answer without a row object counts as a failure, so create() does not list a blank board.
    if (stored.isEmpty() || !stored.first().isObject())
        throw std::runtime_error("the new board was not returned");
    co_return data::Board::fromJson(stored.first().toObject());
}

QCoro::Task<void> update(std::shared_ptr<SettingsData> data, QString boardId, QJsonObject changes)
{
    co_await data->tables.update(boardById(boardId), std::move(changes));
}

QCoro::Task<void> removeMovingMail(std::shared_ptr<SettingsData> data, QString boardId, QString inboxId)
{
    data::TableQuery mail(QStringLiteral("emails"));
    mail.eq(QStringLiteral("board_id"), boardId);
    QJsonObject moved{{QStringLiteral("board_id"), inboxId}};
    co_await data->tables.update(std::move(mail), std::move(moved));
    co_await data->tables.remove(boardById(boardId));
}

} // namespace tarvexa::custom_board_writes
