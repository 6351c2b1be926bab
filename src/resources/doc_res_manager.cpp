/*
 * Keeps a document's files in tables by key and turns them into textures, effects and meshes.
 * Pictures are made while the record is read or when they are added; effects and meshes wait for a
 * first request and go through made_once. The file bytes go into raw_files_ or painted_images_
 * before long-lived textures are made from them, because the residency goes on using those bytes.
 * The marks in image_keys_ tell pictures from other files, and write uses them to split raw_files_
 * into two lists again. The loading sources must be in place when a manager is constructed, since
 * they are taken only then.
 */
#include "resources/doc_res_manager.h"

#include "document/ds_iof_r.h"
#include "document/ds_string.h"
#include "gfx/device.h"
#include "media/effect.h"
#include "media/effect_binary_reader.h"
#include "media/mesh.h"
#include "document/record_writer.h"
#include "core/diagnostics.h"
#include "resources/current.h"
#include "resources/picture_loader.h"
#include "resources/resource_sources.h"

namespace {

// Smallest wire sizes of the list items, for the reader's count checks.
constexpr std::size_t min_string = 4;
// Comes to 4 + 4 + 4 + 4 = 16 bytes for a record whose strings are empty. These sizes must stay
// lower bounds: too large a value would make the count check refuse a valid list.
constexpr std::size_t min_file_record = 4 + min_string + 4 + min_string;
// An empty name (4), the 64-bit stamp (8) and an empty inner list (4): 16 bytes.
constexpr std::size_t min_key_entry = min_string + 8 + 4;
constexpr std::size_t min_painted_entry = min_string + min_string + 1 + 4 + min_string;

params::FileKey read_key(document::RecordReader& in)
{
    params::FileKey key;
    key.name = in.read_string();
    key.stamp = in.read_int64();
    return key;
}

std::vector<document::FileRecord> read_file_records(document::RecordReader& in)
{
    std::vector<document::FileRecord> records;
    in.read_list(min_file_record, [&] { records.push_back(in.read_file_record()); });
    return records;
}

void write_key(DS_IOF_Virtual& out, const params::FileKey& key)
{
    out.write_string(key.name);
    out.write_int64(key.stamp);
}

void write_file_records(DS_IOF_Virtual& out, const std::vector<document::FileRecord>& records)
{
    document::write_list(out, records, [&](const document::FileRecord& r) { out.write_file_record(r); });
}

}  // namespace

namespace {
gfx::Caps caps_of_current_device()
{
    const gfx::Device* device = resources::current_device();
    // Without a device the default caps stand in, so a manager can still be constructed, read and
    // written.
    return device != nullptr ? device->caps() : gfx::Caps{};
}
}  // namespace

// Members are built in declaration order, so residency_ exists before cache_ receives it. The
// sources are fixed here; a LoadingSourcesScope opened after construction has no effect on this
// manager.
DS_DocResManager::DS_DocResManager()
    : residency_(caps_of_current_device()),
      cache_(
          [] {
              auto sources = resources::loading_resource_sources();
              return sources ? sources : resources::ResourceSources::program_only();
          }(),
          residency_),
      device_(resources::current_device())
{
}

// Members are destroyed in reverse order: cache_ goes before the residency_ it was given, and
// residency_ before the tables whose bytes it reads.
DS_DocResManager::~DS_DocResManager() = default;

