/*
 * Reads the account's preferences, plan and usage, and puts new picks into effect. setApp() comes
 * first, since it builds the data access and the writer that the rest relies on. load() then runs
 * loadAccount(), which reads the user id, the stored row and the plan in turn, and starts
 * loadUsage() when there is an id. choose() goes the other way: it changes the field, signals the
 * view, adjusts the catalog and hands the value to the writer, which calls writeColumn(). Failed
 * reads are logged and leave defaults or an error state behind.
 */
#include "settings/general_settings_page.h"

#include "core/app_identity.h"
#include "frame/app_services.h"
#include "i18n/display_formats.h"
#include "i18n/message_catalog.h"
#include "services/auth/auth_client.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "services/backend/usage_api.h"
#include "settings/account_badges.h"
#include "settings/preference_options.h"
#include "settings/preference_writes.h"
#include "settings/settings_data.h"
#include "settings/settings_log.h"
#include "settings/usage_report.h"

#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

namespace tarvexa {

namespace {

// A missing, null or non-text column reads as an empty string, so it takes the fallback just as an
// empty value does.
QString textOr(const QJsonObject &row, QLatin1StringView column, const QString &fallback)
{
    const QString value = row.value(column).toString();
    return value.isEmpty() ? fallback : value;
}

// All arguments are taken by value because the coroutine runs on after its caller returns; the
// shared pointer keeps the tables alive until the update is done, even if setApp() replaces them
// meanwhile. The row is found by matching the email column with the user id.
QCoro::Task<void> writeColumn(std::shared_ptr<SettingsData> data, QString userId, QString column, QString value)
{
    data::TableQuery row(QStringLiteral("users"));
    row.eq(QStringLiteral("email"), userId);
    QJsonObject changes;
    changes.insert(column, value);
    co_await data->tables.update(std::move(row), std::move(changes));
}

// Works on its own copies and never touches the page. Failures are thrown to whoever awaits the
// result, with the backend's detail as the message or, when there is none, the status, such as
// "HTTP 500".
QCoro::Task<QJsonObject> readDays(QPointer<AppServices> app, QString userId, QString month)
{
    if (!app || !app->backend)
        throw std::runtime_error("no backend");
    const JsonReply reply = co_await UsageApi(*app->backend).daily(userId, month);
    if (!reply.ok()) {
        const QString detail = reply.detail();
        throw std::runtime_error((detail.isEmpty() ? QStringLiteral("HTTP %1").arg(reply.status) : detail).toStdString());
    }
    co_return reply.body.toObject();
}

} // namespace

GeneralSettingsPage::GeneralSettingsPage(QObject *parent)
    : QObject(parent)
    , m_usage(new UsageReport(this))
{
}

GeneralSettingsPage::~GeneralSettingsPage() = default;

void GeneralSettingsPage::setApp(AppServices *app)
{
    if (app == m_app)
        return;
    // Without this the previous catalog would go on triggering this page's signals after the
    // switch.
    if (m_app && m_app->catalog)
        disconnect(m_app->catalog, nullptr, this, nullptr);
    m_app = app;
    // The writer holds the old data access, so it is dropped and built anew. Without auth it stays
    // null, and picks then change the display but are not stored.
    delete m_writes;
    m_writes = nullptr;
    m_data = app && app->auth ? std::make_shared<SettingsData>(*app->auth) : nullptr;
    if (m_data) {
        // The callback captures the shared pointer rather than the page, so the writer keeps its
        // data access alive by itself.
        m_writes = new PreferenceWrites(
            [data = m_data](QString userId, QString column, QString value) {
                return writeColumn(data, std::move(userId), std::move(column), std::move(value));
            },
            this);
        connect(m_writes, &PreferenceWrites::inFlightChanged, this, &GeneralSettingsPage::writingChanged);
    }
    if (m_app && m_app->catalog) {
        // This one signal also announces the time zone options, so both lists are read again in
        // the new language. The two connections below do the same for the usage notice and the
        // plan text.
        connect(m_app->catalog, &MessageCatalog::localeChanged, this,
                &GeneralSettingsPage::timeFormatOptionsChanged);
        connect(m_app->catalog, &MessageCatalog::localeChanged, this, &GeneralSettingsPage::usageStateChanged);
        connect(m_app->catalog, &MessageCatalog::localeChanged, this, &GeneralSettingsPage::profileChanged);
    }
    m_usage->setCatalog(app ? app->catalog : nullptr);
    QPointer<AppServices> guarded = app;
    // The user id is read at each call, not captured now, because it becomes known only in
    // loadAccount().
    m_usage->setDailyLoader([this, guarded](QString month) { return readDays(guarded, m_userId, std::move(month)); });
    Q_EMIT appChanged();
    Q_EMIT timeFormatOptionsChanged();
}

QString GeneralSettingsPage::providerIcon() const
{
    return providerBadge(m_mailProvider).icon;
}

QString GeneralSettingsPage::providerLabelKey() const
{
    return providerBadge(m_mailProvider).labelKey;
}

QString GeneralSettingsPage::planText() const
{
    return planBadgeText(m_planFailed, m_planName, m_app ? m_app->catalog : nullptr);
}

bool GeneralSettingsPage::writing() const
{
    return m_writes && m_writes->inFlight();
}

QString GeneralSettingsPage::text(const char *key) const
{
    // Without a catalog the key itself is shown.
    return m_app && m_app->catalog ? m_app->catalog->t(QLatin1String(key)) : QString::fromLatin1(key);
}

// The order decides which notice wins: loading hides an earlier error, and an error comes before
// the empty report, so a failed read is not shown as no usage.
QString GeneralSettingsPage::usageNotice() const
{
    if (m_usageLoading)
        return text("settings.loadingUsage");
    if (!m_usageError.isEmpty())
        return text("settings.usageFailed");
    if (!m_usage->hasMonths())
        return text("settings.noUsage");
    return {};
}

QVariantList GeneralSettingsPage::languageOptions() const
{
    return preference_options::languages();
}

QVariantList GeneralSettingsPage::timezoneOptions() const
{
    return preference_options::timeZones(m_app ? m_app->catalog : nullptr);
}

QVariantList GeneralSettingsPage::timeFormatOptions() const
{
    return preference_options::timeFormats(m_app ? m_app->catalog : nullptr);
}

QString GeneralSettingsPage::versionText() const
{
    return QLatin1Char('v') + QLatin1String(identity::version);
}

void GeneralSettingsPage::load()
{
    // Calls made while the account or plan is being read are ignored. The flag is cleared before
    // the usage read starts, so that read does not block a new load().
    if (!m_app || m_loading)
        return;
    loadAccount();
}

// The language must be set first, since the agent language falls back to it: a row with only
// language "de" gives "de" for both. An empty row, as after a failed read, puts all five fields on
// their defaults.
void GeneralSettingsPage::applyProfileRow(const QJsonObject &row)
{
    m_language = textOr(row, QLatin1StringView("language"), QStringLiteral("en"));
    // Without its own value the agent speaks the interface language.
    m_agentLanguage = textOr(row, QLatin1StringView("agent_language"), m_language);
    m_timezone = textOr(row, QLatin1StringView("timezone"), QStringLiteral("auto"));
    m_timeFormat = textOr(row, QLatin1StringView("time_format"), QStringLiteral("24h"));
    m_mailProvider = textOr(row, QLatin1StringView("mail_provider"), QStringLiteral("google"));
}

QCoro::Task<void> GeneralSettingsPage::loadAccount()
{
    QPointer<GeneralSettingsPage> self(this);
    QPointer<AppServices> app = m_app;
    // A copy of the shared pointer, so the tables outlive the waits below even if setApp()
    // replaces m_data.
    std::shared_ptr<SettingsData> data = m_data;
    m_loading = true;
    Q_EMIT profileChanged();

    QString userId;
    QJsonObject row;
    try {
        if (!app || !app->backend || !data)
            throw std::runtime_error("not connected");
        const AuthStatus status = co_await AccountApi(*app->backend).status();
        userId = status.userId;
        if (!userId.isEmpty()) {
            data::TableQuery query(QStringLiteral("users"));
            query.select(QStringLiteral("language,agent_language,timezone,time_format,mail_provider"))
                .eq(QStringLiteral("email"), userId);
            row = co_await data->tables.selectSingle(std::move(query));
        }
    } catch (const std::exception &error) {
        // The run goes on after a failure. If the status was read but the row was not, the user id
        // is kept, the preferences take their defaults and the plan is still asked for.
        qCWarning(lcSettings) << "Failed to get user info:" << error.what();
    }
    if (!self)
        co_return;
    m_userId = userId;
    applyProfileRow(row);
    // The row is what the account stores; what the program shows follows it from here on.
    if (!row.isEmpty())
        showDatesAsChosen();
    Q_EMIT preferencesChanged();

    // Unset means no plan was found, while planFailed marks a failed read. planError() is true for
    // both, but planText() passes them on separately.
    std::optional<QString> planName;
    bool planFailed = false;
    if (!userId.isEmpty() && data) {
        try {
            data::TableQuery query(QStringLiteral("user_plans"));
            query.select(QStringLiteral("plan_id,plans(name)")).eq(QStringLiteral("user_id"), userId).limit(1);
            const QJsonArray rows = co_await data->tables.select(std::move(query));
            // The plan's name sits in a nested object: a row with plans {"name": "Pro"} gives
            // "Pro". No row, or a plans value that is not an object, leaves the name unset.
            const QJsonValue plan = rows.isEmpty() ? QJsonValue() : rows.first().toObject().value(QLatin1String("plans"));
            if (plan.isObject())
                planName = plan.toObject().value(QLatin1String("name")).toString();
        } catch (const std::exception &error) {
            qCWarning(lcSettings) << "Error fetching user plan:" << error.what();
            planFailed = true;
        }
    }
    // Needed again, because the page may have been destroyed during the plan request as well.
    if (!self)
        co_return;
    m_planName = planName;
    m_planFailed = planFailed;
    m_loading = false;
    Q_EMIT profileChanged();
    // Started without waiting for it, so the account part is already shown while the usage is
    // still being read.
    if (!m_userId.isEmpty())
        loadUsage();
}

QCoro::Task<void> GeneralSettingsPage::loadUsage()
{
    QPointer<GeneralSettingsPage> self(this);
    QPointer<AppServices> app = m_app;
    const QString userId = m_userId;
    m_usageLoading = true;
    // An old error is cleared before the signal, so the view does not see loading and error
    // together.
    m_usageError.clear();
    Q_EMIT usageStateChanged();
    QJsonObject report;
    bool failed = false;
    try {
        if (!app || !app->backend)
            throw std::runtime_error("not connected");
        const JsonReply reply = co_await UsageApi(*app->backend).monthly(userId);
        if (!reply.ok())
            throw std::runtime_error(QStringLiteral("HTTP %1 %2").arg(reply.status).arg(reply.detail()).toStdString());
        report = reply.body.toObject();
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Failed to load usage data:" << error.what();
        failed = true;
    }
    if (!self)
        co_return;
    m_usageLoading = false;
    // A failure leaves the previous report in place; the view shows the error because
    // usageNotice() tests it before the months.
    if (failed)
        m_usageError = QStringLiteral("Failed to load usage data");
    else
        m_usage->setReport(report);
    Q_EMIT usageStateChanged();
}

void GeneralSettingsPage::showDatesAsChosen()
{
    if (!m_app || !m_app->catalog)
        return;
    m_app->catalog->formats()->setTimeZone(m_timezone);
    m_app->catalog->formats()->setClockFormat(m_timeFormat);
}

// An unknown column returns before any signal or write, so only these four names reach the table.
// Picking a new interface language leaves the agent language as it is, even if it had been filled
// from the old one.
void GeneralSettingsPage::choose(const QString &column, const QString &value)
{
    if (column == QLatin1String("language"))
        m_language = value;
    else if (column == QLatin1String("agent_language"))
        m_agentLanguage = value;
    else if (column == QLatin1String("timezone"))
        m_timezone = value;
    else if (column == QLatin1String("time_format"))
        m_timeFormat = value;
    else
        return;
    Q_EMIT preferencesChanged();
    // The catalog's localeChanged signal then refreshes the translated texts through the
    // connections made in setApp().
    if (column == QLatin1String("language") && m_app && m_app->catalog)
        m_app->catalog->setLocale(value);
    if (column == QLatin1String("timezone") || column == QLatin1String("time_format"))
        showDatesAsChosen();
    // Comes last, so the display does not wait for the write. Nothing here puts the old value back
    // if storing fails.
    if (m_writes)
        m_writes->write(m_userId, column, value);
}

} // namespace tarvexa
