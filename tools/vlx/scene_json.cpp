/*
 * Turns a JSON description into document bytes, and a loaded document back into JSON. Composer and
 * Dumper both walk the slides, sounds and resources and call the same describe() of the document's
 * classes, one with a JsonFieldReader and the other with a JsonFieldWriter, so one declaration
 * serves both directions. Each hands itself to those helpers as the object that supplies or takes
 * embedded files. Composing gathers picture entries and gives them to the resource manager just
 * before saving. Loading with sources adds a first dump whose JSON is thrown away, run to learn
 * which module keys the fields use.
 */
#include "scene_json.h"

#include "picture_check.h"

#include <cctype>
#include <climits>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "document/class_registry.h"
#include "document/ds_string.h"
#include "json_fields.h"
#include "platform/file_io.h"
#include "platform/guid.h"
#include "resources/current.h"
#include "scene/scene_document.h"
#include "foreign_resources.h"

namespace vlx {

using nlohmann::json;

std::vector<std::byte> read_file_bytes(const std::filesystem::path& path) { return platform::read_file(path); }

void write_file_bytes(const std::filesystem::path& path, std::span<const std::byte> bytes) { platform::write_file(path, {bytes}); }

namespace {

using document::ClassRegistry;

std::string text(const ds_string& s) { return document::to_utf8(s); }

// ---- reading a description -----------------------------------------------------------------

const json* member(const json& object, const char* key, const Place& at)
{
    if (!object.is_object()) fail(at, "expected an object");
    auto it = object.find(key);
    // Null means the key is absent. A key whose value is JSON null still gives a pointer, so a
    // caller that accepts null, such as file_records(), tests is_null() itself.
    return it == object.end() ? nullptr : &*it;
}

// The result refers into `object`, or to the static empty list when the key is absent, so callers
// can loop without a null check but must not keep it longer than `object`. A JSON null is no list
// and fails.
const json& get_array(const json& object, const char* key, const Place& at)
{
    static const json empty = json::array();
    const json* v = member(object, key, at);
    if (v == nullptr) return empty;
    if (!v->is_array()) fail(at / key, "expected a list");
    return *v;
}

std::string get_string(const json& object, const char* key, const std::string& fallback, const Place& at)
{
    const json* v = member(object, key, at);
    if (v == nullptr) return fallback;
    if (!v->is_string()) fail(at / key, "has the wrong type: expected a text");
    return v->get<std::string>();
}

params::FileKey read_key(const json& j, const Place& at)
{
    refuse_unknown_keys(j, {"name", "stamp"}, at);
    params::FileKey key;
    key.name = document::from_utf8(get_string(j, "name", "", at));
    if (const json* stamp = member(j, "stamp", at))
        key.stamp = whole_number(*stamp, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), at / "stamp");
    return key;
}

// Builds one document from one description. It passes itself to the JsonFieldReaders, so that
// read(), add() and add_mask() can be called while describe() runs. The pending maps are not
// cleared between calls, so each description needs a Composer of its own, as compose_document()
// gives it.
class Composer final : public DescriptionFiles {
public:
    explicit Composer(const std::filesystem::path& base) : base_(base) {}

    std::vector<std::byte> compose(const json& description)
    {
        const Place root{"scene"};
        refuse_unknown_keys(description, {"slides", "sounds", "resources"}, root);
        DS_SlideShow_Light show;
        // This must come before the slides are read, because add_mask() stores its image straight
        // into resources_ while fields are being described.
        resources_.emplace();
        const json& slides = get_array(description, "slides", root);
        for (std::size_t i = 0; i < slides.size(); ++i) show.slides().push_back(slide(slides[i], (root / "slides")[i]));
        const json& sounds = get_array(description, "sounds", root);
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            auto sound = std::make_shared<DS_AudioFile>();
            JsonFieldReader fields(sounds[i], (root / "sounds")[i], *this);
            sound->describe(fields);
            fields.finish();
            show.sound_files().push_back(std::move(sound));
        }
        if (const json* r = member(description, "resources", root)) read_resources(*r, root / "resources");
        // Pictures from fields and from the "images" list have gathered in pending_images_, other
        // files from fields in pending_others_. They go over in key order, and the records are
        // moved out because the maps are not read again.
        for (auto& [key, records] : pending_images_) resources_->add_image_entry(key, std::move(records));
        for (auto& [key, records] : pending_others_) resources_->add_other_entry(key, std::move(records));
        return scene::save_scene_document(show, *resources_);
    }

