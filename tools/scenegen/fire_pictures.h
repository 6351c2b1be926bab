// scenegen/fire_pictures.h: the pictures flames and heat haze are drawn with.
//
// Painted from mathematics alone, tileable across, and the same on every run.
#pragma once

#include <cstdint>
#include <vector>

namespace scenegen {

// A flame pattern, grey bytes: a row of flame tongues rising from the bottom edge (hot, 255)
// to ragged tips that fade to black towards the top; tileable left to right. `tall` paints the
// higher, denser tongues of a fire band; otherwise the smaller tongues of a brush.
std::vector<std::uint8_t> paint_fire_pattern(int size, bool tall);

// The rising noise flames are bent with: tileable grey fractal noise, finer than the clouds.
std::vector<std::uint8_t> paint_fire_noise(int size);

// The heat haze's bump map: a tileable normal map of slow, soft swells.
std::vector<std::uint8_t> paint_haze_bump(int size);

}  // namespace scenegen
