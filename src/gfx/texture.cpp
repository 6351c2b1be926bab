/*
 * Moves a texture's bytes between a main-memory copy, shadow_, and a GL object, either of which
 * may be missing for a while. Bytes arrive through lock_rect and unlock_rect, or through
 * begin_contents followed by upload_more, and both ways reach GL through upload_level. After an
 * upload drop_unwanted_copy may free shadow_, and the next lock brings it back with read_back. The
 * lock, the pending upload and contents_in_gl_only_ decide together what each call may do, so a
 * step that changes one of them has to come before the call that tests it.
 */
#include "gfx/texture.h"

#include "gfx/device_core.h"
#include "gfx/format.h"
#include "gfx/surface.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace gfx {

namespace {
// Each level halves the one before, rounded down, and never goes below 1: a height of 1080 gives
// 135 at level 3, 67 at level 4 and 1 from level 10 on.
std::uint32_t level_extent(std::uint32_t size, std::uint32_t level) { return std::max(1u, size >> level); }
}  // namespace

// Takes over gl_name, which the destructor deletes. The format needs an entry in the format table
// and levels must be at least 1, since the top level is computed as levels_ - 1.
Texture::Texture(detail::DeviceCore& core, std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage_flags,
                 Format format, Pool pool, unsigned gl_name)
    : Resource(core, pool, usage_flags, false), width_(width), height_(height), levels_(levels), format_(format), gl_name_(gl_name)
{
    core.bind_texture_for_setup(gl_name_);
    specify_levels(true);
    set_level_range();
    // The zero-filled copy makes has_contents() true, so the texture can be locked at once. A
    // render target keeps shadow_ empty, and that is what makes lock_rect and discard_contents
    // turn it away.
    if ((usage_flags & usage::render_target) == 0) {
        shadow_.resize(level_offset(levels_));
    }
}

Texture::~Texture()
{
    if (core() != nullptr) {
        core()->make_current();
        release_gl();
    }
}

void Texture::set_level_range()
{
    const detail::FormatInfo& info = *detail::format_info(format_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL expects a chain down to 1x1 unless told where it ends; without this a shorter chain would
    // be incomplete for mipmapped sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_ - 1));
    // A fourth entry of 0 means the format has no swizzle of its own, and GL's default order
    // stays.
    if (info.swizzle[3] != 0) glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info.swizzle);
}

void Texture::specify_levels(bool with_storage)
{
    // The caller has bound the texture for setup. A level of size 0 holds no storage: that is
    // how GL lets go of a texture's memory while the name stays valid.
    const detail::FormatInfo& info = *detail::format_info(format_);
    for (std::uint32_t level = 0; level < levels_; ++level) {
        // GL checks format and type even when no pixels are passed, so a table entry without them
        // gets a valid pair.
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(info.gl_internal),
                     with_storage ? static_cast<GLsizei>(level_extent(width_, level)) : 0,
                     with_storage ? static_cast<GLsizei>(level_extent(height_, level)) : 0, 0,
                     info.gl_format != 0 ? info.gl_format : GL_BGRA, info.gl_type != 0 ? info.gl_type : GL_UNSIGNED_BYTE, nullptr);
    }
}

void Texture::discard_contents()
{
    // A locked texture is left alone because the caller holds a pointer into shadow_.
    if (core() == nullptr || !has_contents() || locked_level_ >= 0) return;
    core()->make_current();
    // Mesa keeps the storage a texture object was first given for as long as the object
    // lives, whatever its levels are specified as later: only deleting the object gives the
    // memory back. A new object without storage takes the old one's place.
    GLuint fresh = 0;
    glGenTextures(1, &fresh);
    if (fresh != 0) {
        // The old object's storage waits for the next texture of this shape to get contents.
        core()->spare_texture.keep(gl_name_, shape());
        // The old name now belongs to the spare storage, which may already have deleted it, so it
        // must not be used here again.
        adopt_gl_object(fresh);
    } else {
        core()->bind_texture_for_setup(gl_name_);
    }
    specify_levels(false);
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<std::byte>().swap(shadow_);
    contents_in_gl_only_ = false;
    pending_ = false;
}

void Texture::keep_main_memory_copy(bool keep)
{
    // Turning this on again does not fetch a copy that has gone; the next lock does.
    keep_copy_ = keep;
    drop_unwanted_copy();
}

void Texture::drop_unwanted_copy()
{
    // While an upload is pending shadow_ is the only complete source, and while locked the caller
    // is using it.
    if (keep_copy_ || shadow_.empty() || pending_ || locked_level_ >= 0 || core() == nullptr) return;
    // Only where reading back gives the very bytes that went up: block formats are decoded on
    // the way up, 16-bit ones widened.
    const detail::FormatInfo& info = *detail::format_info(format_);
    const unsigned internal = info.gl_internal;
    if (info.block_bytes != 0 || (internal != GL_RGBA8 && internal != GL_R8 && internal != GL_RG8 && internal != GL_RG8_SNORM)) return;
    std::vector<std::byte>().swap(shadow_);
    contents_in_gl_only_ = true;
}

