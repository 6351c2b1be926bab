// stage/doc_res_manager.h: the document's resource manager, DS_DocResManager.
//
// What it does: holds the files a document carries (pictures, effects, meshes, painted masks)
// under their file keys and turns them, on the device that was current when the document was
// read, into textures (with the source picture's size), effects and meshes. Pictures become
// textures as the record is read; effects and meshes are made on first use and cached. Keys
// that name the authoring tool's resource module ("*.dll") are answered from the document's
// copies, else from a module file if one is found, else from the program's own resources (a
// played saver's, then ours): the manager's resource sources (stage/resource_sources.h),
// which it takes from the loading scope when it is made (stage/current.h).
// What it does not do: decide what a picture is for, or draw. A lookup never fails harder than
// an empty result; pictures that give no texture are listed with the reason
// (picture_problems()) for the player to report. The manager writes its record back for the
// authoring tools (`vlx`), keeping the files it read and the painted images as they came.
// Depends on document/ (reader, writer, file records), params/file_key.h, gfx (device,
// textures, effects, meshes), platform/resources.h, stage/current.h.
// Threading: the render thread only, like every device call.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "document/ds_iof_item.h"
#include "document/record_reader.h"
#include "document/stream_values.h"
#include "params/file_key.h"
#include "platform/guid.h"
#include "resources/picture_residency.h"
#include "resources/texture_cache.h"

namespace gfx {
class Device;
class Texture;
}  // namespace gfx
namespace media {
class Effect;
class Mesh;
}  // namespace media

// The frames of one picture key.
struct TextureList {
    std::vector<std::shared_ptr<gfx::Texture>> frames;  // one for a still picture
    std::vector<float> frame_times;                     // seconds; only for more than one frame
    std::uint32_t width = 0;                            // of the last frame made, source pixels
    std::uint32_t height = 0;
    float aspect = 1.0f;  // height / width
};

// A mask painted in the authoring tool, as the document stores it.
struct PaintedImage {
    ds_string name;
    bool flag = true;           // stored and written back, never consulted
    document::NamedBlob image;  // an image file (DDS in practice)
};

// A picture of the document that gave no texture, and why; the player says so once.
struct PictureProblem {
    std::string name;    // the file name the document stored, else the key's name
    std::string reason;  // the decoder's reason, or that the device could not make the texture
};

class DS_DocResManager final : public DS_IOF_Item {
public:
    static constexpr std::int32_t current_version = 3;

    DS_DocResManager();
    ~DS_DocResManager() override;
    DS_DocResManager(const DS_DocResManager&) = delete;
    DS_DocResManager& operator=(const DS_DocResManager&) = delete;

    // Reads the body (after the frame) and makes the textures on the current device.
    void read(document::RecordReader& in, std::int32_t version);
    // "DS_DocResManager", version 3, the four tables in record order.
    void write(DS_IOF_Virtual& out) const override;

    // ---- lookups -------------------------------------------------------------------------
    // The key's frames. A module key with no frames yet gets one frame made from the module
    // resource of that id. An unknown key gives an empty list (and an entry for it).
    const TextureList& textures(const params::FileKey& key);
    // The first frame of a list; an empty list gives no texture, size 0 x 0, aspect 1.
    [[nodiscard]] static TextureRecord first_texture(const TextureList& list);
    // A module key's picture from a small archive resource (frame times, then file records),
    // made once, from the first of the module, the saver and our own resources whose archive
    // can be read. Stays empty when none has one.
    const TextureList& animated_module_picture(const params::FileKey& key);
    // Reads such an archive; false (and nothing changed) when it is damaged or holds no file.
    [[nodiscard]] static bool read_picture_archive(std::span<const std::byte> bytes, std::vector<float>& times,
                                                   std::vector<document::FileRecord>& records);
    // The texture of a painted image, made at load; an unknown GUID gives an empty record.
    [[nodiscard]] TextureRecord painted_image_texture(const platform::Guid& guid);
    // A texture made from one file record, by its bytes, its path or its module's resource
    // (as the key tables make theirs), without adding it to any key.
    TextureRecord texture_from_record(const document::FileRecord& record);
    // A picture of the program's own resources ("DDS"/id) with a full mip chain; cached.
    TextureRecord program_texture(std::uint32_t resource_id);
    // The effect of an effect link, compiled once from the key's last file (or the module's
    // RCDATA resource of that id). For a module key, bytes that cannot be used (a compiled
    // Direct3D effect that needs what the device lacks, a damaged file) give way to the
    // module's, the saver's and then our own effect of that id, which VISTALOOM_VERBOSE
    // reports once. Null when none can be compiled.
    std::shared_ptr<media::Effect> effect(const params::FileKey& key);
    // The mesh of a mesh link, built once from the key's first file (or the module's "DDS"
    // resource of that id), with the same stand-ins as effects; null when none can be loaded.
    std::shared_ptr<media::Mesh> mesh(const params::FileKey& key);

