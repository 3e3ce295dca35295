#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("frame/retry_backoff.h")

namespace tarvexa {

class RetryBackoff;

// Whether a column's own read failed, and its retries. One bad answer costs its column only:
// the others show what they read, and this one says so, with "Try again", and reads again by
// itself, further apart each time.
class ColumnReadState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its column")
    // The catalog key of the sentence shown for the failure; empty while nothing failed.
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool reading READ reading NOTIFY changed)
    Q_PROPERTY(tarvexa::RetryBackoff *retry READ retry CONSTANT)
public:
    explicit ColumnReadState(QObject *parent = nullptr);

    QString errorKey() const { return m_errorKey; }
    bool failed() const { return !m_errorKey.isEmpty(); }
    bool reading() const { return m_reading; }
    RetryBackoff *retry() const { return m_retry; }

    // The read failed: says so and schedules the next attempt.
    void fail(const QString &errorKey);
    // The read worked: the failure and its retries go.
    void succeed();
    void setReading(bool reading);
    // "Try again": the read at once.
    Q_INVOKABLE void tryAgain();

Q_SIGNALS:
    void changed();
    // The column should be read again now.
    void readWanted();

private:
    QString m_errorKey;
    bool m_reading = false;
    RetryBackoff *m_retry;
};

} // namespace tarvexa
