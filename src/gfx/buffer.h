// gfx/buffer.h: vertex and index buffers.
//
// Both keep their bytes in system memory and upload the locked range at unlock, so any pool
// can be locked, read back and survive a reset. Lock flags follow the usual rules: discard
// gives a buffer whose old contents the GPU may still be reading (the storage is orphaned),
// no-overwrite promises not to touch data a pending draw uses. Index buffers hold 16-bit
// (Index16) or 32-bit (Index32) indices.
//
// Depends on gfx/resource.h. Threading: the device's thread.
#pragma once

#include "gfx/resource.h"
#include "platform/result.h"

#include <cstddef>
#include <vector>

namespace gfx {

class Buffer : public Resource {
public:
    ~Buffer() override;

    [[nodiscard]] std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }

    // Locks `size` bytes from `offset` (size 0: to the end). invalid_call when already locked
    // or out of range.
    platform::Result lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags = 0);
    platform::Result unlock();

    // GL side, for the device.
    [[nodiscard]] unsigned gl_name() const { return gl_name_; }
    [[nodiscard]] const std::byte* data() const { return bytes_.data(); }

protected:
    // Called after the locked bytes were uploaded.
    virtual void on_unlock() {}
    Buffer(detail::DeviceCore& core, std::uint32_t length, std::uint32_t usage, Pool pool, unsigned gl_name, unsigned gl_target);

private:
    void release_gl() noexcept override;

    std::vector<std::byte> bytes_;
    unsigned gl_name_;
    unsigned gl_target_;
    std::uint32_t locked_offset_ = 0;
    std::uint32_t locked_size_ = 0;
    bool locked_ = false;
    bool discard_ = false;
    bool read_only_ = false;
};

class VertexBuffer final : public Buffer {
public:
    VertexBuffer(detail::DeviceCore& core, std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool, unsigned gl_name);
    [[nodiscard]] std::uint32_t fvf() const { return fvf_; }

private:
    std::uint32_t fvf_;
};

class IndexBuffer final : public Buffer {
public:
    IndexBuffer(detail::DeviceCore& core, std::uint32_t length, std::uint32_t usage, Format format, Pool pool, unsigned gl_name);
    [[nodiscard]] Format format() const { return format_; }
    // Highest index in the whole buffer (kept up to date at unlock), or in `count` indices
    // from `start`; the device refuses draws that would read past their vertices.
    [[nodiscard]] std::uint32_t highest_index() const { return highest_; }
    [[nodiscard]] std::uint32_t highest_index(std::uint32_t start, std::uint32_t count) const;

private:
    void on_unlock() override;

    Format format_;
    std::uint32_t highest_ = 0;
};

}  // namespace gfx
