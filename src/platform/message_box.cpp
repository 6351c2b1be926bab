/*
 * Shows a text in a small window and blocks until the user dismisses it, repainting whenever the
 * window is exposed. Without a display, or when setting up or painting throws a standard
 * exception, the message goes to stderr instead and the caller sees no error.
 */
#include "platform/message_box.h"

#include "platform/sdl_video.h"
#include "platform/status_painter.h"
#include "platform/window.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <stdexcept>

namespace platform {

namespace {

constexpr int box_width = 420;  // pixels
constexpr int box_height = 140;

bool dismissed(const SDL_Event& event, std::uint32_t window)
{
    switch (event.type) {
    case SDL_QUIT: return true;
    case SDL_MOUSEBUTTONDOWN: return event.button.windowID == window;
    case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE || key == SDLK_SPACE;
    }
    case SDL_WINDOWEVENT: return event.window.event == SDL_WINDOWEVENT_CLOSE && event.window.windowID == window;
    default: return false;
    }
}

}  // namespace

void show_message_box(const std::string& title, const std::string& text, MessageKind kind)
{
    try {
        SdlVideo video;
        // Thrown only to reach the catch below, which prints the message.
        if (SdlVideo::headless()) throw std::runtime_error("no display");
        // These values stay in use if the bounds query fails; with them the centred box lands at
        // 190, 230.
        SDL_Rect desktop{0, 0, 800, 600};
        SDL_GetDisplayBounds(0, &desktop);
        Window window(title, {desktop.x + (desktop.w - box_width) / 2, desktop.y + (desktop.h - box_height) / 2, box_width, box_height},
                      WindowStyle::Decorated);
        StatusPainter painter;
        const WindowRect box{0, 0, box_width, box_height};
        painter.paint(window, box, text);
        SDL_Event event;
        // SDL_WaitEvent returns 0 on an error, which ends the box as well.
        while (SDL_WaitEvent(&event) != 0) {
            if (dismissed(event, window.id())) break;
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                painter.paint(window, box, text);
            }
        }
    } catch (const std::exception&) {
        std::fprintf(stderr, "%s%s: %s\n", title.c_str(), kind == MessageKind::Error ? " (error)" : "", text.c_str());
    }
}

}  // namespace platform
