#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>


class QTimer;

namespace tarvexa {

// Starts the local sandbox as an offline demo when no outside services are configured. The
// process belongs to the application, not to the page that asked for it, so it outlives the
// sign-in page and ends with the program.
class DemoLauncher : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    explicit DemoLauncher(QObject *parent = nullptr);
    ~DemoLauncher() override;

    // The sandbox executable: next to the program in the build tree, else on PATH; empty when
    // there is none.
    static QString locateSandbox();
    // Replaces the located executable (tests point it at the sandbox they built).
    void setExecutable(const QString &path) { m_executable = path; }
    void setStartTimeoutMs(int ms) { m_timeoutMs = ms; }

    bool starting() const { return m_process != nullptr && !m_ready; }
    QString errorText() const { return m_errorText; }

    Q_INVOKABLE void start();

Q_SIGNALS:
    // The sandbox's configuration line (service URLs, anon key, demo account). It holds
    // secrets: hand it on, never log it.
    void demoReady(const QVariantMap &config);
    void startingChanged();
    void errorTextChanged();

private:
    void readConfigLine();
    void giveUp(const QString &reason);
    void setErrorText(const QString &text);

    QString m_executable;
    int m_timeoutMs = 30000;
    QPointer<QProcess> m_process;
    QTimer *m_timeout;
    QByteArray m_output;
    bool m_ready = false;
    QString m_errorText;
};

} // namespace tarvexa
