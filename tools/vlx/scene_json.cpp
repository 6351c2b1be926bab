#include "scene_json.h"

#include "picture_check.h"

#include <cctype>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "document/ds_string.h"
#include "platform/file_io.h"
#include "platform/guid.h"
#include "scene/current.h"
#include "scene/scene_document.h"

namespace vlx {

using nlohmann::json;

std::vector<std::byte> read_file_bytes(const std::filesystem::path& path) { return platform::read_file(path); }

void write_file_bytes(const std::filesystem::path& path, std::span<const std::byte> bytes) { platform::write_file(path, {bytes}); }

namespace {

// ---- reading a description -----------------------------------------------------------------

// Where in the description a value sits, for error messages.
struct Place {
    std::string path;
    [[nodiscard]] Place operator/(const std::string& key) const { return {path + "." + key}; }
    [[nodiscard]] Place operator[](std::size_t i) const { return {path + "[" + std::to_string(i) + "]"}; }
};

[[noreturn]] void fail(const Place& at, const std::string& what) { throw std::runtime_error(at.path + ": " + what); }

const json* member(const json& object, const char* key, const Place& at)
{
    if (!object.is_object()) fail(at, "expected an object");
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

template <class T>
T get(const json& object, const char* key, T fallback, const Place& at)
{
    const json* v = member(object, key, at);
    if (v == nullptr) return fallback;
    try {
        return v->get<T>();
    } catch (const json::exception&) {
        fail(at / key, "has the wrong type");
    }
}

ds_string get_text(const json& object, const char* key, const Place& at)
{
    return document::from_utf8(get<std::string>(object, key, "", at));
}

const json& get_array(const json& object, const char* key, const Place& at)
{
    static const json empty = json::array();
    const json* v = member(object, key, at);
    if (v == nullptr) return empty;
    if (!v->is_array()) fail(at / key, "expected a list");
    return *v;
}

params::FileKey read_key(const json& j, const Place& at)
{
    return {get_text(j, "name", at), get<std::int64_t>(j, "stamp", 0, at)};
}

class Composer {
public:
    Composer(const std::filesystem::path& base) : base_(base) {}

    std::vector<std::byte> compose(const json& description)
    {
        const Place root{"scene"};
        if (!description.is_object()) fail(root, "expected an object");
        DS_SlideShow_Light show;
        resources_.emplace();
        const json& slides = get_array(description, "slides", root);
        for (std::size_t i = 0; i < slides.size(); ++i) show.slides().push_back(slide(slides[i], (root / "slides")[i]));
        const json& sounds = get_array(description, "sounds", root);
        for (std::size_t i = 0; i < sounds.size(); ++i) show.sound_files().push_back(sound(sounds[i], (root / "sounds")[i]));
        if (const json* r = member(description, "resources", root)) read_resources(*r, root / "resources");
        for (auto& [key, records] : pending_images_) resources_->add_image_entry(key, std::move(records));
        return scene::save_scene_document(show, *resources_);
    }

private:
    std::vector<std::byte> bytes_of(const json& j, const Place& at)
    {
        const json* file = member(j, "file", at);
        if (file == nullptr || file->is_null()) return {};
        if (!file->is_string()) fail(at / "file", "expected a file path");
        try {
            return read_file_bytes(base_ / file->get<std::string>());
        } catch (const std::exception& e) {
            fail(at / "file", e.what());
        }
    }

    std::shared_ptr<DS_SlideContainer> slide(const json& j, const Place& at)
    {
        auto s = std::make_shared<DS_SlideContainer>();
        s->fade_in.store_without_notify(get<std::uint32_t>(j, "fade_in", s->fade_in.value(), at));
        s->fade_out.store_without_notify(get<std::uint32_t>(j, "fade_out", s->fade_out.value(), at));
        s->display_time.store_without_notify(get<std::uint32_t>(j, "display_time", s->display_time.value(), at));
        s->option.store_without_notify(get<std::int32_t>(j, "option", s->option.value(), at));
        s->name.store_without_notify(get_text(j, "name", at));
        const json* layer_json = member(j, "layer", at);
        s->layer = layer(layer_json != nullptr ? *layer_json : json::object(), at / "layer");
        const json& objects = get_array(j, "objects", at);
        if (!objects.empty()) fail((at / "objects")[0], "scene objects of class '" + get<std::string>(objects[0], "class", "", at) + "' cannot be composed yet");
        return s;
    }

    std::shared_ptr<DS_2D_Light> layer(const json& j, const Place& at)
    {
        const std::string cls = get<std::string>(j, "class", "DS_2D_Light", at);
        if (cls != "DS_2D_Light") fail(at / "class", "unknown layer class '" + cls + "'");
        auto l = std::make_shared<DS_2D_Light>();
        if (const json* picture = member(j, "picture", at)) l->background_picture.store_without_notify(picture_key(*picture, at / "picture"));
        if (const json* camera = member(j, "camera", at)) {
            l->camera.enabled.store_without_notify(get<std::int32_t>(*camera, "enabled", 0, at / "camera"));
            l->camera.zoom.set_value(get<std::uint32_t>(*camera, "zoom", l->camera.zoom.value(), at / "camera"));
            l->camera.speed.set_value(get<std::uint32_t>(*camera, "speed", l->camera.speed.value(), at / "camera"));
        }
        return l;
    }

    // A key as given, or a picture file added to the images under a fresh key.
    params::FileKey picture_key(const json& j, const Place& at)
    {
        if (member(j, "file", at) == nullptr) return read_key(j, at);
        document::FileRecord record;
        record.data = bytes_of(j, at);
        check_picture(record.data, j["file"].get<std::string>(), (at / "file").path);
        record.file_name = document::from_utf8(std::filesystem::path(j["file"].get<std::string>()).filename().string());
        params::FileKey key{record.file_name, 1};
        while (pending_images_.count(key) != 0 || used_keys_.count(key) != 0) ++key.stamp;
        pending_images_[key] = {std::move(record)};
        return key;
    }

    std::shared_ptr<DS_AudioFile> sound(const json& j, const Place& at)
    {
        auto s = std::make_shared<DS_AudioFile>();
        s->name = get_text(j, "name", at);
        s->path = get_text(j, "path", at);
        s->contents = bytes_of(j, at);
        return s;
    }

    std::vector<document::FileRecord> file_records(const json& j, const Place& at)
    {
        std::vector<document::FileRecord> records;
        const json& files = get_array(j, "files", at);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const Place p = (at / "files")[i];
            document::FileRecord r;
            r.resource_id = get<std::int32_t>(files[i], "resource_id", 0, p);
            r.module = get_text(files[i], "module", p);
            r.file_name = get_text(files[i], "file_name", p);
            r.data = bytes_of(files[i], p);
            records.push_back(std::move(r));
        }
        return records;
    }

    void read_resources(const json& j, const Place& at)
    {
        const json& images = get_array(j, "images", at);
        for (std::size_t i = 0; i < images.size(); ++i) {
            const Place p = (at / "images")[i];
            params::FileKey key = read_key(get<json>(images[i], "key", json::object(), p), p / "key");
            used_keys_.insert(key);
            pending_images_[key] = file_records(images[i], p);
            check_pictures(images[i], pending_images_[key], p.path);
        }
        const json& times = get_array(j, "frame_times", at);
        for (std::size_t i = 0; i < times.size(); ++i) {
            const Place p = (at / "frame_times")[i];
            resources_->set_frame_times(read_key(get<json>(times[i], "key", json::object(), p), p / "key"),
                                        get<std::vector<float>>(times[i], "times", {}, p));
        }
        const json& others = get_array(j, "other_files", at);
        for (std::size_t i = 0; i < others.size(); ++i) {
            const Place p = (at / "other_files")[i];
            resources_->add_other_entry(read_key(get<json>(others[i], "key", json::object(), p), p / "key"), file_records(others[i], p));
        }
        const json& painted = get_array(j, "painted_images", at);
        for (std::size_t i = 0; i < painted.size(); ++i) {
            const Place p = (at / "painted_images")[i];
            PaintedImage image;
            image.name = get_text(painted[i], "name", p);
            image.flag = get<bool>(painted[i], "flag", true, p);
            image.image.name = get_text(painted[i], "image_name", p);
            image.image.data = bytes_of(painted[i], p);
            if (!image.image.data.empty()) check_picture(image.image.data, painted[i].value("file", std::string()), p.path);
            const platform::Guid guid = platform::guid_from_text(get_text(painted[i], "guid", p));
            resources_->add_painted_image(guid, std::move(image));
        }
    }

    std::filesystem::path base_;
    std::optional<DS_DocResManager> resources_;
    std::map<params::FileKey, std::vector<document::FileRecord>> pending_images_;
    std::set<params::FileKey> used_keys_;
};

// ---- writing a description -------------------------------------------------------------------

std::string text(const ds_string& s) { return document::to_utf8(s); }

json key_json(const params::FileKey& key) { return {{"name", text(key.name)}, {"stamp", key.stamp}}; }

// A file name made safe for the folder the dump writes into.
std::string safe_name(const std::string& wanted)
{
    std::string name = std::filesystem::path(wanted).filename().string();
    for (char& c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_')) c = '_';
    }
    return name.empty() || name == "." || name == ".." ? "file" : name;
}

class Dumper {
public:
    explicit Dumper(const std::optional<std::filesystem::path>& base) : base_(base)
    {
        if (base_) std::filesystem::create_directories(*base_ / "files");
    }

