// scene/scene_document.h: a whole scene document: its slide show and its resource manager.
//
// Loading reads the header, the root DS_SlideShow_Light and the DS_DocResManager, whose
// pictures become textures on the current device (none without one). The manager becomes the
// current resource manager. Saving writes the same three items.
// Failure: load throws document::DocumentError for an empty, truncated or unreadable
// document; nothing is kept from a failed load.
// Depends on document/document_loader.h, scene classes, platform/resources.h.
// Threading: the render thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "resources/doc_res_manager.h"
#include "scene/ds_slide_show_light.h"

namespace scene {

struct SceneDocument {
    std::unique_ptr<DS_SlideShow_Light> show;
    std::unique_ptr<DS_DocResManager> resources;
};

// `sources` answers the document's module keys (a played saver's resources, module folders);
// null: the program's own resources and modules beside the program.
[[nodiscard]] SceneDocument load_scene_document(std::span<const std::byte> bytes,
                                                std::shared_ptr<resources::ResourceSources> sources = nullptr);
[[nodiscard]] std::vector<std::byte> save_scene_document(const DS_SlideShow_Light& show, const DS_DocResManager& resources);

// The program's embedded document (resource "DDS"/107); empty when the program has none.
[[nodiscard]] std::span<const std::byte> embedded_document();

}  // namespace scene
