/*
 * Runs the instances of one 3D object description. The count callback grows or shrinks the list of
 * frame trees and lets the description hand their frames to the mesh parts. An advance moves the
 * description's clock before it updates the trees, drawing goes part by part, and the outline and
 * hit test rely on the description.
 */
#include "objects3d/ds_3d_obj_array.h"

#include <algorithm>

#include "stage/ds_abrender.h"

DS_3DObjArray::DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> description)
    : DS_ABObj(std::move(description)), model_(static_cast<DS_3D_Obj_Ctrl*>(description_.get()))
{
    // The parts are loaded before the count is bound, because on_count passes them to
    // arrange_instances.
    model_->load_parts(parts_);
    binder_.bind(model_->count, &DS_3DObjArray::on_count);
}

DS_3DObjArray::~DS_3DObjArray() = default;

void DS_3DObjArray::on_count(std::uint32_t count)
{
    const std::size_t wanted = std::min(count, DS_3D_Obj_Ctrl::max_instances);
    while (instances_.size() < wanted) instances_.push_back(model_->make_instance());
    if (instances_.size() > wanted)
        instances_.erase(instances_.begin(), instances_.begin() + static_cast<std::ptrdiff_t>(instances_.size() - wanted));
    // Runs after the erase so that the kind can drop the parts' pointers to frames that no longer
    // exist.
    model_->arrange_instances(instances_, parts_);
}

void DS_3DObjArray::advance(float time)
{
    model_->advance_clock(time);
    for (const auto& instance : instances_) instance->update();
}

void DS_3DObjArray::draw(DS_ABRender& layer)
{
    for (const auto& part : parts_) layer.draw_mesh_part(*part);
}

void DS_3DObjArray::draw_frame(DS_ABRender& layer, bool selected)
{
    const auto corners = model_->screen_quad();
    stage::OutlineQuad quad;
    for (std::size_t i = 0; i < quad.size(); ++i) quad[i] = {corners[i].x, corners[i].y, corners[i].z, 0x88000000u};
    layer.draw_outline(quad, model_->outline_flag() != 0, selected);
}

bool DS_3DObjArray::hit_test(document::Point point) const
{
    return model_->hit_test(static_cast<float>(point.x), static_cast<float>(point.y));
}
