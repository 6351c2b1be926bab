// document/stream_values.h: the compound values the document stream reads and writes whole.
//
// A point, a file record (one embedded file with where it came from) and a named blob. They
// are plain values; every byte buffer is a copy that the value owns, so nothing read keeps
// pointers into the document's memory.
// Depends on document/ds_string.h. No threading concerns (plain values).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/ds_string.h"

namespace document {

// Wire form: int32 x, then int32 y.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// One embedded file. Wire form: int32 resource id, string module, blob data, string file name.
struct FileRecord {
    std::int32_t resource_id = 0;  // id inside `module`; 0 for a file that is not a module resource
    ds_string module;              // resource module's file name, e.g. the authoring tool's; may be empty
    std::vector<std::byte> data;   // the file's bytes; empty when none are embedded
    ds_string file_name;           // path or name as the authoring tool stored it; may be empty
    friend bool operator==(const FileRecord&, const FileRecord&) = default;
};

// Wire form: blob data, then string name.
struct NamedBlob {
    std::vector<std::byte> data;
    ds_string name;
    friend bool operator==(const NamedBlob&, const NamedBlob&) = default;
};

}  // namespace document
