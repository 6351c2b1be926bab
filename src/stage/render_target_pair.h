// stage/render_target_pair.h: two screen-sized render-target textures drawn into in turn.
//
// The off-screen chain of a layer: while objects that read the scene drawn so far are drawn,
// the layer draws into one texture of the pair, and before each such object it switches to
// the other (cleared to opaque black), handing the object the texture that holds everything
// so far. begin() and end() save and restore the device's render target and depth surface.
// What it does not do: decide when to switch (the slide's draw loop does).
// Both textures are default-pool A8R8G8B8 render targets with one level: release() them
// before a device reset and create() them again after it. A layer that stops being shown
// hands its pair to the next one (take()).
// Depends on gfx (device, textures, surfaces). Threading: the render thread only. begin, next
// and end allocate nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/result.h"

namespace gfx {
class Device;
class Surface;
class Texture;
}  // namespace gfx

namespace stage {

class RenderTargetPair {
public:
    RenderTargetPair();
    ~RenderTargetPair();
    RenderTargetPair(const RenderTargetPair&) = delete;
    RenderTargetPair& operator=(const RenderTargetPair&) = delete;

    // Makes both textures; a pair that has them at this size already keeps them (every slide's
    // layer needs the same pair, and a slide change must not make it anew).
    platform::Result create(gfx::Device& device, std::uint32_t width, std::uint32_t height);
    void release();
    // Takes `other`'s textures (this pair's own go), leaving `other` without any.
    void take(RenderTargetPair& other);
    [[nodiscard]] bool valid() const { return textures_[0] != nullptr && textures_[1] != nullptr; }

    // Saves the device's target and depth surface, then targets the current texture with no
    // depth surface.
    void begin(gfx::Device& device);
    // Targets the other texture, clears it to opaque black and returns the one that was
    // current (everything drawn so far).
    const std::shared_ptr<gfx::Texture>& next(gfx::Device& device);
    // Puts back the saved target and depth surface.
    void end(gfx::Device& device);

    [[nodiscard]] const std::shared_ptr<gfx::Texture>& current_texture() const { return textures_[current_]; }
    [[nodiscard]] std::uint32_t width() const { return width_; }
    [[nodiscard]] std::uint32_t height() const { return height_; }

private:
    std::array<std::shared_ptr<gfx::Texture>, 2> textures_;
    std::array<std::shared_ptr<gfx::Surface>, 2> surfaces_;  // top levels of the textures
    std::shared_ptr<gfx::Surface> saved_target_;
    std::shared_ptr<gfx::Surface> saved_depth_;
    std::uint32_t width_ = 0, height_ = 0;  // pixels
    int current_ = 0;                       // index of the current texture
};

}  // namespace stage
