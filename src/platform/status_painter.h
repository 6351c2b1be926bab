// platform/status_painter.h: draws the saver's error box straight onto a window.
//
// Depends on SDL2 (the window's software framebuffer), SDL2_ttf and fontconfig (a sans-serif
// font of the system). The box is the window-background colour (white) with a black frame and
// the text word-wrapped, centred, vertically centred; everything else is black. Used only while
// no graphics device draws into the window: it writes the window's pixels through X11 (or the
// offscreen driver), not through GL. The rendered text is cached, so moving the box costs two
// rectangle fills, one blit and an update of the two rectangles.
//
// Threading: main thread only.
#pragma once

#include "platform/window.h"

#include <string>
#include <string_view>

struct _TTF_Font;
struct SDL_Surface;

namespace platform {

class StatusPainter {
public:
    StatusPainter();
    ~StatusPainter();
    StatusPainter(const StatusPainter&) = delete;
    StatusPainter& operator=(const StatusPainter&) = delete;

    // Paints the whole window: black, with the box (none when its width is 0).
    bool paint(Window& window, const WindowRect& box, std::string_view text);
    // Moves the box: blackens `old_box`, draws `new_box`, and updates only those two areas.
    bool move(Window& window, const WindowRect& old_box, const WindowRect& new_box, std::string_view text);

    // True when a font was found; without one the box is drawn without text.
    [[nodiscard]] bool has_font() const { return font_ != nullptr; }

private:
    void draw_box(SDL_Surface* target, const WindowRect& box, std::string_view text);
    SDL_Surface* text_surface(std::string_view text, int wrap_width);

    SdlVideo video_;
    _TTF_Font* font_ = nullptr;
    SDL_Surface* text_ = nullptr;  // cache of the last rendered text
    std::string text_key_;
    int text_wrap_ = 0;
};

}  // namespace platform
