#include "gfx/surface.h"

#include "gfx/device_core.h"
#include "gfx/format.h"
#include "gfx/texture.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace gfx {

Surface::Surface(detail::DeviceCore& core, const SurfaceDesc& desc, unsigned gl_name, bool renderbuffer, bool device_owned)
    : Resource(core, desc.pool, desc.usage, device_owned),
      desc_(desc),
      gl_name_(gl_name),
      renderbuffer_(renderbuffer),
      window_(gl_name == 0)
{
}

void Surface::take_storage(unsigned gl_name, bool renderbuffer)
{
    gl_name_ = gl_name;
    renderbuffer_ = renderbuffer;
    window_ = false;
}

Surface::Surface(detail::DeviceCore& core, std::shared_ptr<Texture> texture, std::uint32_t level)
    // A level surface owns no GL object; it counts as managed so it never blocks a reset
    // (its texture does that when it is in the default pool).
    : Resource(core, Pool::Managed, texture->usage(), true), texture_(std::move(texture)), level_(level)
{
    (void)texture_->get_level_desc(level, desc_);
}

Surface::~Surface()
{
    if (core() != nullptr) {
        core()->make_current();
        release_gl();
    }
}

void Surface::release_gl() noexcept
{
    if (gl_name_ == 0) return;
    if (renderbuffer_)
        glDeleteRenderbuffers(1, &gl_name_);
    else
        glDeleteTextures(1, &gl_name_);
    gl_name_ = 0;
}

unsigned Surface::gl_name() const { return texture_ != nullptr ? texture_->gl_name() : gl_name_; }

bool Surface::is_depth() const
{
    const detail::FormatInfo* info = detail::format_info(desc_.format);
    return info != nullptr && info->depth;
}

}  // namespace gfx
