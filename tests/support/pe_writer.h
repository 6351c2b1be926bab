// support/pe_writer.h: small Windows PE files (PE32 or PE32+) holding resources, made by the
// tests themselves: one ".rsrc" section with a three-level resource directory (type, entry,
// one language). Types and entries are numbers or names. The offsets of a few directory
// fields are returned so that tests can damage the file on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct PeFile {
    std::vector<std::byte> bytes;
    std::size_t resource_data_directory = 0;  // the optional header's (RVA, size) of the resources
    std::size_t root_directory = 0;           // file offset of the root resource directory
    std::size_t first_language_entry = 0;     // file offset of the first language entry
    std::size_t first_data_entry = 0;         // file offset of the first data entry
};

class PeWriter {
public:
    // A resource under a named type ("DDS") or a numbered one (10, RT_RCDATA); the entry is
    // numbered, or named when `entry_name` is given.
    PeWriter& add(std::string_view type, std::uint32_t id, std::span<const std::byte> bytes);
    PeWriter& add(std::uint32_t type, std::uint32_t id, std::span<const std::byte> bytes);
    PeWriter& add_named(std::string_view type, std::string_view entry_name, std::span<const std::byte> bytes);

    [[nodiscard]] PeFile finish(bool pe32_plus = false) const;

private:
    struct Entry {
        std::u16string type_name;  // empty: numbered by type_id
        std::uint32_t type_id = 0;
        std::u16string entry_name;
        std::uint32_t entry_id = 0;
        std::vector<std::byte> bytes;
    };
    std::vector<Entry> entries_;
};

// Bytes of a string, for resources in tests.
std::vector<std::byte> bytes_of(std::string_view text);

}  // namespace test_support