void DS_DocResManager::read(document::RecordReader& in, std::int32_t version)
{
    // Taken again, so the textures are made on the device selected at the time of reading, even if
    // another was current at construction.
    device_ = resources::current_device();
    version_read_ = version;

    // 1. Pictures and frame times. The image table is consumed here: its records live on as
    //    the raw files of their keys.
    std::map<params::FileKey, std::vector<document::FileRecord>> image_files;
    // The records wait in a local map because the frame times come next in the stream and
    // make_frames needs them. If a key is listed twice, the later records replace the earlier
    // ones.
    in.read_list(min_key_entry, [&] {
        params::FileKey key = read_key(in);
        image_files[std::move(key)] = read_file_records(in);
    });
    in.read_list(min_key_entry, [&] {
        params::FileKey key = read_key(in);
        std::vector<float> times;
        in.read_list(4, [&] { times.push_back(in.read_float()); });
        frame_times_[std::move(key)] = std::move(times);
    });
    // 2. Every picture becomes its frames, in key order.
    for (auto& [key, records] : image_files) {
        // The records move into the table first and the frames are made from there, so the bytes
        // handed on outlive this function. A map keeps the reference valid while other keys are
        // added.
        std::vector<document::FileRecord>& raw = raw_files_[key];
        raw = std::move(records);
        image_keys_[key] = true;
        make_frames(key, raw);
    }
    // 3. Effects and meshes: kept as files until first asked for.
    if (version != 1) {
        // A version 1 record ends after the frame times, so trying to read this list from one
        // would run into whatever follows.
        in.read_list(min_key_entry, [&] {
            params::FileKey key = read_key(in);
            std::vector<document::FileRecord> records = read_file_records(in);
            // The first entry wins here, unlike in the picture list: a key already held as a
            // picture keeps its files and its mark.
            if (raw_files_.try_emplace(key, std::move(records)).second) image_keys_[key] = false;
        });
    }
    // 4. Painted masks become textures now.
    if (version != 1 && version != 2) {
        // Only records after version 2 carry this list; versions 1 and 2 leave painted_images_ as
        // it was.
        in.read_list(min_painted_entry, [&] {
            const platform::Guid guid = in.read_guid();
            PaintedImage image;
            image.name = in.read_string();
            image.flag = in.read_bool();
            image.image = in.read_named_blob();
            add_painted_image(guid, std::move(image));
        });
    }
}

// Writes the current version whatever version was read, so a version 1 record comes back with the
// two later lists added, empty if there is nothing for them. The order of the four lists must
// match read.
void DS_DocResManager::write(DS_IOF_Virtual& out) const
{
    document::write_frame(out, u"DS_DocResManager", current_version);
    auto write_entries = [&](bool images) {
        std::size_t count = 0;
        // The count precedes the entries, so the keys are counted in a pass of their own with the
        // same test as the loop below. With three keys, two of them pictures, the first list says
        // 2 and the third says 1.
        for (const auto& [key, records] : raw_files_) count += is_image_key(key) == images ? 1 : 0;
        document::write_count(out, count);
        for (const auto& [key, records] : raw_files_) {
            if (is_image_key(key) != images) continue;
            write_key(out, key);
            write_file_records(out, records);
        }
    };
    write_entries(true);
    document::write_list(out, frame_times_, [&](const auto& entry) {
        write_key(out, entry.first);
        document::write_list(out, entry.second, [&](float t) { out.write_float(t); });
    });
    write_entries(false);
    document::write_list(out, painted_images_, [&](const auto& entry) {
        document::write_guid(out, entry.first);
        out.write_string(entry.second.name);
        out.write_bool(entry.second.flag);
        out.write_named_blob(entry.second.image);
    });
}

// Rebuilds the key's list from nothing, with one slot per record. A record that gives no texture
// leaves a null frame, so frame i still belongs to record i.
void DS_DocResManager::make_frames(const params::FileKey& key, const std::vector<document::FileRecord>& records)
{
    TextureList& list = textures_[key];
    list = TextureList{};
    list.frames.resize(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TextureRecord made = cache_.create_from_record(device_, records[i], true);
        // Without a device no texture can be expected, so nothing is noted. A record without bytes
        // of its own, such as one that names a path or a module, is not noted either.
        if (device_ != nullptr && !made.texture && !records[i].data.empty()) {
            note_picture_problem(records[i].file_name.empty() ? key.name : records[i].file_name, records[i].data);
        }
        list.frames[i] = made.texture;
        list.width = made.width;
        list.height = made.height;
        list.aspect = made.aspect;
    }
    // Times are copied into the list at this moment, so frame_times_ must be filled first. A still
    // picture gets none, even if the table has some for its key.
    if (records.size() > 1) {
        if (auto it = frame_times_.find(key); it != frame_times_.end()) list.frame_times = it->second;
    }
}

void DS_DocResManager::note_picture_problem(const ds_string& name, std::span<const std::byte> bytes)
{
    // Decodes the bytes once more just to learn the reason. An empty answer means they decode
    // well, which leaves the device as the cause.
    std::string reason = resources::picture_problem(bytes);
    if (reason.empty()) reason = "the graphics device could not make a texture of it";
    picture_problems_.push_back({document::to_utf8(name), std::move(reason)});
}

