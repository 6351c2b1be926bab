// platform/text_image.h: a line of text rendered into coverage values, for pictures we write.
//
// What it does: renders one line of UTF-8 text with the system's sans-serif font (SDL_ttf,
// anti-aliased) into a grey-scale coverage image that the caller blends into its own pixels
// (vlx's contact sheet labels its slides with it). What it does not do: lay out several lines
// or draw onto windows (platform/status_painter.h draws the saver's error box).
//
// Depends on SDL2_ttf and platform/system_font.h. Threading: one TextRenderer per thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct _TTF_Font;

namespace platform {

struct TextImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> coverage;  // width x height, rows top to bottom, 0 to 255
};

class TextRenderer {
public:
    // Text `pixel_height` pixels high. Without a font every render is empty.
    explicit TextRenderer(int pixel_height);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    [[nodiscard]] bool has_font() const { return font_ != nullptr; }
    // The line, at most `max_width` pixels wide (cut on the right beyond that).
    [[nodiscard]] TextImage render(std::string_view text, std::uint32_t max_width) const;

private:
    _TTF_Font* font_ = nullptr;
    bool initialised_ = false;
};

}  // namespace platform