    json dump(const scene::SceneDocument& doc)
    {
        json slides = json::array();
        for (const auto& s : doc.show->slides()) slides.push_back(slide(*s));
        json sounds = json::array();
        for (const auto& s : doc.show->sound_files()) {
            json j = {{"name", text(s->name)}, {"path", text(s->path)}};
            add_bytes(j, s->contents, text(s->name).empty() ? "sound" : text(s->name));
            sounds.push_back(std::move(j));
        }
        return {{"slides", std::move(slides)}, {"sounds", std::move(sounds)}, {"resources", resources(*doc.resources)}};
    }

private:
    void add_bytes(json& j, const std::vector<std::byte>& bytes, const std::string& wanted)
    {
        if (bytes.empty()) return;
        if (!base_) {
            j["bytes"] = bytes.size();
            return;
        }
        const std::string name = "files/" + std::to_string(++count_) + "-" + safe_name(wanted);
        write_file_bytes(*base_ / name, bytes);
        j["file"] = name;
    }

    json slide(const DS_SlideContainer& s)
    {
        // Every scene-object class adds its description here as it arrives.
        if (!s.descriptions.empty()) throw std::runtime_error("slide '" + text(s.name.value()) + "' holds scene objects that vlx cannot describe yet");
        json objects = json::array();
        json layer = json::object();
        if (s.layer) {
            layer = {{"class", "DS_2D_Light"},
                     {"picture", key_json(s.layer->background_picture.key())},
                     {"camera",
                      {{"enabled", s.layer->camera.enabled.value()},
                       {"zoom", s.layer->camera.zoom.value()},
                       {"speed", s.layer->camera.speed.value()}}}};
        }
        return {{"name", text(s.name.value())},   {"fade_in", s.fade_in.value()}, {"fade_out", s.fade_out.value()},
                {"display_time", s.display_time.value()}, {"option", s.option.value()}, {"layer", std::move(layer)},
                {"objects", std::move(objects)}};
    }

