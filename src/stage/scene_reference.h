// stage/scene_reference.h: the scene size and placement that every scene object shares.
//
// Objects position themselves in scene pixels: the pixels of their slide's background
// picture. Whenever a layer's size is set it publishes the picture's size (the scene size W x
// H of the objects) and where the fitted picture lies on the back buffer. There is one
// reference per process, overwritten by each layer as it is sized; units are drawn one after
// the other, so it always describes the layer being worked on.
// Depends on core/math.h. Threading: the render thread only.
#pragma once

#include <array>
#include <cstdint>

#include "core/math.h"

namespace stage {

struct SceneReference {
    float back_buffer_per_target_x = 1;  // back-buffer width / target width
    float back_buffer_per_target_y = 1;
    std::array<core::Vector2, 4> fitted{};  // fitted picture corners in back-buffer pixels: TL, TR, BL, BR
    std::int32_t width = 0;                 // scene width W: the picture's width in pixels
    std::int32_t height = 0;                // scene height H
};

[[nodiscard]] const SceneReference& scene_reference();
void set_scene_reference(const SceneReference& reference);

}  // namespace stage
