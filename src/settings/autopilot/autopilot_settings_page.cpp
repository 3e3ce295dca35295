/*
 * Loads the autopilot record and the integration list, applies edits to a local copy and writes
 * that copy back whole. m_record is what the page shows and edits, while m_confirmed is the state
 * its switches return to after a failed save. The toggles change m_record, announce it and start
 * save() without waiting for it. canSave() ties the steps together: it holds toggles and saves
 * back until a read has succeeded and while a read or save is running.
 */
#include "settings/autopilot/autopilot_settings_page.h"

#include "i18n/message_catalog.h"
#include "services/backend/backend_client.h"
#include "services/backend/integrations_api.h"

#include <QJsonObject>
#include <QLoggingCategory>

namespace tarvexa {

namespace {

Q_LOGGING_CATEGORY(lcAutopilotSettings, "tarvexa.settings.autopilot", QtWarningMsg)

const QString kLoadFailed = QStringLiteral("Failed to load autopilot settings");
const QString kSaveFailed = QStringLiteral("Failed to save autopilot settings");

} // namespace

AutopilotSettingsPage::AutopilotSettingsPage(QObject *parent) : QObject(parent)
{
    // Single shot, so start() on a running timer begins the full interval again and a second
    // save's message is not cut short by the first.
    m_successTimer.setSingleShot(true);
    m_successTimer.setInterval(kSuccessShownMs);
    connect(&m_successTimer, &QTimer::timeout, this, [this] { setSuccessMessage({}); });
}

void AutopilotSettingsPage::setApp(AppServices *app)
{
    if (m_app == app)
        return;
    m_app = app;
    Q_EMIT appChanged();
}

void AutopilotSettingsPage::setSuccessMessage(const QString &text)
{
    if (m_successMessage == text)
        return;
    m_successMessage = text;
    Q_EMIT successMessageChanged();
}

// Changes only the local record; the text reaches the backend with the next save, whether from
// saveInstructions() or a toggle.
void AutopilotSettingsPage::setInstructions(const QString &text)
{
    if (m_record.autopilotInstructions == text)
        return;
    m_record.autopilotInstructions = text;
    Q_EMIT instructionsChanged();
}

QVariantList AutopilotSettingsPage::integrations() const
{
    QVariantList out;
    for (const AutopilotIntegration &entry : m_integrations) {
        // An integration without a stored flag shows as off, and one without stored text shows
        // empty instructions.
        out.append(QVariantMap{{QStringLiteral("id"), entry.id},
                               {QStringLiteral("name"), entry.name},
                               {QStringLiteral("icon"), entry.icon},
                               {QStringLiteral("placeholderKey"), entry.placeholderKey},
                               {QStringLiteral("team"), entry.team},
                               {QStringLiteral("on"), m_record.integrationSettings.value(entry.id).toBool(false)},
                               {QStringLiteral("instructions"), m_record.integrationInstructions.value(entry.id).toString()}});
    }
    return out;
}

void AutopilotSettingsPage::load()
{
    // The returned task is dropped; a QCoro task starts at once and runs on without its handle.
    read();
}

QCoro::Task<void> AutopilotSettingsPage::read()
{
    // The page can be destroyed while a request is pending, so this guard is tested after each
    // co_await before any member is touched.
    QPointer<AutopilotSettingsPage> self(this);
    if (!m_app || !m_app->backend || m_loading)
        co_return;
    m_loading = true;
    m_loadError.clear();
    Q_EMIT stateChanged();
    BackendClient &backend = *m_app->backend;
    AutopilotApi autopilot(backend);
    IntegrationsApi integrations(backend);
    // Both reads go out together; the list is taken only when it came with a success.
    QCoro::Task<JsonReply> listing = integrations.list();
    // The two reads fail independently. If this one fails, m_loaded keeps its value, so after a
    // failed first read canSave() stays false.
    try {
        const AutopilotSettings settings = co_await autopilot.settings();
        if (!self)
            co_return;
        m_record = settings;
        m_confirmed = settings;
        m_loaded = true;
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCWarning(lcAutopilotSettings) << "Failed to load autopilot settings:" << error.what();
        // The backend's reason, after what failed.
        const QString reason = QString::fromUtf8(error.what());
        // A reason "timeout" gives "Failed to load autopilot settings: timeout"; an empty reason,
        // or one equal to the general text, gives that text alone.
        m_loadError = reason.isEmpty() || reason == kLoadFailed ? kLoadFailed : kLoadFailed + QStringLiteral(": ") + reason;
    }
    try {
        const JsonReply reply = co_await std::move(listing);
        if (!self)
            co_return;
        // Without a success the previous list stays, and m_loadError is not set for it.
        if (reply.ok())
            m_integrations = activeIntegrations(reply.body);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCWarning(lcAutopilotSettings) << "Failed to load autopilot settings:" << error.what();
    }
    // Cleared before the signals, since handlers of stateChanged read loading and canSave again.
    m_loading = false;
    Q_EMIT recordChanged();
    Q_EMIT instructionsChanged();
    Q_EMIT stateChanged();
}

void AutopilotSettingsPage::toggleMaster()
{
    if (!canSave())
        return;
    m_record.enabled = !m_record.enabled;
    // Off means every integration off; on again, each is switched on by hand.
    if (!m_record.enabled)
        m_record.integrationSettings = QJsonObject{};
    Q_EMIT recordChanged();
    save();
}

void AutopilotSettingsPage::toggleIntegration(const QString &id)
{
    // With the master switch off no integration can be switched on, which keeps the cleared flags
    // of toggleMaster() empty.
    if (!canSave() || !m_record.enabled)
        return;
    QJsonObject flags = m_record.integrationSettings;
    // A missing flag counts as off, so the first toggle of an integration stores true.
    flags.insert(id, !flags.value(id).toBool(false));
    m_record.integrationSettings = flags;
    Q_EMIT recordChanged();
    save();
}

void AutopilotSettingsPage::setIntegrationInstructions(const QString &id, const QString &text)
{
    // Missing text equals empty text here, so clearing a field that never held any adds no key.
    if (m_record.integrationInstructions.value(id).toString() == text)
        return;
    QJsonObject texts = m_record.integrationInstructions;
    texts.insert(id, text);
    m_record.integrationInstructions = texts;
}

void AutopilotSettingsPage::saveInstructions()
{
    if (canSave())
        save();
}

QCoro::Task<void> AutopilotSettingsPage::save()
{
    QPointer<AutopilotSettingsPage> self(this);
    // A record never read would overwrite the stored one with defaults.
    if (!m_app || !m_app->backend || !canSave())
        co_return;
    // Set before the request is awaited, so a second call made meanwhile stops at canSave().
    m_saving = true;
    m_saveError.clear();
    setSuccessMessage({});
    Q_EMIT stateChanged();
    // Typing is not blocked during the request, so m_record may move on; the copy records exactly
    // what was sent and becomes m_confirmed on success.
    const AutopilotSettings sent = m_record;
    // Stays false when the request throws, so an exception and a refusal share the failure branch
    // below.
    bool ok = false;
    try {
        AutopilotApi autopilot(*m_app->backend);
        ok = co_await autopilot.saveSettings(sent);
    } catch (const std::exception &error) {
        qCWarning(lcAutopilotSettings) << "Failed to save autopilot settings:" << error.what();
    }
    if (!self)
        co_return;
    if (ok) {
        m_confirmed = sent;
        setSuccessMessage(m_app->catalog ? m_app->catalog->t(QStringLiteral("settings.settingsSaved")) : QStringLiteral("Settings saved"));
        m_successTimer.start();
    } else {
        // The switches show what the backend holds; typed text stays to be saved again.
        m_saveError = kSaveFailed;
        m_record.enabled = m_confirmed.enabled;
        m_record.integrationSettings = m_confirmed.integrationSettings;
        Q_EMIT recordChanged();
    }
    // Reset before saved() is emitted, so a handler of that signal can already start the next
    // save.
    m_saving = false;
    Q_EMIT stateChanged();
    Q_EMIT saved(ok);
}

} // namespace tarvexa
