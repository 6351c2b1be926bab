// objects3d/ds_sream_anim.h: DS_SreamAnim, the drift of one copy across the scene, and
// DS_LeafFallAnim, the drift with tumbling.
//
// A copy starts at a random point of the scene and moves every frame along its description's
// drift direction, swaying sideways by a wobble it re-draws now and then; a copy that leaves
// the scene comes back on the opposite edge. Steps come from the show time that the render
// object publishes in the description (at most 0.2 s a step, so a pause never throws copies
// far). DS_LeafFallAnim adds three tumble rotations and two swing rotations about a point 50
// units behind the model, and scales the model to the description's size.
// Depends on stage/ds_frame.h, objects3d/ds_3d_in_2d_array_constructor.h. Threading: the render
// thread only. apply allocates nothing.
#pragma once

#include <array>

#include "stage/ds_frame.h"

class DS_3D_in_2D_array_Constructor;

class DS_SreamAnim : public DS_AnimationBase {
public:
    // Random pace and wobble, at a random point of the scene.
    explicit DS_SreamAnim(const DS_3D_in_2D_array_Constructor& description);

    // Moves the copy; world = local x the placement.
    void apply(DS_Frame& frame) override;

    // The copy's place in scene pixels (the placement's translation).
    [[nodiscard]] core::Vector2 position() const { return {x_, y_}; }

protected:
    // One drift step; returns the step's length in seconds.
    float drift();

    const DS_3D_in_2D_array_Constructor* description_;
    float x_ = 0, y_ = 0;  // scene pixels
    float step_ = 0;       // seconds of the last step

private:
    float wobble_k_;  // -1 .. 1
    float wobble_timer_ = 0;
    float pace_;  // 0.07 .. 0.13
    float last_time_ = 0;
};

class DS_LeafFallAnim final : public DS_SreamAnim {
public:
    // Tumble rates of 7 to 10 and swing rates of 3 to 7 (or 0), each with a random sign.
    explicit DS_LeafFallAnim(const DS_3D_in_2D_array_Constructor& description);

    // The drift, then world = local x S(c) R_x R_z R_y T(0, 0, 50) R_y R_x T(position), with c
    // scaling the mesh's bounding radius (frame.bounds[0]) to size / 2.
    void apply(DS_Frame& frame) override;

private:
    struct Channel {
        float rate = 0;   // x tumble (or wobble) x 0.4 = degrees per second
        float angle = 0;  // degrees
    };
    std::array<Channel, 3> tumble_;
    std::array<Channel, 2> swing_;
};
