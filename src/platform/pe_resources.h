// platform/pe_resources.h: the resources of a Windows program file (PE32 or PE32+), read as
// bytes.
//
// What it does: finds the resource directory through the section headers and lists every
// resource by type and entry (each a number or a UTF-16 name), taking the first language of
// each; the bytes of a resource are a span of the file. Windows savers carry their scene
// document and their pictures, meshes and effects this way.
// What it does not do: load, relocate or run anything, or read other parts of the program.
// Every offset, RVA and size is checked against the file before it is used; the directory is
// at most three levels deep, a directory is never visited twice, and an entry count must fit
// in the resource section, so a hostile file ends with a reason, never a crash or a hang.
// Depends on the standard library. Threading: plain values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A resource type or entry as the directory names it: a number, or a name.
struct PeName {
    std::uint32_t id = 0;  // when `name` is empty
    std::u16string name;

    [[nodiscard]] static PeName number(std::uint32_t id) { return {id, {}}; }
    [[nodiscard]] static PeName text(std::string_view ascii);
    // Names compare as Windows compares them: ASCII letters without regard to case.
    [[nodiscard]] bool matches(const PeName& other) const;
    // "10", or the name (non-ASCII characters as '?'), for messages and file names.
    [[nodiscard]] std::string describe() const;
};

inline constexpr std::uint32_t pe_rt_rcdata = 10;  // RT_RCDATA

// One resource: its names and where its bytes sit in the file.
struct PeResource {
    PeName type;
    PeName name;
    std::uint32_t offset = 0;  // from the start of the file
    std::uint32_t size = 0;
};

// True when `file` starts with the MZ header and its PE signature is where the header says.
[[nodiscard]] bool looks_like_pe(std::span<const std::byte> file);

// A parsed view of a PE file's resources; the caller keeps the file's bytes alive.
class PeResources {
public:
    // Parses `file`; on failure returns nothing and says why in `error` (when given). A file
    // without a resource directory parses to no resources.
    [[nodiscard]] static std::optional<PeResources> parse(std::span<const std::byte> file, std::string* error = nullptr);

    // The bytes of the first resource of that type and entry; empty when there is none.
    [[nodiscard]] std::span<const std::byte> find(const PeName& type, const PeName& name) const;
    [[nodiscard]] std::span<const std::byte> bytes(const PeResource& resource) const;

    [[nodiscard]] const std::vector<PeResource>& resources() const { return resources_; }
    [[nodiscard]] bool pe32_plus() const { return pe32_plus_; }

private:
    std::span<const std::byte> file_;
    std::vector<PeResource> resources_;  // in directory order
    bool pe32_plus_ = false;
};

}  // namespace platform
