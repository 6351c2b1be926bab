// platform/resources.h: the program's own resources (pictures, the embedded document, strings).
//
// What it does: reads and writes our resource archive, a small indexed file of entries keyed by
// a type name and a numeric id ("DDS"/107 is the embedded document, "DDS"/2 the noise picture,
// "STRING"/n the string table). The program carries one archive linked in at build time; a copy
// of the program may carry a second one appended to its file (that is how `vlx pack` makes a
// saver with another document), whose entries take precedence over the built-in ones.
// What it does not do: decode pictures or documents; it hands out bytes only.
// Depends on: the standard library. The built-in archive comes from the `vistaloom_embedded_resources`
// object library; a program linked without it simply has no built-in resources.
// Threading: the archive classes are plain values. `program_resources()` is built once, on first
// use, and is read-only afterwards, so any thread may read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resource_module.h"

namespace platform {

// One entry of an archive: its key and where its bytes sit inside the archive.
struct ResourceEntry {
    std::string type;  // 1 to 32 printable ASCII characters, compared exactly
    std::uint32_t id = 0;
    std::uint32_t offset = 0;  // bytes from the start of the archive
    std::uint32_t size = 0;    // bytes
};

// A parsed view of archive bytes that the caller keeps alive.
//
// Layout (little-endian): magic "VLXRSRC1", uint32 entry count, then per entry a uint8 type
// length, the type's characters, uint32 id, uint32 offset, uint32 size; then the data. Every
// offset and size is checked against the archive's length when it is parsed.
class ResourceArchive {
public:
    ResourceArchive() = default;

    // Parses `bytes`; on failure returns nothing and says why in `error` (when given).
    [[nodiscard]] static std::optional<ResourceArchive> parse(std::span<const std::byte> bytes, std::string* error = nullptr);

    // The bytes of the entry (type, id), or an empty span when there is none.
    [[nodiscard]] std::span<const std::byte> find(std::string_view type, std::uint32_t id) const;
    [[nodiscard]] bool contains(std::string_view type, std::uint32_t id) const;

    [[nodiscard]] const std::vector<ResourceEntry>& entries() const { return entries_; }
    [[nodiscard]] std::span<const std::byte> bytes() const { return bytes_; }

private:
    std::span<const std::byte> bytes_;
    std::vector<ResourceEntry> entries_;  // sorted by (type, id)
};

// Builds archive bytes. Adding a key twice keeps the last bytes.
class ResourceArchiveWriter {
public:
    // Throws std::invalid_argument for a type that the reader would refuse.
    void add(std::string_view type, std::uint32_t id, std::span<const std::byte> bytes);
    // Throws std::length_error when the archive would pass 4 GiB.
    [[nodiscard]] std::vector<std::byte> finish() const;

private:
    struct Pending {
        std::string type;
        std::uint32_t id;
        std::vector<std::byte> bytes;
    };
    std::vector<Pending> pending_;
};

// The trailer that marks an archive appended to an executable: the archive, then its size as
// uint64, then these eight characters. It is the last thing in the file.
inline constexpr std::string_view appended_archive_magic = "VLXRTAIL";
inline constexpr std::size_t appended_trailer_size = 16;

// Bytes of the file at `path` without any appended archive (the executable as it was linked).
// Throws std::runtime_error with the path when the file cannot be read.
[[nodiscard]] std::vector<std::byte> read_file_without_appended_archive(const std::filesystem::path& path);

// Writes `program` (a whole executable) followed by `archive` and the trailer to `out`, and
// makes the result executable. Throws std::runtime_error when it cannot be written.
void write_program_with_archive(const std::filesystem::path& out, std::span<const std::byte> program, std::span<const std::byte> archive);

// The archive appended to the file at `path`, if the file ends with a trailer. Returns the
// archive's bytes; `error` says why a present but damaged archive was refused.
[[nodiscard]] std::optional<std::vector<std::byte>> read_appended_archive(const std::filesystem::path& path, std::string* error = nullptr);

// The resources a program sees: an appended archive first, then the built-in one.
class ProgramResources final : public ResourceModule {
public:
    // `built_in` must outlive the object (it is the linked-in archive in practice). `appended`
    // is owned. Either may be empty.
    ProgramResources(std::span<const std::byte> built_in, std::vector<std::byte> appended);

    ProgramResources(const ProgramResources&) = delete;
    ProgramResources& operator=(const ProgramResources&) = delete;

    [[nodiscard]] std::span<const std::byte> find(std::string_view type, std::uint32_t id) const override;
    // Entry "STRING"/id as text; empty when absent.
    [[nodiscard]] std::string string(std::uint32_t id) const;

    // Set when an archive was given but refused (damaged); the built-in one answers instead.
    [[nodiscard]] const std::string& problem() const { return problem_; }

private:
    std::vector<std::byte> appended_bytes_;
    std::optional<ResourceArchive> appended_;
    std::optional<ResourceArchive> built_in_;
    std::string problem_;
};

// The linked-in archive's bytes; empty in a program built without them.
[[nodiscard]] std::span<const std::byte> built_in_resource_archive();

// The running program's resources (the appended archive of /proc/self/exe, then the linked-in
// one). Built on first use. A damaged appended archive is reported once on standard error.
[[nodiscard]] const ProgramResources& program_resources();

// Resource type names the program uses.
namespace resource_types {
inline constexpr std::string_view dds = "DDS";        // pictures, meshes, the document, module archives
inline constexpr std::string_view rcdata = "RCDATA";  // effects
inline constexpr std::string_view string = "STRING";  // string table, UTF-8
}  // namespace resource_types

}  // namespace platform
