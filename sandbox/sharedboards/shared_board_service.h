#pragma once

#include "core/sandbox_context.h"
#include "sharedboards/shared_board_rules.h"

#include <QHttpServerResponse>
#include <QJsonArray>

class QHttpServerRequest;

namespace tarvexa::sandbox {

struct BackendUser;

// The backend's shared boards of teams (/shared-boards) and their member lists: listed to
// those who may see them, changed only by their creator or a team administrator.
class SharedBoardService : public SandboxModule
{
public:
    explicit SharedBoardService(SandboxContext &context);
    void install(QHttpServer &server) override;

private:
    QJsonObject list(const BackendUser &user);
    QJsonObject create(const QJsonObject &body, const BackendUser &user);
    QJsonObject update(const QString &boardId, const QJsonObject &body, const BackendUser &user);
    QJsonObject remove(const QString &boardId, const BackendUser &user);
    QJsonObject members(const QString &boardId, const BackendUser &user);
    QJsonObject addMember(const QString &boardId, const QJsonObject &body, const BackendUser &user);
    QJsonObject removeMember(const QString &boardId, const QString &member, const BackendUser &user);

    QJsonObject managedBoard(const QString &boardId, const BackendUser &user);
    QString freeSlug(const QString &name);

    SandboxContext &m_context;
    SharedBoardRules m_rules;
};

// What the client reads of a board: its row, and its place among the boards the user sees.
QJsonObject sharedBoardRecord(const QJsonObject &row, int displayOrder);

} // namespace tarvexa::sandbox
