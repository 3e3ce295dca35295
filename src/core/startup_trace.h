#pragma once

namespace tarvexa::startup_trace {

// The moments of a start-up as the user lives it, for `--trace-startup`. Each is written once,
// the first time it happens, as one line on stderr:
//
//     tarvexa-startup: <name> <milliseconds since the process started>
//
// Off unless enable() was called; then every call below is one test of a flag.
enum class Milestone {
    WindowShown,    // the window's first frame is on screen
    SessionRead,    // the stored session was read (and refreshed when it had expired)
    StatusAnswered, // the backend said who the user is
    BoardsRead,     // the list of boards arrived
    ColumnsPainted, // the first frame in which every column read at start shows its cards
    LoadFinished,   // the last read of the start-up was answered
};

namespace detail {
inline bool enabled = false;
void mark(Milestone milestone);
void columnsShown();
void frameSwapped();
} // namespace detail

// Turns the trace on; call once, early in main().
void enable();
inline bool enabled()
{
    return detail::enabled;
}

// The name a milestone is written under ("window-shown", "columns-painted", …).
const char *name(Milestone milestone);

inline void mark(Milestone milestone)
{
    if (detail::enabled)
        detail::mark(milestone);
}

// The columns read at start now show their cards: the next frame on screen paints them.
inline void columnsShown()
{
    if (detail::enabled)
        detail::columnsShown();
}

// A frame of the main window reached the screen. Safe from the render thread.
inline void frameSwapped()
{
    if (detail::enabled)
        detail::frameSwapped();
}

// Milliseconds from the start of this process to now (Linux: from the kernel's record of the
// process start, so the time spent loading libraries counts too).
double millisecondsSinceProcessStart();

} // namespace tarvexa::startup_trace
