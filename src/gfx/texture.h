// gfx/texture.h: a 2D texture with a mip chain.
//
// Formats: A8R8G8B8, X8R8G8B8, A8, L8, A8L8, V8U8, V16U16, R5G6B5, X1R5G5B5, A1R5G5B5,
// A4R4G4B4, X4R4G4B4, DXT1, DXT3, DXT5. Locking gives the level's bytes in the format's own
// memory layout (A8R8G8B8 words are 0xAARRGGBB, DXT data is 4x4 blocks), rows top to bottom;
// unlocking uploads what was locked. Every lockable texture keeps its bytes in system memory
// (that is also what lets managed textures survive a reset). Render-target textures cannot be
// locked; they are drawn into through their top surface and read with Device::read_pixels.
// Sampling follows the usual conventions: v = 0 is the top row, texel centres at (i + 0.5) / n;
// A8 samples as (0, 0, 0, a), L8 as (l, l, l, 1), X formats as alpha 1, V8U8 and V16U16 as
// signed (du, dv) in -1..1.
//
// A lockable texture can let go of its contents (both copies) and keep its description, so a
// picture that is off screen costs nothing while whoever holds the texture keeps holding it;
// refilling it (media/image_texture.h) brings the same texture back with its levels. Sampling a
// texture without contents gives black. A texture that is only sampled (a document picture)
// may also do without its main-memory copy while its contents are up: the copy goes once an
// upload is complete, and a lock reads the levels back from GL first.
//
// Not provided: cube and volume textures, sRGB, dirty-region tracking beyond the last lock.
//
// Depends on gfx/resource.h, gfx/surface.h. Threading: the device's thread.
#pragma once

#include "gfx/resource.h"
#include "gfx/spare_texture_storage.h"
#include "platform/result.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace gfx {

class Surface;

class Texture final : public Resource, public std::enable_shared_from_this<Texture> {
public:
    Texture(detail::DeviceCore& core, std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage, Format format,
            Pool pool, unsigned gl_name);
    ~Texture() override;

    [[nodiscard]] std::uint32_t width() const { return width_; }  // of level 0, pixels
    [[nodiscard]] std::uint32_t height() const { return height_; }
    [[nodiscard]] Format format() const { return format_; }
    [[nodiscard]] std::uint32_t level_count() const { return levels_; }

    // Description of a level; invalid_call for a level out of range.
    platform::Result get_level_desc(std::uint32_t level, SurfaceDesc& out) const;
    // The level's surface (keeps this texture alive), or null when out of range.
    [[nodiscard]] std::shared_ptr<Surface> surface_level(std::uint32_t level);

    // Locks a level, or a rectangle of it (DXT rectangles must lie on 4-pixel block edges).
    // invalid_call: bad level or rectangle, level already locked, or a render-target texture.
    platform::Result lock_rect(std::uint32_t level, LockedRect& out, const Rect* rect = nullptr, std::uint32_t flags = 0);
    // Uploads the locked part (and regenerates the mip chain of an automatic-mipmap texture).
    platform::Result unlock_rect(std::uint32_t level);

    // Frees the main-memory copy and the GL storage of every level (the GL object is made
    // anew, which is what frees the storage; the device keeps the storage last let go of for
    // the next texture of the same shape to get contents); the texture keeps its size, format
    // and levels.
    // Locking fails until the contents are back. Nothing for render targets.
    void discard_contents();
    // Takes `levels` (every level back to back, in the layout lock_rect gives, as many bytes as
    // the texture's levels hold) as the texture's contents and uploads them. invalid_call when
    // the size is wrong, while locked, or for a render target.
    platform::Result restore_contents(std::vector<std::byte>&& levels);
    // Takes `levels` as restore_contents does but uploads nothing yet: upload_more() puts them
    // up a band of rows at a time, so that no single frame carries a whole picture. Until it
    // is done the texture must not be drawn.
    platform::Result begin_contents(std::vector<std::byte>&& levels);
    // Uploads what begin_contents took: at least one band and no more than about `budget`
    // bytes (a compressed level goes whole). True once every level is up.
    bool upload_more(std::size_t budget);
    [[nodiscard]] bool contents_pending() const { return pending_; }
    [[nodiscard]] bool has_contents() const { return !shadow_.empty() || contents_in_gl_only_; }
    // Whether the main-memory copy stays once the contents are up (yes by default, as in a
    // managed pool). No: it goes after every complete upload and every unlock, and comes back
    // from GL for a lock. Formats GL does not keep byte for byte as uploaded (block-compressed,
    // 16-bit) always keep theirs.
    void keep_main_memory_copy(bool keep);
    [[nodiscard]] bool holds_main_memory_copy() const { return !shadow_.empty(); }
    // Bytes of every level back to back: what restore_contents takes.
    [[nodiscard]] std::size_t contents_size() const { return level_offset(levels_); }

    // GL side, for the device.
    [[nodiscard]] unsigned gl_name() const { return gl_name_; }

private:
    void release_gl() noexcept override;
    // Base and top level and the format's swizzle, on the texture bound for setup.
    void set_level_range();
    // Makes `name` the texture's GL object in place of the one it had, bound for setup.
    void adopt_gl_object(unsigned name);
    // Gives every level GL storage of its size (no contents), or none at all.
    void specify_levels(bool with_storage);
    void upload_level(std::uint32_t level, const Rect& rect);  // a rectangle of the main-memory copy
    // Lets the main-memory copy go when it is not wanted and GL holds the same bytes.
    void drop_unwanted_copy();
    // Brings the main-memory copy back from GL, every level.
    void read_back();
    [[nodiscard]] std::size_t level_offset(std::uint32_t level) const;
    [[nodiscard]] TextureShape shape() const { return {width_, height_, levels_, format_}; }
    [[nodiscard]] std::size_t level_size(std::uint32_t level) const;
    [[nodiscard]] std::uint32_t level_pitch(std::uint32_t level) const;

    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t levels_;
    Format format_;
    unsigned gl_name_;
    std::vector<std::byte> shadow_;  // every level, back to back; empty for render targets
    std::int32_t locked_level_ = -1;
    Rect locked_rect_;
    bool locked_read_only_ = false;
    bool keep_copy_ = true;             // the main-memory copy stays once the contents are up
    bool contents_in_gl_only_ = false;  // the contents are up and the main-memory copy went
    bool pending_ = false;              // begin_contents took levels not all uploaded yet
    std::uint32_t pending_level_ = 0;   // the first level not wholly uploaded
    std::uint32_t pending_row_ = 0;     // rows of it uploaded
};

}  // namespace gfx
