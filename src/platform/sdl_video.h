// platform/sdl_video.h: keeps SDL's video subsystem alive while any window needs it.
//
// Depends on SDL2. Every window, GL context and event source holds an SdlVideo, so SDL video
// is initialised by the first holder and shut down after the last one goes. Headless runs
// (tests, `vlx render`, machines without a display) use SDL's "offscreen" driver, which
// renders through EGL without any X server.
//
// Threading: main thread only, like SDL video itself.
#pragma once

namespace platform {

enum class VideoDriver {
    Automatic,  // X11 when $DISPLAY is set, otherwise offscreen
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
};

}  // namespace platform
