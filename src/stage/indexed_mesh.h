// stage/indexed_mesh.h: an indexed triangle list as the layer's mesh-through-effect slot draws it.
//
// A plain description of a draw, like stage::SpriteBatch: a vertex buffer of any fixed-function
// format, a 16-bit index buffer holding a triangle list, the counts the draw uses and the frame
// matrix in picture pixels. Nothing is owned: the object that built the mesh keeps its buffers
// alive while the layer draws it.
// Depends on core/math.h. Plain data.
#pragma once

#include <cstdint>

#include "core/math.h"

namespace gfx {
class IndexBuffer;
class VertexBuffer;
}  // namespace gfx

namespace stage {

struct IndexedMesh {
    gfx::VertexBuffer* vertices = nullptr;
    gfx::IndexBuffer* indices = nullptr;  // 16-bit, a triangle list
    std::uint32_t fvf = 0;                // the vertices' format
    std::uint32_t stride = 0;             // bytes a vertex
    std::uint32_t vertex_count = 0;
    std::uint32_t triangle_count = 0;
    core::Matrix frame = core::Matrix::identity();  // world in picture pixels
};

}  // namespace stage
