/*
 * Holds two render targets of equal size used in turn, so one pass can sample what the previous
 * pass drew while drawing into the other. After creation the order is begin, next for each further
 * pass, then end. Begin saves the device's target and depth surface for end to put back.
 */
#include "stage/render_target_pair.h"

#include "gfx/device.h"

namespace stage {

RenderTargetPair::RenderTargetPair() = default;
RenderTargetPair::~RenderTargetPair() = default;

platform::Result RenderTargetPair::create(gfx::Device& device, std::uint32_t width, std::uint32_t height)
{
    // A matching pair is reused with its old contents; only the turn goes back to the first
    // texture.
    if (valid() && width_ == width && height_ == height) {
        current_ = 0;
        return platform::results::ok;
    }
    release();
    for (int i = 0; i < 2; ++i) {
        const platform::Result r = device.create_texture(width, height, 1, gfx::usage::render_target, gfx::Format::A8R8G8B8,
                                                         gfx::Pool::Default, textures_[static_cast<std::size_t>(i)]);
        if (platform::failed(r)) {
            // Drops the first texture when the second fails, so a failure never leaves half a
            // pair.
            release();
            return r;
        }
        surfaces_[static_cast<std::size_t>(i)] = textures_[static_cast<std::size_t>(i)]->surface_level(0);
    }
    width_ = width;
    height_ = height;
    current_ = 0;
    return platform::results::ok;
}

void RenderTargetPair::release()
{
    // The saved surfaces go too, since references to default-pool surfaces would block a device
    // reset.
    saved_target_.reset();
    saved_depth_.reset();
    surfaces_ = {};
    textures_ = {};
    width_ = height_ = 0;
}

void RenderTargetPair::take(RenderTargetPair& other)
{
    // Without this test the release below would destroy the very textures to be moved.
    if (&other == this) return;
    release();
    textures_ = std::move(other.textures_);
    surfaces_ = std::move(other.surfaces_);
    width_ = other.width_;
    height_ = other.height_;
    current_ = 0;
    // Clears the size the moves left behind, so the other pair does not keep dimensions without
    // textures.
    other.release();
}

// Saves the device's surfaces even when the pair is empty, so end can follow in either case.
void RenderTargetPair::begin(gfx::Device& device)
{
    (void)device.get_render_target(0, saved_target_);
    (void)device.get_depth_stencil_surface(saved_depth_);
    if (!valid()) return;
    (void)device.set_render_target(0, surfaces_[static_cast<std::size_t>(current_)].get());
    (void)device.set_depth_stencil_surface(nullptr);
}

const std::shared_ptr<gfx::Texture>& RenderTargetPair::next(gfx::Device& device)
{
    static const std::shared_ptr<gfx::Texture> none;
    if (!valid()) return none;
    // Bound before the turn changes: with current 0 this returns texture 0 while surface 1 becomes
    // the cleared target. It refers to the member itself, so releasing the pair empties it.
    const std::shared_ptr<gfx::Texture>& before = textures_[static_cast<std::size_t>(current_)];
    current_ = 1 - current_;
    (void)device.set_render_target(0, surfaces_[static_cast<std::size_t>(current_)].get());
    (void)device.clear(gfx::clear::target, 0xFF000000, 1.0f, 0);
    return before;
}

void RenderTargetPair::end(gfx::Device& device)
{
    // The depth surface is set even when null, because null means there was none before begin.
    if (saved_target_) (void)device.set_render_target(0, saved_target_.get());
    (void)device.set_depth_stencil_surface(saved_depth_.get());
    saved_target_.reset();
    saved_depth_.reset();
}

}  // namespace stage
