#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tarvexa {

// The save-or-discard question of the compose form: closing a form that holds something the
// user wrote asks first; closing an empty one just closes.
class ComposeCloseConfirmation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the compose form")
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    // `hasContent` tells whether closing now would lose something.
    explicit ComposeCloseConfirmation(std::function<bool()> hasContent, QObject *parent = nullptr);

    bool shown() const { return m_shown; }
    void show() { setShown(true); }
    void clear() { setShown(false); }
    // ✕ and Cancel.
    void requestClose();
    // "Don't Save".
    void dontSave();

Q_SIGNALS:
    void shownChanged();
    void closeRequested();
    void discardRequested();

private:
    void setShown(bool on);

    std::function<bool()> m_hasContent;
    bool m_shown = false;
};

} // namespace tarvexa
