#pragma once

#include "core/sandbox_context.h"

#include <QHttpServerResponse>
#include <QObject>
#include <QTimer>

class QHttpServerRequest;

namespace tarvexa::sandbox {

struct BackendUser;
class SyncService;

// The backend's first sync of a new account: POST /sync/initial-fetch imports a generated mailbox
// in steps, reporting progress in the user's row (read through /auth/status) and on the sync
// WebSocket; POST /sync/tag-emails tags the e-mails the user marked, by rules on senders and
// keywords, with progress at GET /sync/tag-status. Both jobs live in the database, so a
// restarted sandbox carries on where it stopped. POST /__sandbox/onboarding sets the pace.
class FirstSyncService : public QObject, public SandboxModule
{
    Q_OBJECT
public:
    static constexpr int kDefaultStepMs = 400;
    static constexpr int kFetchSteps = 12;
    static constexpr int kTagSteps = 8;

    FirstSyncService(SandboxContext &context, SyncService &sync, QObject *parent = nullptr);
    void install(QHttpServer &server) override;

private:
    QHttpServerResponse initialFetch(const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse tagEmails(const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse tagStatus(const BackendUser &user);
    QHttpServerResponse control(const QHttpServerRequest &request);

    void ensureJobTable();
    void step();
    void stepFetch(const QString &email, qint64 total, qint64 progress);
    void stepTagging(const QString &email);
    void tagOne(const QString &email, const QString &emailId);

    SandboxContext &m_context;
    SyncService &m_sync;
    QTimer m_timer;
    bool m_paused = false;
};

} // namespace tarvexa::sandbox
