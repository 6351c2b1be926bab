// params/file_key.h: the key by which scene classes name a picture, effect or mesh.
//
// A key is a name and a 64-bit stamp, ordered by name (code unit by code unit) then stamp.
// Three kinds occur: a module resource (the module's file name, the resource id), a file on
// disk (its path, its modification time in seconds since 1970) and a file made in memory (its
// name, a number from a process-wide sequence).
// Depends on document/stream_values.h, core/resource_ids.h. next_sequence_number() is thread-safe.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>

#include "document/stream_values.h"

namespace params {

struct FileKey {
    ds_string name;
    std::int64_t stamp = 0;

    friend bool operator==(const FileKey&, const FileKey&) = default;
    friend std::strong_ordering operator<=>(const FileKey&, const FileKey&) = default;

    // True when the name's extension (from its last '.') is ".dll" in any case.
    [[nodiscard]] bool is_module() const;

    // (module, id), the id sign-extended.
    [[nodiscard]] static FileKey module_resource(ds_string module, std::int32_t resource_id);
    // (the authoring tool's module, id): a class's default, one of core/resource_ids.h.
    [[nodiscard]] static FileKey authoring_resource(std::uint32_t resource_id);
    // (path, last modification time in seconds since 1970; 0 when the file cannot be seen).
    [[nodiscard]] static FileKey disk_file(const std::filesystem::path& path);
    // A record with a resource id names its module resource; any other record is a file made
    // in memory and takes the next sequence number.
    [[nodiscard]] static FileKey from_record(const document::FileRecord& record);

    // The process-wide sequence of in-memory files: 1, 2, 3, ... one per call.
    [[nodiscard]] static std::int64_t next_sequence_number();
};

}  // namespace params
