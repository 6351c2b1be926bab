// media/mesh_x.h: reading a DirectX .x mesh file (text or binary form) into a MeshData, the
// way D3DXLoadMeshFromX followed by the player's conversion leaves it: every mesh of the file
// merged into one with its frame transforms applied, polygons split into triangle fans,
// vertices split where the file gives one position different normals,
// converted to position + normal + one texture coordinate with normals computed, reordered for
// the vertex cache.
//
// The reader is our own rather than assimp's: files come from strangers, and assimp's .x reader
// sizes arrays from counts that a damaged binary file makes up out of any four bytes (and
// leaks what it built when it gives up). Here every count is checked against the numbers
// actually present before anything is sized, nesting is limited, and the result must fit
// 16-bit indices. Compressed .x files (tzip, bzip) are refused.
// Read: frames with their matrices, meshes with positions, faces, normals (for splitting) and
// texture coordinates; templates, references and every other data object (materials among
// them: the player draws a mesh with one texture in one call) are skipped.
//
// Depends on media/mesh_data. Threading: reentrant.
#pragma once

#include "media/mesh_data.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace media {

struct LoadedMesh {
    MeshData data;
    BoundingSphere bounds;
};

// On failure returns nothing and sets `error` to a one-line reason.
[[nodiscard]] std::optional<LoadedMesh> load_x_mesh(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace media
