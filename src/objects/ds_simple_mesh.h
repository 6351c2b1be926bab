// objects/ds_simple_mesh.h: DS_SimpleMesh<V>, a frame with a vertex buffer of V.
//
// Holds the buffer (format V::fvf), how many vertices it has and how they are drawn. The
// buffer is made on a device by its owner; without a device (composing tools) it stays empty
// and locking it gives nothing.
// Depends on stage/ds_frame.h, gfx (buffers). Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/buffer.h"
#include "gfx/types.h"
#include "stage/ds_frame.h"

template <class V>
class DS_SimpleMesh : public DS_Frame {
public:
    // The whole buffer for writing (its old contents are not kept); null when there is no
    // buffer or it cannot be locked.
    [[nodiscard]] V* lock_vertices()
    {
        void* data = nullptr;
        if (!vertex_buffer_ || platform::failed(vertex_buffer_->lock(0, 0, &data, gfx::lock::discard))) return nullptr;
        return static_cast<V*>(data);
    }
    void unlock_vertices() { (void)vertex_buffer_->unlock(); }

    [[nodiscard]] gfx::VertexBuffer* vertex_buffer() const { return vertex_buffer_.get(); }
    [[nodiscard]] std::uint32_t vertex_count() const { return vertex_count_; }
    [[nodiscard]] gfx::PrimitiveType primitive_type() const { return primitive_type_; }

protected:
    std::shared_ptr<gfx::VertexBuffer> vertex_buffer_;
    std::uint32_t vertex_count_ = 0;
    gfx::PrimitiveType primitive_type_ = gfx::PrimitiveType::TriangleStrip;
    std::uint32_t primitive_count_ = 0;
};
