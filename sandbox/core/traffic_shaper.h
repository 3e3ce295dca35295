#pragma once

#include "core/http_faults.h"

#include <QObject>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QTcpServer;

namespace tarvexa::sandbox {

// What the network and the services do to answers, for tests of a client's error paths: the
// latency of every byte the sandbox sends (HTTP answers and WebSocket frames) and the HTTP faults
// of /__sandbox/faults. It sits in front of every route, so each service gets the faults without
// knowing of them; the control endpoints themselves are never faulted.
class TrafficShaper : public QObject
{
    Q_OBJECT
public:
    explicit TrafficShaper(QObject *parent = nullptr);

    int latencyMs() const { return m_latencyMs; }
    void setLatencyMs(int ms) { m_latencyMs = qMax(0, ms); }
    HttpFaults &faults() { return m_faults; }

    // A listening socket whose connections carry the latency and the faults.
    QTcpServer *createTcpServer(QObject *parent);
    // Puts the fault rule in front of all routes; call before any module installs its routes.
    void install(QHttpServer &server);

    static constexpr int kMaxLatencyMs = 60000;

private:
    bool wantsFault(const QHttpServerRequest &request) const;
    void answerWithFault(const QHttpServerRequest &request, QHttpServerResponder &&responder);

    QHttpServer *m_server = nullptr;
    HttpFaults m_faults;
    int m_latencyMs = 0;
    bool m_dispatching = false;

    friend class FaultRule;
};

} // namespace tarvexa::sandbox
