// resources/texture_cache.h: textures already made for one resource manager, and how a file
// record becomes a texture.
//
// What it does: applies the rules by which a picture file record turns into a texture (bytes
// in the record, a path on disk, or a resource of a module) and remembers what it made in four
// tables: by path, by (loaded module, id), by (module name, id) and by id of the program's own
// resources. Modules and the program's own resources come from the manager's resource sources
// (resources/resource_sources.h); most machines have no module file, and then the document's
// copies and the program's own resources (a played saver's, then ours) answer.
// Pictures made from bytes that stay put (the manager's own copies of the document's files,
// module files, the program's resources) are handed to the picture residency
// (resources/picture_residency.h), which lets them go of their pixels while no slide shows them.
// The program's own pictures asked for by id are kept only while a layer holds them.
// What it does not do: share anything between managers (a manager's textures belong to the
// device of its unit), or keep pictures the document embeds (those are made fresh).
// Depends on document/stream_values.h, stage/resource_sources.h, stage/picture_loader.h,
// resources/picture_residency.h.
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
#include "resources/picture_loader.h"
#include "resources/resource_sources.h"

namespace resources {
class PictureResidency;
}

namespace gfx {
class Device;
class Texture;
}  // namespace gfx

// What every texture lookup yields.
struct TextureRecord {
    std::shared_ptr<gfx::Texture> texture;  // null when the picture could not be made
    std::uint32_t width = 0;                // of the source picture, not the texture
    std::uint32_t height = 0;
    float aspect = 1.0f;  // height / width
};

class TextureCache {
public:
    // `sources` answers module keys and the program's own pictures; never null. `residency`
    // (which must outlive the cache) tracks the pictures whose bytes stay put.
    TextureCache(std::shared_ptr<resources::ResourceSources> sources, resources::PictureResidency& residency);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // A texture for `record` on `device` (null device: records the size only when it can).
    // `record_stays` says the record's bytes outlive the texture unchanged (the manager's own
    // copies): only then can its picture be let go of and made again from them.
    TextureRecord create_from_record(gfx::Device* device, const document::FileRecord& record, bool record_stays = false);
    // Picture "DDS"/id of the program's own resources with a full mip chain. Layers derive
    // textures of their own from these while their slide is shown; the cache shares one while
    // someone holds it and does not keep it beyond that.
    TextureRecord program_texture(gfx::Device* device, std::uint32_t resource_id);

    [[nodiscard]] resources::ResourceSources& sources() const { return *sources_; }

private:
    // load_picture, with the picture handed to the residency when its bytes stay put.
    resources::LoadedPicture load(gfx::Device* device, std::span<const std::byte> bytes, bool bytes_stay);

    std::shared_ptr<resources::ResourceSources> sources_;
    resources::PictureResidency& residency_;
    std::map<ds_string, TextureRecord> by_path_;
    std::map<std::pair<const platform::ResourceModule*, std::int32_t>, TextureRecord> by_module_;
    std::map<std::pair<ds_string, std::int32_t>, TextureRecord> by_module_name_;
    struct HeldElsewhere {
        std::weak_ptr<gfx::Texture> texture;
        TextureRecord sizes;  // without the texture
    };
    std::map<std::uint32_t, HeldElsewhere> by_program_id_;
};
