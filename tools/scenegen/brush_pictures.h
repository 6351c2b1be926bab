// scenegen/brush_pictures.h: the pictures the brushes' effects sample.
//
// Painted from mathematics alone, tileable, and the same on every run.
#pragma once

#include <cstdint>
#include <vector>

namespace scenegen {

// A tileable normal map (RGB bytes, normal x 0.5 + 0.5, z up) of fractal noise heights:
// `cells` noise cells across, `octaves` layers, `steepness` scaling the slopes.
struct BumpStyle {
    int cells = 4;
    std::uint32_t seed = 1;
    int octaves = 4;
    float steepness = 4.0f;
};
std::vector<std::uint8_t> paint_bump_map(int size, const BumpStyle& style);

// A tileable normal map of small water ripples, RGB bytes (normal x 0.5 + 0.5, z up).
std::vector<std::uint8_t> paint_water_bump(int size);

// Masks of the default scene's brushes over the misty lake, RGBA bytes (white, the mask in
// alpha): the lake below the shore, and a soft disc around the low sun.
std::vector<std::uint8_t> paint_lake_mask(int width, int height);
std::vector<std::uint8_t> paint_sun_mask(int width, int height);

}  // namespace scenegen
