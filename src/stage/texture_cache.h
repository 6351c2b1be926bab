// stage/texture_cache.h: textures already made for one resource manager, and how a file
// record becomes a texture.
//
// What it does: applies the rules by which a picture file record turns into a texture (bytes
// in the record, a path on disk, or a resource of a module) and remembers what it made in four
// tables: by path, by (loaded module, id), by (module name, id) and by id of the program's own
// resources. Modules are resource archives in a file of the module's name beside the program
// (the authoring tool's "common_res.dll" in practice); most machines have none, and then the
// document's copies and the program's own resources answer.
// What it does not do: share anything between managers (a manager's textures belong to the
// device of its unit), or keep pictures the document embeds (those are made fresh).
// Depends on document/stream_values.h, platform/resources.h, stage/picture_loader.h.
// Threading: the render thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "document/stream_values.h"
#include "platform/resources.h"

namespace gfx {
class Device;
class Texture;
}  // namespace gfx

// What every texture lookup yields.
struct TextureRecord {
    std::shared_ptr<gfx::Texture> texture;  // null when the picture could not be made
    std::uint32_t width = 0;                // of the source picture, not the texture
    std::uint32_t height = 0;
    float aspect = 1.0f;                    // height / width
};

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // A texture for `record` on `device` (null device: records the size only when it can).
    TextureRecord create_from_record(gfx::Device* device, const document::FileRecord& record);
    // Picture "DDS"/id of the program's own resources with a full mip chain.
    TextureRecord program_texture(gfx::Device* device, std::uint32_t resource_id);

    // The bytes of resource (type, id) of the module, or of the program when the module cannot
    // be found; empty when neither has it.
    std::span<const std::byte> module_or_program_resource(const ds_string& module, std::string_view type, std::uint32_t id);

private:
    struct Module {
        std::vector<std::byte> bytes;
        platform::ResourceArchive archive;
    };
    // The module file of that name, loaded once; null when there is none.
    const Module* module(const ds_string& name);

    std::map<ds_string, TextureRecord> by_path_;
    std::map<std::pair<const Module*, std::int32_t>, TextureRecord> by_module_;
    std::map<std::pair<ds_string, std::int32_t>, TextureRecord> by_module_name_;
    std::map<std::uint32_t, TextureRecord> by_program_id_;
    std::map<ds_string, std::unique_ptr<Module>> modules_;  // loaded modules by name
    std::map<ds_string, bool> missing_modules_;              // names looked for and not found
};
