// scenegen/night_pictures.h: the night slides' pictures, masks and sprites.
//
// A stormy coast with a lighthouse under a hidden moon, and a campfire in a forest clearing,
// with the masks of their brushes and the sprites of their rain, fog, lightning, moon and
// sparks. Painted from mathematics alone; the results depend only on the sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "image_files.h"

namespace scenegen {

Picture paint_stormy_coast(int width, int height);
// Masks over the stormy coast (RGBA, white, the mask in alpha): the open sea, and the glow
// around the lighthouse's lamp.
std::vector<std::uint8_t> paint_coast_sea_mask(int width, int height);
std::vector<std::uint8_t> paint_lamp_mask(int width, int height);

Picture paint_campfire_clearing(int width, int height);
// Masks over the clearing: the flames' envelope above the logs, and the firelight around them.
std::vector<std::uint8_t> paint_campfire_flame_mask(int width, int height);
std::vector<std::uint8_t> paint_firelight_mask(int width, int height);

// Sprites, RGBA: a falling rain streak (head at the bottom), a soft fog puff, a branching
// lightning bolt (top to bottom), the full moon with its halo, a glowing spark.
std::vector<std::uint8_t> paint_raindrop(int width, int height);
std::vector<std::uint8_t> paint_fog_puff(int size);
std::vector<std::uint8_t> paint_lightning_bolt(int width, int height);
std::vector<std::uint8_t> paint_moon(int size);
std::vector<std::uint8_t> paint_spark(int size);
// An autumn leaf pointing up, and a flower on its stem (its base at the bottom centre).
std::vector<std::uint8_t> paint_autumn_leaf(int size);
std::vector<std::uint8_t> paint_flower(int width, int height);

// Where the pictures put what the scene's objects must line up with, in (0, 1) of the picture.
inline constexpr float kLampU = 0.26f, kLampV = 0.292f;
inline constexpr float kMoonU = 0.72f, kMoonV = 0.18f;
inline constexpr float kCoastHorizon = 0.6f;
inline constexpr float kFireU = 0.5f, kFireBaseV = 0.8f;

}  // namespace scenegen
