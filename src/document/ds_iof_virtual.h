// document/ds_iof_virtual.h: the abstract document stream.
//
// Every primitive of the document format has a write operation and a read twin; a writer puts
// with write_X exactly the bytes that read_X takes. The declaration order below is the slot
// order of the format's stream (writes 1 to 11, reads 12 to 22) so the pairs stay easy to
// audit. Reads fill a target the caller made and never report a status: a reader that has run
// out of bytes leaves the target as it was (see DS_IOF_R for the bounds).
// Wire forms (little-endian, no padding): int64 8 bytes; float 4; point 8 (x then y);
// int/uint/long 4; byte and bool 1; string: three marker bytes, a 1/3/7-byte length in UTF-16
// units, then the text; file record and named blob: see document/stream_values.h.
// Depends on document/stream_values.h. A stream is used by one thread at a time.
#pragma once

#include <cstdint>

#include "document/ds_string.h"
#include "document/stream_values.h"

class DS_IOF_Virtual {
public:
    DS_IOF_Virtual() = default;
    DS_IOF_Virtual(const DS_IOF_Virtual&) = delete;
    DS_IOF_Virtual& operator=(const DS_IOF_Virtual&) = delete;
    virtual ~DS_IOF_Virtual() = default;

    // Writes: nothing happens unless a writing stream overrides them.
    virtual void write_file_record(const document::FileRecord&) {}
    virtual void write_named_blob(const document::NamedBlob&) {}
    virtual void write_string(const ds_string&) {}
    virtual void write_int64(const std::int64_t&) {}
    virtual void write_float(const float&) {}
    virtual void write_point(const document::Point&) {}
    virtual void write_int(const std::int32_t&) {}
    virtual void write_uint(const std::uint32_t&) {}
    virtual void write_byte(const std::uint8_t&) {}
    virtual void write_bool(const bool&) {}
    virtual void write_long(const std::int32_t&) {}

    // Reads.
    virtual void read_file_record(document::FileRecord& target) = 0;
    virtual void read_named_blob(document::NamedBlob& target) = 0;
    // A stored length of 0 leaves `target` untouched; otherwise `target` receives the stored
    // text up to its first zero code unit, while the whole stored text is consumed.
    virtual void read_string(ds_string& target) = 0;
    virtual void read_int64(std::int64_t& target) = 0;
    virtual void read_float(float& target) = 0;
    virtual void read_point(document::Point& target) = 0;
    virtual void read_int(std::int32_t& target) = 0;
    virtual void read_uint(std::uint32_t& target) = 0;
    virtual void read_byte(std::uint8_t& target) = 0;
    // Any non-zero byte reads as true.
    virtual void read_bool(bool& target) = 0;
    virtual void read_long(std::int32_t& target) = 0;
};
