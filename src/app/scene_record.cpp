/*
 * Ties one loaded document to the graphics device it is drawn on. load fills doc_, and the other
 * methods pass their work to its slide show or picture manager, skipping it while the record is
 * empty. The current device and manager are kept outside the record, so with several records in
 * use, select has to come before work on another one's show.
 */
#include "app/scene_record.h"

#include <cstdio>

#include "app/register_document_classes.h"
#include "gfx/device.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"

namespace app {

void SceneRecord::load(gfx::Device& device, std::span<const std::byte> document, std::int32_t picture_position,
                       std::shared_ptr<resources::ResourceSources> sources)
{
    register_document_classes();
    resources::set_current_device(&device);
    // Built in a local and moved into doc_ last, so a throw here leaves doc_ as it was.
    scene::SceneDocument doc = scene::load_scene_document(document, std::move(sources));
    resources::set_current_resource_manager(doc.resources.get());
    doc.show->prepare_after_loading();
    doc.show->set_picture_position(picture_position);
    doc_ = std::move(doc);
    sound = {};
}

void SceneRecord::select(gfx::Device& device) const
{
    resources::set_current_device(&device);
    if (doc_.resources) resources::set_current_resource_manager(doc_.resources.get());
}

void SceneRecord::render(gfx::Device& device, float time)
{
    if (!doc_.show) return;
    // Runs before begin_scene is tried, so a frame that cannot be drawn still moves the show on.
    doc_.show->advance(time);
    if (device.begin_scene().succeeded()) {
        doc_.show->draw();
        (void)device.end_scene();  // fails only without a begin, which was just checked
    }
}

void SceneRecord::advance(float time)
{
    if (doc_.show) doc_.show->advance(time);
}

void SceneRecord::report_picture_problems(std::string_view program) const
{
    if (!doc_.resources) return;
    for (const PictureProblem& problem : doc_.resources->picture_problems()) {
        std::fprintf(stderr, "%.*s: picture '%s' is not shown: %s\n", static_cast<int>(program.size()), program.data(),
                     problem.name.c_str(), problem.reason.c_str());
    }
}

void SceneRecord::release_device_objects()
{
    if (doc_.show) doc_.show->release_device_objects();
}

void SceneRecord::restore_device_objects()
{
    if (doc_.show) doc_.show->restore_device_objects();
}

}  // namespace app
