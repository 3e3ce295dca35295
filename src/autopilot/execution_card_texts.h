#pragma once

#include "i18n/display_formats.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// What an autopilot event card shows of one tool execution, worked out here so that the card
// only lays it out: the summary line, the time, and the details as plain text.
class ExecutionCardTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap execution READ execution WRITE setExecution NOTIFY changed)
    Q_PROPERTY(QString userTimeFormat READ userTimeFormat WRITE setUserTimeFormat NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    Q_PROPERTY(QString timezone READ timezone WRITE setTimezone NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString toolName READ toolName NOTIFY changed)
    // Empty when there is nothing to show: no argument, no result, no error.
    Q_PROPERTY(QString argumentsText READ argumentsText NOTIFY changed)
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    using QObject::QObject;

    QVariantMap execution() const { return m_execution; }
    void setExecution(const QVariantMap &execution);
    QString userTimeFormat() const { return m_timeFormat; }
    void setUserTimeFormat(const QString &format);
    QString language() const { return m_language; }
    void setLanguage(const QString &language);
    QString timezone() const { return m_timezone; }
    void setTimezone(const QString &timezone);

    QString status() const;
    bool failed() const { return status() == QLatin1String("error"); }
    QString summary() const;
    QString timeText() const;
    QString durationText() const;
    QString toolName() const;
    QString argumentsText() const;
    QString resultText() const;
    QString errorText() const;

Q_SIGNALS:
    void changed();

private:
    QVariantMap m_execution;
    QString m_timeFormat = QStringLiteral("24h");
    QString m_language = QStringLiteral("en");
    QString m_timezone = QStringLiteral("auto");
};

} // namespace tarvexa
