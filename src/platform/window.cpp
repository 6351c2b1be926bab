#include "platform/window.h"

#include "platform/display.h"

#include <SDL2/SDL.h>

#include <stdexcept>
#include <utility>

namespace platform {

namespace {

Uint32 style_flags(WindowStyle style)
{
    switch (style) {
    case WindowStyle::Hidden: return SDL_WINDOW_HIDDEN;
    case WindowStyle::Normal: return SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    case WindowStyle::Decorated: return SDL_WINDOW_SHOWN;
    case WindowStyle::Fullscreen: return SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
    }
    return SDL_WINDOW_HIDDEN;
}

// The display whose bounds hold the rectangle's top-left corner (the first one otherwise).
int display_at(const WindowRect& rect)
{
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds{};
        const SDL_Point corner{rect.x, rect.y};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) return i;
    }
    return 0;
}

[[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + SDL_GetError()); }

}  // namespace

Window::Window(const std::string& title, WindowRect rect, WindowStyle style, VideoDriver driver) : video_(driver)
{
    // The graphics device draws straight into the window's framebuffer, depth and stencil
    // included (a 24-bit depth, 8-bit stencil buffer serves every depth format it offers).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | style_flags(style);
    int x = rect.x, y = rect.y;
    if (style == WindowStyle::Fullscreen && SdlVideo::wayland()) {
        // A Wayland client cannot place or size itself over an output: it asks the compositor
        // for full screen on the output that holds the rectangle.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        x = y = static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(display_at(rect)));
    }
    window_ = SDL_CreateWindow(title.c_str(), x, y, rect.width, rect.height, flags);
    if (window_ == nullptr) fail("cannot create window");
}

Window::Window(SdlVideo video, SDL_Window* window, bool foreign) : video_(std::move(video)), window_(window), foreign_(foreign) {}

Window Window::from_native(std::uintptr_t native_id)
{
    SdlVideo video;
    // SDL must know the foreign window will carry GL before it wraps it.
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(native_id));
    if (window == nullptr) fail("cannot use the given window");
    return Window(std::move(video), window, true);
}

Window::~Window()
{
    // For a foreign window SDL_DestroyWindow only drops SDL's bookkeeping; the native window
    // stays with its owner.
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

Window::Window(Window&& other) noexcept : video_(other.video_), window_(std::exchange(other.window_, nullptr)), foreign_(other.foreign_) {}

Window& Window::operator=(Window&& other) noexcept
{
    if (this != &other) {
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        window_ = std::exchange(other.window_, nullptr);
        foreign_ = other.foreign_;
    }
    return *this;
}

std::uint32_t Window::id() const { return SDL_GetWindowID(window_); }

int Window::width() const
{
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::height() const
{
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

bool Window::switch_display_mode(const DisplayMode& mode)
{
    SDL_DisplayMode wanted{};
    wanted.w = static_cast<int>(mode.width);
    wanted.h = static_cast<int>(mode.height);
    wanted.refresh_rate = static_cast<int>(mode.refresh_hz);
    wanted.format = is_32bit_colour(mode.format) ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
    SDL_DisplayMode closest{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetClosestDisplayMode(display, &wanted, &closest) == nullptr) return false;
    if (SDL_SetWindowDisplayMode(window_, &closest) != 0) return false;
    return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
}

void Window::cover(const WindowRect& rect)
{
    if (foreign_) return;
    SDL_SetWindowPosition(window_, rect.x, rect.y);
    SDL_SetWindowSize(window_, rect.width, rect.height);
    SDL_RaiseWindow(window_);
}

WindowRect Window::rect() const
{
    WindowRect r;
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.width, &r.height);
    return r;
}

void set_cursor_visible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace platform
