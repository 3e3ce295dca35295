#pragma once

#include "core/sandbox_context.h"
#include "sharedboards/shared_board_rules.h"

#include <QJsonObject>

class QHttpServerRequest;

namespace tarvexa::sandbox {

struct BackendUser;

// The e-mails placed on shared boards (/shared-boards/{id}/emails, …/thread/{threadId}): each
// stays its owner's; a member places only their own mail, whole conversations at a time.
class SharedBoardMail : public SandboxModule
{
public:
    explicit SharedBoardMail(SandboxContext &context);
    void install(QHttpServer &server) override;

private:
    QJsonObject emails(const QString &boardId, const BackendUser &user);
    QJsonObject thread(const QString &boardId, const QString &threadId, const BackendUser &user);
    QJsonObject add(const QString &boardId, const QJsonObject &body, const BackendUser &user);
    QJsonObject removeEmail(const QString &boardId, const QString &emailId, const BackendUser &user);

    QJsonObject boardOrThrow(const QString &boardId, const BackendUser &user);

    SandboxContext &m_context;
    SharedBoardRules m_rules;
};

} // namespace tarvexa::sandbox
