/*
 * Turns SDL's numbered displays into a list of plain DisplayInfo records, translating SDL pixel
 * formats into the program's own on the way. Each call queries SDL afresh and keeps nothing
 * between calls, so the caller gets what SDL knows at that moment. A query that fails leaves its
 * field at the default instead of failing the whole list.
 */
#include "platform/display.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

PixelFormat from_sdl(Uint32 format)
{
    switch (format) {
    // SDL's RGB888 is a four-byte layout with one unused byte, hence X8R8G8B8; the packed
    // three-byte layout is RGB24.
    case SDL_PIXELFORMAT_RGB888: return PixelFormat::X8R8G8B8;
    case SDL_PIXELFORMAT_ARGB8888: return PixelFormat::A8R8G8B8;
    case SDL_PIXELFORMAT_RGB24: return PixelFormat::R8G8B8;
    case SDL_PIXELFORMAT_RGB565: return PixelFormat::R5G6B5;
    case SDL_PIXELFORMAT_RGB555: return PixelFormat::X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB1555: return PixelFormat::A1R5G5B5;
    case SDL_PIXELFORMAT_ARGB4444: return PixelFormat::A4R4G4B4;
    case SDL_PIXELFORMAT_RGB444: return PixelFormat::X4R4G4B4;
    default:
        // Deep-colour and odd layouts: a 32-bit-per-pixel mode is offered as X8R8G8B8, which
        // is what the back buffer will be anyway.
        return SDL_BITSPERPIXEL(format) >= 24 ? PixelFormat::X8R8G8B8 : PixelFormat::Unknown;
    }
}

DisplayMode from_sdl(const SDL_DisplayMode& mode)
{
    return DisplayMode{static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h),
                       static_cast<std::uint32_t>(mode.refresh_rate), from_sdl(mode.format)};
}

}  // namespace

bool is_32bit_colour(PixelFormat format) { return format == PixelFormat::X8R8G8B8 || format == PixelFormat::A8R8G8B8; }

int colour_bits(PixelFormat format) { return (format == PixelFormat::R8G8B8 || is_32bit_colour(format)) ? 32 : 16; }

SdlDisplays::SdlDisplays() = default;

std::vector<DisplayInfo> SdlDisplays::displays()
{
    std::vector<DisplayInfo> list;
    // A negative count, SDL's error result, skips the loop and gives an empty list.
    const int count = SDL_GetNumVideoDisplays();
    const char* driver = SDL_GetCurrentVideoDriver();
    for (int i = 0; i < count; ++i) {
        DisplayInfo info;
        const char* name = SDL_GetDisplayName(i);
        info.monitor_name = name != nullptr ? name : "";
        info.adapter_name = std::string(driver != nullptr ? driver : "display") + " output " + std::to_string(i + 1);
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0) info.bounds = {bounds.x, bounds.y, bounds.w, bounds.h};
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(i, &mode) == 0) info.desktop = from_sdl(mode);
        const int modes = SDL_GetNumDisplayModes(i);
        for (int m = 0; m < modes; ++m) {
            if (SDL_GetDisplayMode(i, m, &mode) == 0) info.modes.push_back(from_sdl(mode));
        }
        // An output that lists no modes still offers its desktop mode. A width of 0 means the
        // desktop query gave nothing either, and then the mode list stays empty.
        if (info.modes.empty() && info.desktop.width != 0) info.modes.push_back(info.desktop);
        list.push_back(std::move(info));
    }
    return list;
}

}  // namespace platform
