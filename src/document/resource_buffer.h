// document/resource_buffer.h: a forward-only cursor over document bytes owned by someone else.
//
// The source of a document reader. It hands out byte ranges only when they lie entirely inside
// the buffer; the first request that does not fit ends the buffer for good (every later
// request gets nothing), so a truncated or lying document can never make a reader touch memory
// outside it. It never copies and never owns the bytes; the owner keeps them alive.
// Depends on the standard library only. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class ResourceBuffer {
public:
    explicit ResourceBuffer(std::span<const std::byte> bytes) : bytes_(bytes) {}

    // The next `count` bytes, advancing past them; nullptr (and the buffer ends) when fewer
    // remain or the buffer has already ended. A request for 0 bytes succeeds while not ended.
    [[nodiscard]] const std::byte* take(std::uint64_t count)
    {
        if (ended_ || count > remaining()) {
            end();
            return nullptr;
        }
        const std::byte* at = bytes_.data() + offset_;
        offset_ += static_cast<std::size_t>(count);
        return at;
    }

    // True when `count` more bytes are there; otherwise the buffer ends. Lets a reader refuse a
    // stored count or length before allocating anything for it.
    bool expect(std::uint64_t count)
    {
        if (ended_ || count > remaining()) end();
        return !ended_;
    }

    void end() { ended_ = true; }
    [[nodiscard]] bool ended() const { return ended_; }
    [[nodiscard]] std::size_t offset() const { return offset_; }
    [[nodiscard]] std::size_t remaining() const { return ended_ ? 0 : bytes_.size() - offset_; }

private:
    std::span<const std::byte> bytes_;
    std::size_t offset_ = 0;  // bytes consumed so far
    bool ended_ = false;      // set by the first request that did not fit; never cleared
};
