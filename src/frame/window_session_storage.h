#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// Values that live as long as the window and no longer, such as the route to return to after
// a sign-in ("auth_redirect"). Never written to disk.
class WindowSessionStorage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the frame")
public:
    using QObject::QObject;

    Q_INVOKABLE QString item(const QString &key) const { return m_items.value(key); }
    Q_INVOKABLE bool contains(const QString &key) const { return m_items.contains(key); }
    Q_INVOKABLE void setItem(const QString &key, const QString &value) { m_items.insert(key, value); }
    Q_INVOKABLE void removeItem(const QString &key) { m_items.remove(key); }
    // Drops everything but the given keys.
    void clearExcept(const QStringList &keep)
    {
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (keep.contains(it.key()))
                ++it;
            else
                it = m_items.erase(it);
        }
    }

private:
    QHash<QString, QString> m_items;
};

} // namespace tarvexa
