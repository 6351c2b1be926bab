// platform/x11_window.h: the X11 facts the saver needs about windows it does not own.
//
// Depends on Xlib. XScreenSaver and preview hosts hand the saver a window by id; the saver
// draws into it (platform::Window::from_native) and must stop when the host destroys it.
// X11WindowWatch keeps its own display connection so that asking never disturbs SDL's, and
// while it lives it owns the process's Xlib error handler: errors about the watched window
// (drawing into it just after the host destroyed it) mark it gone instead of ending the
// process; other errors go to the handler that was installed before. One watch at a time.
//
// Threading: main thread only.
#pragma once

#include <cstdint>
#include <optional>

struct _XDisplay;

namespace platform {

class X11WindowWatch {
public:
    explicit X11WindowWatch(std::uint64_t window);
    ~X11WindowWatch();
    X11WindowWatch(const X11WindowWatch&) = delete;
    X11WindowWatch& operator=(const X11WindowWatch&) = delete;

    // False once the window no longer exists (or no display can be opened).
    [[nodiscard]] bool alive();

private:
    _XDisplay* display_ = nullptr;
    std::uint64_t window_ = 0;
};

// True when `window` exists on $DISPLAY (false as well when no display can be opened).
[[nodiscard]] bool x11_window_exists(std::uint64_t window);

// The root window of the default screen of $DISPLAY; empty without a display.
[[nodiscard]] std::optional<std::uint64_t> x11_root_window();

}  // namespace platform
