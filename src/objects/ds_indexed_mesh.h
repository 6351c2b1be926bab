// objects/ds_indexed_mesh.h: DS_IndexedMesh<V>, a simple mesh with 16-bit indices.
//
// Depends on objects/ds_simple_mesh.h. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/ds_simple_mesh.h"

template <class V>
class DS_IndexedMesh : public DS_SimpleMesh<V> {
public:
    [[nodiscard]] gfx::IndexBuffer* index_buffer() const { return index_buffer_.get(); }
    // Triangles of the indexed draw.
    [[nodiscard]] std::uint32_t indexed_primitive_count() const { return indexed_primitive_count_; }

protected:
    std::shared_ptr<gfx::IndexBuffer> index_buffer_;
    std::uint32_t indexed_primitive_count_ = 0;
};
