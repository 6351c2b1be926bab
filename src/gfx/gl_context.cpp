#include "gfx/gl_context.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "platform/free_memory.h"

namespace gfx::detail {

namespace {
// The context current on this thread, so switching between devices costs one comparison.
thread_local void* current_context = nullptr;

// Mesa's software rasteriser allocates and frees its vertex buffers on every draw. With glibc's
// default, the freed top of the heap goes back to the system as soon as 128 KiB of it are free,
// so scenes of many small draws (200 copies of a mesh: 400 draws) paid a fresh set of page
// faults per draw, three times the cost of the draws themselves. Keeping up to 64 MiB of freed
// memory lets the driver reuse it; the saver's footprint hardly changes. Blocks from 128 KiB
// up (the C library's first choice: textures, decoded pictures, documents) keep mappings of
// their own whatever was freed before the first context.
void keep_freed_memory_for_the_driver()
{
    [[maybe_unused]] static const bool done = [] {
        platform::keep_freed_memory(std::size_t{64} << 20, std::size_t{128} << 10);
        return true;
    }();
}
}  // namespace

GlContext::~GlContext()
{
    if (context_ != nullptr) {
        if (current_context == context_) {
            SDL_GL_MakeCurrent(window_, nullptr);
            current_context = nullptr;
        }
        SDL_GL_DeleteContext(context_);
    }
}

platform::Result GlContext::create(SDL_Window* window, std::string* error)
{
    keep_freed_memory_for_the_driver();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    context_ = SDL_GL_CreateContext(window);
    if (context_ == nullptr) {
        if (error != nullptr) *error = SDL_GetError();
        return platform::results::not_available;
    }
    window_ = window;
    current_context = context_;
    if (epoxy_gl_version() < 33) {
        if (error != nullptr) *error = "OpenGL 3.3 is not available";
        return platform::results::not_available;
    }
    if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control")) {
        if (error != nullptr) *error = "GL_ARB_clip_control is not available";
        return platform::results::not_available;
    }
    return platform::results::ok;
}

void GlContext::make_current()
{
    if (current_context == context_) return;
    SDL_GL_MakeCurrent(window_, context_);
    current_context = context_;
}

void GlContext::swap() { SDL_GL_SwapWindow(window_); }

void GlContext::set_swap_interval(int interval) { SDL_GL_SetSwapInterval(interval); }

}  // namespace gfx::detail
