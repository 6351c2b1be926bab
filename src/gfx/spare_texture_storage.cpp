#include "gfx/spare_texture_storage.h"

#include <epoxy/gl.h>

namespace gfx {

void SpareTextureStorage::keep(unsigned name, const TextureShape& shape)
{
    // A slide lets its large picture go along with small ones: the large storage is the one
    // worth keeping.
    const auto area = [](const TextureShape& s) { return std::uint64_t{s.width} * s.height; };
    if (name_ != 0 && area(shape) < area(shape_)) {
        glDeleteTextures(1, &name);
        return;
    }
    release();
    name_ = name;
    shape_ = shape;
}

unsigned SpareTextureStorage::take(const TextureShape& shape)
{
    if (name_ == 0 || !(shape == shape_)) return 0;
    const unsigned name = name_;
    name_ = 0;
    return name;
}

void SpareTextureStorage::release() noexcept
{
    if (name_ != 0) glDeleteTextures(1, &name_);
    name_ = 0;
}

}  // namespace gfx
