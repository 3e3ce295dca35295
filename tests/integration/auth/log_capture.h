#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records every log message of the test process while alive, and hands each on to the
// handler that was installed before (Qt Test's, so ignoreMessage keeps working).
class LogCapture
{
public:
    LogCapture() { s_previous = qInstallMessageHandler(&LogCapture::handle); s_messages.clear(); }
    ~LogCapture() { qInstallMessageHandler(s_previous); }

    static const QStringList &messages() { return s_messages; }
    // True when any message contains one of the given secrets.
    static bool leaks(const QStringList &secrets)
    {
        for (const QString &message : s_messages) {
            for (const QString &secret : secrets) {
                if (!secret.isEmpty() && message.contains(secret))
                    return true;
            }
        }
        return false;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        s_messages.append(message);
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_messages;
};
