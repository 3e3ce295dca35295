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
public:
    explicit SessionState(SessionSource *source, QObject *parent = nullptr);

    bool signedIn() const { return m_signedIn; }
    QString email() const { return m_email; }

Q_SIGNALS:
    void changed();

private:
    void follow();

    QPointer<SessionSource> m_source;
    bool m_signedIn = false;
    QString m_email;
};

} // namespace tarvexa
