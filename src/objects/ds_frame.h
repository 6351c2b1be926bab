// objects/ds_frame.h: DS_Frame, a transform node of object geometry.
//
// A frame carries the world matrix its geometry is drawn with, its own local matrix and its
// children. Updating a frame makes world = local (x the parent's world when there is one) and
// passes the result down to every child. Sprite sets never update theirs: their world stays
// the identity, because their vertices are already in picture pixels.
// What it does not do: animate (the 3D objects add animations that compute a frame's world).
// Depends on gfx/math.h. Threading: the render thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "gfx/math.h"

class DS_Frame {
public:
    DS_Frame() = default;
    DS_Frame(const DS_Frame&) = delete;
    DS_Frame& operator=(const DS_Frame&) = delete;

    // world = local, or local x parent; then every child with this world.
    void update(const gfx::Matrix* parent = nullptr);

    std::array<float, 4> bounds{};                  // bounding sphere: radius, centre x, y, z
    gfx::Matrix world = gfx::Matrix::identity();    // what the geometry is drawn with
    gfx::Matrix local = gfx::Matrix::identity();    // the frame's own transform
    bool counter_clockwise = true;                  // cull-mode choice of meshes drawn from here
    std::vector<std::unique_ptr<DS_Frame>> children;
};
