/*
 * Switches agent mode on and off and turns the body's agent spans into a submitted request. The
 * document is asked for at each use, so nothing here holds on to one the form has replaced. submit
 * raises the loading flag, and it stays up until setLoading or reset lowers it.
 */
#include "compose/compose_agent_mode.h"

#include "compose/compose_body.h"

namespace tarvexa {

ComposeAgentMode::ComposeAgentMode(std::function<QTextDocument *()> document, QObject *parent)
    : QObject(parent)
    , m_document(std::move(document))
{
}

void ComposeAgentMode::setActive(bool on)
{
    if (m_active == on)
        return;
    m_active = on;
    Q_EMIT activeChanged();
}

void ComposeAgentMode::setLoading(bool on)
{
    if (m_loading == on)
        return;
    m_loading = on;
    Q_EMIT loadingChanged();
}

void ComposeAgentMode::setSelection(int start, int end)
{
    m_selectionStart = start;
    m_selectionEnd = end;
}

void ComposeAgentMode::insertSpan()
{
    Q_EMIT focusBodyRequested();
    const int caret = compose::insertAgentSpan(m_document(), m_selectionStart, m_selectionEnd);
    // The stored selection collapses to the new caret, so a second insert does not reuse the old
    // range.
    m_selectionStart = m_selectionEnd = caret;
    Q_EMIT caretRequested(caret);
}

void ComposeAgentMode::toggle()
{
    if (!m_active) {
        setActive(true);
        insertSpan();
        return;
    }
    if (!compose::agentSpanTexts(m_document()).isEmpty()) {
        submit();
        return;
    }
    setActive(false);
    compose::removeAgentSpans(m_document());
}

void ComposeAgentMode::submit()
{
    if (m_loading)
        return;
    QTextDocument *document = m_document();
    const QString extendText = compose::agentSpanTexts(document).join(u' ');
    if (extendText.isEmpty())
        return;
    // Both texts are read before the spans are removed, since removal would lose the instructions.
    // Loading is set before the signal goes out, so a repeated submit returns at the top.
    const QString responseText = compose::bodyTextWithoutSpans(document).trimmed();
    setLoading(true);
    compose::removeAgentSpans(document);
    setActive(false);
    Q_EMIT submitted(responseText, extendText);
}

void ComposeAgentMode::reset()
{
    m_selectionStart = m_selectionEnd = 0;
    setActive(false);
    setLoading(false);
}

} // namespace tarvexa
