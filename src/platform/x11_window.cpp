#include "platform/x11_window.h"

#include <X11/Xlib.h>

namespace platform {

namespace {

// The process's Xlib error handler while a window is watched. Xlib's default handler ends the
// process on any error; drawing into a window that the host has just destroyed gives exactly
// such errors (BadDrawable, BadWindow) on SDL's and GL's connections. Errors about the watched
// window mark it gone and are otherwise ignored; every other error goes to the previous handler.
XErrorHandler g_previous_handler = nullptr;
unsigned long g_watched_window = 0;
bool g_watched_window_gone = false;

extern "C" int on_x11_error(Display* display, XErrorEvent* event)
{
    if (g_watched_window != 0 && event->resourceid == g_watched_window) {
        g_watched_window_gone = true;
        return 0;
    }
    return g_previous_handler != nullptr ? g_previous_handler(display, event) : 0;
}

}  // namespace

X11WindowWatch::X11WindowWatch(std::uint64_t window) : display_(XOpenDisplay(nullptr)), window_(window)
{
    g_watched_window = static_cast<unsigned long>(window);
    g_watched_window_gone = false;
    g_previous_handler = XSetErrorHandler(on_x11_error);
}

X11WindowWatch::~X11WindowWatch()
{
    XSetErrorHandler(g_previous_handler);
    g_previous_handler = nullptr;
    g_watched_window = 0;
    if (display_ != nullptr) XCloseDisplay(display_);
}

bool X11WindowWatch::alive()
{
    if (display_ == nullptr || g_watched_window_gone) return false;
    XWindowAttributes attributes;
    const Status status = XGetWindowAttributes(display_, static_cast<Window>(window_), &attributes);
    XSync(display_, False);
    return status != 0 && !g_watched_window_gone;
}

bool x11_window_exists(std::uint64_t window)
{
    // The watch's error handler turns "no such window" into an answer instead of an exit.
    X11WindowWatch watch(window);
    return watch.alive();
}

std::optional<std::uint64_t> x11_root_window()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::nullopt;
    const std::uint64_t root = DefaultRootWindow(display);
    XCloseDisplay(display);
    return root;
}

}  // namespace platform
