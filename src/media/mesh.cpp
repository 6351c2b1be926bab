/*
 * Turns .x file bytes or a ready triangle list into a managed vertex buffer and index buffer, and
 * draws them with one indexed call. load_x parses the bytes with load_x_mesh and passes the result
 * to create, which makes both buffers and fills each by lock, copy and unlock. The caller's
 * pointer is cleared at the start and set only once both copies are done, so a failure on the way
 * leaves it null. draw then relies on the buffers and counts that create stored.
 */
#include "media/mesh.h"

#include "core/diagnostics.h"
#include "media/media_result.h"
#include "media/mesh_x.h"

#include <cstring>
#include <string>

namespace media {

using platform::Result;

Result Mesh::load_x(gfx::Device& device, std::span<const std::uint8_t> bytes, std::shared_ptr<Mesh>& out)
{
    out.reset();
    std::string error;
    const auto loaded = load_x_mesh(bytes, error);
    if (!loaded) {
        core::report_media_problem("mesh", error);
        return invalid_data;
    }
    return create(device, loaded->data, loaded->bounds, out);
}

Result Mesh::create(gfx::Device& device, const MeshData& data, const BoundingSphere& bounds, std::shared_ptr<Mesh>& out)
{
    out.reset();
    // Refused here so that the device is not asked for a buffer of zero bytes.
    if (data.vertices.empty() || data.indices.empty()) return platform::results::invalid_call;
    // The mesh stays local until the end: an early return below drops it together with whichever
    // buffer it already holds.
    std::shared_ptr<Mesh> mesh(new Mesh());
    const auto vertex_bytes = static_cast<std::uint32_t>(data.vertices.size() * sizeof(MeshVertex));
    const auto index_bytes = static_cast<std::uint32_t>(data.indices.size() * sizeof(std::uint16_t));
    if (const Result r =
            device.create_vertex_buffer(vertex_bytes, gfx::usage::write_only, mesh_vertex_fvf, gfx::Pool::Managed, mesh->vertices_);
        platform::failed(r))
        return r;
    if (const Result r =
            device.create_index_buffer(index_bytes, gfx::usage::write_only, gfx::Format::Index16, gfx::Pool::Managed, mesh->indices_);
        platform::failed(r))
        return r;
    void* memory = nullptr;
    if (const Result r = mesh->vertices_->lock(0, 0, &memory); platform::failed(r)) return r;
    std::memcpy(memory, data.vertices.data(), vertex_bytes);
    (void)mesh->vertices_->unlock();
    if (const Result r = mesh->indices_->lock(0, 0, &memory); platform::failed(r)) return r;
    std::memcpy(memory, data.indices.data(), index_bytes);
    (void)mesh->indices_->unlock();
    mesh->face_count_ = data.face_count();
    mesh->vertex_count_ = data.vertex_count();
    mesh->bounds_ = bounds;
    out = std::move(mesh);
    return platform::results::ok;
}

Result Mesh::draw(gfx::Device& device) const
{
    device.set_fvf(mesh_vertex_fvf);
    (void)device.set_stream_source(0, vertices_.get(), 0, sizeof(MeshVertex));
    (void)device.set_indices(indices_.get());
    return device.draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 0, 0, vertex_count_, 0, face_count_);
}

}  // namespace media
