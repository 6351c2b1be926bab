/*
 * Keeps each buffer's bytes in system memory and mirrors them into a GL buffer. A lock hands out a
 * pointer into the memory copy and records the range; the matching unlock uploads that range, then
 * lets the subclass react. Index buffers use that hook to refresh their highest index.
 */
#include "gfx/buffer.h"

#include "gfx/device_core.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace gfx {

Buffer::Buffer(detail::DeviceCore& core, std::uint32_t length, std::uint32_t usage, Pool pool, unsigned gl_name, unsigned gl_target)
    : Resource(core, pool, usage, false), bytes_(length), gl_name_(gl_name), gl_target_(gl_target)
{
}

Buffer::~Buffer()
{
    // With no core there is no context to delete the name in, so the GL call is left out.
    if (core() != nullptr) {
        core()->make_current();
        release_gl();
    }
}

void Buffer::release_gl() noexcept
{
    // Zeroing the name afterwards makes a second call do nothing.
    if (gl_name_ != 0) glDeleteBuffers(1, &gl_name_);
    gl_name_ = 0;
}

platform::Result Buffer::lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags)
{
    if (data == nullptr) return platform::results::invalid_call;
    *data = nullptr;
    if (core() == nullptr) return platform::results::device_lost;
    if (locked_) return platform::results::invalid_call;
    const std::uint64_t total = bytes_.size();
    // Summed in 64 bits: offset 4294967295 plus size 2 would wrap to 1 in 32. An offset equal to
    // the total passes with size 0 and locks nothing.
    if (offset > total || (size != 0 && static_cast<std::uint64_t>(offset) + size > total)) {
        return platform::results::invalid_call;
    }
    if (size == 0) size = static_cast<std::uint32_t>(total - offset);
    locked_ = true;
    locked_offset_ = offset;
    locked_size_ = size;
    discard_ = (flags & lock::discard) != 0;
    read_only_ = (flags & lock::read_only) != 0;
    *data = bytes_.data() + offset;
    return platform::results::ok;
}

platform::Result Buffer::unlock()
{
    if (!locked_) return platform::results::invalid_call;
    // Cleared before the core check, so the lock ends even when the device is gone.
    locked_ = false;
    if (core() == nullptr) return platform::results::device_lost;
    // Returning here also skips on_unlock(), so a read-only lock costs no index rescan.
    if (read_only_ || locked_size_ == 0) return platform::results::ok;
    core()->make_current();
    // The copy target leaves the vertex and index bindings of the draw path untouched.
    glBindBuffer(GL_COPY_WRITE_BUFFER, gl_name_);
    // New storage starts without contents, so a discard of even a small range uploads all the
    // bytes.
    if (discard_ || (locked_offset_ == 0 && locked_size_ == bytes_.size())) {
        // A whole new storage: a draw still reading the old one keeps it.
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes_.size()), bytes_.data(),
                     (usage() & usage::dynamic) != 0 ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    } else {
        glBufferSubData(GL_COPY_WRITE_BUFFER, locked_offset_, locked_size_, bytes_.data() + locked_offset_);
    }
    on_unlock();
    return platform::results::ok;
}

VertexBuffer::VertexBuffer(detail::DeviceCore& core, std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                           unsigned gl_name)
    : Buffer(core, length, usage, pool, gl_name, GL_ARRAY_BUFFER), fvf_(fvf)
{
}

IndexBuffer::IndexBuffer(detail::DeviceCore& core, std::uint32_t length, std::uint32_t usage, Format format, Pool pool, unsigned gl_name)
    : Buffer(core, length, usage, pool, gl_name, GL_ELEMENT_ARRAY_BUFFER), format_(format)
{
}

std::uint32_t IndexBuffer::highest_index(std::uint32_t start, std::uint32_t count) const
{
    const std::uint32_t size = format_ == Format::Index32 ? 4 : 2;
    const std::size_t total = this->size() / size;
    // Clamped to the whole indices held; a start at or past the end skips the loop and gives 0.
    const std::size_t end = std::min<std::size_t>(total, static_cast<std::size_t>(start) + count);
    std::uint32_t highest = 0;
    for (std::size_t i = start; i < end; ++i) {
        // Zeroed first because a 16-bit index fills only two of the four bytes.
        std::uint32_t v = 0;
        std::memcpy(&v, data() + i * size, size);
        highest = std::max(highest, v);
    }
    return highest;
}

void IndexBuffer::on_unlock()
{
    const std::uint32_t size = format_ == Format::Index32 ? 4 : 2;
    highest_ = highest_index(0, this->size() / size);
}

}  // namespace gfx
