// resources/scene_file.h: a file a user names to play: a bare scene document, or a Windows saver
// that carries one.
//
// What it does: reads the file once and tells the two apart by content (the MZ and PE
// signatures), never by name. A saver's document is its resource "DDS"/107, a view of the bytes
// read; the saver's resources then act as the program's own for the document's module keys,
// ours standing in for what it lacks. Module files are looked for beside the file first, then
// beside the program. The program's embedded document plays against our resources alone.
// What it does not do: load the document (scene::load_scene_document does, with sources()).
// Failure: open() throws platform::FileError naming the file and saying why: unreadable, a
// damaged Windows program, one without resource 107 or with an empty one.
// Depends on platform/file_io.h, platform/module_file.h, resources/resource_sources.h.
// Threading: plain values; the sources are for the render thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "platform/module_file.h"
#include "resources/resource_sources.h"

namespace resources {

class SceneFile {
public:
    [[nodiscard]] static SceneFile open(const std::filesystem::path& path);
    // The program's embedded document (possibly empty) with the program's own resources.
    [[nodiscard]] static SceneFile embedded();
    // A document already in memory, with the program's own resources (tools, tests).
    [[nodiscard]] static SceneFile from_document(std::vector<std::byte> document);

    SceneFile(SceneFile&&) noexcept = default;  // the views move with the buffers they see
    SceneFile& operator=(SceneFile&&) noexcept = default;
    SceneFile(const SceneFile&) = delete;
    SceneFile& operator=(const SceneFile&) = delete;

    [[nodiscard]] std::span<const std::byte> document() const { return document_; }
    // What the document's manager resolves module keys against.
    [[nodiscard]] const std::shared_ptr<ResourceSources>& sources() const { return sources_; }
    // The saver file's resources, or null for a bare document.
    [[nodiscard]] const platform::ModuleFile* saver() const { return saver_.get(); }

private:
    SceneFile() = default;

    std::vector<std::byte> bare_;                        // a bare document's bytes
    std::shared_ptr<const platform::ModuleFile> saver_;  // a saver's bytes and directory
    std::span<const std::byte> document_;                // into one of the two, or the program
    std::shared_ptr<ResourceSources> sources_;
};

}  // namespace resources