    // ---- adding files (the legacy records of sprite objects, and the authoring tools) ---
    // Registers frames made from `records` under the key of the first record (see the
    // sprite families); a key that already has frames keeps them.
    params::FileKey add_animated_image(const std::vector<document::FileRecord>& records, const std::vector<float>& delays);
    // Registers one picture under the key made from `record`.
    params::FileKey add_still_image(const document::FileRecord& record);
    // Composing a document: the tables as a record would fill them.
    void add_image_entry(const params::FileKey& key, std::vector<document::FileRecord> records);
    void add_other_entry(const params::FileKey& key, std::vector<document::FileRecord> records);
    void set_frame_times(const params::FileKey& key, std::vector<float> times);
    void add_painted_image(const platform::Guid& guid, PaintedImage image);

    // ---- device ----------------------------------------------------------------------------
    // Effects release their device programs before a reset and rebuild them after it
    // (textures and meshes live in the managed pool and survive).
    void on_lost_device();
    void on_reset_device();

    // ---- which pictures hold their pixels --------------------------------------------------
    // The slide show holds, releases and prefetches its slides' pictures here.
    [[nodiscard]] resources::PictureResidency& residency() { return residency_; }

    // ---- inspection (dump, tests) -----------------------------------------------------------
    [[nodiscard]] const std::map<params::FileKey, std::vector<document::FileRecord>>& raw_files() const { return raw_files_; }
    [[nodiscard]] const std::map<params::FileKey, std::vector<float>>& frame_times() const { return frame_times_; }
    [[nodiscard]] const std::map<platform::Guid, PaintedImage>& painted_images() const { return painted_images_; }
    // True for a key that the record lists as a picture (its first table), false for effects
    // and meshes (the third).
    [[nodiscard]] bool is_image_key(const params::FileKey& key) const;
    [[nodiscard]] std::int32_t version_read() const { return version_read_; }
    // The pictures (and painted masks) that could not be made into textures on the device,
    // in the order they were tried. Empty without a device (nothing is made then).
    [[nodiscard]] const std::vector<PictureProblem>& picture_problems() const { return picture_problems_; }

private:
    // `records` are the key's raw files (their bytes stay while the manager lives).
    void make_frames(const params::FileKey& key, const std::vector<document::FileRecord>& records);
    // The residency is told that the list's frames were handed out.
    const TextureList& handed_out(const TextureList& list);
    void note_picture_problem(const ds_string& name, std::span<const std::byte> bytes);
    // What an effect or a mesh is made from.
    struct MadeOnce {
        std::string_view kind;  // "effect", "mesh": for the report
        std::string_view type;  // the resource type of a module key
        bool take_last;         // effects compile the key's last file, meshes load the first
    };
    // An effect or mesh made once per key and shared, a failure remembered as null so that a
    // broken file is not parsed every frame. A module key without files gets one record
    // holding the bytes that served it (for the authoring tools).
    template <class T, class Create>
    std::shared_ptr<T> made_once(std::map<params::FileKey, std::shared_ptr<T>>& cache, const params::FileKey& key, const MadeOnce& what,
                                 Create create);
    void report_stand_in(std::string_view kind, const params::FileKey& key, std::span<const std::byte> refused);
    [[nodiscard]] static std::uint32_t module_id(const params::FileKey& key);

    std::map<params::FileKey, std::vector<float>> frame_times_;
    std::map<params::FileKey, TextureList> textures_;
    std::map<params::FileKey, std::vector<document::FileRecord>> raw_files_;  // every file, by key
    std::map<params::FileKey, bool> image_keys_;                              // key -> listed as a picture
    std::map<platform::Guid, PaintedImage> painted_images_;                   // as read, for writing back
    std::map<platform::Guid, TextureRecord> painted_textures_;
    std::map<params::FileKey, std::shared_ptr<media::Effect>> effects_;  // null: tried and failed
    std::map<params::FileKey, std::shared_ptr<media::Mesh>> meshes_;     // null: tried and failed
    // After every table holding bytes: its worker reads them until it is joined.
    resources::PictureResidency residency_;
    TextureCache cache_;
    std::vector<PictureProblem> picture_problems_;
    gfx::Device* device_ = nullptr;  // the device current when the manager was made
    std::int32_t version_read_ = current_version;
};
