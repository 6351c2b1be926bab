// scenegen/layer_pictures.h: the pictures the special layers use by default.
//
// Painted from arithmetic alone, the same on every run.
#pragma once

#include <cstdint>
#include <vector>

#include "image_files.h"

namespace scenegen {

// A shallow riverbed seen from above: rounded pebbles of many colours on sand, with the
// bright web of sunlight focused by the surface on everything (for the water layers).
Picture paint_riverbed(int width, int height);

// The falling-code glyph strip: `count` glyphs stacked top to bottom in a strip `width` pixels
// wide and (count - 2) x width high, so that a layer dividing the strip into height / width + 2
// bands finds one glyph in each. White RGBA bytes, the glyph in alpha: angular strokes on a
// 5 x 7 grid, some mirrored, with a faint glow around them.
std::vector<std::uint8_t> paint_glyph_strip(int width, int count);

// The glass ball's overlays, RGBA bytes of `size` x `size`, the ball's circle touching the
// edges: a soft window highlight with a crescent along the upper-left rim (first), and a bright
// rim with a caustic glow low inside the ball (second).
std::vector<std::uint8_t> paint_ball_highlight(int size);
std::vector<std::uint8_t> paint_ball_rim(int size);

// A turned bronze stand for the ball, RGBA bytes of `width` x `height`: a collar at the top
// that the ball sits in, a waist and a wide foot, transparent around it.
std::vector<std::uint8_t> paint_ball_stand(int width, int height);

}  // namespace scenegen
