// media/mesh_data.h: a triangle mesh in main memory in the one vertex format meshes use
// (position, normal, one texture coordinate: 32 bytes, flexible vertex format 0x112), with
// 16-bit indices, and the mesh services D3DX offers on it: normals, vertex-cache order, the
// bounding sphere.
//
// It holds no device object; media::Mesh copies it into vertex and index buffers.
//
// Depends on nothing but the standard library. Threading: plain values and pure functions.
#pragma once

#include <cstdint>
#include <vector>

namespace media {

struct MeshVertex {
    float x = 0, y = 0, z = 0;     // position
    float nx = 0, ny = 0, nz = 0;  // normal
    float u = 0, v = 0;            // texture coordinate, (0, 0) the top-left of the picture
};
static_assert(sizeof(MeshVertex) == 32);

inline constexpr std::uint32_t mesh_vertex_fvf = 0x112;    // XYZ | NORMAL | TEX1
inline constexpr std::uint32_t max_mesh_vertices = 65535;  // what 16-bit indices address
inline constexpr std::uint32_t max_mesh_faces = 65535;     // as for a 16-bit D3DX mesh

struct BoundingSphere {
    float radius = 0;
    float x = 0, y = 0, z = 0;  // centre
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // triangle list, three per face
    [[nodiscard]] std::uint32_t face_count() const { return static_cast<std::uint32_t>(indices.size() / 3); }
    [[nodiscard]] std::uint32_t vertex_count() const { return static_cast<std::uint32_t>(vertices.size()); }
};

// Each vertex normal becomes the normalised average of the unit normals of the faces that use
// the vertex (faces wound clockwise seen from the front, as Direct3D draws them). A vertex no
// face uses, or whose faces cancel out, gets (0, 0, 0).
void compute_normals(MeshData& mesh);

// Reorders the faces for a small post-transform vertex cache, then renumbers the vertices in
// order of first use and drops unused ones, so the vertex stream is read front to back.
void optimize_for_vertex_cache(MeshData& mesh);

// Centre = the average of the vertex positions; radius = the largest distance from it.
// An empty mesh gives radius 0 around the origin.
[[nodiscard]] BoundingSphere compute_bounding_sphere(const MeshData& mesh);

}  // namespace media