void Texture::read_back()
{
    const detail::FormatInfo& info = *detail::format_info(format_);
    std::vector<std::byte> levels(level_offset(levels_));
    core()->make_current();
    core()->bind_texture_for_setup(gl_name_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);  // rows are packed tight, whatever their width
    for (std::uint32_t level = 0; level < levels_; ++level) {
        glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), info.gl_format, info.gl_type, levels.data() + level_offset(level));
    }
    // 4 is GL's default, put back so that other reads find the state they expect.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    shadow_ = std::move(levels);
    contents_in_gl_only_ = false;
}

// Does not delete the object it replaces: the caller has handed that on or deleted it already.
// Level range and swizzle belong to the GL object, so a fresh one needs them set again.
void Texture::adopt_gl_object(unsigned name)
{
    gl_name_ = name;
    // GL may give the number of a deleted object out again: no unit can be taken to hold what
    // it held.
    core()->forget_texture_bindings();
    core()->bind_texture_for_setup(gl_name_);
    set_level_range();
}

platform::Result Texture::restore_contents(std::vector<std::byte>&& levels)
{
    const platform::Result r = begin_contents(std::move(levels));
    // With no real limit on the budget each level goes up in one piece and the loop ends only
    // after the last.
    if (platform::succeeded(r)) (void)upload_more(std::numeric_limits<std::size_t>::max());
    return r;
}

// The vector is moved from only after every check has passed, so on failure the caller still has
// its bytes. A call during a pending upload starts over from level 0 with the new bytes.
platform::Result Texture::begin_contents(std::vector<std::byte>&& levels)
{
    if (core() == nullptr) return platform::results::device_lost;
    if ((usage() & usage::render_target) != 0 || locked_level_ >= 0 || levels.size() != level_offset(levels_)) {
        return platform::results::invalid_call;
    }
    core()->make_current();
    // Without contents the levels have size 0 and need storage first; otherwise the storage in
    // place is written over.
    if (!has_contents()) {
        if (const unsigned spare = core()->spare_texture.take(shape()); spare != 0) {
            // The spare replaces this texture's own empty object, which nothing else would delete.
            glDeleteTextures(1, &gl_name_);
            adopt_gl_object(spare);
        } else {
            core()->bind_texture_for_setup(gl_name_);
            specify_levels(true);
        }
    }
    shadow_ = std::move(levels);
    contents_in_gl_only_ = false;
    pending_ = true;
    pending_level_ = 0;
    pending_row_ = 0;
    return platform::results::ok;
}

bool Texture::upload_more(std::size_t budget)
{
    // Nothing pending counts as done; a pending upload without a device reports false.
    if (!pending_ || core() == nullptr) return !pending_;
    core()->make_current();
    const detail::FormatInfo& info = *detail::format_info(format_);
    std::size_t sent = 0;
    // The sent == 0 case guarantees progress even with a budget of 0.
    while (pending_level_ < levels_ && (sent == 0 || sent < budget)) {
        const std::uint32_t w = level_extent(width_, pending_level_), h = level_extent(height_, pending_level_);
        std::uint32_t rows = h - pending_row_;
        if (info.block_bytes == 0) {
            const std::size_t pitch = level_pitch(pending_level_);
            const std::size_t room = budget > sent ? (budget - sent) / pitch : 0;
            // At least one row goes each time. With a pitch of 7,680 and a budget of 1,000,000,
            // the first pass sends 130 rows (998,400 bytes), the second has room for none but
            // sends one, and the loop stops at 1,006,080.
            rows = static_cast<std::uint32_t>(std::clamp<std::size_t>(room, 1, rows));
            sent += rows * pitch;
        } else {
            sent += level_size(pending_level_);
        }
        upload_level(pending_level_, Rect{0, static_cast<std::int32_t>(pending_row_), static_cast<std::int32_t>(w),
                                          static_cast<std::int32_t>(pending_row_ + rows)});
        pending_row_ += rows;
        if (pending_row_ >= h) {
            ++pending_level_;
            pending_row_ = 0;
        }
    }
    pending_ = pending_level_ < levels_;
    // Has to follow the update of pending_, since the copy is never dropped while an upload is
    // pending.
    drop_unwanted_copy();
    return !pending_;
}

void Texture::release_gl() noexcept
{
    if (gl_name_ != 0) glDeleteTextures(1, &gl_name_);
    gl_name_ = 0;
}

std::uint32_t Texture::level_pitch(std::uint32_t level) const
{
    return detail::row_pitch(*detail::format_info(format_), level_extent(width_, level));
}

std::size_t Texture::level_size(std::uint32_t level) const
{
    return static_cast<std::size_t>(level_pitch(level)) * detail::row_count(*detail::format_info(format_), level_extent(height_, level));
}

// Passing levels_ itself is allowed and gives the total size. For a 4x4 texture with 4 bytes per
// pixel and three levels the offsets are 0, 64 and 80, and the total is 84.
std::size_t Texture::level_offset(std::uint32_t level) const
{
    std::size_t offset = 0;
    for (std::uint32_t i = 0; i < level; ++i) offset += level_size(i);
    return offset;
}

