// stage/picture_quad.h: the background picture as a drawable quad in picture pixels.
//
// Four vertices in strip order, (0, h), (0, 0), (w, h), (w, 0) with the texture's corners, in
// a write-only managed vertex buffer (it survives device resets), an identity frame matrix
// and the picture's texture record. Without a device (composing tools) only the numbers are
// kept.
// Depends on gfx (device, buffers), resources/texture_cache.h (texture record).
// Threading: the render thread only.
#pragma once

#include <array>
#include <memory>

#include "core/math.h"
#include "stage/screen_quad.h"
#include "resources/texture_cache.h"

namespace gfx {
class Device;
class VertexBuffer;
}  // namespace gfx

namespace stage {

struct PictureQuad {
    std::array<PictureVertex, 4> vertices{};
    std::shared_ptr<gfx::VertexBuffer> buffer;  // null without a device
    core::Matrix frame = core::Matrix::identity();
    TextureRecord picture;

    // Fills the vertices from the picture's size and (re)creates the buffer on `device`.
    void build(gfx::Device* device, TextureRecord record);
    // Any other four vertices (in strip order) for the same kind of quad, uploaded likewise.
    void assign(gfx::Device* device, const std::array<PictureVertex, 4>& corners);
    // Draws the strip with whatever transforms and states are set.
    void draw(gfx::Device& device) const;
};

}  // namespace stage
