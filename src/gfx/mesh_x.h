// gfx/mesh_x.h: reading a DirectX .x mesh file (text or binary form) into a MeshData, the
// way D3DXLoadMeshFromX followed by the player's conversion leaves it: every mesh of the file
// merged into one with its frame transforms applied, faces triangulated and grouped by
// material, converted to position + normal + one texture coordinate with normals computed,
// reordered for the vertex cache.
//
// Parsing is assimp's. The file comes from strangers, so before assimp sees it a token scan
// refuses files whose declared counts cannot fit in the file (no huge allocation on a few
// bytes), files that end inside a data object and the compressed .x forms; the result must
// fit 16-bit indices. Assimp hands over one vertex per face corner; corners equal in
// position, texture coordinate and file normal become one vertex again (a file that lists
// such a vertex twice without normals gets one vertex where D3DX keeps two).
//
// Depends on gfx/mesh_data, assimp. Threading: reentrant.
#pragma once

#include "gfx/mesh_data.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace gfx {

struct LoadedMesh {
    MeshData data;
    BoundingSphere bounds;
};

// On failure returns nothing and sets `error` to a one-line reason.
[[nodiscard]] std::optional<LoadedMesh> load_x_mesh(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace gfx
