/*
 * Finds out which OpenGL implementation a video driver gives by making a throwaway hidden window
 * and context, then copying the renderer strings and the texture limit. The renderer string alone
 * decides between software and hardware. A failure before the strings are read leaves the caller's
 * record as it was.
 */
#include "gfx/adapter.h"

#include "gfx/gl_context.h"
#include "platform/window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace gfx {

bool is_software_renderer(const std::string& renderer)
{
    std::string lower(renderer);
    // tolower() needs a value in unsigned char range. The names below are lower case, so "llvmpipe
    // (LLVM 15.0.6, 256 bits)" matches the first.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "lavapipe"}) {
        if (lower.find(name) != std::string::npos) return true;
    }
    return false;
}

platform::Result probe_adapter(AdapterInfo& out, platform::VideoDriver driver)
{
    try {
        platform::Window window("vistaloom probe", {0, 0, 1, 1}, platform::WindowStyle::Hidden, driver);
        // Declared after the window, so it is destroyed first, while its window still exists.
        detail::GlContext context;
        const platform::Result made = context.create(window.sdl(), nullptr);
        if (platform::failed(made)) return made;
        out.description = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        out.vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
        out.driver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        out.kind = is_software_renderer(out.description) ? DeviceKind::Software : DeviceKind::Hardware;
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        out.max_texture_size = static_cast<std::uint32_t>(size);
        out.clip_control = true;
        return platform::results::ok;
    } catch (const std::runtime_error&) {
        return platform::results::not_available;
    }
}

}  // namespace gfx
