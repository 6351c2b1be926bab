#include "platform/message_box.h"

#include "platform/sdl_video.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace platform {

void show_message_box(const std::string& title, const std::string& text, MessageKind kind)
{
    const Uint32 flags = kind == MessageKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    if (!SdlVideo::headless() && SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), nullptr) == 0) return;
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

}  // namespace platform
