/*
 * Decides where a clicked link opens, in two steps: linkClickFrom() turns Qt's button and
 * modifiers into neutral flags, and decideLinkClick() judges those without touching the window or
 * the system.
 */
#include "shell/link_policy.h"

#include <QUrl>

namespace tarvexa {

LinkDecision decideLinkClick(const LinkClick &click)
{
    if (click.alreadyHandled || !click.primaryButton || click.command || click.option)
        return LinkDecision::Ignore;
    if (click.href.isEmpty())
        return LinkDecision::Ignore;
    // Even a mailto link stays with the view on a plain click without "_blank".
    if (click.target != u"_blank" && !click.control && !click.shift)
        return LinkDecision::LeaveToView;

    const QUrl url(click.href, QUrl::StrictMode);
    // A relative address such as "/inbox" is valid but has no scheme, so it passes here and ends
    // at the last return.
    if (!url.isValid())
        return LinkDecision::LeaveToView;
    const QString scheme = url.scheme().toLower();
    // Schemes outside this list, such as file, never reach the system handler.
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto" || scheme == u"tel")
        return LinkDecision::OpenExternally;
    return LinkDecision::LeaveToView;
}

LinkClick linkClickFrom(const QString &href, const QString &target, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers)
{
    LinkClick click;
    click.href = href;
    click.target = target;
    click.primaryButton = button == Qt::LeftButton;
#ifdef Q_OS_MACOS
    // Qt reports Cmd as ControlModifier and the Control key as MetaModifier on macOS.
    click.command = modifiers.testFlag(Qt::ControlModifier);
    click.control = modifiers.testFlag(Qt::MetaModifier);
#else
    click.command = modifiers.testFlag(Qt::MetaModifier);
    click.control = modifiers.testFlag(Qt::ControlModifier);
#endif
    click.option = modifiers.testFlag(Qt::AltModifier);
    click.shift = modifiers.testFlag(Qt::ShiftModifier);
    return click;
}

} // namespace tarvexa
