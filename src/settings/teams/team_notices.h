#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// The teams page's two notices, error and success: each stays until closed or replaced.
class TeamNotices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the teams page")
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString success READ success NOTIFY changed)
public:
    using QObject::QObject;

    QString error() const { return m_error; }
    QString success() const { return m_success; }

    void setError(const QString &text);
    void setSuccess(const QString &text);
    Q_INVOKABLE void clearError() { setError({}); }
    Q_INVOKABLE void clearSuccess() { setSuccess({}); }
    void clearBoth();

    // The error's message, or `fallback` when it has none.
    static QString messageOf(const std::exception &error, const QString &fallback);

Q_SIGNALS:
    void changed();

private:
    QString m_error;
    QString m_success;
};

} // namespace tarvexa
