#pragma once

#include <QObject>

namespace tarvexa::compose {

// Shift+F (write) and Ctrl/Cmd+Shift+F (write with the agent) anywhere in the application,
// also while another text field has the focus. While a form is shown they do nothing here;
// inside the form the body handles Ctrl/Cmd+Shift+F itself.
class ComposeShortcuts : public QObject
{
    Q_OBJECT
public:
    explicit ComposeShortcuts(QObject *parent = nullptr);
    ~ComposeShortcuts() override;

    void setEnabled(bool enabled) { m_enabled = enabled; }

Q_SIGNALS:
    void triggered(bool withAgent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_enabled = true;
};

} // namespace tarvexa::compose
