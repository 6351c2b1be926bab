#include "platform/x11_window.h"

#include <X11/Xlib.h>

namespace platform {

namespace {

// Set while a query may fail with BadWindow; Xlib's default handler would end the process.
int g_x11_error = 0;

extern "C" int record_x11_error(Display*, XErrorEvent* event)
{
    g_x11_error = event->error_code;
    return 0;
}

}  // namespace

X11WindowWatch::X11WindowWatch(std::uint64_t window) : display_(XOpenDisplay(nullptr)), window_(window) {}

X11WindowWatch::~X11WindowWatch()
{
    if (display_ != nullptr) XCloseDisplay(display_);
}

bool X11WindowWatch::alive()
{
    if (display_ == nullptr) return false;
    g_x11_error = 0;
    XErrorHandler previous = XSetErrorHandler(record_x11_error);
    XWindowAttributes attributes;
    const Status status = XGetWindowAttributes(display_, static_cast<Window>(window_), &attributes);
    XSync(display_, False);
    XSetErrorHandler(previous);
    return status != 0 && g_x11_error == 0;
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
