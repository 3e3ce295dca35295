/*
 * Runs one asynchronous column write at a time and signals when it starts and ends. write()
 * refuses or starts a write, and run() holds the in-flight flag around the awaited writer,
 * lowering it after a failure too, which is only logged.
 */
#include "settings/preference_writes.h"

#include "settings/settings_log.h"

#include <QPointer>

namespace tarvexa {

PreferenceWrites::PreferenceWrites(Writer writer, QObject *parent)
    : QObject(parent)
    , m_writer(std::move(writer))
{
}

bool PreferenceWrites::isPreferenceColumn(const QString &column)
{
    return column == QLatin1String("language") || column == QLatin1String("agent_language")
           || column == QLatin1String("timezone") || column == QLatin1String("time_format");
}

bool PreferenceWrites::write(const QString &userId, const QString &column, const QString &value)
{
    if (userId.isEmpty() || m_inFlight || !m_writer || !isPreferenceColumn(column))
        return false;
    run(userId, column, value);
    return true;
}

QCoro::Task<void> PreferenceWrites::run(QString userId, QString column, QString value)
{
    // This object can be destroyed during the await, so the flag is touched afterwards only
    // through this guard.
    QPointer<PreferenceWrites> self(this);
    setInFlight(true);
    // The copy lives in the coroutine, so the callable outlasts m_writer if the object goes first.
    Writer writer = m_writer;
    try {
        co_await writer(userId, column, value);
    } catch (const std::exception &error) {
        qCWarning(lcSettings).noquote() << QStringLiteral("Failed to update %1:").arg(column) << error.what();
    }
    if (self)
        self->setInFlight(false);
}

void PreferenceWrites::setInFlight(bool inFlight)
{
    if (inFlight == m_inFlight)
        return;
    m_inFlight = inFlight;
    Q_EMIT inFlightChanged();
}

} // namespace tarvexa
