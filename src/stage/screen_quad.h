// stage/screen_quad.h: the vertex layouts the layer and the slide show draw with.
//
// Pre-transformed quads are in back-buffer pixels (x right, y down), drawn as a strip of two
// triangles; the picture quad is in picture pixels and goes through the shared 2D view.
// Depends on gfx/types.h. Plain data.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "gfx/types.h"

namespace gfx {
class Texture;
}

namespace stage {

// Position in pixels with z and 1/w, and a colour 0xAARRGGBB (format rhw_d, 20 bytes).
struct ScreenVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    gfx::Color colour = 0;
};
static_assert(sizeof(ScreenVertex) == 20);

// The same with one texture coordinate (format rhw_dt, 28 bytes).
struct TexturedScreenVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    gfx::Color colour = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(TexturedScreenVertex) == 28);

// Four vertices in strip order: (left, top), (right, top), (left, bottom), (right, bottom).
using ScreenQuad = std::array<ScreenVertex, 4>;

[[nodiscard]] inline ScreenQuad make_screen_quad(float left, float top, float right, float bottom, gfx::Color colour)
{
    return {{{left, top, 0, 1, colour}, {right, top, 0, 1, colour}, {left, bottom, 0, 1, colour}, {right, bottom, 0, 1, colour}}};
}

// A textured quad for the layer's textured-quad slot.
struct TexturedScreenQuad {
    std::array<TexturedScreenVertex, 4> vertices;
    gfx::Texture* texture = nullptr;  // not owned
};

// Position in picture pixels and one texture coordinate (format pt, 20 bytes).
struct PictureVertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(PictureVertex) == 20);

// Position in picture pixels and a colour 0xAARRGGBB (format pd, 16 bytes).
struct ColouredVertex {
    float x = 0, y = 0, z = 0;
    gfx::Color colour = 0;
};
static_assert(sizeof(ColouredVertex) == 16);

// An object's outline as a strip: (left, bottom), (left, top), (right, bottom), (right, top).
using OutlineQuad = std::array<ColouredVertex, 4>;

}  // namespace stage
