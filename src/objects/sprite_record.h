// objects/sprite_record.h: SpriteRecord, one sprite of a sprite set.
//
// A textured, tinted quad: its centre, two axes and half extents in picture pixels, the
// texture ranges it shows, its colour, and what the families keep per sprite (velocities,
// spin, fading, a timer). Sprite sets make them (objects/ds_sprite_array_t.h); the families
// place and move them (DS_BaseSpriteProp's initialise and advance operations).
// Depends on core/math.h, gfx/types.h. Plain data.
#pragma once

#include "core/math.h"
#include "gfx/types.h"

struct SpriteRecord {
    core::Vector3 extra_velocity{};                // family use
    core::Vector3 velocity{};                      // family use: pixels per second or family values
    core::Vector3 position{100, 100, 0};           // centre, picture pixels
    float size_factor = 1;                         // times the description's size
    core::Matrix spin = core::Matrix::identity();  // family use: turns the axes once a frame
    float v0 = 0, v1 = 1;                          // texture v at the first and second edge
    float u0 = 0, u1 = 1;                          // texture u at the first and second edge
    float half_width = 0, half_height = 0;         // pixels
    float aspect = 1;                              // height / width of the image (one strip frame)
    core::Vector3 u_axis{1, 0, 0};                 // direction of the width
    core::Vector3 v_axis{0, 1, 0};                 // direction of the height
    float alpha_factor = 1;                        // times the description's alpha
    float timer = 0;                               // family use: local time of the last event
    gfx::Color colour = 0;                         // 0xAARRGGBB
    float fade_rate = 0;                           // alpha factor per second of local time
};
