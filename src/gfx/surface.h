// gfx/surface.h: a 2D image the device can draw into or read from.
//
// A surface is either one level of a texture (it then keeps that texture alive) or a surface
// of its own: the back buffer, the automatic depth-stencil surface, a depth-stencil surface or
// a render target made by the device. A windowed device's back buffer and automatic depth
// surface may be the window's own framebuffer (no GL object of ours; see is_window). Surfaces are what the render-target and depth-stencil
// bindings of the device take. Rows run top to bottom, like every image of the device.
//
// Depends on gfx/resource.h. Threading: the device's thread.
#pragma once

#include "gfx/resource.h"

#include <memory>

namespace gfx {

class Texture;

namespace detail {
struct GlImage;
}

class Surface final : public Resource, public std::enable_shared_from_this<Surface> {
public:
    // A surface of its own; made by the device.
    Surface(detail::DeviceCore& core, const SurfaceDesc& desc, unsigned gl_name, bool renderbuffer, bool device_owned);
    // Level `level` of `texture`; made by Texture::surface_level.
    Surface(detail::DeviceCore& core, std::shared_ptr<Texture> texture, std::uint32_t level);
    ~Surface() override;

    [[nodiscard]] const SurfaceDesc& desc() const { return desc_; }
    [[nodiscard]] std::uint32_t width() const { return desc_.width; }
    [[nodiscard]] std::uint32_t height() const { return desc_.height; }
    [[nodiscard]] Format format() const { return desc_.format; }
    // The texture this surface is a level of, or null.
    [[nodiscard]] const std::shared_ptr<Texture>& container() const { return texture_; }
    [[nodiscard]] std::uint32_t level() const { return level_; }
    [[nodiscard]] bool is_depth() const;

    // GL side, for the device: the texture or renderbuffer name and which one it is.
    [[nodiscard]] unsigned gl_name() const;
    [[nodiscard]] bool gl_renderbuffer() const { return renderbuffer_; }
    // True for the window's own colour or depth buffer, which only the window framebuffer has.
    [[nodiscard]] bool is_window() const { return window_; }

private:
    friend class detail::DeviceCore;
    void release_gl() noexcept override;
    // The device moves a window surface into a GL object of its own (see DeviceCore).
    void take_storage(unsigned gl_name, bool renderbuffer);

    SurfaceDesc desc_;
    std::shared_ptr<Texture> texture_;
    std::uint32_t level_ = 0;
    unsigned gl_name_ = 0;  // own GL object (standalone surfaces only)
    bool renderbuffer_ = false;
    bool window_ = false;
};

}  // namespace gfx
