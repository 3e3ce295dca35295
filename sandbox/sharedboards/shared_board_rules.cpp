/*
 * Decides who may see, manage or write to a shared board. Membership is asked of the database at
 * each call and nothing is cached, so a change counts from the next request. Callers fetch the row
 * with visibleBoard first and pass it on to mayManage, which reads just its creator and team.
 */
#include "sharedboards/shared_board_rules.h"

#include "core/sandbox_database.h"

#include <QUrl>

namespace tarvexa::sandbox {

std::optional<QJsonObject> SharedBoardRules::visibleBoard(const QString &boardId, const QString &email)
{
    // The same rule as the row rule of shared_board_emails, for one board.
    return m_db.selectOne(
        QStringLiteral("shared_boards"),
        QStringLiteral("id = ? AND (created_by = ? "
                       "OR id IN (SELECT shared_board_id FROM shared_board_members WHERE user_id = ?) "
                       "OR (access_type = 'team' AND team_id IN (SELECT team_id FROM team_members WHERE user_id = ?)) "
                       "OR team_id IN (SELECT team_id FROM team_members WHERE user_id = ? AND role = 'admin'))"),
        {boardId, email, email, email, email});
}

// The address is compared exactly as given, so callers must bring typed addresses into lower case
// first.
bool SharedBoardRules::isTeamMember(const QString &teamId, const QString &email)
{
    return m_db.count(QStringLiteral("team_members"), QStringLiteral("team_id = ? AND user_id = ?"), {teamId, email}) > 0;
}

bool SharedBoardRules::isTeamAdmin(const QString &teamId, const QString &email)
{
    return m_db.count(QStringLiteral("team_members"), QStringLiteral("team_id = ? AND user_id = ? AND role = 'admin'"),
                      {teamId, email})
           > 0;
}

// The creator passes without a team lookup, and so keeps control even after leaving the team.
bool SharedBoardRules::mayManage(const QJsonObject &board, const QString &email)
{
    return board.value(QStringLiteral("created_by")).toString() == email
           || isTeamAdmin(board.value(QStringLiteral("team_id")).toString(), email);
}

QString pathSegment(const QString &raw)
{
    return QUrl::fromPercentEncoding(raw.toUtf8());
}

// A row without a permission reads as empty text and refuses writing.
bool SharedBoardRules::allowsWriting(const QJsonObject &board)
{
    return board.value(QStringLiteral("permission")).toString() == QLatin1String("write");
}

} // namespace tarvexa::sandbox
