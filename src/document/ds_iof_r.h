// document/ds_iof_r.h: the document reader over memory.
//
// Implements the read operations of DS_IOF_Virtual over a ResourceBuffer. Each read copies
// its value out of the buffer and advances the cursor by the value's wire size. A read that
// would run past the end is not performed: the target keeps its value and the buffer ends,
// so every later read also leaves its target alone. Stored lengths (strings, blobs) are checked
// against what is left before anything is allocated, so a lying length costs nothing.
// The original format also allowed a file-stream source; every use here reads memory, so only
// the memory source exists. Writes are the no-ops inherited from DS_IOF_Virtual.
// Depends on document/ds_iof_virtual.h, document/resource_buffer.h. One thread at a time.
#pragma once

#include "document/ds_iof_virtual.h"
#include "document/resource_buffer.h"

template <class Source>
class DS_IOF_R;

template <>
class DS_IOF_R<ResourceBuffer> final : public DS_IOF_Virtual {
public:
    // `buffer` is not owned and must outlive the reader.
    explicit DS_IOF_R(ResourceBuffer& buffer) : buffer_(&buffer) {}

    void read_file_record(document::FileRecord& target) override;
    void read_named_blob(document::NamedBlob& target) override;
    void read_string(ds_string& target) override;
    void read_int64(std::int64_t& target) override;
    void read_float(float& target) override;
    void read_point(document::Point& target) override;
    void read_int(std::int32_t& target) override;
    void read_uint(std::uint32_t& target) override;
    void read_byte(std::uint8_t& target) override;
    void read_bool(bool& target) override;
    void read_long(std::int32_t& target) override;

    [[nodiscard]] ResourceBuffer& buffer() const { return *buffer_; }

private:
    // Reads an int32 size and that many bytes. On a short buffer `target` is untouched.
    void read_blob(std::vector<std::byte>& target);

    ResourceBuffer* buffer_;
};
