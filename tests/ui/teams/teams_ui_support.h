#pragma once

#include "fixtures/page_window.h"
#include "settings_services.h"

#include <QJsonObject>
#include <QString>

#include <memory>

namespace tarvexa::testing {

class SandboxInstance;

// A signed-in person of a teams test: the services a page takes, pointed at the sandbox.
struct TeamsPerson
{
    std::unique_ptr<SettingsServices> services;
    QString email;
    QByteArray token() const;
};

// A fresh user with an empty mailbox, signed in; qFatal when the sandbox refuses.
TeamsPerson teamsPerson(SandboxInstance &sandbox, const QString &prefix);

// Backend calls as a person, straight over HTTP, to arrange and to read back what was stored.
QJsonObject teamsCall(SandboxInstance &sandbox, const TeamsPerson &who, const QByteArray &method, const QString &path,
                      const QJsonObject &body = {}, int *status = nullptr);
// A team made by `admin` with `fields` (at least "name"); its id.
QString teamsCreate(SandboxInstance &sandbox, const TeamsPerson &admin, const QJsonObject &fields);
// An invitation of `email` to the team; the token of its link.
QString teamsInvite(SandboxInstance &sandbox, const TeamsPerson &admin, const QString &teamId, const QString &email,
                    const QString &role = QStringLiteral("member"));

// A page document in a window for `who` at `address`, fonts and style as the program sets them.
struct TeamsView : PageWindow
{
    ~TeamsView() { close(); }
    void click(const QString &name) const;
    void type(const QString &fieldName, const QString &text) const;
};
std::unique_ptr<TeamsView> openTeamsView(SettingsServices &services, const QString &document, const QString &address,
                                         QSize size = QSize(1100, 800));

// Fonts and style as the program sets them; once per test executable.
void prepareTeamsUi();

} // namespace tarvexa::testing
