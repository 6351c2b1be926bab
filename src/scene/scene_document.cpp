/*
 * Converts between a scene document's bytes and its objects by way of the document loader, and
 * makes a loaded manager the current one.
 */
#include "scene/scene_document.h"

#include "document/document_loader.h"
#include "platform/resources.h"
#include "resources/current.h"
#include "core/resource_ids.h"

namespace scene {

SceneDocument load_scene_document(std::span<const std::byte> bytes, std::shared_ptr<resources::ResourceSources> sources)
{
    // Must be set up before the load and lasts until the function returns.
    const resources::LoadingSourcesScope scope(std::move(sources));
    auto loaded = document::load_document<DS_SlideShow_Light, DS_DocResManager>(bytes);
    // Only a raw pointer is handed over; the returned SceneDocument owns the manager, and moving
    // the unique_ptr does not change its address.
    resources::set_current_resource_manager(loaded.resources.get());
    return {std::move(loaded.root), std::move(loaded.resources)};
}

std::vector<std::byte> save_scene_document(const DS_SlideShow_Light& show, const DS_DocResManager& resources)
{
    return document::save_document(show, resources);
}

std::span<const std::byte> embedded_document()
{
    return platform::program_resources().find(platform::resource_types::dds, core::resource_ids::embedded_document);
}

}  // namespace scene