    json files(const std::vector<document::FileRecord>& records)
    {
        json list = json::array();
        for (const auto& r : records) {
            json j = {{"resource_id", r.resource_id}, {"module", text(r.module)}, {"file_name", text(r.file_name)}};
            add_bytes(j, r.data, r.file_name.empty() ? text(r.module) + "-" + std::to_string(r.resource_id) : text(r.file_name));
            list.push_back(std::move(j));
        }
        return list;
    }

    json resources(const DS_DocResManager& m)
    {
        json images = json::array(), others = json::array(), times = json::array(), painted = json::array();
        for (const auto& [key, records] : m.raw_files()) {
            (m.is_image_key(key) ? images : others).push_back({{"key", key_json(key)}, {"files", files(records)}});
        }
        for (const auto& [key, t] : m.frame_times()) times.push_back({{"key", key_json(key)}, {"times", t}});
        for (const auto& [guid, image] : m.painted_images()) {
            json j = {{"guid", text(platform::guid_to_text(guid))}, {"name", text(image.name)}, {"flag", image.flag},
                      {"image_name", text(image.image.name)}};
            add_bytes(j, image.image.data, text(image.image.name).empty() ? "painted" : text(image.image.name));
            painted.push_back(std::move(j));
        }
        return {{"images", std::move(images)}, {"frame_times", std::move(times)}, {"other_files", std::move(others)},
                {"painted_images", std::move(painted)}};
    }

    std::optional<std::filesystem::path> base_;
    int count_ = 0;
};

}  // namespace

std::vector<std::byte> compose_document(const json& description, const std::filesystem::path& base)
{
    // Composing makes no textures: no device is current.
    const scene::CurrentScope none(nullptr, nullptr);
    return Composer(base).compose(description);
}

json dump_document(std::span<const std::byte> document, const std::optional<std::filesystem::path>& files)
{
    const scene::CurrentScope none(nullptr, nullptr);
    const scene::SceneDocument doc = scene::load_scene_document(document);
    return Dumper(files).dump(doc);
}

}  // namespace vlx
