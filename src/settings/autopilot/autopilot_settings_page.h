#pragma once

// The QML type registration reads the guarded services pointer, which needs the full type.
#include "frame/app_services.h"
#include "services/backend/autopilot_api.h"
#include "settings/autopilot/autopilot_integrations.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

namespace tarvexa {

// The Autopilot settings page: the master switch, the global instructions, and per active
// integration a switch and instructions. The record is read once and written back whole by
// every save, so nothing is saved until a read has succeeded: a failed read shows its error
// with a retry instead of defaults that the next save would write over the stored record. A
// save the backend does not take puts the switches back to what it last confirmed.
class AutopilotSettingsPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AutopilotSettingsController)
    Q_PROPERTY(tarvexa::AppServices *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
    Q_PROPERTY(QString saveError READ saveError NOTIFY stateChanged)
    Q_PROPERTY(QString successMessage READ successMessage NOTIFY successMessageChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY recordChanged)
    Q_PROPERTY(QString instructions READ instructions WRITE setInstructions NOTIFY instructionsChanged)
    // [{id, name, icon, placeholderKey, team, on, instructions}], in list order. Typing in an
    // integration's instructions does not rebuild it, so its field keeps the focus.
    Q_PROPERTY(QVariantList integrations READ integrations NOTIFY recordChanged)
public:
    static constexpr int kSuccessShownMs = 2500;

    explicit AutopilotSettingsPage(QObject *parent = nullptr);

    AppServices *app() const { return m_app; }
    void setApp(AppServices *app);

    bool loading() const { return m_loading; }
    QString loadError() const { return m_loadError; }
    bool saving() const { return m_saving; }
    bool canSave() const { return m_loaded && !m_loading && !m_saving; }
    QString saveError() const { return m_saveError; }
    QString successMessage() const { return m_successMessage; }
    bool enabled() const { return m_record.enabled; }
    QString instructions() const { return m_record.autopilotInstructions; }
    void setInstructions(const QString &text);
    QVariantList integrations() const;
    const AutopilotSettings &record() const { return m_record; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void toggleMaster();
    Q_INVOKABLE void toggleIntegration(const QString &id);
    Q_INVOKABLE void setIntegrationInstructions(const QString &id, const QString &text);
    Q_INVOKABLE void saveInstructions();

    // Awaitable forms, for tests.
    QCoro::Task<void> read();
    QCoro::Task<void> save();

Q_SIGNALS:
    void appChanged();
    void stateChanged();
    // Switches or the whole record changed (a read, a toggle, a save put back).
    void recordChanged();
    void instructionsChanged();
    void successMessageChanged();
    void saved(bool ok);

private:
    void setSuccessMessage(const QString &text);

    QPointer<AppServices> m_app;
    AutopilotSettings m_record;
    AutopilotSettings m_confirmed;   // what the backend last gave or took
    QList<AutopilotIntegration> m_integrations;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_saving = false;
    QString m_loadError;
    QString m_saveError;
    QString m_successMessage;
    QTimer m_successTimer;
};

} // namespace tarvexa
