// resources/resource_sources.h: where a document's module keys and built-in pictures are answered
// from, in order.
//
// What it does: holds the three kinds of resource module a document plays against and gives
// the order the module-key rules fix:
//   - a module file of the key's module name, found in the module folders (the saver's or the
//     document's folder first, then the program's), matched without regard to case and read
//     once: when it is found, its resource serves the key;
//   - otherwise the program's own resources, which while a Windows saver plays are first the
//     saver file's resources and then ours, ours standing in for anything the saver lacks or
//     that cannot be used.
// Callers try the candidates in order and take the first they can make something of.
// What it does not do: decode anything, or look at the document's own copies (the resource
// manager does that first, for pictures).
// Depends on platform/module_file.h, platform/resources.h, document/stream_values.h.
// Threading: the render thread only; one object may serve every monitor's manager.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/stream_values.h"
#include "platform/module_file.h"
#include "platform/resources.h"

namespace resources {

// Up to three byte spans, best first; empty ones are left out.
class ResourceCandidates {
public:
    void add(std::span<const std::byte> bytes);
    [[nodiscard]] const std::span<const std::byte>* begin() const { return items_; }
    [[nodiscard]] const std::span<const std::byte>* end() const { return items_ + count_; }
    [[nodiscard]] bool empty() const { return count_ == 0; }

private:
    std::span<const std::byte> items_[3];
    std::size_t count_ = 0;
};

class ResourceSources {
public:
    // `own` is the program's own resources and must outlive the object; `saver` is the played
    // saver file's resources, or null; module files are looked for in `module_folders`, in order.
    ResourceSources(const platform::ResourceModule& own, std::shared_ptr<const platform::ResourceModule> saver,
                    std::vector<std::filesystem::path> module_folders);

    // The program's own resources, with modules looked for beside the program.
    [[nodiscard]] static std::shared_ptr<ResourceSources> program_only();
    // The folder of the running program; empty when it cannot be told.
    [[nodiscard]] static std::filesystem::path program_folder();

    // The module file named `name`, read once; null when no folder has a usable one.
    const platform::ResourceModule* module(const ds_string& name);

    // Resource (type, id) of the program's own: the saver's, then ours.
    [[nodiscard]] ResourceCandidates own(std::string_view type, std::uint32_t id) const;
    // Resource (type, id) for a key of module `name`: the module file's when it is found,
    // then the program's own.
    [[nodiscard]] ResourceCandidates for_module(const ds_string& name, std::string_view type, std::uint32_t id);

    // Resource (type, id) for a key of module `name` from the module file or the saver, never
    // ours: what a document must carry to play the same without them. Empty when neither has it.
    [[nodiscard]] std::span<const std::byte> foreign(const ds_string& name, std::string_view type, std::uint32_t id);

    // True the first time it is asked about `what`: a fallback is reported once per run.
    bool first_report(const std::string& what) { return reported_.insert(what).second; }

private:
    const platform::ResourceModule& own_;
    std::shared_ptr<const platform::ResourceModule> saver_;
    std::vector<std::filesystem::path> module_folders_;
    std::map<ds_string, std::optional<platform::ModuleFile>> modules_;  // by name; empty: not found
    std::set<std::string> reported_;
};

}  // namespace resources
