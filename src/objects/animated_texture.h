// objects/animated_texture.h: AnimatedTexture<Base>, a geometry that shows an image sequence.
//
// Holds the frames of the main image's texture list (one texture for a still picture), their
// times in seconds, the list's size and aspect, and which frame shows now. Advancing with the
// description's local time moves to the next frame once more than the current frame's time
// has passed since the last change; a still picture never changes.
// What it does not do: choose strip frames inside one image (the sprite set does).
// Depends on resources/doc_res_manager.h (texture lists). Threading: the render thread only;
// advance_image allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "resources/doc_res_manager.h"

namespace gfx {
class Texture;
}

template <class Base>
class AnimatedTexture : public Base {
public:
    // `list` is copied: the textures are shared with the resource manager.
    template <class... Args>
    AnimatedTexture(const TextureList& list, Args&&... base_args)
        : Base(std::forward<Args>(base_args)...),
          textures_(list.frames),
          delays_(list.frame_times),
          width_(list.width),
          height_(list.height),
          aspect_(list.aspect)
    {
    }

    // Moves on to the next image when its time is over; true when the image changed.
    bool advance_image(float local_time)
    {
        if (delays_.empty() || current_image_ >= delays_.size() || !(local_time - last_switch_ > delays_[current_image_])) return false;
        last_switch_ = local_time;
        current_image_ = static_cast<std::uint32_t>((current_image_ + 1) % delays_.size());
        return true;
    }

    // The image shown now; null when the list has none.
    [[nodiscard]] gfx::Texture* current_texture() const
    {
        return current_image_ < textures_.size() ? textures_[current_image_].get() : nullptr;
    }
    [[nodiscard]] std::uint32_t current_image() const { return current_image_; }
    [[nodiscard]] float image_aspect() const { return aspect_; }
    [[nodiscard]] std::uint32_t image_width() const { return width_; }
    [[nodiscard]] std::uint32_t image_height() const { return height_; }

private:
    std::vector<std::shared_ptr<gfx::Texture>> textures_;
    std::vector<float> delays_;  // seconds a frame shows; empty for a still picture
    std::uint32_t width_ = 0, height_ = 0;
    float aspect_ = 1;
    std::uint32_t current_image_ = 0;
    float last_switch_ = 0;  // local time of the last change
};
