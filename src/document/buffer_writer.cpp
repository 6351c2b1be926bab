/*
 * Serialises values by appending their bytes to one growing vector. Scalars go through put, text
 * and blobs place a length ahead of their contents, and compound records are built from those
 * pieces, so the order of calls is the wire order the reader expects back.
 */
#include "document/buffer_writer.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

static_assert(std::endian::native == std::endian::little, "the document writer assumes a little-endian host");

namespace document {

// The width of T is the wire size, which is why lengths and flags are cast to an exact type before
// they get here.
template <class T>
void BufferWriter::put(const T& value)
{
    const auto at = bytes_.size();
    bytes_.resize(at + sizeof(T));
    std::memcpy(bytes_.data() + at, &value, sizeof(T));
}

void BufferWriter::write_raw(std::span<const std::byte> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

void BufferWriter::write_string(const ds_string& value)
{
    const std::uint64_t length = value.size();
    if (length > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("string too long for a document");
    for (const std::uint8_t marker : {0xFF, 0xFE, 0xFF}) put(marker);
    // The all-ones value of each narrower form announces the next wider one: 254 units are stored
    // as FE, 255 as FF then FF 00, and 65535 as FF, FF FF, then FF FF 00 00.
    if (length < 0xFF) {
        put(static_cast<std::uint8_t>(length));
    } else {
        put(std::uint8_t{0xFF});
        if (length < 0xFFFF) {
            put(static_cast<std::uint16_t>(length));
        } else {
            put(std::uint16_t{0xFFFF});
            put(static_cast<std::uint32_t>(length));
        }
    }
    const auto at = bytes_.size();
    bytes_.resize(at + value.size() * 2);
    if (!value.empty()) std::memcpy(bytes_.data() + at, value.data(), value.size() * 2);
}

void BufferWriter::write_blob(const std::vector<std::byte>& data)
{
    // The size is stored signed and the reader ends its stream on a negative one, so a larger blob
    // is refused before its size is written.
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("blob too large for a document");
    }
    put(static_cast<std::int32_t>(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void BufferWriter::write_file_record(const FileRecord& value)
{
    put(value.resource_id);
    write_string(value.module);
    write_blob(value.data);
    write_string(value.file_name);
}

void BufferWriter::write_named_blob(const NamedBlob& value)
{
    write_blob(value.data);
    write_string(value.name);
}

void BufferWriter::write_int64(const std::int64_t& value) { put(value); }
void BufferWriter::write_float(const float& value) { put(value); }
void BufferWriter::write_int(const std::int32_t& value) { put(value); }
void BufferWriter::write_uint(const std::uint32_t& value) { put(value); }
void BufferWriter::write_byte(const std::uint8_t& value) { put(value); }
void BufferWriter::write_long(const std::int32_t& value) { put(value); }
void BufferWriter::write_bool(const bool& value) { put(static_cast<std::uint8_t>(value ? 1 : 0)); }

void BufferWriter::write_point(const Point& value)
{
    put(value.x);
    put(value.y);
}

}  // namespace document
