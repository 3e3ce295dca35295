#pragma once

// The QML type registration reads the guarded services pointer, which needs the full type.
#include "frame/app_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QJsonObject;

Q_MOC_INCLUDE("settings/usage_report.h")

namespace tarvexa {

class PreferenceWrites;
class UsageReport;
struct SettingsData;

// The General settings page: the account (address, plan, mail service), the four preferences
// and the usage report.
class GeneralSettingsPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(GeneralSettingsController)
    Q_PROPERTY(tarvexa::AppServices *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY profileChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY profileChanged)
    Q_PROPERTY(QString language READ language NOTIFY preferencesChanged)
    Q_PROPERTY(QString agentLanguage READ agentLanguage NOTIFY preferencesChanged)
    Q_PROPERTY(QString timezone READ timezone NOTIFY preferencesChanged)
    Q_PROPERTY(QString timeFormat READ timeFormat NOTIFY preferencesChanged)
    Q_PROPERTY(QString mailProvider READ mailProvider NOTIFY profileChanged)
    Q_PROPERTY(QString providerIcon READ providerIcon NOTIFY profileChanged)
    // Empty for a service the program does not know; the view then shows mailProvider.
    Q_PROPERTY(QString providerLabelKey READ providerLabelKey NOTIFY profileChanged)
    Q_PROPERTY(QString planText READ planText NOTIFY profileChanged)
    Q_PROPERTY(bool planError READ planError NOTIFY profileChanged)
    Q_PROPERTY(bool writing READ writing NOTIFY writingChanged)
    Q_PROPERTY(tarvexa::UsageReport *usage READ usage CONSTANT)
    Q_PROPERTY(bool usageLoading READ usageLoading NOTIFY usageStateChanged)
    Q_PROPERTY(QString usageError READ usageError NOTIFY usageStateChanged)
    // What the usage section says instead of the table; empty when the table shows.
    Q_PROPERTY(QString usageNotice READ usageNotice NOTIFY usageStateChanged)
    Q_PROPERTY(QVariantList languageOptions READ languageOptions CONSTANT)
    Q_PROPERTY(QVariantList timezoneOptions READ timezoneOptions NOTIFY timeFormatOptionsChanged)
    Q_PROPERTY(QVariantList timeFormatOptions READ timeFormatOptions NOTIFY timeFormatOptionsChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
public:
    explicit GeneralSettingsPage(QObject *parent = nullptr);
    ~GeneralSettingsPage() override;

    AppServices *app() const { return m_app; }
    void setApp(AppServices *app);

    bool loading() const { return m_loading; }
    QString userId() const { return m_userId; }
    QString language() const { return m_language; }
    QString agentLanguage() const { return m_agentLanguage; }
    QString timezone() const { return m_timezone; }
    QString timeFormat() const { return m_timeFormat; }
    QString mailProvider() const { return m_mailProvider; }
    QString providerIcon() const;
    QString providerLabelKey() const;
    QString planText() const;
    bool planError() const { return m_planFailed || !m_planName; }
    bool writing() const;
    UsageReport *usage() const { return m_usage; }
    bool usageLoading() const { return m_usageLoading; }
    QString usageError() const { return m_usageError; }
    QString usageNotice() const;
    QVariantList languageOptions() const;
    QVariantList timezoneOptions() const;
    QVariantList timeFormatOptions() const;
    QString versionText() const;

    // Reads the account, then the plan, then the usage report.
    Q_INVOKABLE void load();
    // A pick in one of the four dropdowns ("language", "agent_language", "timezone",
    // "time_format"): shown at once, stored unless another write is on its way; the interface
    // language also switches the catalog.
    Q_INVOKABLE void choose(const QString &column, const QString &value);

Q_SIGNALS:
    void appChanged();
    void profileChanged();
    void preferencesChanged();
    void writingChanged();
    void usageStateChanged();
    void timeFormatOptionsChanged();

private:
    QCoro::Task<void> loadAccount();
    QCoro::Task<void> loadUsage();
    void applyProfileRow(const QJsonObject &row);
    QString text(const char *key) const;
    // Dates everywhere take the page's zone and clock at once, before the write is stored.
    void showDatesAsChosen();

    QPointer<AppServices> m_app;
    std::shared_ptr<SettingsData> m_data;
    PreferenceWrites *m_writes = nullptr;
    UsageReport *m_usage = nullptr;

    bool m_loading = false;
    QString m_userId;
    QString m_language = QStringLiteral("en");
    QString m_agentLanguage = QStringLiteral("en");
    QString m_timezone = QStringLiteral("auto");
    QString m_timeFormat = QStringLiteral("24h");
    QString m_mailProvider = QStringLiteral("google");
    std::optional<QString> m_planName;
    bool m_planFailed = false;
    bool m_usageLoading = false;
    QString m_usageError;
};

} // namespace tarvexa
