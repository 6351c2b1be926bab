/*
 * Draws a framed message box into the window's software surface and pushes the result to the
 * screen. paint() blackens and updates the whole window; move() touches only the old and new
 * boxes, so it counts on an earlier paint() for the black around them. Both draw through
 * draw_box(), which takes its text from the one-entry cache in text_surface().
 */
#include "platform/status_painter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>

#include "platform/system_font.h"

namespace platform {

namespace {

constexpr int font_pixels = 14;
constexpr int text_margin = 8;  // pixels between the frame and the text

SDL_Rect to_sdl(const WindowRect& r) { return SDL_Rect{r.x, r.y, r.width, r.height}; }

// On an 800-pixel-wide surface, a box at x 700 and 200 wide is cut to 100; one wholly outside
// becomes an empty rectangle.
SDL_Rect clip_to(const SDL_Rect& r, const SDL_Surface* surface)
{
    SDL_Rect whole{0, 0, surface->w, surface->h};
    SDL_Rect out{};
    if (SDL_IntersectRect(&r, &whole, &out) == SDL_FALSE) return SDL_Rect{0, 0, 0, 0};
    return out;
}

}  // namespace

StatusPainter::StatusPainter()
{
    if (TTF_Init() != 0) return;
    const std::string file = sans_serif_font_file();
    if (!file.empty()) font_ = TTF_OpenFont(file.c_str(), font_pixels);
    if (font_ != nullptr) TTF_SetFontWrappedAlign(font_, TTF_WRAPPED_ALIGN_CENTER);
}

StatusPainter::~StatusPainter()
{
    if (text_ != nullptr) SDL_FreeSurface(text_);
    // The font has to be closed while SDL_ttf is still initialised.
    if (font_ != nullptr) TTF_CloseFont(font_);
    if (TTF_WasInit() != 0) TTF_Quit();
}

// The cache keeps ownership of the returned surface, and a call with another text or width frees
// it. A failed rendering leaves null, so the next call tries again.
SDL_Surface* StatusPainter::text_surface(std::string_view text, int wrap_width)
{
    if (font_ == nullptr || text.empty() || wrap_width <= 0) return nullptr;
    if (text_ != nullptr && text_key_ == text && text_wrap_ == wrap_width) return text_;
    if (text_ != nullptr) SDL_FreeSurface(text_);
    text_key_.assign(text);
    text_wrap_ = wrap_width;
    text_ = TTF_RenderUTF8_Blended_Wrapped(font_, text_key_.c_str(), SDL_Color{0, 0, 0, 255}, static_cast<Uint32>(wrap_width));
    return text_;
}

void StatusPainter::draw_box(SDL_Surface* target, const WindowRect& box, std::string_view text)
{
    if (box.width <= 0 || box.height <= 0) return;
    const SDL_Rect outer = to_sdl(box);
    SDL_FillRect(target, &outer, SDL_MapRGB(target->format, 0, 0, 0));
    // The frame is the one-pixel ring of the black fill that this rectangle leaves uncovered.
    const SDL_Rect inner{box.x + 1, box.y + 1, std::max(0, box.width - 2), std::max(0, box.height - 2)};
    SDL_FillRect(target, &inner, SDL_MapRGB(target->format, 255, 255, 255));

    // A box 300 wide wraps its text at 284 pixels; at 16 or less no text is drawn.
    SDL_Surface* rendered = text_surface(text, box.width - 2 * text_margin);
    if (rendered == nullptr) return;
    SDL_Rect place{box.x + (box.width - rendered->w) / 2, box.y + (box.height - rendered->h) / 2, rendered->w, rendered->h};
    // Text taller than the box gets a y above it, and the clip keeps it off the frame.
    SDL_SetClipRect(target, &inner);
    SDL_BlitSurface(rendered, nullptr, target, &place);
    SDL_SetClipRect(target, nullptr);
}

bool StatusPainter::paint(Window& window, const WindowRect& box, std::string_view text)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window.sdl());
    if (surface == nullptr) return false;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    draw_box(surface, box, text);
    return SDL_UpdateWindowSurface(window.sdl()) == 0;
}

bool StatusPainter::move(Window& window, const WindowRect& old_box, const WindowRect& new_box, std::string_view text)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window.sdl());
    if (surface == nullptr) return false;
    const SDL_Rect old_rect = clip_to(to_sdl(old_box), surface);
    // Blackening comes first because the boxes may overlap, and the other order would erase part
    // of the new one.
    SDL_FillRect(surface, &old_rect, SDL_MapRGB(surface->format, 0, 0, 0));
    draw_box(surface, new_box, text);
    const SDL_Rect rects[2] = {old_rect, clip_to(to_sdl(new_box), surface)};
    return SDL_UpdateWindowSurfaceRects(window.sdl(), rects, 2) == 0;
}

}  // namespace platform
