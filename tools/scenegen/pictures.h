// scenegen/pictures.h: the default scene's procedural pictures.
//
// Each function paints one picture at any size from mathematics alone (noise, gradients,
// silhouettes); no outside picture goes in. The results depend only on the size.
#pragma once

#include <cstdint>
#include <vector>

#include "image_files.h"

namespace scenegen {

Picture paint_dusk_hills(int width, int height);        // sunset sky over layered hills
Picture paint_starfield_nebula(int width, int height);  // stars over a coloured nebula band
Picture paint_misty_lake(int width, int height);        // mountains and pines mirrored in a lake
float misty_lake_far_ridge(float u, float aspect);      // its far ridge's top, in picture heights
Picture paint_alpine_dawn(int width, int height);       // snowy peaks in alpenglow above a shore
Picture paint_aurora_forest(int width, int height);     // the northern lights over spruces in snow

// Tileable grey cloud noise, one byte per pixel (the program's noise picture).
std::vector<std::uint8_t> paint_cloud_noise(int size);

// A discharge segment, one byte per pixel: two variants of a jagged bright arc stacked (top and
// bottom half), running across the whole width, with a soft halo; `soft` widens the core and
// the halo. Used additively, so black is nothing.
// A discharge segment picture: two variants of a jagged arc stacked (top and bottom half), as
// the built-in pictures (thin or soft) or as the glow about the same arcs.
enum class DischargeLook { arc, soft, glow };
std::vector<std::uint8_t> paint_discharge_segment(int width, int height, DischargeLook look);

}  // namespace scenegen
