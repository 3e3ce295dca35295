#pragma once

#include "services/backend/backend_client.h"
#include "settings/teams/team_form.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace tarvexa {

class DisplayFormats;
struct DisplayConventions;
class TeamNotices;

// One team as the teams page shows it: the team, its members and pending invitations, with the
// edit form, the invite form and the administrative actions. What an action may do follows the
// user's role in the team as the backend reports it (`current_user_role`).
class TeamDetail : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the teams page")
    Q_PROPERTY(QString teamId READ teamId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantMap team READ team NOTIFY changed)
    Q_PROPERTY(QString currentUserRole READ currentUserRole NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    // Each {userId, role, isSelf, manageable}.
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
    // Each {id, email, role, invitedOn}.
    Q_PROPERTY(QVariantList invitations READ invitations NOTIFY changed)
    Q_PROPERTY(QString addressLine READ addressLine NOTIFY changed)
    Q_PROPERTY(bool editOpen READ editOpen NOTIFY formsChanged)
    Q_PROPERTY(tarvexa::TeamForm *editForm READ editForm CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY formsChanged)
    Q_PROPERTY(bool inviteOpen READ inviteOpen NOTIFY formsChanged)
    Q_PROPERTY(QString inviteEmail MEMBER m_inviteEmail NOTIFY formsChanged)
    Q_PROPERTY(QString inviteRole MEMBER m_inviteRole NOTIFY formsChanged)
    Q_PROPERTY(bool inviteEmailValid READ inviteEmailValid NOTIFY formsChanged)
    Q_PROPERTY(bool inviting READ inviting NOTIFY formsChanged)
    Q_PROPERTY(QString inviteLink READ inviteLink NOTIFY formsChanged)
public:
    TeamDetail(TeamNotices *notices, QObject *parent = nullptr);

    void setBackend(BackendClient *backend) { m_backend = backend; }
    void setUserId(const QString &userId) { m_userId = userId; }
    // Where invitation links start: the address an outside mail client makes clickable.
    void setLinkBase(const QString &base) { m_linkBase = base; }
    // The user's date conventions (language, time zone); the dates follow their changes.
    void setFormats(DisplayFormats *formats);

    QString teamId() const { return m_teamId; }
    bool loading() const { return m_loading; }
    QVariantMap team() const { return m_team.toVariantMap(); }
    QString currentUserRole() const { return m_currentUserRole; }
    bool isAdmin() const { return m_currentUserRole == QLatin1String("admin"); }
    QVariantList members() const;
    QVariantList invitations() const;
    QString addressLine() const;
    bool editOpen() const { return m_editOpen; }
    TeamForm *editForm() const { return m_editForm; }
    bool saving() const { return m_saving; }
    bool inviteOpen() const { return m_inviteOpen; }
    bool inviteEmailValid() const;
    bool inviting() const { return m_inviting; }
    QString inviteLink() const { return m_inviteLink; }

    // Shows a team: reads it, its members and its invitations side by side.
    QCoro::Task<void> open(QString teamId);
    void close();

    Q_INVOKABLE void toggleEdit();
    Q_INVOKABLE void closeEdit();
    Q_INVOKABLE void save();
    Q_INVOKABLE void toggleInvite();
    Q_INVOKABLE void sendInvite();
    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void revoke(const QString &invitationId);
    Q_INVOKABLE void changeRole(const QString &memberId, const QString &role);
    // After the confirmation: deletes the team, or removes a member (the user's own entry: leaves).
    Q_INVOKABLE void deleteTeam();
    Q_INVOKABLE void removeMember(const QString &memberId);
    Q_INVOKABLE QString deleteQuestion() const;
    Q_INVOKABLE QString removeQuestion(const QString &memberId) const;

Q_SIGNALS:
    void changed();
    void formsChanged();
    // The team list may read differently now (a team renamed, deleted or left).
    void teamsChanged();
    // The detail view is to close (the team was deleted or left).
    void left();
    // The invite form may not be sent: its e-mail field is to take the focus.
    void pointAtInviteEmail();

private:
    QCoro::Task<void> submitEdit();
    QCoro::Task<void> submitInvite();
    QCoro::Task<void> sendRevoke(QString invitationId);
    QCoro::Task<void> sendRole(QString memberId, QString role);
    QCoro::Task<void> sendDelete();
    QCoro::Task<void> sendRemove(QString memberId);
    QCoro::Task<void> readMembers();
    QCoro::Task<void> readInvitations();

    TeamNotices *m_notices;
    QPointer<BackendClient> m_backend;
    QPointer<DisplayFormats> m_formats;
    QString m_userId;
    QString m_linkBase;
    QString m_teamId;
    bool m_loading = false;
    QJsonObject m_team;
    QString m_currentUserRole;
    QJsonArray m_members;
    QJsonArray m_invitations;
    bool m_editOpen = false;
    TeamForm *m_editForm;
    bool m_saving = false;
    bool m_inviteOpen = false;
    QString m_inviteEmail;
    QString m_inviteRole = QStringLiteral("member");
    bool m_inviting = false;
    QString m_inviteLink;
};

// A stored time ("2027-01-04T17:34:22.496Z") as a date in the user's zone and language.
QString localDateOf(const QString &isoTime, const DisplayFormats *formats);

} // namespace tarvexa
