// stage/ds_frame.h: DS_Frame, a transform node of object geometry, and DS_AnimationBase, what
// moves one.
//
// A frame carries the world matrix its geometry is drawn with, its own local matrix, an
// optional animation and its children. Updating a frame makes its world (the animation's result
// when it has one, else its local matrix), multiplies it by the parent's world when there is a
// parent, and passes the result down to every child. Sprite sets never update theirs: their
// world stays the identity, because their vertices are already in picture pixels. The 3D objects
// build trees of frames, one per instance, whose animations fly, turn and tumble them.
// Frames live in stage/ because the layer draws meshes once per frame of a part's instances.
// Depends on core/math.h. Threading: the render thread only. update() allocates nothing.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/math.h"

class DS_Frame;

// A part animation: computes a frame's world matrix in place of world = local. Owned by the
// frame it animates.
class DS_AnimationBase {
public:
    virtual ~DS_AnimationBase() = default;
    DS_AnimationBase(const DS_AnimationBase&) = delete;
    DS_AnimationBase& operator=(const DS_AnimationBase&) = delete;

    // Sets frame.world (before the parent's world multiplies it). Must not allocate or throw.
    virtual void apply(DS_Frame& frame) = 0;
    // Stores a value for the kinds that take one; nothing in playback calls it.
    virtual void set_value(float v) { value = v; }

    float value = 0;

protected:
    DS_AnimationBase() = default;
};

class DS_Frame {
public:
    DS_Frame() = default;
    DS_Frame(const DS_Frame&) = delete;
    DS_Frame& operator=(const DS_Frame&) = delete;

    // world = the animation's result (or local), x the parent's world when there is one; then
    // every child with this world.
    void update(const core::Matrix* parent = nullptr);

    std::array<float, 4> bounds{};                  // bounding sphere: radius, centre x, y, z
    core::Matrix world = core::Matrix::identity();  // what the geometry is drawn with
    core::Matrix local = core::Matrix::identity();  // the frame's own transform
    bool counter_clockwise = true;                  // cull-mode choice of meshes drawn from here
    std::unique_ptr<DS_AnimationBase> animation;    // null: world = local
    std::vector<std::unique_ptr<DS_Frame>> children;
};
