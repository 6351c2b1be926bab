/*
 * Builds a one-slide scene in memory, with a module picture as its layer's background, and returns
 * the bytes of the saved document.
 */
#include "support/module_picture_document.h"

#include <string>

#include "platform/resources.h"
#include "scene/ds_2d_light.h"
#include "scene/ds_slide_container.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "core/resource_ids.h"

namespace test_support {

std::vector<std::byte> module_picture_document(std::int32_t id, const std::vector<std::byte>& embedded)
{
    // Declared first, so it is in place before the scene objects are made and is destroyed after
    // them.
    const resources::CurrentScope none(nullptr, nullptr);
    DS_SlideShow_Light show;
    DS_DocResManager resources;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->fade_in.store_without_notify(0);
    slide->display_time.store_without_notify(10);
    slide->layer = std::make_shared<DS_2D_Light>();
    slide->layer->camera.enabled.store_without_notify(0);
    const ds_string module = document::from_utf8(std::string(core::resource_ids::authoring_module));
    const params::FileKey key = params::FileKey::module_resource(module, id);
    slide->layer->background_picture.store_without_notify(key);
    // The embedded copy is filed under the same key that the layer refers to. Without one, no
    // entry is added and the document carries just the key.
    if (!embedded.empty()) {
        document::FileRecord record;
        record.module = module;
        record.resource_id = id;
        record.data = embedded;
        resources.add_image_entry(key, {record});
    }
    show.slides().push_back(slide);
    return scene::save_scene_document(show, resources);
}

}  // namespace test_support
