#pragma once

#include "core/sandbox_context.h"

#include <QJsonObject>
#include <QString>

namespace tarvexa::sandbox {

// Sandbox-only endpoints under /__sandbox, guarded by the X-Sandbox-Control header (403
// otherwise). Tests use them to make a fresh user per test function and to flip switches.
class ControlService : public SandboxModule
{
public:
    explicit ControlService(SandboxContext &context);
    void install(QHttpServer &server) override;

    // Creates a confirmed password user with the app account and a mailbox: seed "demo"
    // (~150 e-mails), "empty" (boards, no mail) or a number of e-mails. Returns
    // {"id","email","emails"} or throws std::invalid_argument on bad input / existing user.
    static QJsonObject createUser(SandboxContext &context, const QString &email, const QString &password,
                                  const QString &seed, bool onboardingComplete = true, qint64 anchorMs = 0);

    static constexpr int kDemoEmailCount = 150;

private:
    // POST /__sandbox/shared-boards: a team with the board's creator (admin) and members, and the
    // board, open to its listed members or to the whole team. Returns {"id","team_id","members"}.
    QJsonObject createSharedBoard(const QJsonObject &body);

    SandboxContext &m_context;
};

} // namespace tarvexa::sandbox
