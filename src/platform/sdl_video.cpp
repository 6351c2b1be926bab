#include "platform/sdl_video.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

// SDL reference-counts SDL_InitSubSystem itself; the driver choice only matters for the first
// initialisation, so a later holder asking for another driver gets the one already running.
bool set(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// The driver a session offers, unless the user or prefer_x11_video() chose already.
void choose_driver(VideoDriver driver)
{
    const bool x11 = set("DISPLAY"), wayland = set("WAYLAND_DISPLAY");
    if (driver == VideoDriver::Offscreen || (!x11 && !wayland)) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        return;
    }
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr) return;
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const bool wayland_session = session != nullptr && std::strcmp(session, "wayland") == 0;
    // Under Wayland an X11 client (through Xwayland) can neither cover an output nor keep
    // above other windows: a native client asks the compositor for full screen.
    if (wayland && (wayland_session || !x11)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
}

void init_video(VideoDriver driver)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        choose_driver(driver);
        // A screen saver must never be the reason the screen blanks or the compositor stalls.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // The termination signals belong to the program (platform/process.h), not to SDL.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Window surfaces (the error box) are written through X11 directly, never through a
        // renderer that would put a second GL context on a window the device may use.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Leaving a full-screen window for another one of ours must not minimise it.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    }
}

}  // namespace

SdlVideo::SdlVideo(VideoDriver driver) { init_video(driver); }

SdlVideo::SdlVideo(const SdlVideo&) { init_video(VideoDriver::Automatic); }

SdlVideo::~SdlVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

bool SdlVideo::wayland()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}

void prefer_x11_video()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && !set("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

bool SdlVideo::headless()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") == 0;
}

}  // namespace platform