    std::vector<std::byte> read(const json& path, const Place& at) override
    {
        if (!path.is_string()) fail(at, "expected a file path");
        try {
            return read_file_bytes(base_ / path.get<std::string>());
        } catch (const std::exception& e) {
            fail(at, e.what());
        }
    }

    // A file added to the images (pictures) or the other files (effects, meshes) under the
    // key (file name, next free stamp from 1).
    params::FileKey add(const json& file, params::KeyKind kind, const Place& at) override
    {
        // The const operator[] needs "file" to exist, so the caller must have made sure of that.
        // read() goes first because it refuses a path that is not text, which the later
        // get<std::string>() calls rely on.
        document::FileRecord record;
        record.data = read(file["file"], at / "file");
        if (kind == params::KeyKind::Picture) check_picture(record.data, file["file"].get<std::string>(), (at / "file").path);
        record.file_name = document::from_utf8(std::filesystem::path(file["file"].get<std::string>()).filename().string());
        // Folders are dropped from the name, so art/a.jpg and old/a.jpg both want a.jpg: the first
        // gets stamp 1, the second finds that key pending and gets 2. Both maps are searched, so a
        // picture and a mesh added under one name get different stamps too.
        params::FileKey key{record.file_name, 1};
        while (pending_images_.count(key) != 0 || pending_others_.count(key) != 0 || used_keys_.count(key) != 0) ++key.stamp;
        (kind == params::KeyKind::Picture ? pending_images_ : pending_others_)[key] = {std::move(record)};
        return key;
    }

    // The mask's GUID hashes its path, so a description composes to the same bytes each time.
    platform::Guid add_mask(const json& file, const Place& at) override
    {
        if (!file["file"].is_string()) fail(at / "file", "expected a file path");
        const std::string path = file["file"].get<std::string>();
        PaintedImage image;
        image.image.data = read(file["file"], at / "file");
        check_picture(image.image.data, path, (at / "file").path);
        image.name = document::from_utf8(std::filesystem::path(path).stem().string());
        image.image.name = document::from_utf8(std::filesystem::path(path).filename().string());
        // Two 64-bit sums over the bytes of the path supply the 128 bits of the GUID; unsigned
        // overflow wraps and is part of the mixing. The path counts as the description spells it,
        // without base_ or the file's contents, so moving the folder or repainting the file keeps
        // the GUID.
        std::uint64_t h1 = 1469598103934665603ull, h2 = 0x9E3779B97F4A7C15ull;
        // As unsigned char, bytes above 127 are not sign-extended, so the result does not depend
        // on whether the platform's char is signed.
        for (const unsigned char c : path) {
            h1 = (h1 ^ c) * 1099511628211ull;
            h2 = (h2 ^ c) * 0x100000001B3ull + 0x632BE59BD9B4E019ull;
        }
        // h1 fills the first three fields from its top bits down: 0x1122334455667788 gives
        // 0x11223344, 0x5566 and 0x7788. h2 fills data4, lowest byte first.
        platform::Guid guid{static_cast<std::uint32_t>(h1 >> 32), static_cast<std::uint16_t>(h1 >> 16), static_cast<std::uint16_t>(h1), {}};
        for (int i = 0; i < 8; ++i) guid.data4[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(h2 >> (8 * i));
        resources_->add_painted_image(guid, std::move(image));
        return guid;
    }

private:
    // An object of family Base: the class its "class" names (or `default_class`), with the
    // fields the description gives.
    template <class Base>
    std::shared_ptr<Base> compose_object(const json& j, const Place& at, const char* family, const char* default_class)
    {
        const std::string name = get_string(j, "class", default_class, at);
        const auto* entry = ClassRegistry<Base>::instance().find(document::from_utf8(name));
        if (entry == nullptr) fail(at / "class", std::string("unknown ") + family + " class '" + name + "'");
        std::shared_ptr<Base> object = entry->create();
        JsonFieldReader fields(j, at, *this);
        object->describe(fields);
        fields.finish({"class"});
        return object;
    }

    std::shared_ptr<DS_SlideContainer> slide(const json& j, const Place& at)
    {
        auto s = std::make_shared<DS_SlideContainer>();
        JsonFieldReader fields(j, at, *this);
        s->describe(fields);
        fields.finish({"layer", "objects"});
        const json* layer_json = member(j, "layer", at);
        // A slide without "layer" is composed as if it held {}: a DS_2D_Light with no field given.
        // The temporary object lives until the call returns, long enough for the reader inside
        // compose_object().
        s->layer = compose_object<DS_2D_Light>(layer_json != nullptr ? *layer_json : json::object(), at / "layer", "layer", "DS_2D_Light");
        const json& objects = get_array(j, "objects", at);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const Place p = (at / "objects")[i];
            // Objects have no default class, unlike the layer, so a missing key is reported here
            // before compose_object() falls back to an empty name.
            if (member(objects[i], "class", p) == nullptr) fail(p, "names no \"class\"");
            s->descriptions.push_back(compose_object<DS_ABObj_Constructor>(objects[i], p, "scene-object", ""));
        }
        return s;
    }

