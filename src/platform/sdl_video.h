// platform/sdl_video.h: keeps SDL's video subsystem alive while any window needs it.
//
// Depends on SDL2. Every window, GL context and event source holds an SdlVideo, so SDL video
// is initialised by the first holder and shut down after the last one goes. Headless runs
// (tests, `vlx render`, machines without a display) use SDL's "offscreen" driver, which
// renders through EGL without any X server. In a desktop session the driver follows the
// session: Wayland (with EGL) where $XDG_SESSION_TYPE says so or no X server is offered, else
// X11; $SDL_VIDEODRIVER, when set, decides instead.
//
// Threading: main thread only, like SDL video itself.
#pragma once

namespace platform {

enum class VideoDriver {
    Automatic,  // the session's: Wayland or X11 (see above), otherwise offscreen
    Offscreen,  // never opens a display: headless frames only
};

class SdlVideo {
public:
    // Throws std::runtime_error with SDL's message when the video subsystem cannot start.
    explicit SdlVideo(VideoDriver driver = VideoDriver::Automatic);
    ~SdlVideo();
    SdlVideo(const SdlVideo& other);
    SdlVideo& operator=(const SdlVideo&) = delete;

    // True when SDL runs on the offscreen driver (no real windows, no input).
    [[nodiscard]] static bool headless();
    // True when SDL runs on its Wayland driver: a window cannot place itself, and full screen
    // is the compositor's to grant.
    [[nodiscard]] static bool wayland();
};

// Before the first SdlVideo: use X11 even in a Wayland session, because a host (XScreenSaver)
// handed over an X11 window to draw into.
void prefer_x11_video();

}  // namespace platform
