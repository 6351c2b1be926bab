// stage/view_transforms.h: the layer's view as matrices, for effects that place vertices
// themselves.
//
// Objects that draw through an effect with its own vertex program need the transforms the
// layer would otherwise set on the device: the whole chain from a frame in picture pixels to
// clip space, the same chain without the frame and the camera, and how much larger the target
// is than the fitted picture (so a program can turn target coordinates into picture ones).
// Depends on core/math.h. Plain data.
#pragma once

#include "core/math.h"

namespace stage {

struct ViewTransforms {
    // frame x camera x mode translation x mode scaling x picture x view x projection; the
    // camera is left out while the layer draws into its off-screen targets.
    core::Matrix world_view_projection = core::Matrix::identity();
    // picture x view x projection, with the mode's translation and scaling in front of it while
    // the layer draws off screen.
    core::Matrix view_projection = core::Matrix::identity();
    // Target per fitted picture, across and down; (1, 1) off screen.
    float target_per_picture_x = 1, target_per_picture_y = 1;
};

}  // namespace stage
