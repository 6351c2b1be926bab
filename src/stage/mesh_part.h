// stage/mesh_part.h: one mesh part of a 3D object, as the layer's mesh slots draw it.
//
// A part is a mesh (position + normal + one texture coordinate, 32 bytes a vertex, 16-bit
// indices, a triangle list) with one texture, drawn once for every frame in its instance list
// with that frame's world matrix. The frame member holds the mesh's bounding sphere in its
// bounds; the tumbling arrays also hang their copies' frames under it. A part whose mesh could
// not be loaded has no mesh and draws nothing; one without a texture draws with none.
// Depends on stage/ds_frame.h. Plain data: the instance frames are not owned (the render
// object's frame trees own them, and refill the list whenever instances come or go). Parts are
// kept by pointer: their frame is a node others point into.
#pragma once

#include <memory>
#include <vector>

#include "stage/ds_frame.h"

namespace gfx {
class Texture;
}  // namespace gfx
namespace media {
class Mesh;
}  // namespace media

namespace stage {

struct MeshPart {
    MeshPart() = default;
    MeshPart(const MeshPart&) = delete;
    MeshPart& operator=(const MeshPart&) = delete;

    DS_Frame frame;                         // bounds: the mesh's bounding sphere
    std::shared_ptr<media::Mesh> mesh;      // null: nothing to draw
    std::shared_ptr<gfx::Texture> texture;  // null: drawn untextured
    bool two_sided = false;                 // alpha-blended, both faces
    std::vector<DS_Frame*> instances;       // frames that show this part, in draw order
};

}  // namespace stage
