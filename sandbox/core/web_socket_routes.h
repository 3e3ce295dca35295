#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QHttpServer;
class QWebSocket;

namespace tarvexa::sandbox {

// QHttpServer hands every upgraded connection to one queue; this splits the queue by path so
// that each service takes only its own sockets.
class WebSocketRoutes : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(std::unique_ptr<QWebSocket>)>;

    explicit WebSocketRoutes(QHttpServer &server, QObject *parent = nullptr);

    // Sockets whose path equals `path`, or starts with it when it ends in "/".
    void add(const QString &path, Handler handler);

private:
    void acceptPending();

    QHttpServer &m_server;
    QList<QPair<QString, Handler>> m_routes;
};

} // namespace tarvexa::sandbox
