/*
 * Turns picture records into textures and keeps the results in maps, so a repeated request for the
 * same key gets the earlier record back without another load. A record is answered from its own
 * bytes, its path, the module file beside the executable, or, when that module cannot be loaded,
 * from the record's copy and then the program's resources. The module loader serves both this path
 * and the raw resource lookup, and it remembers names that failed. Results are stored only when a
 * device was given, so a request without one leaves no entry for a later request to pick up.
 */
#include "stage/texture_cache.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "stage/picture_loader.h"

namespace {

// Limit of 512 MiB, because a module is read into memory whole; a file of exactly this size is
// still accepted.
constexpr std::uintmax_t max_module_bytes = 512u << 20;

TextureRecord record_of(const stage::LoadedPicture& picture)
{
    TextureRecord r;
    r.texture = picture.texture;
    r.width = picture.width;
    r.height = picture.height;
    // Height over width, so 800 by 600 gives 0.75; a width of 0 would divide by zero and yields 1
    // instead.
    r.aspect = picture.width != 0 ? static_cast<float>(picture.height) / static_cast<float>(picture.width) : 1.0f;
    return r;
}

// A module name from a document must name a file beside the program, nothing else.
bool plain_file_name(const std::string& name)
{
    // The name is joined to the program's directory, and joining an absolute path would replace
    // that directory, so both kinds of separator are refused.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

TextureCache::TextureCache() = default;
TextureCache::~TextureCache() = default;

const TextureCache::Module* TextureCache::module(const ds_string& name)
{
    if (auto it = modules_.find(name); it != modules_.end()) return it->second.get();
    if (missing_modules_.count(name) != 0) return nullptr;
    // Marked missing before the attempt, so each early return below leaves the mark and the disk
    // is not searched again; success erases it.
    missing_modules_[name] = true;

    const std::string file = document::to_utf8(name);
    if (!plain_file_name(file)) return nullptr;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return nullptr;
    const auto path = self.parent_path() / file;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > max_module_bytes || ec) return nullptr;

    auto loaded = std::make_unique<Module>();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    loaded->bytes.resize(chars.size());
    std::copy(chars.begin(), chars.end(), reinterpret_cast<char*>(loaded->bytes.data()));
    auto archive = platform::ResourceArchive::parse(loaded->bytes);
    if (!archive) return nullptr;
    loaded->archive = std::move(*archive);
    missing_modules_.erase(name);
    // The raw pointer is taken before the move empties `loaded`. It stays valid because the map
    // holds the heap object and nothing here erases it, which also lets by_module_ use it as a
    // key.
    const Module* result = loaded.get();
    modules_[name] = std::move(loaded);
    return result;
}

std::span<const std::byte> TextureCache::module_or_program_resource(const ds_string& module_name, std::string_view type, std::uint32_t id)
{
    // A loaded module's answer is final: if it lacks the resource, the program's resources are not
    // asked.
    if (const Module* m = module(module_name)) return m->archive.find(type, id);
    return platform::program_resources().find(type, id);
}

TextureRecord TextureCache::create_from_record(gfx::Device* device, const document::FileRecord& record)
{
    // A record that carries its own picture is made fresh (not cached), unless it is the
    // document's copy of a module resource, which the module tables below share. Keying such
    // a record by its name would let unnamed pictures take each other's textures.
    if (!record.data.empty() && (!record.file_name.empty() || record.module.empty())) return record_of(stage::load_picture(device, record.data));
    if (!record.file_name.empty()) {
        if (auto it = by_path_.find(record.file_name); it != by_path_.end()) return it->second;
        TextureRecord made = record_of(stage::load_picture_file(device, document::to_utf8(record.file_name)));
        if (device != nullptr) by_path_[record.file_name] = made;
        return made;
    }
    const std::int32_t id = record.resource_id;
    if (const Module* m = module(record.module)) {
        const auto key = std::make_pair(m, id);
        if (auto it = by_module_.find(key); it != by_module_.end()) return it->second;
        stage::LoadedPicture picture = stage::load_picture(device, m->archive.find(platform::resource_types::dds, static_cast<std::uint32_t>(id)));
        // The module's picture comes first; the record's copy is tried only when that gives no
        // texture.
        if (!picture.texture) picture = stage::load_picture(device, record.data);
        TextureRecord made = record_of(picture);
        if (device != nullptr) by_module_[key] = made;
        return made;
    }
    const auto key = std::make_pair(record.module, id);
    if (auto it = by_module_name_.find(key); it != by_module_name_.end()) return it->second;
    stage::LoadedPicture picture = stage::load_picture(device, record.data);
    // Without the module, the program's own resources answer its keys.
    if (!picture.texture) picture = stage::load_picture(device, platform::program_resources().find(platform::resource_types::dds, static_cast<std::uint32_t>(id)));
    if (!picture.texture) {
        // The size reported for a module picture that could not be made.
        picture.width = 800;
        picture.height = 600;
    }
    TextureRecord made = record_of(picture);
    if (device != nullptr) by_module_name_[key] = made;
    return made;
}

TextureRecord TextureCache::program_texture(gfx::Device* device, std::uint32_t resource_id)
{
    if (auto it = by_program_id_.find(resource_id); it != by_program_id_.end()) return it->second;
    const auto bytes = platform::program_resources().find(platform::resource_types::dds, resource_id);
    // A missing resource gives the default record (no texture, size 0, aspect 1).
    TextureRecord made = bytes.empty() ? TextureRecord{} : record_of(stage::load_picture(device, bytes, stage::MipChain::Full));
    if (device != nullptr) by_program_id_[resource_id] = made;
    return made;
}
