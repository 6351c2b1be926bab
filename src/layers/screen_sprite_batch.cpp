/*
 * Turns the CPU-side list of quads into vertex buffers split by chunk, all drawn through one
 * shared index buffer. reserve() sets the capacity, create() must then build buffers to match, and
 * the quads gathered for a frame are copied up only inside draw(). capacity_ outlives release(),
 * so a later create() can rebuild both the CPU list and the buffers from it.
 */
#include "layers/screen_sprite_batch.h"

#include <algorithm>
#include <cstring>

#include "gfx/device.h"

namespace layers {

void ScreenSpriteBatch::reserve(std::uint32_t capacity)
{
    capacity_ = capacity;
    count_ = 0;
    quads_.assign(capacity, Quad{});
}

bool ScreenSpriteBatch::create(gfx::Device& device)
{
    // After release() the list is empty while the capacity is not, and add() would drop every quad
    // until the room is back.
    if (quads_.size() != capacity_) quads_.assign(capacity_, Quad{});
    // Buffers of the right size are kept: a device reset at the same size reuses them.
    if (indices_ && buffers_for_ == capacity_) return true;
    release_buffers();
    if (capacity_ == 0) return true;
    const std::uint32_t per_chunk = std::min(capacity_, chunk_quads);
    std::vector<std::uint16_t> index(static_cast<std::size_t>(per_chunk) * 6);
    for (std::uint32_t q = 0; q < per_chunk; ++q) {
        // Each chunk has its own vertex buffer, so the same indices, counted from 0, fit them all.
        // The last quad of a full chunk, 16382, begins at vertex 65528 and ends at 65531, still
        // within 16 bits.
        const auto v = static_cast<std::uint16_t>(q * 4);
        // The second triangle runs lb, rt, rb so that both wind the same way.
        const std::array<std::uint16_t, 6> two{v,
                                               static_cast<std::uint16_t>(v + 1),
                                               static_cast<std::uint16_t>(v + 2),
                                               static_cast<std::uint16_t>(v + 2),
                                               static_cast<std::uint16_t>(v + 1),
                                               static_cast<std::uint16_t>(v + 3)};
        std::copy(two.begin(), two.end(), index.begin() + static_cast<std::ptrdiff_t>(q) * 6);
    }
    const auto index_bytes = static_cast<std::uint32_t>(index.size() * sizeof(std::uint16_t));
    void* data = nullptr;
    if (platform::failed(
            device.create_index_buffer(index_bytes, gfx::usage::write_only, gfx::Format::Index16, gfx::Pool::Managed, indices_)) ||
        platform::failed(indices_->lock(0, 0, &data))) {
        release();
        return false;
    }
    std::memcpy(data, index.data(), index_bytes);
    (void)indices_->unlock();
    // A capacity of 40000 gives chunks of 16383, 16383 and 7234 quads.
    for (std::uint32_t first = 0; first < capacity_; first += chunk_quads) {
        const std::uint32_t quads = std::min(chunk_quads, capacity_ - first);
        std::shared_ptr<gfx::VertexBuffer> buffer;
        if (platform::failed(device.create_vertex_buffer(quads * static_cast<std::uint32_t>(sizeof(Quad)),
                                                         gfx::usage::dynamic | gfx::usage::write_only, gfx::fvf::rhw_dt, gfx::Pool::Default,
                                                         buffer))) {
            release();
            return false;
        }
        chunks_.push_back(std::move(buffer));
    }
    // Set only once all the chunks exist, so a half-built set is never taken for a fitting one.
    buffers_for_ = capacity_;
    return true;
}

void ScreenSpriteBatch::release()
{
    release_buffers();
    count_ = 0;
    // Swapping with an empty vector gives the memory back, which the vector's own clear() need not
    // do.
    std::vector<Quad>().swap(quads_);
}

void ScreenSpriteBatch::release_buffers()
{
    chunks_.clear();
    indices_.reset();
    buffers_for_ = 0;
}

void ScreenSpriteBatch::draw(gfx::Device& device, gfx::Texture* texture)
{
    if (count_ == 0 || chunks_.empty() || !indices_) return;
    (void)device.set_texture(0, texture);
    (void)device.set_shader_program(nullptr);
    device.set_fvf(gfx::fvf::rhw_dt);
    (void)device.set_indices(indices_.get());
    for (std::uint32_t c = 0; c < chunks_.size(); ++c) {
        const std::uint32_t first = c * chunk_quads;
        if (first >= count_) break;
        const std::uint32_t quads = std::min(chunk_quads, count_ - first);
        gfx::VertexBuffer& buffer = *chunks_[c];
        const auto bytes = quads * static_cast<std::uint32_t>(sizeof(Quad));
        void* data = nullptr;
        // A failed lock skips this chunk alone; later ones are still tried.
        if (platform::failed(buffer.lock(0, bytes, &data, gfx::lock::discard))) continue;
        std::memcpy(data, &quads_[first], bytes);
        (void)buffer.unlock();
        (void)device.set_stream_source(0, &buffer, 0, sizeof(stage::TexturedScreenVertex));
        (void)device.draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 0, 0, quads * 4, 0, quads * 2);
    }
}

}  // namespace layers
