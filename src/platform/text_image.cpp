/*
 * Renders one line of white text with SDL_ttf and keeps only its alpha channel as coverage. The
 * constructor opens the font once for all renders; any failure before the image is sized gives an
 * empty one.
 */
#include "platform/text_image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <string>

#include "platform/system_font.h"

namespace platform {

TextRenderer::TextRenderer(int pixel_height)
{
    if (TTF_Init() != 0) return;  // counted: each successful init is matched by one TTF_Quit
    initialised_ = true;
    const std::string file = sans_serif_font_file();
    if (!file.empty()) font_ = TTF_OpenFont(file.c_str(), std::max(pixel_height, 1));
}

TextRenderer::~TextRenderer()
{
    if (font_ != nullptr) TTF_CloseFont(font_);
    if (initialised_) TTF_Quit();
}

TextImage TextRenderer::render(std::string_view text, std::uint32_t max_width) const
{
    TextImage image;
    if (font_ == nullptr || text.empty() || max_width == 0) return image;
    // SDL_ttf needs a terminated string, which a string_view does not promise.
    const std::string line(text);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font_, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr) return image;
    // The fixed format puts alpha in the top byte of each 32-bit pixel, where the shift below
    // expects it.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (surface == nullptr) return image;
    image.width = std::min(static_cast<std::uint32_t>(surface->w), max_width);
    image.height = static_cast<std::uint32_t>(surface->h);
    // The resize fills with zeros, so a failed lock yields a blank image of the right size.
    image.coverage.resize(static_cast<std::size_t>(image.width) * image.height);
    if (SDL_LockSurface(surface) == 0) {
        for (std::uint32_t y = 0; y < image.height; ++y) {
            // Rows are stepped by pitch, in bytes, since they may be padded beyond their pixels.
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch));
            for (std::uint32_t x = 0; x < image.width; ++x) image.coverage[y * image.width + x] = static_cast<std::uint8_t>(row[x] >> 24);
        }
        SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    return image;
}

}  // namespace platform