platform::Result Texture::get_level_desc(std::uint32_t level, SurfaceDesc& out) const
{
    if (level >= levels_) return platform::results::invalid_call;
    out = SurfaceDesc{format_, ResourceType::Surface, usage(), pool(), level_extent(width_, level), level_extent(height_, level)};
    return platform::results::ok;
}

// Each call makes a new Surface that shares ownership of this texture. The texture keeps no
// pointer back, so no cycle forms; it must itself be held by a shared_ptr.
std::shared_ptr<Surface> Texture::surface_level(std::uint32_t level)
{
    if (level >= levels_ || core() == nullptr) return nullptr;
    return std::make_shared<Surface>(*core(), shared_from_this(), level);
}

platform::Result Texture::lock_rect(std::uint32_t level, LockedRect& out, const Rect* rect, std::uint32_t flags)
{
    // Cleared first, so that a failed lock leaves a null pointer and a pitch of 0.
    out = LockedRect{};
    if (core() == nullptr) return platform::results::device_lost;
    if (level >= levels_ || !has_contents() || locked_level_ >= 0) return platform::results::invalid_call;
    const detail::FormatInfo& info = *detail::format_info(format_);
    const auto w = static_cast<std::int32_t>(level_extent(width_, level));
    const auto h = static_cast<std::int32_t>(level_extent(height_, level));
    Rect r = rect != nullptr ? *rect : Rect{0, 0, w, h};
    if (r.left < 0 || r.top < 0 || r.right > w || r.bottom > h || r.left >= r.right || r.top >= r.bottom) {
        return platform::results::invalid_call;
    }
    const std::uint32_t pitch = level_pitch(level);
    std::size_t at = level_offset(level);
    if (info.block_bytes != 0) {
        // Block formats lock whole 4x4 blocks.
        if (r.left % 4 != 0 || r.top % 4 != 0 || (r.right % 4 != 0 && r.right != w) || (r.bottom % 4 != 0 && r.bottom != h)) {
            return platform::results::invalid_call;
        }
        // Here pitch spans a row of blocks: left 8, top 4 is one pitch plus two blocks into the
        // level.
        at += static_cast<std::size_t>(r.top / 4) * pitch + static_cast<std::size_t>(r.left / 4) * info.block_bytes;
    } else {
        at += static_cast<std::size_t>(r.top) * pitch + static_cast<std::size_t>(r.left) * info.bytes_per_pixel;
    }
    // Comes after all the checks, so a refused lock costs no GL read, and before the pointer is
    // taken, because it replaces shadow_.
    if (contents_in_gl_only_) read_back();
    locked_level_ = static_cast<std::int32_t>(level);
    locked_rect_ = r;
    locked_read_only_ = (flags & lock::read_only) != 0;
    out.pitch = static_cast<std::int32_t>(pitch);
    out.bits = shadow_.data() + at;
    return platform::results::ok;
}

platform::Result Texture::unlock_rect(std::uint32_t level)
{
    if (locked_level_ < 0 || static_cast<std::uint32_t>(locked_level_) != level) return platform::results::invalid_call;
    // Cleared before anything else, so the lock ends even when the device is gone and
    // drop_unwanted_copy does not see the texture as locked.
    locked_level_ = -1;
    if (core() == nullptr) return platform::results::device_lost;
    if (!locked_read_only_) upload_level(level, locked_rect_);
    // Runs after a read-only lock too, so a copy fetched just for reading goes again; the pointer
    // from lock_rect is not valid past this point.
    drop_unwanted_copy();
    return platform::results::ok;
}

// Needs shadow_ filled. For block formats the rectangle is ignored and the whole level is decoded
// and sent.
void Texture::upload_level(std::uint32_t level, const Rect& r)
{
    const detail::FormatInfo& info = *detail::format_info(format_);
    const std::uint32_t w = level_extent(width_, level);
    const std::uint32_t h = level_extent(height_, level);
    const std::byte* base = shadow_.data() + level_offset(level);
    if (info.block_bytes != 0) {
        // Decoded on the CPU: every GL implementation samples the result the same way.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
        detail::decode_dxt(format_, base, w, h, pixels.data());
        core()->upload_texture(gl_name_, level, Rect{0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)}, GL_BGRA,
                               GL_UNSIGNED_BYTE, pixels.data(), w);
    } else {
        const std::byte* first =
            base + static_cast<std::size_t>(r.top) * level_pitch(level) + static_cast<std::size_t>(r.left) * info.bytes_per_pixel;
        // Rows of a narrow rectangle still lie a full level width apart in shadow_, so w is passed
        // and not the rectangle's width.
        core()->upload_texture(gl_name_, level, r, info.gl_format, info.gl_type, first, w);
    }
    // The chain is derived from level 0, so changes to other levels do not rebuild it.
    if ((usage() & usage::autogen_mipmap) != 0 && level == 0 && levels_ > 1) core()->generate_mipmaps(gl_name_);
}

}  // namespace gfx