    std::vector<document::FileRecord> file_records(const json& j, const Place& at)
    {
        std::vector<document::FileRecord> records;
        const json& files = get_array(j, "files", at);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const Place p = (at / "files")[i];
            refuse_unknown_keys(files[i], {"resource_id", "module", "file_name", "file"}, p);
            document::FileRecord r;
            // The range check makes the narrowing cast exact: 2147483648 is refused rather than
            // wrapped to a negative id.
            if (const json* id = member(files[i], "resource_id", p))
                r.resource_id = static_cast<std::int32_t>(whole_number(*id, INT32_MIN, INT32_MAX, p / "resource_id"));
            r.module = document::from_utf8(get_string(files[i], "module", "", p));
            r.file_name = document::from_utf8(get_string(files[i], "file_name", "", p));
            // An absent or null "file" leaves the record without bytes. Dumper::put() in turn
            // writes no "file" for empty bytes, so such records survive a round trip.
            if (const json* file = member(files[i], "file", p); file != nullptr && !file->is_null()) r.data = read(*file, p / "file");
            records.push_back(std::move(r));
        }
        return records;
    }

    void read_resources(const json& j, const Place& at)
    {
        refuse_unknown_keys(j, {"images", "frame_times", "other_files", "painted_images"}, at);
        const json& images = get_array(j, "images", at);
        for (std::size_t i = 0; i < images.size(); ++i) {
            const Place p = (at / "images")[i];
            refuse_unknown_keys(images[i], {"key", "files"}, p);
            const json* key_json = member(images[i], "key", p);
            // An entry without a key reads as an empty object, which gives an empty name and
            // FileKey's default stamp.
            params::FileKey key = read_key(key_json != nullptr ? *key_json : json::object(), p / "key");
            used_keys_.insert(key);
            pending_images_[key] = file_records(images[i], p);
            check_pictures(images[i], pending_images_[key], p.path);
        }
        const json& times = get_array(j, "frame_times", at);
        for (std::size_t i = 0; i < times.size(); ++i) {
            const Place p = (at / "frame_times")[i];
            refuse_unknown_keys(times[i], {"key", "times"}, p);
            const json* key_json = member(times[i], "key", p);
            std::vector<float> seconds;
            for (const json& t : get_array(times[i], "times", p)) {
                // The negated >= also refuses NaN, which a plain < 0 would let through.
                // is_number() comes first because get<double>() on a text throws its own error,
                // without the place.
                if (!t.is_number() || !(t.get<double>() >= 0)) fail(p / "times", "expected a list of seconds, none negative");
                seconds.push_back(t.get<float>());
            }
            resources_->set_frame_times(read_key(key_json != nullptr ? *key_json : json::object(), p / "key"), std::move(seconds));
        }
        const json& others = get_array(j, "other_files", at);
        for (std::size_t i = 0; i < others.size(); ++i) {
            const Place p = (at / "other_files")[i];
            refuse_unknown_keys(others[i], {"key", "files"}, p);
            const json* key_json = member(others[i], "key", p);
            params::FileKey key = read_key(key_json != nullptr ? *key_json : json::object(), p / "key");
            used_keys_.insert(key);
            resources_->add_other_entry(key, file_records(others[i], p));
        }
        const json& painted = get_array(j, "painted_images", at);
        for (std::size_t i = 0; i < painted.size(); ++i) {
            const Place p = (at / "painted_images")[i];
            refuse_unknown_keys(painted[i], {"guid", "name", "flag", "image_name", "file"}, p);
            PaintedImage image;
            image.name = document::from_utf8(get_string(painted[i], "name", "", p));
            if (const json* flag = member(painted[i], "flag", p)) {
                if (!flag->is_boolean()) fail(p / "flag", "has the wrong type: expected true or false");
                image.flag = flag->get<bool>();
            }
            image.image.name = document::from_utf8(get_string(painted[i], "image_name", "", p));
            if (const json* file = member(painted[i], "file", p); file != nullptr && !file->is_null()) {
                image.image.data = read(*file, p / "file");
                check_picture(image.image.data, painted[i].value("file", std::string()), p.path);
            }
            const platform::Guid guid = platform::guid_from_text(document::from_utf8(get_string(painted[i], "guid", "", p)));
            resources_->add_painted_image(guid, std::move(image));
        }
    }

    std::filesystem::path base_;
    // Empty until compose() emplaces it; add_mask() and read_resources() dereference it without a
    // test, so they may run only after that.
    std::optional<DS_DocResManager> resources_;
    std::map<params::FileKey, std::vector<document::FileRecord>> pending_images_;
    std::map<params::FileKey, std::vector<document::FileRecord>> pending_others_;
    std::set<params::FileKey> used_keys_;
};

