#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QTextDocument;

namespace tarvexa {

// Agent mode of the compose form: agent spans in the body hold instructions for the agent, and
// submitting hands the spans' text over with the rest of the body as the user's own draft.
// It works on whichever document holds the body at the moment, which the form names.
class ComposeAgentMode : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the compose form")
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
public:
    explicit ComposeAgentMode(std::function<QTextDocument *()> document, QObject *parent = nullptr);

    bool active() const { return m_active; }
    void setActive(bool on);
    // An agent request is under way, from submit until the board has posted it.
    bool loading() const { return m_loading; }
    void setLoading(bool on);

    // The body's selection (or caret, start == end) as the view reports it, so that a span
    // inserted from a button lands where the user was.
    void setSelection(int start, int end);
    void insertSpan();
    // The agent button and Ctrl/Cmd+Shift+F: opens agent mode with a span, or submits what the
    // spans hold, or leaves agent mode when they hold nothing.
    void toggle();
    void submit();
    // Off, nothing under way, the selection forgotten.
    void reset();

Q_SIGNALS:
    void activeChanged();
    void loadingChanged();
    void focusBodyRequested();
    // The view puts the body's caret here (after a span was inserted).
    void caretRequested(int position);
    void submitted(const QString &responseText, const QString &extendText);

private:
    std::function<QTextDocument *()> m_document;
    bool m_active = false;
    bool m_loading = false;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
};

} // namespace tarvexa
