// platform/module_file.h: the resources of one file, read once: a Windows program or library
// (a saver, or the authoring tool's resource module) or our own resource archive.
//
// What it does: reads the file whole with the platform's limits, recognises a PE file by its
// MZ and PE signatures (never by its name) and otherwise expects our archive format, and
// answers lookups from the bytes it holds. In a PE file, "RCDATA" is the numbered type
// RT_RCDATA and every other type is looked up by name, without regard to case.
// Depends on platform/file_io.h, platform/pe_resources.h, platform/resources.h.
// Threading: read-only once made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pe_resources.h"
#include "platform/resource_module.h"
#include "platform/resources.h"

namespace platform {

class ModuleFile final : public ResourceModule {
public:
    // Reads and parses the file at `path`. Throws FileError naming the file and saying why it
    // cannot be used (unreadable, not a resource file, a damaged resource directory).
    [[nodiscard]] static ModuleFile open(const std::filesystem::path& path);
    // Parses bytes already read; `name` is how messages name them (a quoted path in practice).
    [[nodiscard]] static ModuleFile parse(std::vector<std::byte> bytes, const std::string& name);

    ModuleFile(ModuleFile&&) noexcept;
    ModuleFile& operator=(ModuleFile&&) noexcept;
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;
    ~ModuleFile() override;

    [[nodiscard]] std::span<const std::byte> find(std::string_view type, std::uint32_t id) const override;

    // The parsed PE directory, or null for one of our archives.
    [[nodiscard]] const PeResources* pe() const { return pe_ ? &*pe_ : nullptr; }

private:
    ModuleFile() = default;

    std::vector<std::byte> bytes_;  // the parsed views below point into these
    std::optional<PeResources> pe_;
    std::optional<ResourceArchive> archive_;
};

// The largest module file we read: 512 MiB.
inline constexpr std::uint64_t max_module_bytes = std::uint64_t{512} << 20;

}  // namespace platform
