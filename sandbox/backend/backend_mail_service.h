#pragma once

#include "core/sandbox_context.h"

#include <QHttpServerResponse>

class QHttpServerRequest;

namespace tarvexa::sandbox {

struct BackendUser;

// The backend's mail endpoints the client's viewer and compose form use: sending (JSON,
// multipart, from a shared board), drafts, trash, reading time and attachment downloads.
class BackendMailService : public SandboxModule
{
public:
    explicit BackendMailService(SandboxContext &context);
    void install(QHttpServer &server) override;

private:
    QHttpServerResponse send(const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse sendWithAttachments(const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse sendAs(const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse saveDraft(const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse trash(const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse readingTime(const QHttpServerRequest &request, const BackendUser &user);
    QHttpServerResponse attachment(const QString &messageId, const QString &attachmentId,
                                   const BackendUser &user);

    // May `email` use the shared board: created it, is listed on it, or sees it through its team.
    bool canUseSharedBoard(const QString &boardId, const QString &email);

    SandboxContext &m_context;
};

} // namespace tarvexa::sandbox
