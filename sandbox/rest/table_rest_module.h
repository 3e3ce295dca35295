#pragma once

#include "core/sandbox_context.h"

#include <QHash>

class QHttpServerRequest;
class QHttpServerResponse;

namespace tarvexa::sandbox {

struct RestError;

// The PostgREST-compatible table interface, `/rest/v1/{table}`: reads, inserts, upserts,
// updates and deletes of the caller's own rows.
class TableRestModule : public SandboxModule
{
public:
    explicit TableRestModule(SandboxContext &context);

    void install(QHttpServer &server) override;

private:
    QHttpServerResponse handle(const QString &table, const QHttpServerRequest &request);
    QHttpServerResponse read(const QString &table, const QHttpServerRequest &request);
    QHttpServerResponse write(const QString &table, const QHttpServerRequest &request);
    static QHttpServerResponse errorResponse(const RestError &error);
    QHttpServerResponse requestCounts(const QHttpServerRequest &request) const;

    SandboxContext &m_context;
    // Requests per table and method ("emails" → {"PATCH": 3}), so tests can tell how often
    // the client wrote, not just what was written.
    QHash<QString, QHash<QString, qint64>> m_requestCounts;
};

} // namespace tarvexa::sandbox
