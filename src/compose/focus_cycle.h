#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace tarvexa {

// Tab and Shift+Tab inside one part of the window: while the keyboard is in `root`, it goes
// round root's controls in the order they are laid out, from the last back to the first, and
// never leaves for what lies behind or beyond (the board under a form that covers it, the web
// views of a thread below an answer). A stop is a control a person can see: visible, enabled,
// with an area and not faded out.
//
//     FocusCycle { root: form }
//
// Tab is taken at the window, before the focused control moves the focus on by itself, so a
// text area that would type a tab character hands the keyboard on as well.
class FocusCycle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *root READ root WRITE setRoot NOTIFY rootChanged)
public:
    explicit FocusCycle(QObject *parent = nullptr);
    ~FocusCycle() override;

    QQuickItem *root() const { return m_root; }
    void setRoot(QQuickItem *root);

    // Moves the focus from where it is to the next (or previous) stop inside root, or to the
    // first (last) one when it is outside; false when root holds no stop.
    Q_INVOKABLE bool move(bool forward);

    // Whether `item` would show as a stop of the tab chain: visible, enabled, with an area and
    // not faded out along its parents.
    static bool showsAsStop(const QQuickItem *item);

Q_SIGNALS:
    void rootChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow(QQuickWindow *window);
    bool holds(const QQuickItem *item) const;

    QPointer<QQuickItem> m_root;
    QPointer<QQuickWindow> m_window;
};

} // namespace tarvexa