// A key without a mark counts as not a picture, so write puts its files in the third list.
bool DS_DocResManager::is_image_key(const params::FileKey& key) const
{
    auto it = image_keys_.find(key);
    return it != image_keys_.end() && it->second;
}

// The reference points into textures_ and stays valid as other keys are added, but adding a
// picture under the same key changes the list behind it.
const TextureList& DS_DocResManager::handed_out(const TextureList& list)
{
    for (const auto& frame : list.frames) residency_.note_use(frame.get());
    return list;
}

const TextureList& DS_DocResManager::textures(const params::FileKey& key)
{
    TextureList& list = textures_[key];
    // A failed attempt still leaves one null frame, so the list is no longer empty and the module
    // is not searched again on the next call.
    if (list.frames.empty() && key.is_module()) {
        document::FileRecord record;
        record.module = key.name;
        record.resource_id = static_cast<std::int32_t>(module_id(key));
        // The stored record holds only the module name and the id, no bytes; write then puts the
        // reference into the document rather than a copy of the picture.
        raw_files_[key].push_back(record);
        const TextureRecord made = cache_.create_from_record(device_, record);
        list.frames.assign(1, made.texture);
        list.width = made.width;
        list.height = made.height;
        list.aspect = made.aspect;
    }
    return handed_out(list);
}

TextureRecord DS_DocResManager::first_texture(const TextureList& list)
{
    TextureRecord r;
    if (list.frames.empty()) return r;
    // The first frame is paired with the list's size, which comes from the last frame made; the
    // two agree when the frames share one size.
    r.texture = list.frames.front();
    r.width = list.width;
    r.height = list.height;
    r.aspect = list.aspect;
    return r;
}

bool DS_DocResManager::read_picture_archive(std::span<const std::byte> bytes, std::vector<float>& times,
                                            std::vector<document::FileRecord>& records)
{
    try {
        ResourceBuffer buffer(bytes);
        DS_IOF_R<ResourceBuffer> stream(buffer);
        document::RecordReader in(stream);
        // Both lists are read into locals and moved out only at the end, so an error halfway
        // through leaves the caller's vectors untouched.
        std::vector<float> read_times;
        in.read_list(4, [&] { read_times.push_back(in.read_float()); });
        std::vector<document::FileRecord> read_records = read_file_records(in);
        if (read_records.empty()) return false;
        times = std::move(read_times);
        records = std::move(read_records);
        return true;
    } catch (const document::DocumentError&) {
        return false;
    }
}

