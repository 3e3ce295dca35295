#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace tarvexa::sandbox {

class SandboxDatabase;

// Who may do what with a shared board. The backend holds these rules, not the client: a
// client that shows no button has not stopped a request.
class SharedBoardRules
{
public:
    explicit SharedBoardRules(SandboxDatabase &database) : m_db(database) {}

    // The board row when `email` may see it (created it, is listed on it, sees it through its
    // team, or administers the team); none otherwise, so an outsider cannot tell it exists.
    std::optional<QJsonObject> visibleBoard(const QString &boardId, const QString &email);
    bool isTeamMember(const QString &teamId, const QString &email);
    bool isTeamAdmin(const QString &teamId, const QString &email);
    // Edit, delete and the member list: the board's creator or an administrator of its team.
    bool mayManage(const QJsonObject &board, const QString &email);
    // Sending as another member is only for boards that allow writing.
    static bool allowsWriting(const QJsonObject &board);

private:
    SandboxDatabase &m_db;
};

} // namespace tarvexa::sandbox

namespace tarvexa::sandbox {

// A refused shared-board request: answered as {"detail"} with its status.
struct SharedBoardError
{
    int status;
    QString detail;
};

// A path segment as the client wrote it: an address or id arrives percent-encoded.
QString pathSegment(const QString &raw);

} // namespace tarvexa::sandbox
