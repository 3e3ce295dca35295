#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

class SessionSource;

// The signed-in user as views see it: whether there is a session and its address. Tokens stay
// out of QML.
class SessionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the frame")
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    // No system keychain: the sign-in lives in this process only. The view tells the user once.
    Q_PROPERTY(bool memoryOnly READ memoryOnly NOTIFY memoryOnlyChanged)
public:
    explicit SessionState(SessionSource *source, QObject *parent = nullptr);

    bool signedIn() const { return m_signedIn; }
    QString email() const { return m_email; }
    bool memoryOnly() const { return m_memoryOnly; }
    void setMemoryOnly(bool memoryOnly);

Q_SIGNALS:
    void changed();
    void memoryOnlyChanged();

private:
    void follow();

    QPointer<SessionSource> m_source;
    bool m_signedIn = false;
    QString m_email;
    bool m_memoryOnly = false;
};

} // namespace tarvexa