const TextureList& DS_DocResManager::animated_module_picture(const params::FileKey& key)
{
    TextureList& list = textures_[key];
    if (!list.frames.empty()) return handed_out(list);
    // The resource is a small archive in the document's own stream format; one that cannot be
    // read leaves the next source to answer.
    std::vector<float> times;
    std::vector<document::FileRecord> records;
    const auto candidates = cache_.sources().for_module(key.name, platform::resource_types::dds, module_id(key));
    bool found = false;
    for (const auto& bytes : candidates) {
        if ((found = read_picture_archive(bytes, times, records))) break;
    }
    // This failure is not remembered: the list stays empty and the next call asks the sources
    // again.
    if (!found) return list;
    list.frame_times = std::move(times);
    auto& raw = raw_files_[key];
    // Frames are made only from the records added now. If the key already had one file and the
    // archive brings three, the loop runs over indexes 1 to 3.
    const std::size_t first = raw.size();
    raw.insert(raw.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
    for (std::size_t i = first; i < raw.size(); ++i) {
        const TextureRecord made = cache_.create_from_record(device_, raw[i], true);
        list.frames.push_back(made.texture);
        list.width = made.width;
        list.height = made.height;
        list.aspect = made.aspect;
    }
    return handed_out(list);
}

TextureRecord DS_DocResManager::painted_image_texture(const platform::Guid& guid)
{
    auto it = painted_textures_.find(guid);
    if (it == painted_textures_.end()) return {};
    residency_.note_use(it->second.texture.get());
    return it->second;
}

TextureRecord DS_DocResManager::program_texture(std::uint32_t resource_id) { return cache_.program_texture(device_, resource_id); }

params::FileKey DS_DocResManager::add_animated_image(const std::vector<document::FileRecord>& records, const std::vector<float>& delays)
{
    if (records.empty()) return {};
    params::FileKey key = params::FileKey::from_record(records.front());
    TextureList& list = textures_[key];
    // Only a key without frames takes the new files and delays; otherwise both are ignored and the
    // caller just gets the key.
    if (list.frames.empty()) {
        auto& raw = raw_files_[key];
        const std::size_t first = raw.size();
        // The whole batch goes in before the first texture is made, so the vector does not grow
        // while textures are being made from its elements.
        raw.insert(raw.end(), records.begin(), records.end());
        for (std::size_t i = first; i < raw.size(); ++i) {
            const TextureRecord made = cache_.create_from_record(device_, raw[i], true);
            list.frames.push_back(made.texture);
            list.width = made.width;
            list.height = made.height;
            list.aspect = made.aspect;
        }
        image_keys_[key] = true;
        list.frame_times = delays;
    }
    return key;
}

TextureRecord DS_DocResManager::texture_from_record(const document::FileRecord& record)
{
    return cache_.create_from_record(device_, record);
}

params::FileKey DS_DocResManager::add_still_image(const document::FileRecord& record)
{
    params::FileKey key = params::FileKey::from_record(record);
    auto& raw = raw_files_[key];
    // Files already under the key stay as they are, and the new record then serves only to make
    // the texture. The argument true goes with a record kept in raw_files_, not with the caller's
    // own, whose bytes may go away.
    const bool kept = raw.empty();
    if (kept) raw.push_back(record);
    image_keys_[key] = true;
    const TextureRecord made = kept ? cache_.create_from_record(device_, raw.back(), true) : cache_.create_from_record(device_, record);
    TextureList& list = textures_[key];
    list = TextureList{};
    list.frames.assign(1, made.texture);
    list.width = made.width;
    list.height = made.height;
    list.aspect = made.aspect;
    return key;
}

void DS_DocResManager::add_image_entry(const params::FileKey& key, std::vector<document::FileRecord> records)
{
    // The old frames must be forgotten before the next line replaces the records whose bytes they
    // were made from.
    for (const auto& frame : textures_[key].frames) residency_.forget(frame.get());
    raw_files_[key] = std::move(records);
    image_keys_[key] = true;
    make_frames(key, raw_files_[key]);
}

void DS_DocResManager::add_other_entry(const params::FileKey& key, std::vector<document::FileRecord> records)
{
    if (raw_files_.try_emplace(key, std::move(records)).second) image_keys_[key] = false;
}

// Call this before add_image_entry for the same key: a list that is already made keeps the times
// it copied.
void DS_DocResManager::set_frame_times(const params::FileKey& key, std::vector<float> times) { frame_times_[key] = std::move(times); }

void DS_DocResManager::add_painted_image(const platform::Guid& guid, PaintedImage added)
{
    // Made from the manager's own copy, whose bytes stay for the picture to be made again.
    if (auto it = painted_textures_.find(guid); it != painted_textures_.end()) residency_.forget(it->second.texture.get());
    PaintedImage& image = painted_images_[guid] = std::move(added);
    const resources::LoadedPicture picture = resources::load_picture(device_, image.image.data);
    // The bytes passed are those in painted_images_, not the argument's, so they stay in place
    // until this GUID is added again.
    residency_.track(picture.texture, image.image.data);
    if (device_ != nullptr && !picture.texture && !image.image.data.empty()) {
        note_picture_problem(image.image.name.empty() ? image.name : image.image.name, image.image.data);
    }
    TextureRecord made;
    made.texture = picture.texture;
    made.width = picture.width;
    made.height = picture.height;
    // Height over width, so 512 x 256 gives 0.5. A picture that failed has width 0 and gets 1,
    // which avoids a division by zero.
    made.aspect = picture.width != 0 ? static_cast<float>(picture.height) / static_cast<float>(picture.width) : 1.0f;
    painted_textures_[guid] = made;
}

// The resource id of a module key is the low 32 bits of its stamp: 0x100000065 gives 0x65, which
// is 101.
std::uint32_t DS_DocResManager::module_id(const params::FileKey& key) { return static_cast<std::uint32_t>(key.stamp & 0xFFFFFFFF); }

namespace {

std::span<const std::uint8_t> as_u8(std::span<const std::byte> bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace

void DS_DocResManager::report_stand_in(std::string_view kind, const params::FileKey& key, std::span<const std::byte> refused)
{
    // Tested before first_report, so that a quiet call does not use up the one report for this
    // item.
    if (!core::media_verbose()) return;
    const std::string what = std::string(kind) + " " + document::to_utf8(key.name) + "/" + std::to_string(module_id(key));
    if (!cache_.sources().first_report(what)) return;  // once per run, however many screens
    // Why the bytes were refused was reported when they were tried; this says what stands in.
    core::report_media_problem(
        what, std::string(media::EffectBinaryReader::recognises(as_u8(refused)) ? "a compiled Direct3D effect this device cannot draw"
                                                                                : "cannot be used") +
                  "; the next source of the same id (a module, the saver, our own) stands in");
}

// Collects the possible bytes in order of preference, tries them until create succeeds, and stores
// the outcome under the key. The create callable gets the device, the bytes and the pointer to
// fill, and returns a platform result.
template <class T, class Create>
std::shared_ptr<T> DS_DocResManager::made_once(std::map<params::FileKey, std::shared_ptr<T>>& cache, const params::FileKey& key,
                                               const MadeOnce& what, Create create)
{
    // A stored null is returned as well, so a key that failed once is not tried again.
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<T> made;
    std::vector<document::FileRecord>& files = raw_files_[key];
    const bool from_document = !files.empty();
    // The document's copy first; then, for a module key, the module, the saver and our own
    // resources, the first that can be made standing in for the ones before it.
    resources::ResourceCandidates candidates;
    // With files A and B under one key, an effect is compiled from B and a mesh is loaded from A;
    // the other file is not tried.
    if (from_document) candidates.add(what.take_last ? files.back().data : files.front().data);
    if (key.is_module()) {
        for (const auto& bytes : cache_.sources().for_module(key.name, what.type, module_id(key))) candidates.add(bytes);
    }
    // Starts as the first candidate, so that without a device, or when none can be made, the
    // record added below still holds the preferred bytes.
    std::span<const std::byte> used = candidates.empty() ? std::span<const std::byte>{} : *candidates.begin();
    if (device_ != nullptr) {
        for (const auto& bytes : candidates) {
            if (platform::succeeded(create(*device_, as_u8(bytes), made)) && made) {
                used = bytes;
                break;
            }
            // Drops whatever a failed attempt left behind, so that it cannot pass for the result.
            made.reset();
        }
        // Comparing the data pointers tells whether a later candidate won; the first one winning
        // is the normal case and is not reported.
        if (made && used.data() != candidates.begin()->data()) report_stand_in(what.kind, key, *candidates.begin());
    }
    if (!from_document) {
        document::FileRecord record;
        record.module = key.name;
        record.resource_id = static_cast<std::int32_t>(module_id(key));
        record.data.assign(used.begin(), used.end());
        files.push_back(std::move(record));
        image_keys_.try_emplace(key, false);
    }
    // Null is stored too, also when there was no device to try with.
    cache[key] = made;
    return made;
}

std::shared_ptr<media::Effect> DS_DocResManager::effect(const params::FileKey& key)
{
    return made_once(effects_, key, {"effect", platform::resource_types::rcdata, true},
                     [](gfx::Device& device, std::span<const std::uint8_t> bytes, std::shared_ptr<media::Effect>& out) {
                         return media::Effect::create(device, bytes, out);
                     });
}

std::shared_ptr<media::Mesh> DS_DocResManager::mesh(const params::FileKey& key)
{
    return made_once(meshes_, key, {"mesh", platform::resource_types::dds, false},
                     [](gfx::Device& device, std::span<const std::uint8_t> bytes, std::shared_ptr<media::Mesh>& out) {
                         return media::Mesh::load_x(device, bytes, out);
                     });
}

void DS_DocResManager::on_lost_device()
{
    for (auto& [key, effect] : effects_) {
        // Null entries are the remembered failures.
        if (effect) effect->on_lost_device();
    }
}

void DS_DocResManager::on_reset_device()
{
    for (auto& [key, effect] : effects_) {
        if (effect) effect->on_reset_device();
    }
}
