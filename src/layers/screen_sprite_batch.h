// layers/screen_sprite_batch.h: many pre-transformed textured quads drawn in one go.
//
// Quads in back-buffer pixels (format rhw_dt, 28 bytes a vertex) are gathered on the CPU each
// frame and written once to dynamic vertex buffers, in chunks of at most 16383 quads so that
// 16-bit indices reach every vertex; one shared index buffer of two triangles a quad serves
// every chunk. One buffer write and one draw per chunk per frame.
// What it does not do: choose states or textures beyond binding the one it is given.
// create() allocates; add() and draw() allocate nothing and never throw.
// Depends on gfx (device, buffers), stage/screen_quad.h. Threading: the render thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "stage/screen_quad.h"

namespace gfx {
class Device;
class IndexBuffer;
class Texture;
class VertexBuffer;
}  // namespace gfx

namespace layers {

class ScreenSpriteBatch {
public:
    static constexpr std::uint32_t chunk_quads = 16383;
    using Quad = std::array<stage::TexturedScreenVertex, 4>;  // strip order: lt, rt, lb, rb

    // Room for `capacity` quads on the CPU side (no device needed).
    void reserve(std::uint32_t capacity);
    // The chunks' buffers on `device` (kept when they already fit the capacity), and the CPU
    // side's room again after a release; false when a buffer could not be made (nothing is
    // drawn).
    bool create(gfx::Device& device);
    // Lets go of the buffers and the CPU side's room; the capacity stays for create().
    void release();

    void clear() { count_ = 0; }
    // Adds a quad; beyond the capacity, or while released, it is dropped.
    void add(const Quad& quad)
    {
        if (count_ < quads_.size()) quads_[count_++] = quad;
    }
    // Writes the quads to the buffers and draws them with `texture` on stage 0, with whatever
    // states are set.
    void draw(gfx::Device& device, gfx::Texture* texture);

    [[nodiscard]] std::uint32_t capacity() const { return capacity_; }
    [[nodiscard]] std::uint32_t size() const { return count_; }
    [[nodiscard]] std::uint32_t chunk_count() const { return static_cast<std::uint32_t>(chunks_.size()); }
    [[nodiscard]] const Quad& quad(std::uint32_t i) const { return quads_[i]; }

private:
    void release_buffers();

    std::uint32_t capacity_ = 0;
    std::uint32_t count_ = 0;
    std::vector<Quad> quads_;
    std::vector<std::shared_ptr<gfx::VertexBuffer>> chunks_;
    std::shared_ptr<gfx::IndexBuffer> indices_;
    std::uint32_t buffers_for_ = 0;  // the capacity the buffers were made for
};

}  // namespace layers
