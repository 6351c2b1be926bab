// scenegen/layer_pictures.h: the pictures the special layers use by default.
//
// Painted from arithmetic alone, the same on every run.
#pragma once

#include <cstdint>
#include <vector>

namespace scenegen {

// The falling-code glyph strip: `count` glyphs stacked top to bottom in a strip `width` pixels
// wide and (count - 2) x width high, so that a layer dividing the strip into height / width + 2
// bands finds one glyph in each. White RGBA bytes, the glyph in alpha: angular strokes on a
// 5 x 7 grid, some mirrored, with a faint glow around them.
std::vector<std::uint8_t> paint_glyph_strip(int width, int count);

}  // namespace scenegen
