#pragma once

#include <QObject>

class QWindow;

namespace tarvexa::compose {

// Ctrl/Cmd+Shift+F anywhere in the application writes a new message with the agent (a reply
// to all while an e-mail is open). A key the user may be typing is never taken from them: the
// shortcut does nothing while a text field has the focus, and a printable key with no modifier
// but Shift is never a window shortcut at all, so a capital F always types an F. While a form
// is shown it does nothing here; inside the form the body handles Ctrl/Cmd+Shift+F itself.
class ComposeShortcuts : public QObject
{
    Q_OBJECT
public:
    explicit ComposeShortcuts(QObject *parent = nullptr);
    ~ComposeShortcuts() override;

    void setEnabled(bool enabled) { m_enabled = enabled; }

Q_SIGNALS:
    void triggered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_enabled = true;
};

// Whether the item with the focus in `window` takes typed text (a text field or area that
// is not read-only).
bool focusEditsText(const QWindow &window);

} // namespace tarvexa::compose
