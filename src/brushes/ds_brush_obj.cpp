/*
 * Connects a brush description to the render layer: the constructor takes ownership and loads the
 * device resources, and draw forwards to the brush if it can draw.
 */
#include "brushes/ds_brush_obj.h"

#include <string>

#include "document/ds_string.h"
#include "core/diagnostics.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"

// brush_ is taken from the pointer before the body moves ownership to description_; the move
// leaves the object at the same address, so brush_ stays valid as long as description_ holds it.
DS_BrushObj::DS_BrushObj(std::unique_ptr<DS_FX_Constructor> brush) : DS_ABObj(nullptr), brush_(brush.get())
{
    description_ = std::move(brush);
    DS_DocResManager* resources = resources::current_resource_manager();
    // Without a resource manager the brush is given a null mask texture.
    brush_->load_device_resources(resources != nullptr ? resources->painted_image_texture(brush_->mask_key).texture : nullptr);
    // Reported only when a device exists, since without one the failure says nothing about the
    // brush itself.
    if (!brush_->can_draw() && resources::current_device() != nullptr && core::media_verbose()) {
        const std::string what = "brush '" + document::to_utf8(brush_->name) + "'";
        const params::FileKey& effect = brush_->effect_file.key();
        core::report_media_problem(
            what, brush_->mask_texture_missing()
                      ? "no painted mask " + document::to_utf8(platform::guid_to_text(brush_->mask_key)) + "; it draws nothing"
                      : "effect '" + document::to_utf8(effect.name) + "' " + std::to_string(effect.stamp) +
                            " could not be made; it draws nothing");
    }
}

void DS_BrushObj::draw(DS_ABRender& layer)
{
    if (brush_->can_draw()) brush_->draw(layer);
}
