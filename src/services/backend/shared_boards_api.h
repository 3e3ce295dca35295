/*
 * Declares one awaitable method for each shared-board operation, each yielding the answer as a
 * plain JSON value that the caller has to interpret. The class keeps no state besides a reference
 * to the client.
 */
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QCoro/QCoroTask>

namespace tarvexa {

class BackendClient;

// Shared boards, their e-mails and members (/shared-boards/*). Ids and member addresses are
// percent-encoded in the path.
class SharedBoardsApi
{
public:
    // The client is borrowed, not owned, so it must outlive this object.
    explicit SharedBoardsApi(BackendClient &client) : m_client(client) {}

    QCoro::Task<QJsonValue> list();
    QCoro::Task<QJsonValue> create(QJsonObject board);
    // Takes raw ids, as the other methods do: encoding them is this class's job.
    QCoro::Task<QJsonValue> update(QString boardId, QJsonObject changes);
    QCoro::Task<QJsonValue> remove(QString boardId);
    QCoro::Task<QJsonValue> emails(QString boardId);
    QCoro::Task<QJsonValue> thread(QString boardId, QString threadId);
    QCoro::Task<QJsonValue> addEmail(QString boardId, QString emailId);
    QCoro::Task<QJsonValue> removeEmail(QString boardId, QString emailId);
    QCoro::Task<QJsonValue> members(QString boardId);
    QCoro::Task<QJsonValue> addMember(QString boardId, QString userId);
    QCoro::Task<QJsonValue> removeMember(QString boardId, QString userId);

private:
    BackendClient &m_client;
};

} // namespace tarvexa
