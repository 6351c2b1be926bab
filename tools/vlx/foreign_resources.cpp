/*
 * Copies resources that a document refers to by module key into the document's own resource
 * manager. For each used key without bytes of its own, the sources are asked for the resource, and
 * what they return is stored under the same key, so the fields that name it need no change.
 * Pictures may turn out to be archives of several frames and are then stored with their frame
 * times.
 */
#include "foreign_resources.h"

#include <vector>

#include "platform/resources.h"
#include "resources/doc_res_manager.h"
#include "resources/picture_loader.h"
#include "resources/resource_sources.h"

namespace vlx {
namespace {

// The resource id is the low half of the stamp: 0x100000065 gives 0x65. The bytes are copied, so
// the record doesn't depend on the span's owner.
document::FileRecord module_record(const params::FileKey& key, std::span<const std::byte> bytes)
{
    document::FileRecord record;
    record.module = key.name;
    record.resource_id = static_cast<std::int32_t>(key.stamp & 0xFFFFFFFF);
    record.data.assign(bytes.begin(), bytes.end());
    return record;
}

// A key may be listed with records that hold no data; these count as not carried, so the resource
// is still fetched.
bool carries_bytes(const DS_DocResManager& manager, const params::FileKey& key)
{
    auto it = manager.raw_files().find(key);
    if (it == manager.raw_files().end()) return false;
    for (const auto& record : it->second) {
        if (!record.data.empty()) return true;
    }
    return false;
}

}  // namespace

void take_in_foreign_resources(DS_DocResManager& manager, const std::map<params::FileKey, params::KeyKind>& used,
                               resources::ResourceSources& sources)
{
    for (const auto& [key, kind] : used) {
        if (carries_bytes(manager, key)) continue;
        const auto id = static_cast<std::uint32_t>(key.stamp & 0xFFFFFFFF);
        const bool effect = kind == params::KeyKind::Effect;
        const auto bytes = sources.foreign(key.name, effect ? platform::resource_types::rcdata : platform::resource_types::dds, id);
        // Nothing found leaves the key as it was, without an error.
        if (bytes.empty()) continue;
        if (kind != params::KeyKind::Picture) {
            manager.add_other_entry(key, {module_record(key, bytes)});
            continue;
        }
        // A picture key's resource is a picture, or the archive of an animated one.
        std::vector<float> times;
        std::vector<document::FileRecord> frames;
        // An empty problem text means the bytes are a picture. Otherwise they are tried as an
        // archive, and bytes that are neither are left out.
        if (resources::picture_problem(bytes).empty()) {
            manager.add_image_entry(key, {module_record(key, bytes)});
        } else if (DS_DocResManager::read_picture_archive(bytes, times, frames)) {
            manager.add_image_entry(key, std::move(frames));
            manager.set_frame_times(key, std::move(times));
        }
    }
}

}  // namespace vlx
