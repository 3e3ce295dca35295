#pragma once

#include "services/auth/auth_callback_result.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

class QTcpServer;
class QTcpSocket;

namespace tarvexa {

// Receives the browser's redirect at the end of an OAuth sign-in: listens on 127.0.0.1 only, on
// a port chosen by the system, accepts exactly one request to /auth/callback whose `state`
// matches, answers it with a page the user may close, and stops listening. Requests with
// another path or state are refused and do not end the wait.
class LoopbackReceiver : public QObject
{
    Q_OBJECT
public:
    static constexpr auto callbackPath = "/auth/callback";

    LoopbackReceiver(const QString &state, std::chrono::milliseconds timeout, QObject *parent = nullptr);
    ~LoopbackReceiver() override;

    bool listen();
    // Ends the wait without a callback (a newer sign-in replaces this one).
    void cancel();
    bool isListening() const;
    // Where the auth service must send the browser; carries the state nonce in its query.
    QUrl redirectUrl() const;

    // Splits a query the way browsers and the auth service encode it ("+" is a space).
    static CallbackParams parseQuery(const QByteArray &query);

Q_SIGNALS:
    // The accepted callback's query keys; on time-out an `error` and `error_description`.
    void finished(const tarvexa::CallbackParams &params);

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void respond(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &html);
    void finish(const CallbackParams &params);

    QString m_state;
    QTcpServer *m_server;
    bool m_done = false;
};

} // namespace tarvexa
