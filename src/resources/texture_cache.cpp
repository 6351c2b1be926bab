#include "resources/texture_cache.h"

#include "resources/picture_residency.h"

namespace {

TextureRecord record_of(const resources::LoadedPicture& picture)
{
    TextureRecord r;
    r.texture = picture.texture;
    r.width = picture.width;
    r.height = picture.height;
    r.aspect = picture.width != 0 ? static_cast<float>(picture.height) / static_cast<float>(picture.width) : 1.0f;
    return r;
}

// The first of `candidates` that makes a texture with `load`; the last one tried when none does.
template <class Load>
resources::LoadedPicture first_picture(gfx::Device* device, const resources::ResourceCandidates& candidates, Load load)
{
    resources::LoadedPicture picture;
    for (const auto& bytes : candidates) {
        picture = load(bytes);
        if (picture.texture || (device == nullptr && picture.width != 0)) break;
    }
    return picture;
}

}  // namespace

TextureCache::TextureCache(std::shared_ptr<resources::ResourceSources> sources, resources::PictureResidency& residency)
    : sources_(std::move(sources)), residency_(residency)
{
}
TextureCache::~TextureCache() = default;

resources::LoadedPicture TextureCache::load(gfx::Device* device, std::span<const std::byte> bytes, bool bytes_stay)
{
    resources::LoadedPicture picture = resources::load_picture(device, bytes);
    if (bytes_stay) residency_.track(picture.texture, bytes);
    return picture;
}

TextureRecord TextureCache::create_from_record(gfx::Device* device, const document::FileRecord& record, bool record_stays)
{
    // A record that carries its own picture is made fresh (not cached), unless it is the
    // document's copy of a module resource, which the module tables below share. Keying such
    // a record by its name would let unnamed pictures take each other's textures.
    if (!record.data.empty() && (!record.file_name.empty() || record.module.empty()))
        return record_of(load(device, record.data, record_stays));
    if (!record.file_name.empty()) {
        if (auto it = by_path_.find(record.file_name); it != by_path_.end()) return it->second;
        TextureRecord made = record_of(resources::load_picture_file(device, document::to_utf8(record.file_name)));
        if (device != nullptr) by_path_[record.file_name] = made;
        return made;
    }
    const std::int32_t id = record.resource_id;
    const auto dds = platform::resource_types::dds;
    if (const platform::ResourceModule* m = sources_->module(record.module)) {
        const auto key = std::make_pair(m, id);
        if (auto it = by_module_.find(key); it != by_module_.end()) return it->second;
        resources::LoadedPicture picture = load(device, m->find(dds, static_cast<std::uint32_t>(id)), true);
        if (!picture.texture) picture = load(device, record.data, record_stays);
        TextureRecord made = record_of(picture);
        if (device != nullptr) by_module_[key] = made;
        return made;
    }
    const auto key = std::make_pair(record.module, id);
    if (auto it = by_module_name_.find(key); it != by_module_name_.end()) return it->second;
    resources::LoadedPicture picture = load(device, record.data, record_stays);
    // Without the module, the program's own resources answer its keys.
    if (!picture.texture)
        picture = first_picture(device, sources_->own(dds, static_cast<std::uint32_t>(id)),
                                [&](std::span<const std::byte> bytes) { return load(device, bytes, true); });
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
    if (auto it = by_program_id_.find(resource_id); it != by_program_id_.end()) {
        if (std::shared_ptr<gfx::Texture> held = it->second.texture.lock()) {
            TextureRecord record = it->second.sizes;
            record.texture = std::move(held);
            return record;
        }
    }
    const resources::ResourceCandidates candidates = sources_->own(platform::resource_types::dds, resource_id);
    TextureRecord made =
        candidates.empty() ? TextureRecord{} : record_of(first_picture(device, candidates, [&](std::span<const std::byte> bytes) {
            return resources::load_picture(device, bytes, resources::MipChain::Full);
        }));
    if (device != nullptr && made.texture) {
        HeldElsewhere& entry = by_program_id_[resource_id];
        entry.texture = made.texture;
        entry.sizes = made;
        entry.sizes.texture.reset();
    }
    return made;
}
