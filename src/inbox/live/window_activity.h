#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QWindow>

Q_MOC_INCLUDE("inbox/live/notification_feed.h")

namespace tarvexa {

class NotificationFeed;

// The board's window triggers: regaining focus or becoming visible again re-reads the board
// (and re-opens the notification channel when there is none); quitting removes the channels.
// A focus and a visibility change that arrive in the same event-loop turn ask for one refresh.
class WindowActivity : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(tarvexa::NotificationFeed *feed READ feed WRITE setFeed NOTIFY feedChanged)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
public:
    explicit WindowActivity(QObject *parent = nullptr);
    ~WindowActivity() override;

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    NotificationFeed *feed() const { return m_feed; }
    void setFeed(NotificationFeed *feed);
    QString userId() const { return m_userId; }
    void setUserId(const QString &userId);

    // What the window reports, callable directly where no QWindow is at hand.
    Q_INVOKABLE void windowFocused();
    Q_INVOKABLE void pageVisible();
    Q_INVOKABLE void aboutToUnload();

Q_SIGNALS:
    void windowChanged();
    void feedChanged();
    void userIdChanged();
    // The board runs its refresh once per turn. With `recountAfterRefresh` the pending
    // suggestions are counted when that refresh is done (a focus was among the triggers);
    // otherwise they are counted at once, alongside it.
    void refreshRequested(bool recountAfterRefresh);

private:
    void onVisibility();
    void trigger(bool focus);
    void flush();

    QPointer<QWindow> m_window;
    QPointer<NotificationFeed> m_feed;
    QString m_userId;
    bool m_visible = false;
    bool m_pending = false;
    bool m_pendingFocus = false;
};

} // namespace tarvexa
