#pragma once

#include <QString>
#include <Qt>

namespace tarvexa {

// One click on a link, reduced to what decides where it opens. Modifier names are the
// platform-neutral ones: "command" is the primary shortcut key (Cmd on macOS, Super elsewhere),
// "option" is Alt.
struct LinkClick
{
    bool alreadyHandled = false;
    bool primaryButton = true;
    bool command = false;
    bool option = false;
    bool control = false;
    bool shift = false;
    QString href;    // empty when the click hit no link
    QString target;  // "_blank" for links meant to leave the window
};

enum class LinkDecision {
    Ignore,          // not ours to handle
    LeaveToView,     // the interface handles it (in-app navigation)
    OpenExternally,  // hand to the system's default handler
};

// The outside-link rule: only http(s), mailto and tel links leave the window, and only when
// they ask to (target "_blank") or the user asks (Control or Shift held).
LinkDecision decideLinkClick(const LinkClick &click);

// Maps Qt's mouse button and modifiers onto LinkClick's neutral names for this platform.
LinkClick linkClickFrom(const QString &href, const QString &target, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers);

} // namespace tarvexa
