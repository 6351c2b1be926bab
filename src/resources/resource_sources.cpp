/*
 * Finds the bytes of a resource by trying a named module file, then the saver's resources, then
 * the program's own. module() looks through the folders once per name and remembers the outcome,
 * found or not. for_module() puts that module's answer ahead of what own() gives, while foreign()
 * stops at the saver.
 */
#include "resources/resource_sources.h"

#include <algorithm>
#include <system_error>

#include "core/diagnostics.h"
#include "platform/file_io.h"

namespace resources {
namespace {

// A module name from a document must name a file in a folder, nothing else.
bool plain_file_name(const std::string& name)
{
    // Both separators are refused, so "..\x.dll" fails as "../x.dll" does. An embedded null is
    // refused because system calls would end the path there.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool same_name_ignoring_case(std::string_view a, std::string_view b)
{
    // Folds ASCII letters only: "ART.DLL" matches "art.dll", but other bytes, such as those of
    // accented letters in UTF-8, must be equal.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The entry of `folder` named `name` in any case (Windows file names ignore it); the exact
// name wins when both exist.
std::optional<std::filesystem::path> find_in_folder(const std::filesystem::path& folder, const std::string& name)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(folder / name, ec)) return folder / name;
    std::filesystem::directory_iterator it(folder, ec);
    // A folder that cannot be opened or read further ends the search as not found instead of
    // throwing.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (same_name_ignoring_case(it->path().filename().string(), name)) return it->path();
    }
    return std::nullopt;
}

}  // namespace

void ResourceCandidates::add(std::span<const std::byte> bytes)
{
    // A resource that was not found arrives as an empty span and takes no place. The limit of
    // three fits the longest list, for_module()'s: one from the module and up to two from own().
    if (!bytes.empty() && count_ < std::size(items_)) items_[count_++] = bytes;
}

ResourceSources::ResourceSources(const platform::ResourceModule& own, std::shared_ptr<const platform::ResourceModule> saver,
                                 std::vector<std::filesystem::path> module_folders)
    : own_(own), saver_(std::move(saver)), module_folders_(std::move(module_folders))
{
}

std::filesystem::path ResourceSources::program_folder()
{
    std::error_code ec;
    // On Linux this link names the running executable, whatever the working directory is.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : self.parent_path();
}

std::shared_ptr<ResourceSources> ResourceSources::program_only()
{
    std::vector<std::filesystem::path> folders;
    // An empty folder is left out, since joining a name to it would search the working directory.
    if (auto folder = program_folder(); !folder.empty()) folders.push_back(std::move(folder));
    return std::make_shared<ResourceSources>(platform::program_resources(), nullptr, std::move(folders));
}

const platform::ResourceModule* ResourceSources::module(const ds_string& name)
{
    // The empty entry goes in before the search, so each failing return below leaves "not found"
    // behind and later calls do not touch the disk. Map nodes do not move, so a returned pointer
    // stays good as other names are added.
    auto [it, inserted] = modules_.try_emplace(name);
    if (!inserted) return it->second ? &*it->second : nullptr;
    const std::string file = document::to_utf8(name);
    if (!plain_file_name(file)) return nullptr;
    for (const auto& folder : module_folders_) {
        const auto path = find_in_folder(folder, file);
        if (!path) continue;
        try {
            it->second.emplace(platform::ModuleFile::open(*path));
            return &*it->second;
        } catch (const platform::FileError& e) {
            // A module that cannot be used counts as not found: the program's own answer.
            core::report_media_problem("module " + file, e.what());
        }
    }
    return nullptr;
}

ResourceCandidates ResourceSources::own(std::string_view type, std::uint32_t id) const
{
    ResourceCandidates c;
    if (saver_) c.add(saver_->find(type, id));
    c.add(own_.find(type, id));
    return c;
}

ResourceCandidates ResourceSources::for_module(const ds_string& name, std::string_view type, std::uint32_t id)
{
    ResourceCandidates c;
    if (const platform::ResourceModule* m = module(name)) c.add(m->find(type, id));
    // Added even when the module was found, so a caller can fall back if the module lacks the
    // resource or its bytes prove unusable.
    for (const auto& bytes : own(type, id)) c.add(bytes);
    return c;
}

std::span<const std::byte> ResourceSources::foreign(const ds_string& name, std::string_view type, std::uint32_t id)
{
    if (const platform::ResourceModule* m = module(name)) {
        // A module without this resource does not end the search; the saver is still asked.
        if (auto bytes = m->find(type, id); !bytes.empty()) return bytes;
    }
    return saver_ ? saver_->find(type, id) : std::span<const std::byte>{};
}

}  // namespace resources
