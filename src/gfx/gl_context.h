// gfx/gl_context.h: an OpenGL 3.3 core context on an SDL window, made current on demand.
//
// Internal to the device. Several devices (one per window) each own a context; make_current
// switches only when another context is current on this thread, so device calls stay cheap.
//
// Depends on SDL2 and libepoxy. Threading: the thread that created it.
#pragma once

#include "platform/result.h"

#include <string>

struct SDL_Window;

namespace gfx::detail {

class GlContext {
public:
    GlContext() = default;
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Creates the context on `window` (which must carry SDL_WINDOW_OPENGL) and makes it
    // current. not_available when no 3.3 core context with clip control can be made.
    platform::Result create(SDL_Window* window, std::string* error);
    void make_current();
    [[nodiscard]] bool valid() const { return context_ != nullptr; }
    [[nodiscard]] SDL_Window* window() const { return window_; }
    void swap();
    void set_swap_interval(int interval);

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
};

}  // namespace gfx::detail
