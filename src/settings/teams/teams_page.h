#pragma once

// The QML type registration reads the guarded services pointer, which needs the full type.
#include "frame/app_services.h"
#include "settings/teams/team_detail.h"
#include "settings/teams/team_form.h"
#include "settings/teams/team_notices.h"

#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace tarvexa {

// The teams settings page: the user's teams, the create form and the team shown in detail, with
// the page's error and success notices.
class TeamsPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TeamsController)
    Q_PROPERTY(tarvexa::AppServices *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString userId READ userId NOTIFY changed)
    // Each {id, name, role, companyName, joinedOn}.
    Q_PROPERTY(QVariantList teams READ teams NOTIFY changed)
    Q_PROPERTY(tarvexa::TeamNotices *notices READ notices CONSTANT)
    Q_PROPERTY(bool createOpen READ createOpen NOTIFY createChanged)
    Q_PROPERTY(tarvexa::TeamForm *createForm READ createForm CONSTANT)
    Q_PROPERTY(bool creating READ creating NOTIFY createChanged)
    Q_PROPERTY(bool detailOpen READ detailOpen NOTIFY changed)
    Q_PROPERTY(tarvexa::TeamDetail *detail READ detail CONSTANT)
    // The role choices in order, each {value, labelKey}.
    Q_PROPERTY(QVariantList roleOptions READ roleOptions CONSTANT)
public:
    explicit TeamsPage(QObject *parent = nullptr);

    AppServices *app() const { return m_app; }
    void setApp(AppServices *app);
    bool loading() const { return m_loading; }
    QString userId() const { return m_userId; }
    QVariantList teams() const;
    TeamNotices *notices() const { return m_notices; }
    bool createOpen() const { return m_createOpen; }
    TeamForm *createForm() const { return m_createForm; }
    bool creating() const { return m_creating; }
    bool detailOpen() const { return !m_detail->teamId().isEmpty(); }
    TeamDetail *detail() const { return m_detail; }
    QVariantList roleOptions() const;

    // The page's entry: the user identifier and the team list.
    Q_INVOKABLE void load();
    Q_INVOKABLE void openCreate();
    Q_INVOKABLE void closeCreate();
    Q_INVOKABLE void create();
    Q_INVOKABLE void openTeam(const QString &teamId);
    Q_INVOKABLE void backToTeams();

Q_SIGNALS:
    void appChanged();
    void changed();
    void createChanged();

private:
    QCoro::Task<void> readAll();
    QCoro::Task<void> readTeams();
    QCoro::Task<void> submitCreate();

    QPointer<AppServices> m_app;
    TeamNotices *m_notices;
    TeamForm *m_createForm;
    TeamDetail *m_detail;
    bool m_loading = true;
    QString m_userId;
    QJsonArray m_teams;
    bool m_createOpen = false;
    bool m_creating = false;
};

} // namespace tarvexa
