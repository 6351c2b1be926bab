/*
 * Finds the document a command works on and reports on its state. An empty path selects the
 * embedded document throughout, both when opening and when naming it in messages. Checking means
 * loading the document once and throwing the result away.
 */
#include "document_file.h"

#include <cstdio>
#include <stdexcept>

#include "platform/file_io.h"
#include "resources/current.h"
#include "scene/scene_document.h"

namespace vlx {

resources::SceneFile scene_file(const std::string& path)
{
    if (!path.empty()) return resources::SceneFile::open(path);
    resources::SceneFile embedded = resources::SceneFile::embedded();
    if (embedded.document().empty()) throw std::runtime_error("this program carries no embedded document; name one");
    return embedded;
}

std::string document_name(const std::string& path) { return path.empty() ? "the embedded document" : "'" + path + "'"; }

void check_document(std::span<const std::byte> document, const std::string& name, std::shared_ptr<resources::ResourceSources> sources)
{
    // Declared outside the try because the loaded document is gone by the time the warning is
    // printed.
    bool empty_show = false;
    try {
        // Stays in force during the load below and for as long as the loaded document exists,
        // since it is destroyed after it.
        const resources::CurrentScope none(nullptr, nullptr);
        const scene::SceneDocument doc = scene::load_scene_document(document, std::move(sources));
        empty_show = doc.show->slides().empty();
    } catch (const std::exception& e) {
        throw std::runtime_error(name + " is not a playable scene document: " + e.what());
    }
    if (empty_show) warn_no_slides(name);
}

void warn_no_slides(const std::string& name)
{
    std::fprintf(stderr, "vlx: warning: %s holds a slide show without slides; it plays as a black screen\n", name.c_str());
}

}  // namespace vlx
