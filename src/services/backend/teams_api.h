#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QCoro/QCoroTask>

namespace tarvexa {

class BackendClient;

// Teams, their members and invitations (/teams/*). Every identifier is percent-encoded in the
// path (member ids are e-mail addresses, which may hold "+"); an invitation token that does not
// fit the token pattern fails as an invalid invitation before any request leaves.
class TeamsApi
{
public:
    explicit TeamsApi(BackendClient &client) : m_client(client) {}

    QCoro::Task<QJsonValue> list();
    QCoro::Task<QJsonValue> create(QJsonObject team);
    QCoro::Task<QJsonValue> get(QString teamId);
    QCoro::Task<QJsonValue> update(QString teamId, QJsonObject changes);
    QCoro::Task<QJsonValue> remove(QString teamId);
    QCoro::Task<QJsonValue> members(QString teamId);
    QCoro::Task<QJsonValue> updateMemberRole(QString teamId, QString memberId, QString role);
    QCoro::Task<QJsonValue> removeMember(QString teamId, QString memberId);
    QCoro::Task<QJsonValue> invitations(QString teamId);
    QCoro::Task<QJsonValue> invite(QString teamId, QString email, QString role);
    QCoro::Task<QJsonValue> revokeInvitation(QString teamId, QString invitationId);
    QCoro::Task<QJsonValue> invitation(QString token);
    QCoro::Task<QJsonValue> acceptInvitation(QString token);

private:
    BackendClient &m_client;
};

} // namespace tarvexa
