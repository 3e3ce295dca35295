/*
 * Turns one execution map and three display settings into the texts of a card. Nothing is cached:
 * each getter works from the current map, and the setters share a single changed() signal, so any
 * new input makes bindings read all the texts again.
 */
#include "autopilot/execution_card_texts.h"

#include "autopilot/execution_texts.h"
#include "board/email_date_format.h"

#include <QJsonObject>
#include <QJsonValue>

namespace tarvexa {

namespace {

QJsonObject asJson(const QVariantMap &map)
{
    // Converts nested maps and lists as well, so the getters can use the JSON helpers on arguments
    // and results.
    return QJsonObject::fromVariantMap(map);
}

} // namespace

void ExecutionCardTexts::setExecution(const QVariantMap &execution)
{
    m_execution = execution;
    Q_EMIT changed();
}

void ExecutionCardTexts::setUserTimeFormat(const QString &format)
{
    m_timeFormat = format;
    Q_EMIT changed();
}

void ExecutionCardTexts::setLanguage(const QString &language)
{
    m_language = language;
    Q_EMIT changed();
}

void ExecutionCardTexts::setTimezone(const QString &timezone)
{
    m_timezone = timezone;
    Q_EMIT changed();
}

QString ExecutionCardTexts::status() const
{
    return m_execution.value(QStringLiteral("status")).toString();
}

QString ExecutionCardTexts::summary() const
{
    return autopilot::executionLabel(asJson(m_execution));
}

QString ExecutionCardTexts::timeText() const
{
    const QString at = m_execution.value(QStringLiteral("executed_at")).toString();
    if (at.isEmpty())
        return {};
    DisplayConventions conventions;
    // Only the exact value "12h" selects the twelve-hour clock; any other setting gives 24 hours.
    conventions.twelveHour = m_timeFormat == QLatin1String("12h");
    conventions.language = m_language;
    conventions.zone = DisplayConventions::zoneFromSetting(m_timezone);
    return formatEmailDate(at, true, conventions);
}

QString ExecutionCardTexts::durationText() const
{
    const QVariant duration = m_execution.value(QStringLiteral("duration_ms"));
    // A missing or null duration shows nothing, whereas a real zero shows as "0ms".
    if (!duration.isValid() || duration.isNull())
        return {};
    return QString::number(duration.toLongLong()) + QStringLiteral("ms");
}

QString ExecutionCardTexts::toolName() const
{
    return m_execution.value(QStringLiteral("tool_name")).toString();
}

QString ExecutionCardTexts::argumentsText() const
{
    // Arguments that are not an object turn into an empty one here, and so show nothing.
    const QJsonObject args = asJson(m_execution).value(QLatin1String("tool_args")).toObject();
    return args.isEmpty() ? QString() : autopilot::indentedJson(args);
}

QString ExecutionCardTexts::resultText() const
{
    const QJsonValue result = asJson(m_execution).value(QLatin1String("tool_result"));
    // Only a missing or null result is left out. Values such as false, 0 or an empty object are
    // results too and show as "false", "0" and "{}".
    if (result.isUndefined() || result.isNull())
        return {};
    return autopilot::indentedJson(result);
}

QString ExecutionCardTexts::errorText() const
{
    return m_execution.value(QStringLiteral("error_message")).toString();
}

} // namespace tarvexa
