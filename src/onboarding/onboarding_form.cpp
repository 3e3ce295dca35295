#include "onboarding/onboarding_form.h"

#include "frame/app_services.h"
#include "i18n/message_catalog.h"
#include "onboarding/onboarding_log.h"
#include "onboarding/preference_choices.h"
#include "services/auth/auth_client.h"
#include "services/backend/account_api.h"
#include "services/backend/backend_client.h"
#include "services/backend/sync_api.h"
#include "signin/mail_server_form.h"

#include <QJsonDocument>
#include <QVariantMap>
#include <QCoro/QCoroTask>

namespace tarvexa {

namespace {

// Gives a non-empty text as long as the fallback is one. runSubmit() relies on this, since it
// takes an empty failure string to mean success.
QString messageOr(const std::exception &error, const QString &fallback)
{
    const QString message = QString::fromUtf8(error.what());
    return message.isEmpty() ? fallback : message;
}

// An empty provider counts as well, which is also what decideFirstStep() passes when there is no
// session.
bool usesOwnMailServer(const QString &provider)
{
    return provider.isEmpty() || provider == QLatin1String("email");
}

} // namespace

OnboardingForm::OnboardingForm(AppServices *app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_server(new MailServerForm(PresetLabels::Setup, this))
{
    m_server->setBackend(app ? app->backend : nullptr);
    connect(m_server, &MailServerForm::connected, this, &OnboardingForm::continueAfterConnect);
    // The time zone list names "auto" in the interface language, which the form itself may change.
    if (m_app && m_app->catalog)
        connect(m_app->catalog, &MessageCatalog::localeChanged, this, &OnboardingForm::preferencesChanged);
}

OnboardingForm::~OnboardingForm() = default;

void OnboardingForm::setTimeFormat(const QString &format)
{
    if (m_timeFormat == format || (format != QLatin1String("12h") && format != QLatin1String("24h")))
        return;
    m_timeFormat = format;
    Q_EMIT preferencesChanged();
}

void OnboardingForm::setTimezone(const QString &timezone)
{
    if (m_timezone == timezone)
        return;
    // Only a value from the offered list is accepted; an unknown one leaves the old time zone in
    // place and sends no signal.
    for (const auto &choice : onboarding::timezoneChoices()) {
        if (choice.value == timezone) {
            m_timezone = timezone;
            Q_EMIT preferencesChanged();
            return;
        }
    }
}

QVariantList OnboardingForm::timezoneChoices() const
{
    QVariantList list;
    for (const auto &choice : onboarding::timezoneChoices())
        list.append(QVariantMap{{QStringLiteral("value"), choice.value},
                                {QStringLiteral("label"), choice.value == u"auto" && m_app && m_app->catalog
                                                              ? m_app->catalog->t(QStringLiteral("settings.autoDetect"))
                                                              : choice.label}});
    return list;
}

// The text is stored as typed, valid or not. It is judged on reading, by fetchLimitValid() and
// fetchLimit().
void OnboardingForm::setFetchLimitText(const QString &text)
{
    if (m_fetchLimitText == text)
        return;
    m_fetchLimitText = text;
    Q_EMIT preferencesChanged();
    Q_EMIT stateChanged();
}

// Returns 0 while the text is invalid, so callers that must tell the cases apart need
// fetchLimitValid().
int OnboardingForm::fetchLimit() const
{
    return fetchLimitValid() ? m_fetchLimitText.trimmed().toInt() : 0;
}

bool OnboardingForm::fetchLimitValid() const
{
    return onboarding::isValidFetchLimitText(m_fetchLimitText);
}

QList<int> OnboardingForm::fetchLimitPresets() const
{
    return onboarding::fetchLimitPresets();
}

QString OnboardingForm::submitLabelKey() const
{
    return m_starting ? QStringLiteral("onboarding.starting") : QStringLiteral("onboarding.startSyncing");
}

void OnboardingForm::start()
{
    // The first step is decided once per form. Without app services the flag stays unset, so a
    // later call can still start.
    if (m_started || !m_app)
        return;
    m_started = true;
    decideFirstStep();
}

QCoro::Task<void> OnboardingForm::decideFirstStep()
{
    QPointer<OnboardingForm> self(this);
    QPointer<AppServices> app = m_app;
    m_configLoading = true;
    Q_EMIT stateChanged();
    try {
        const std::optional<AuthSession> session = co_await app->auth->getSession();
        if (!self)
            co_return;
        const QString provider = session ? session->provider() : QString();
        if (usesOwnMailServer(provider)) {
            bool connected = false;
            try {
                connected = co_await hasConnectedMailServer(*app->backend);
            } catch (const std::exception &) {
                if (self)
                    qCInfo(lcOnboarding) << "Could not check provider status, checking if SMTP needed";
            }
            if (!self)
                co_return;
            if (!connected) {
                qCInfo(lcOnboarding) << "SMTP user needs credentials setup";
                m_server->setUsername(session ? session->email() : QString());
                m_configLoading = false;
                setStep(Step::Smtp);
                Q_EMIT stateChanged();
                co_return;
            }
        }
        setStep(Step::Settings);
        co_await loadConfiguration();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qCWarning(lcOnboarding) << "Failed to load configuration:" << error.what();
        m_settingsError = QStringLiteral("Failed to load configuration");
        m_configLoading = false;
        Q_EMIT stateChanged();
    }
}

// Runs on entry to the settings step, from decideFirstStep() or after a successful connect. It
// handles its own exceptions, and the loading flag drops on success and failure alike while the
// form exists.
QCoro::Task<void> OnboardingForm::loadConfiguration()
{
    QPointer<OnboardingForm> self(this);
    QPointer<AppServices> app = m_app;
    m_configLoading = true;
    Q_EMIT stateChanged();
    try {
        co_await AccountApi(*app->backend).defaults();
        if (self)
            m_configLoaded = true;
    } catch (const std::exception &error) {
        if (self) {
            qCWarning(lcOnboarding) << "Failed to load configuration:" << error.what();
            m_settingsError = QStringLiteral("Failed to load configuration");
        }
    }
    if (!self)
        co_return;
    m_configLoading = false;
    Q_EMIT stateChanged();
}

QCoro::Task<void> OnboardingForm::continueAfterConnect()
{
    setStep(Step::Settings);
    co_await loadConfiguration();
}

// The agent language follows the interface language, so a different agent language has to be
// chosen afterwards: picking "sv" here overwrites an earlier "en" there. Other codes are ignored.
void OnboardingForm::chooseInterfaceLanguage(const QString &language)
{
    if (language != QLatin1String("en") && language != QLatin1String("sv"))
        return;
    m_interfaceLanguage = language;
    m_agentLanguage = language;
    Q_EMIT preferencesChanged();
    if (m_app && m_app->catalog)
        m_app->catalog->setLocale(language);
}

void OnboardingForm::chooseAgentLanguage(const QString &language)
{
    if (language != QLatin1String("en") && language != QLatin1String("sv"))
        return;
    m_agentLanguage = language;
    Q_EMIT preferencesChanged();
}

// Goes through the text field, so typed limits and presets share one source: 500 is stored as
// "500" and parsed again by fetchLimit().
void OnboardingForm::chooseFetchLimit(int limit)
{
    setFetchLimitText(QString::number(limit));
}

void OnboardingForm::submit()
{
    if (!canSubmit() || !m_app)
        return;
    runSubmit();
}

// Returns an empty string when onboarding may go on, otherwise a message for the user. It copies
// m_app before the first wait and uses no member afterwards, so it can finish even if the form is
// gone; runSubmit() makes that check.
QCoro::Task<QString> OnboardingForm::ensureProviderTokens()
{
    QPointer<AppServices> app = m_app;
    std::optional<AuthSession> session;
    try {
        session = co_await app->auth->getSession();
    } catch (const std::exception &error) {
        qCWarning(lcOnboarding) << "Error getting session:" << error.what();
    }
    // A failed read and a missing session both arrive here without a value and get the same
    // message.
    if (!session) {
        qCWarning(lcOnboarding) << "No session found";
        co_return QStringLiteral("No active session. Please sign in again.");
    }
    const QString provider = session->provider();
    // Whether tokens are there, never the tokens themselves.
    qCInfo(lcOnboarding) << "Session debug:" << "hasUser" << !session->user.isEmpty() << "email" << session->email()
                         << "hasProviderToken" << !session->providerToken.isEmpty() << "provider" << provider;
    if (!app)
        co_return QStringLiteral("Failed to store credentials. Please try again.");
    // These accounts sign in to a mail server and have no provider tokens to hand over. The status
    // only decides what is logged: connected, unconnected and unreadable all let the user proceed.
    if (usesOwnMailServer(provider)) {
        try {
            const ProviderStatus status = co_await AccountApi(*app->backend).providerStatus();
            if (status.provider == QLatin1String("smtp") && status.connected)
                qCInfo(lcOnboarding) << "SMTP credentials already stored";
            else
                qCInfo(lcOnboarding) << "Email user without SMTP credentials - allowing to proceed";
        } catch (const std::exception &) {
            qCInfo(lcOnboarding) << "Could not check provider status, allowing to proceed";
        }
        co_return QString();
    }
    if (session->providerToken.isEmpty()) {
        qCWarning(lcOnboarding) << "No provider_token in session";
        co_return QStringLiteral("Google OAuth tokens not available. Please check Supabase Google provider "
                                 "configuration or try signing out and back in.");
    }
    try {
        // An absent refresh token is passed as no value rather than as an empty string, so the two
        // are not confused.
        const std::optional<QString> refresh = session->providerRefreshToken.isEmpty()
                                                   ? std::nullopt
                                                   : std::optional<QString>(session->providerRefreshToken);
        const TokenHandover handover = co_await AccountApi(*app->backend).storeProviderTokens(session->providerToken, refresh);
        qCInfo(lcOnboarding) << "Provider tokens stored:" << handover.success;
        // The backend can refuse without throwing; its own explanation is preferred when it gives
        // one.
        if (!handover.success)
            co_return handover.error.isEmpty()
                ? QStringLiteral("Failed to store email credentials. Please try signing out and back in.")
                : handover.error;
    } catch (const std::exception &error) {
        qCWarning(lcOnboarding) << "Failed to store provider tokens:" << error.what();
        co_return QStringLiteral("Failed to store credentials. Please try again.");
    }
    co_return QString();
}

QCoro::Task<void> OnboardingForm::runSubmit()
{
    QPointer<OnboardingForm> self(this);
    QPointer<AppServices> app = m_app;
    m_starting = true;
    m_settingsError.clear();
    Q_EMIT stateChanged();
    qCInfo(lcOnboarding) << "Ensuring provider tokens are stored...";
    const QString tokenProblem = co_await ensureProviderTokens();
    if (!self)
        co_return;
    if (!tokenProblem.isEmpty() || !app) {
        m_settingsError = tokenProblem;
        m_starting = false;
        Q_EMIT stateChanged();
        co_return;
    }
    // The choices and the limit are copied before the next wait, so edits made while the requests
    // run do not change what is sent.
    InitialFormChoices choices;
    choices.timeFormat = m_timeFormat;
    choices.language = m_interfaceLanguage;
    choices.theme = QStringLiteral("system");
    choices.agentLanguage = m_agentLanguage;
    choices.timezone = m_timezone;
    const int limit = fetchLimit();
    QString failure;
    QJsonObject answer;
    try {
        qCInfo(lcOnboarding) << "Completing initial form...";
        // The preferences must be accepted before the fetch is requested, since an exception here
        // skips it. If only the fetch fails, submitting again sends the preferences again too.
        co_await AccountApi(*app->backend).completeInitialForm(choices);
        qCInfo(lcOnboarding) << "Initial form completed successfully";
        qCInfo(lcOnboarding) << "Starting initial fetch...";
        // A reply that is not a JSON object becomes an empty one, has no status and ends in the
        // "Unknown error" branch below.
        answer = (co_await SyncApi(*app->backend).initialFetch(limit)).toObject();
        qCInfo(lcOnboarding).noquote() << "Initial fetch result:"
                                       << QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    } catch (const std::exception &error) {
        qCWarning(lcOnboarding) << "Onboarding error:" << error.what();
        failure = messageOr(error, QStringLiteral("Failed to start email sync"));
    }
    if (!self)
        co_return;
    m_starting = false;
    if (!failure.isEmpty()) {
        m_settingsError = failure;
        Q_EMIT stateChanged();
        co_return;
    }
    const QString status = answer.value(QLatin1String("status")).toString();
    // Sent before the outcome signals so that the busy state is already over when their listeners
    // run.
    Q_EMIT stateChanged();
    // A sync that is already running counts as started, so a repeated submit still moves on.
    if (status == QLatin1String("started") || status == QLatin1String("already_running")) {
        Q_EMIT syncStarted();
    } else if (status == QLatin1String("complete")) {
        Q_EMIT completed();
    } else {
        // A status outside the known ones is treated as a failure, with the reply's message shown
        // if it has one.
        const QString message = answer.value(QLatin1String("message")).toString();
        setSettingsError(message.isEmpty() ? QStringLiteral("Unknown error") : message);
    }
}

void OnboardingForm::setStep(Step step)
{
    if (m_step == step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

void OnboardingForm::setSettingsError(const QString &text)
{
    if (m_settingsError == text)
        return;
    m_settingsError = text;
    Q_EMIT stateChanged();
}

} // namespace tarvexa
