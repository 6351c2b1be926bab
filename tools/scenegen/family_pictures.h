// scenegen/family_pictures.h: the pictures of the underwater and dusk meadow slides.
//
// Two backgrounds (float RGB, written as JPEG) and the sprites that swim, fly, sway and glint
// over them (RGBA bytes, white or coloured, the shape in alpha). Sprites that travel face
// right; the engine mirrors them for the other way. Pure arithmetic, the same on every run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "image_files.h"

namespace scenegen {

Picture paint_underwater(int width, int height);   // light from above into blue-green depths, a sandy floor
Picture paint_dusk_meadow(int width, int height);  // a late sky over a tree line and a dark meadow

// RGBA sprites.
std::vector<std::uint8_t> paint_fish(int width, int height);  // a striped reef fish, head to the right
// A dark bird's wing beat: `frames` pictures of width x height in one strip.
inline constexpr int kBirdFrames = 6;
std::vector<std::uint8_t> paint_bird(int frames, int width, int height);
std::vector<std::uint8_t> paint_grass_blade(int width, int height);  // one tapering blade, foot at the bottom
std::vector<std::uint8_t> paint_sparkle(int size);                   // a four-pointed white glint
std::vector<std::uint8_t> paint_god_ray(int width, int height);      // a soft vertical shaft, fading below
// The motion brush's mask over the meadow's tree line (white, the mask in alpha).
std::vector<std::uint8_t> paint_tree_line_mask(int width, int height);

}  // namespace scenegen

namespace scenegen {

// Writes underwater.jpg and dusk_meadow.jpg (width x height), and fish.png, bird.png,
// grass_blade.png, sparkle.png, god_ray.png and tree_line_mask.png into `out`.
void write_family_pictures(const std::filesystem::path& out, int width, int height, int quality);

}  // namespace scenegen
