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
    // The keychain cannot be used: the sign-in lives in this process only. The view tells the
    // user once, and whether the keychain refused (access denied, prompt cancelled) or is missing.
    Q_PROPERTY(bool memoryOnly READ memoryOnly NOTIFY memoryOnlyChanged)
    Q_PROPERTY(bool keychainRefused READ keychainRefused NOTIFY memoryOnlyChanged)
    // The catalog key of what the view says about it.
    Q_PROPERTY(QString memoryOnlyTextKey READ memoryOnlyTextKey NOTIFY memoryOnlyChanged)
public:
    explicit SessionState(SessionSource *source, QObject *parent = nullptr);

    bool signedIn() const { return m_signedIn; }
    QString email() const { return m_email; }
    bool memoryOnly() const { return m_memoryOnly; }
    bool keychainRefused() const { return m_keychainRefused; }
    QString memoryOnlyTextKey() const;
    void setMemoryOnly(bool memoryOnly, bool keychainRefused = false);

Q_SIGNALS:
    void changed();
    void memoryOnlyChanged();

private:
    void follow();

    QPointer<SessionSource> m_source;
    bool m_signedIn = false;
    QString m_email;
    bool m_memoryOnly = false;
    bool m_keychainRefused = false;
};

} // namespace tarvexa
