#pragma once

#include "core/sandbox_context.h"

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

    SandboxContext &m_context;
};

} // namespace tarvexa::sandbox
