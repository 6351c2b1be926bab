// gfx/spare_texture_storage.h: SpareTextureStorage, the GL storage of a texture that let go of
// its contents, kept for the next texture of the same shape that gets contents back.
//
// Why: on a software renderer, giving a picture's texture its storage (1,920 x 1,080 with its
// mip chain) takes a whole frame, some 25 to 30 ms, while putting the pixels into it takes a
// few. A slide change lets the pictures of the slide before go and brings the next slide's up
// a few frames later, mostly pictures of the same size, so the storage one let go of is the
// storage the other needs. One object is kept, the largest let go of since the last was taken:
// more would be memory held for nothing.
// Depends on GL (epoxy); the device core calls it with its context current.
// Threading: the device's thread.
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace gfx {

struct TextureShape {
    std::uint32_t width = 0, height = 0, levels = 0;
    Format format = Format::Unknown;
    bool operator==(const TextureShape&) const = default;
};

class SpareTextureStorage {
public:
    SpareTextureStorage() = default;
    SpareTextureStorage(const SpareTextureStorage&) = delete;
    SpareTextureStorage& operator=(const SpareTextureStorage&) = delete;

    // Takes the GL texture `name` (its levels of `shape` specified, contents no longer
    // wanted). Of it and the one kept so far the smaller is deleted.
    void keep(unsigned name, const TextureShape& shape);
    // The kept texture's name if it has `shape` (the caller owns it now), else 0.
    [[nodiscard]] unsigned take(const TextureShape& shape);
    // Deletes the kept texture.
    void release() noexcept;

private:
    unsigned name_ = 0;
    TextureShape shape_{};
};

}  // namespace gfx
