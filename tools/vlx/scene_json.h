// vlx/scene_json.h: scene documents as readable JSON descriptions, in both directions.
//
// compose: a description (and the files it names, relative to `base`) becomes a document.
// dump: a document becomes the description; with a folder, every embedded file is written
// there and named in the description, so composing the result gives the same document back.
//
// The description (keys are optional unless marked; defaults are the classes' own). A slide,
// a layer, a scene object and a sound hold the fields their class describes (the classes'
// describe(), through vlx/json_fields.h); layers and objects name their class:
//   { "slides": [ { "name", "fade_in", "fade_out", "display_time", "option",
//                   "layer": { "class": "DS_2D_Light", ...the layer class's fields... },
//                   "objects": [ { "class": NAME (required), ...that class's fields... } ] } ],
//     "sounds": [ { "name", "path", "file": PATH } ],
//     "resources": { "images": [ { "key": KEY, "files": [ FILE, ... ] } ],
//                    "frame_times": [ { "key": KEY, "times": [ seconds, ... ] } ],
//                    "other_files": [ { "key": KEY, "files": [ FILE, ... ] } ],
//                    "painted_images": [ { "guid", "name", "flag", "image_name", "file": PATH } ] } }
//   KEY  = { "name": text, "stamp": integer }
//   FILE = { "resource_id", "module", "file_name", "file": PATH (the bytes; absent: none) }
// A key given as { "file": PATH } adds the file to the images (pictures) or the other files
// (effects, meshes) under the key (file name, next free stamp from 1), which is how an author
// builds a document from files.
//
// Errors (a malformed description, a missing file, an unknown class or key, a value outside
// its field's range) throw std::runtime_error with the place they were found.
// Depends on nlohmann-json, the scene and document classes. Single-threaded.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

namespace resources {
class ResourceSources;
}

namespace vlx {

[[nodiscard]] std::vector<std::byte> compose_document(const nlohmann::json& description, const std::filesystem::path& base);

// `files`: the folder to write embedded files into (names in the description are relative to
// it); without it, each embedded file is described by its size only. With `sources` (a saver's
// resources, module folders), the module resources the document uses that only a module file
// or the saver holds are described as the document's own copies, so that the description
// composes into a document that plays the same without them.
[[nodiscard]] nlohmann::json dump_document(std::span<const std::byte> document, const std::optional<std::filesystem::path>& files,
                                           std::shared_ptr<resources::ResourceSources> sources = nullptr);

// The document re-written with those copies taken in (what `vlx pack` packs for a saver).
[[nodiscard]] std::vector<std::byte> self_contained_document(std::span<const std::byte> document,
                                                             std::shared_ptr<resources::ResourceSources> sources);

// Whole files with the platform's checks (platform/file_io.h); errors name the file.
std::vector<std::byte> read_file_bytes(const std::filesystem::path& path);
void write_file_bytes(const std::filesystem::path& path, std::span<const std::byte> bytes);

}  // namespace vlx
