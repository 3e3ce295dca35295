#pragma once

#include <QByteArrayView>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records every log message of the test process while alive, and hands each on to the
// handler that was installed before (Qt Test's, so ignoreMessage keeps working). Meanwhile the
// program's categories write every level, debug included, whatever the rules say: a secret must
// not reach the log even when someone turns the lower levels on.
class LogCapture
{
public:
    LogCapture()
    {
        s_previous = qInstallMessageHandler(&LogCapture::handle);
        s_messages.clear();
        s_previousFilter = QLoggingCategory::installFilter(&LogCapture::everyLevel);
    }
    ~LogCapture()
    {
        QLoggingCategory::installFilter(s_previousFilter);
        qInstallMessageHandler(s_previous);
    }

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

    static void everyLevel(QLoggingCategory *category)
    {
        if (s_previousFilter)
            s_previousFilter(category);
        if (QByteArrayView(category->categoryName()).startsWith("tarvexa.")) {
            category->setEnabled(QtDebugMsg, true);
            category->setEnabled(QtInfoMsg, true);
        }
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QLoggingCategory::CategoryFilter s_previousFilter = nullptr;
    static inline QStringList s_messages;
};
