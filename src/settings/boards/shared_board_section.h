#pragma once

#include "frame/app_services.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

Q_MOC_INCLUDE("settings/boards/shared_board_form.h")
Q_MOC_INCLUDE("settings/boards/shared_board_members.h")

namespace tarvexa {

class PendingConfirmation;
class SharedBoardForm;
class SharedBoardMembers;

// The shared boards of the user's teams on the board settings page: the teams, the boards
// with who may manage each, their create and edit forms and the member panel.
class SharedBoardSection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board settings page")
    Q_PROPERTY(QVariantList teams READ teams NOTIFY teamsChanged)
    Q_PROPERTY(bool hasTeam READ hasTeam NOTIFY teamsChanged)
    Q_PROPERTY(QVariantList boards READ boardEntries NOTIFY boardsChanged)
    Q_PROPERTY(tarvexa::SharedBoardForm *createForm READ createForm CONSTANT)
    Q_PROPERTY(tarvexa::SharedBoardForm *editForm READ editForm CONSTANT)
    Q_PROPERTY(tarvexa::SharedBoardMembers *members READ members CONSTANT)
public:
    SharedBoardSection(PendingConfirmation &confirmation, QObject *parent = nullptr);

    struct Team
    {
        QString id;
        QString name;
        QString role;
    };

    QVariantList teams() const;
    bool hasTeam() const { return !m_teams.isEmpty(); }
    QVariantList boardEntries() const;
    const QList<QJsonObject> &boards() const { return m_boards; }
    SharedBoardForm *createForm() const { return m_createForm; }
    SharedBoardForm *editForm() const { return m_editForm; }
    SharedBoardMembers *members() const { return m_members; }

    // The board's creator or an administrator of its team.
    bool mayManage(const QJsonObject &board) const;

    // The teams, then their shared boards when there is a team; both only log a failure.
    QCoro::Task<void> load(AppServices *app, QString userId);
    QCoro::Task<void> create();
    QCoro::Task<void> saveEdit();
    QCoro::Task<void> remove(QString boardId);

    Q_INVOKABLE void openCreate();
    Q_INVOKABLE void cancelCreate();
    Q_INVOKABLE void submitCreate() { create(); }
    Q_INVOKABLE void startEdit(const QString &boardId);
    Q_INVOKABLE void cancelEdit();
    Q_INVOKABLE void submitEdit() { saveEdit(); }
    // Asks first; the board goes on consent.
    Q_INVOKABLE void askRemove(const QString &boardId);
    Q_INVOKABLE void toggleMembers(const QString &boardId);

Q_SIGNALS:
    void teamsChanged();
    void boardsChanged();
    void failed(const QString &text);

private:
    int indexOf(const QString &boardId) const;

    PendingConfirmation &m_confirmation;
    QPointer<AppServices> m_app;
    QString m_userId;
    QList<Team> m_teams;
    QList<QJsonObject> m_boards;
    SharedBoardForm *m_createForm;
    SharedBoardForm *m_editForm;
    SharedBoardMembers *m_members;
};

} // namespace tarvexa