// ---- writing a description -------------------------------------------------------------------

// A file name made safe for the folder the dump writes into.
std::string safe_name(const std::string& wanted)
{
    // Only the last path component is kept, then each byte other than a letter, digit, dot, hyphen
    // or underscore becomes an underscore: "art/My pic.jpg" gives "My_pic.jpg". The cast matters
    // because isalnum() is undefined for negative values other than EOF.
    std::string name = std::filesystem::path(wanted).filename().string();
    for (char& c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_')) c = '_';
    }
    return name.empty() || name == "." || name == ".." ? "file" : name;
}

// Walks a document with JsonFieldWriters and receives embedded bytes through put() and file keys
// through key_seen(). The JSON and the collected module keys are separate results;
// load_taking_in() uses only the keys.
class Dumper final : public DumpFiles {
public:
    explicit Dumper(const std::optional<std::filesystem::path>& base) : base_(base)
    {
        if (base_) std::filesystem::create_directories(*base_ / "files");
    }

    json dump(scene::SceneDocument& doc)
    {
        json slides = json::array();
        for (const auto& s : doc.show->slides()) slides.push_back(slide(*s));
        json sounds = json::array();
        for (const auto& s : doc.show->sound_files()) {
            json j = json::object();
            JsonFieldWriter fields(j, *this);
            s->describe(fields);
            sounds.push_back(std::move(j));
        }
        return {{"slides", std::move(slides)}, {"sounds", std::move(sounds)}, {"resources", resources(*doc.resources)}};
    }

    void key_seen(const params::FileKey& key, params::KeyKind kind) override
    {
        // A key can occur in several fields; emplace keeps the kind under which it was first seen.
        if (key.is_module()) used_module_keys_.emplace(key, kind);
    }
    [[nodiscard]] const std::map<params::FileKey, params::KeyKind>& used_module_keys() const { return used_module_keys_; }

    // Without a folder, the file is described by its size alone: "bytes" for a record's one
    // file, "<key>_bytes" for others. The record's name, where it has one, names the file.
    void put(json& holder, std::string_view key, std::span<const std::byte> bytes, const std::string& wanted) override
    {
        if (bytes.empty()) return;
        if (!base_) {
            holder[key == "file" ? std::string("bytes") : std::string(key) + "_bytes"] = bytes.size();
            return;
        }
        // The holder's name counts only if it was written before this call, so the order in which
        // a holder is filled decides what its file is called.
        const json* name = holder.contains("name") ? &holder["name"] : nullptr;
        const std::string label =
            name != nullptr && name->is_string() && !name->get<std::string>().empty() ? name->get<std::string>() : wanted;
        // The running number keeps files with the same label apart: files/1-a.jpg and
        // files/2-a.jpg. The path is stored relative to base_, so composing with that folder as
        // base finds the file.
        const std::string path = "files/" + std::to_string(++count_) + "-" + safe_name(label);
        write_file_bytes(*base_ / path, bytes);
        holder[std::string(key)] = path;
    }

private:
    template <class Base>
    json dump_object(Base& object)
    {
        json j = {{"class", text(ClassRegistry<Base>::instance().name_of(object))}};
        JsonFieldWriter fields(j, *this);
        object.describe(fields);
        return j;
    }

