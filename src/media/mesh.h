// media/mesh.h: a mesh on the device, as the resource manager keeps it: a managed vertex
// buffer (position, normal, one texture coordinate; 32 bytes), a managed 16-bit index buffer
// holding a triangle list, the counts and the bounding sphere.
//
// Made from .x file bytes (media/mesh_x.h does the reading) or from a MeshData. A file that
// cannot be loaded gives no mesh. Managed buffers survive a device reset, so a mesh needs no
// lost/reset handling.
//
// Depends on gfx/device, media/mesh_data, media/mesh_x. Threading: the device's thread.
#pragma once

#include "gfx/device.h"
#include "media/mesh_data.h"

#include <cstdint>
#include <memory>
#include <span>

namespace media {

class Mesh {
public:
    // D3DXLoadMeshFromXInMemory followed by the conversion the player makes (see mesh_x.h).
    static platform::Result load_x(gfx::Device& device, std::span<const std::uint8_t> bytes, std::shared_ptr<Mesh>& out);
    static platform::Result create(gfx::Device& device, const MeshData& data, const BoundingSphere& bounds, std::shared_ptr<Mesh>& out);

    [[nodiscard]] const std::shared_ptr<gfx::VertexBuffer>& vertex_buffer() const { return vertices_; }
    [[nodiscard]] const std::shared_ptr<gfx::IndexBuffer>& index_buffer() const { return indices_; }
    [[nodiscard]] std::uint32_t face_count() const { return face_count_; }
    [[nodiscard]] std::uint32_t vertex_count() const { return vertex_count_; }
    [[nodiscard]] const BoundingSphere& bounds() const { return bounds_; }

    // Sets the format, stream and indices and draws every face (no state besides those).
    platform::Result draw(gfx::Device& device) const;

private:
    Mesh() = default;

    std::shared_ptr<gfx::VertexBuffer> vertices_;
    std::shared_ptr<gfx::IndexBuffer> indices_;
    std::uint32_t face_count_ = 0;
    std::uint32_t vertex_count_ = 0;
    BoundingSphere bounds_;
};

}  // namespace media
