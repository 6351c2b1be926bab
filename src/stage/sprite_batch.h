// stage/sprite_batch.h: one set of sprites as the layer's sprite-array slot draws it.
//
// A plain description of a draw, so that the layer (scene/) can draw what a sprite family
// (objects/) built without either knowing the other: the set's vertex buffer of position +
// colour + texture vertices (format 0x142, 24 bytes, four a sprite) and its 16-bit index
// buffer (six indices a sprite), how many of each the draw uses, the textures and the blend
// mode, and the frame matrix in picture pixels. Nothing is owned: the object that fills the
// batch keeps every resource alive while the layer draws it.
// Depends on core/math.h. Plain data.
#pragma once

#include <cstdint>

#include "core/math.h"

namespace gfx {
class IndexBuffer;
class Texture;
class VertexBuffer;
}  // namespace gfx

namespace stage {

struct SpriteBatch {
    gfx::VertexBuffer* vertices = nullptr;          // format 0x142, stride 24
    gfx::IndexBuffer* indices = nullptr;            // 16-bit, a triangle list
    std::uint32_t vertex_count = 0;                 // vertices the draw may read
    std::uint32_t triangle_count = 0;               // two a sprite
    gfx::Texture* texture = nullptr;                // the image (frame) shown; null: nothing is drawn
    gfx::Texture* second_texture = nullptr;         // optional second pass over the same sprites
    std::int32_t blend_mode = 0;                    // 0 alpha blending, otherwise additive
    core::Matrix frame = core::Matrix::identity();  // world in picture pixels
};

}  // namespace stage
