// document/buffer_writer.h: a document stream that writes into a growing byte buffer.
//
// Implements the write operations of DS_IOF_Virtual, each the exact twin of the reader's
// (DS_IOF_R): tests build documents with it and the authoring tool composes them. Strings take
// the shortest length form that holds them, after the marker bytes FF FE FF. The reads of a
// writer read nothing (targets stay as they are).
// Depends on document/ds_iof_virtual.h. One thread at a time.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "document/ds_iof_virtual.h"

namespace document {

class BufferWriter final : public DS_IOF_Virtual {
public:
    void write_file_record(const FileRecord& value) override;
    void write_named_blob(const NamedBlob& value) override;
    void write_string(const ds_string& value) override;
    void write_int64(const std::int64_t& value) override;
    void write_float(const float& value) override;
    void write_point(const Point& value) override;
    void write_int(const std::int32_t& value) override;
    void write_uint(const std::uint32_t& value) override;
    void write_byte(const std::uint8_t& value) override;
    void write_bool(const bool& value) override;
    void write_long(const std::int32_t& value) override;

    void read_file_record(FileRecord&) override {}
    void read_named_blob(NamedBlob&) override {}
    void read_string(ds_string&) override {}
    void read_int64(std::int64_t&) override {}
    void read_float(float&) override {}
    void read_point(Point&) override {}
    void read_int(std::int32_t&) override {}
    void read_uint(std::uint32_t&) override {}
    void read_byte(std::uint8_t&) override {}
    void read_bool(bool&) override {}
    void read_long(std::int32_t&) override {}

    // Appends bytes as they stand (a document header written by hand, test input).
    void write_raw(std::span<const std::byte> bytes);

    [[nodiscard]] const std::vector<std::byte>& bytes() const { return bytes_; }
    [[nodiscard]] std::vector<std::byte> take() { return std::move(bytes_); }

private:
    template <class T>
    void put(const T& value);
    void write_blob(const std::vector<std::byte>& data);

    std::vector<std::byte> bytes_;
};

}  // namespace document
