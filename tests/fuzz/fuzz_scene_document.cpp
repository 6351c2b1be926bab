// Fuzz target: arbitrary bytes as a scene document with the real scene classes (slide show,
// slides, layers, objects, resource manager), loaded without a device as `vlx dump` does.
//
// Loading must either give a document or throw DocumentError. Whatever loads must save to
// bytes that load and save to the same bytes again: every class's writer and reader are twins.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/register_document_classes.h"
#include "document/document_error.h"
#include "resources/current.h"
#include "scene/scene_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    app::register_document_classes();
    try {
        const scene::SceneDocument doc = scene::load_scene_document(std::as_bytes(std::span(data, size)));
        const auto saved = scene::save_scene_document(*doc.show, *doc.resources);
        const scene::SceneDocument again = scene::load_scene_document(saved);
        if (scene::save_scene_document(*again.show, *again.resources) != saved) __builtin_trap();
    } catch (const document::DocumentError&) {
    }
    resources::set_current_resource_manager(nullptr);  // the loaded managers are gone
    return 0;
}
