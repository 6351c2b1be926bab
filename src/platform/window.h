// platform/window.h: one native window, created by us or handed over by another program.
//
// Depends on SDL2 (through platform/sdl_video). A Window owns its SDL_Window; a foreign window
// (XScreenSaver's, or the preview parent) is wrapped without taking ownership of the native
// window itself. Every Window can carry an OpenGL 3.3 core context (see gfx::Device).
//
// Threading: main thread only.
#pragma once

#include "platform/sdl_video.h"

#include <cstdint>
#include <string>

struct SDL_Window;

namespace platform {

struct WindowRect {
    int x = 0;  // desktop pixels
    int y = 0;
    int width = 0;  // pixels
    int height = 0;
};

enum class WindowStyle {
    Hidden,      // never shown: headless rendering and tests
    Normal,      // decorated, resizable
    Decorated,   // caption, close and minimise, fixed size: the test window
    Fullscreen,  // borderless, top-most, covering a monitor
};

struct DisplayMode;

class Window {
public:
    // Creates a window able to carry an OpenGL context. Throws std::runtime_error on failure.
    Window(const std::string& title, WindowRect rect, WindowStyle style, VideoDriver driver = VideoDriver::Automatic);
    // Wraps an existing native (X11) window, e.g. the one XScreenSaver hands over.
    static Window from_native(std::uintptr_t native_id);
    ~Window();

    Window(Window&& other) noexcept;
    Window& operator=(Window&& other) noexcept;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    [[nodiscard]] SDL_Window* sdl() const { return window_; }
    [[nodiscard]] std::uint32_t id() const;  // SDL window id, as events carry it
    [[nodiscard]] int width() const;         // drawable pixels
    [[nodiscard]] int height() const;
    [[nodiscard]] bool foreign() const { return foreign_; }

    // Switches the monitor under a full-screen window to `mode` (the desktop comes back when
    // the window goes). False when the system refuses the mode.
    bool switch_display_mode(const DisplayMode& mode);
    // Places the window over `rect` and raises it without taking the focus.
    void cover(const WindowRect& rect);
    // The window's desktop rectangle (its client area).
    [[nodiscard]] WindowRect rect() const;

private:
    Window(SdlVideo video, SDL_Window* window, bool foreign);

    SdlVideo video_;
    SDL_Window* window_ = nullptr;
    bool foreign_ = false;
};

// Shows or hides the mouse pointer over every window of the program.
void set_cursor_visible(bool visible);

}  // namespace platform