    json slide(DS_SlideContainer& s)
    {
        json j = json::object();
        JsonFieldWriter fields(j, *this);
        s.describe(fields);
        // A slide without a layer is written as {}, which composes into a default DS_2D_Light
        // rather than into no layer.
        j["layer"] = s.layer ? dump_object(*s.layer) : json::object();
        json objects = json::array();
        for (const auto& description : s.descriptions) objects.push_back(dump_object(*description));
        j["objects"] = std::move(objects);
        return j;
    }

    json files(const std::vector<document::FileRecord>& records)
    {
        json list = json::array();
        for (const auto& r : records) {
            json j = {{"resource_id", r.resource_id}, {"module", text(r.module)}, {"file_name", text(r.file_name)}};
            // A record without a file name is labelled by module and id: fx.dll with id 130
            // becomes fx.dll-130. Its JSON has no "name", so put() uses this label.
            put(j, "file", r.data, r.file_name.empty() ? text(r.module) + "-" + std::to_string(r.resource_id) : text(r.file_name));
            list.push_back(std::move(j));
        }
        return list;
    }

    json resources(const DS_DocResManager& m)
    {
        json images = json::array(), others = json::array(), times = json::array(), painted = json::array();
        // The manager keeps pictures and other files in one collection. is_image_key() picks the
        // list, and so whether the entry returns through add_image_entry() or add_other_entry() on
        // composing.
        for (const auto& [key, records] : m.raw_files()) {
            (m.is_image_key(key) ? images : others).push_back({{"key", key_json(key)}, {"files", files(records)}});
        }
        for (const auto& [key, t] : m.frame_times()) times.push_back({{"key", key_json(key)}, {"times", t}});
        for (const auto& [guid, image] : m.painted_images()) {
            json j = {{"guid", text(platform::guid_to_text(guid))}, {"flag", image.flag}, {"image_name", text(image.image.name)}};
            put(j, "file", image.image.data, text(image.image.name).empty() ? "painted" : text(image.image.name));
            // This must stay after put(), which would otherwise prefer this name to image_name
            // when it labels the file.
            j["name"] = text(image.name);
            painted.push_back(std::move(j));
        }
        return {{"images", std::move(images)},
                {"frame_times", std::move(times)},
                {"other_files", std::move(others)},
                {"painted_images", std::move(painted)}};
    }

    std::optional<std::filesystem::path> base_;
    int count_ = 0;
    std::map<params::FileKey, params::KeyKind> used_module_keys_;
};

// Loads `document` against `sources` and, when there are any, takes in the foreign resources
// its fields use.
scene::SceneDocument load_taking_in(std::span<const std::byte> document, std::shared_ptr<resources::ResourceSources> sources)
{
    scene::SceneDocument doc = scene::load_scene_document(document, sources);
    if (sources) {
        // This dump is run for its side effect: with no folder, put() writes nothing to disk,
        // while key_seen() collects the module keys. Those keys then decide what is taken into
        // doc.resources, so a later dump or save of doc includes it.
        Dumper keys(std::nullopt);
        (void)keys.dump(doc);
        take_in_foreign_resources(*doc.resources, keys.used_module_keys(), *sources);
    }
    return doc;
}

}  // namespace

std::vector<std::byte> compose_document(const json& description, const std::filesystem::path& base)
{
    // Composing makes no textures: no device is current.
    const resources::CurrentScope none(nullptr, nullptr);
    return Composer(base).compose(description);
}

json dump_document(std::span<const std::byte> document, const std::optional<std::filesystem::path>& files,
                   std::shared_ptr<resources::ResourceSources> sources)
{
    // Declared before doc, so it is still in force when doc is destroyed on return.
    const resources::CurrentScope none(nullptr, nullptr);
    scene::SceneDocument doc = load_taking_in(document, std::move(sources));
    // A second Dumper is needed, since the one in load_taking_in() ran before the foreign
    // resources were taken in and had no folder.
    return Dumper(files).dump(doc);
}

std::vector<std::byte> self_contained_document(std::span<const std::byte> document, std::shared_ptr<resources::ResourceSources> sources)
{
    const resources::CurrentScope none(nullptr, nullptr);
    const scene::SceneDocument doc = load_taking_in(document, std::move(sources));
    return scene::save_scene_document(*doc.show, *doc.resources);
}

}  // namespace vlx
