#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tarvexa {

// The one question a destructive action asks before it runs. The view shows it as a modal
// dialog while `text` is set; the action runs only on `accept`.
class PendingConfirmation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the board settings page")
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool asking READ asking NOTIFY changed)
public:
    using QObject::QObject;

    QString text() const { return m_text; }
    bool asking() const { return !m_text.isEmpty(); }

    // A newer question replaces one still open, which is then refused.
    void ask(const QString &text, std::function<void()> onAccept);
    Q_INVOKABLE void accept();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    QString m_text;
    std::function<void()> m_onAccept;
};

} // namespace tarvexa
