/*
 * Loads the board columns for the signed-in user. The session is checked first, then a query is
 * built, awaited and turned into records, and the outcome is logged either way. Failures reach the
 * caller as DataError.
 */
#include "services/data/board_table.h"

#include "core/logging.h"
#include "services/data/data_error.h"
#include "services/data/row_parsing.h"
#include "services/data/table_client.h"
#include "services/session_source.h"

namespace tarvexa::data {

BoardTable::BoardTable(TableClient &client, SessionSource &session)
    : m_client(client)
    , m_session(session)
{
}

QCoro::Task<QList<Board>> BoardTable::fetchBoards(bool includeHidden)
{
    const std::optional<AuthSession> session = m_session.currentSession();
    if (!session) {
        qCWarning(lcData) << "fetchBoards: No active session - RLS will block query";
        throw DataError(QStringLiteral("Not authenticated - please log in again"),
                        QString::fromLatin1(DataError::kNotAuthenticatedCode));
    }
    // The address is used for the log lines only; the query itself carries no user filter.
    const QString user = session->email();

    TableQuery query(QStringLiteral("boards"));
    query.select(QStringLiteral("*")).order(QStringLiteral("display_order"));
    // The filter keeps 0 and above, so a board at -1 is left out by the server and never arrives.
    if (!includeHidden)
        query.gte(QStringLiteral("display_order"), QStringLiteral("0"));

    QList<Board> boards;
    // The conversion to records is inside the block too, so a DataError from either step is logged
    // and then rethrown unchanged.
    try {
        boards = recordsFrom<Board>(co_await m_client.select(std::move(query)));
    } catch (const DataError &error) {
        qCCritical(lcData).noquote() << "Error fetching boards:" << error.message() << user;
        throw;
    }
    qCInfo(lcData).noquote() << "fetchBoards: Loaded" << boards.size() << "boards for" << user;
    co_return boards;
}

} // namespace tarvexa::data
