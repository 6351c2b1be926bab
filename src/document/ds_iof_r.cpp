#include "document/ds_iof_r.h"

#include <bit>
#include <cstring>

// Wire values are little-endian and copied straight into native values.
static_assert(std::endian::native == std::endian::little, "the document reader assumes a little-endian host");

namespace {

template <class T>
void read_raw(ResourceBuffer& buffer, T& target)
{
    if (const std::byte* at = buffer.take(sizeof(T))) std::memcpy(&target, at, sizeof(T));
}

}  // namespace

void DS_IOF_R<ResourceBuffer>::read_string(ds_string& target)
{
    // Three marker bytes whose values do not matter, then the length in one of three forms.
    const std::byte* head = buffer_->take(4);
    if (head == nullptr) return;
    std::uint64_t length = std::to_integer<std::uint8_t>(head[3]);
    if (length == 0xFF) {
        std::uint16_t length16 = 0;
        if (const std::byte* at = buffer_->take(2))
            std::memcpy(&length16, at, 2);
        else
            return;
        length = length16;
        if (length == 0xFFFF) {
            std::uint32_t length32 = 0;
            if (const std::byte* at = buffer_->take(4))
                std::memcpy(&length32, at, 4);
            else
                return;
            length = length32;
        }
    }
    const std::byte* text = buffer_->take(length * 2);
    if (text == nullptr || length == 0) return;
    // Cut at the first zero code unit; the cursor has already moved past the whole text.
    const auto count = static_cast<std::size_t>(length);
    std::size_t used = 0;
    while (used < count) {
        char16_t unit = 0;
        std::memcpy(&unit, text + used * 2, 2);
        if (unit == 0) break;
        ++used;
    }
    target.resize(used);
    std::memcpy(target.data(), text, used * 2);
}

void DS_IOF_R<ResourceBuffer>::read_blob(std::vector<std::byte>& target)
{
    std::int32_t size = 0;
    const std::byte* head = buffer_->take(4);
    if (head == nullptr) return;
    std::memcpy(&size, head, 4);
    if (size < 0) {
        // A negative size cannot be skipped: the stream is out of step from here on.
        buffer_->end();
        return;
    }
    const std::byte* data = buffer_->take(static_cast<std::uint64_t>(size));
    if (data == nullptr) return;
    target.assign(data, data + size);
}

void DS_IOF_R<ResourceBuffer>::read_file_record(document::FileRecord& target)
{
    read_int(target.resource_id);
    read_string(target.module);
    read_blob(target.data);
    read_string(target.file_name);
}

void DS_IOF_R<ResourceBuffer>::read_named_blob(document::NamedBlob& target)
{
    read_blob(target.data);
    read_string(target.name);
}

void DS_IOF_R<ResourceBuffer>::read_int64(std::int64_t& target) { read_raw(*buffer_, target); }
void DS_IOF_R<ResourceBuffer>::read_float(float& target) { read_raw(*buffer_, target); }
void DS_IOF_R<ResourceBuffer>::read_int(std::int32_t& target) { read_raw(*buffer_, target); }
void DS_IOF_R<ResourceBuffer>::read_uint(std::uint32_t& target) { read_raw(*buffer_, target); }
void DS_IOF_R<ResourceBuffer>::read_byte(std::uint8_t& target) { read_raw(*buffer_, target); }
void DS_IOF_R<ResourceBuffer>::read_long(std::int32_t& target) { read_raw(*buffer_, target); }

void DS_IOF_R<ResourceBuffer>::read_point(document::Point& target)
{
    // Taken as one 8-byte unit so a short buffer leaves both coordinates alone.
    if (const std::byte* at = buffer_->take(8)) {
        std::memcpy(&target.x, at, 4);
        std::memcpy(&target.y, at + 4, 4);
    }
}

void DS_IOF_R<ResourceBuffer>::read_bool(bool& target)
{
    if (const std::byte* at = buffer_->take(1)) target = std::to_integer<std::uint8_t>(*at) != 0;
}
