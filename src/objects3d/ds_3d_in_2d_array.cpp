/*
 * Builds one textured mesh part from the description's embedded files and keeps one child frame
 * per copy under the part's frame. The count callback resizes that child list, then rebuilds the
 * list of frame pointers the part is drawn with. An advance stores the show time in the
 * description before it updates the frame tree, because the copies' animations share that time.
 */
#include "objects3d/ds_3d_in_2d_array.h"

#include <algorithm>

#include "media/mesh.h"
#include "objects3d/ds_sream_anim.h"
#include "platform/result.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "stage/ds_abrender.h"
#include "resources/picture_loader.h"

DS_3D_in_2D_array::DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> description)
    : DS_ABObj(std::move(description)), model_(static_cast<DS_3D_in_2D_array_Constructor*>(description_.get()))
{
    gfx::Device* device = resources::current_device();
    // The picture record may carry its bytes, name a file or name a module resource.
    DS_DocResManager* manager = resources::current_resource_manager();
    // Without a resource manager, only the bytes carried in the record can supply the picture.
    part_.texture = manager != nullptr ? manager->texture_from_record(model_->image).texture
                                       : resources::load_picture(device, model_->image.data).texture;
    if (device != nullptr && !model_->mesh.data.empty()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(model_->mesh.data.data());
        if (platform::succeeded(media::Mesh::load_x(*device, {bytes, model_->mesh.data.size()}, part_.mesh)) && part_.mesh) {
            const media::BoundingSphere& sphere = part_.mesh->bounds();
            // Radius first, then the centre: on_count reads b[1] to b[3] as the centre.
            part_.frame.bounds = {sphere.radius, sphere.x, sphere.y, sphere.z};
        } else {
            part_.mesh = nullptr;
        }
    }
    // Bound after the mesh is loaded, because on_count copies the part's bounds into each new
    // frame.
    binder_.bind(model_->count, &DS_3D_in_2D_array::on_count);
}

DS_3D_in_2D_array::~DS_3D_in_2D_array() = default;

void DS_3D_in_2D_array::on_count(std::uint32_t count)
{
    auto& copies = part_.frame.children;
    const std::size_t wanted = std::min(count, DS_3D_in_2D_array_Constructor::max_copies);
    const auto& b = part_.frame.bounds;
    while (copies.size() < wanted) {
        auto copy = std::make_unique<DS_Frame>();
        copy->bounds = b;
        copy->local = core::matrix_translation(-b[1], -b[2], -b[3]);  // turn about the model's centre
        copy->animation = std::make_unique<DS_LeafFallAnim>(*model_);
        copies.push_back(std::move(copy));
    }
    // New copies go to the back, so the oldest are at the front: shrinking from 5 to 3 erases the
    // first two.
    if (copies.size() > wanted) copies.erase(copies.begin(), copies.begin() + static_cast<std::ptrdiff_t>(copies.size() - wanted));
    // These are raw pointers into copies, so they are rebuilt after an erase; old entries would
    // dangle.
    part_.instances.clear();
    for (const auto& copy : copies) part_.instances.push_back(copy.get());
}

void DS_3D_in_2D_array::advance(float time)
{
    model_->drift_time = time;
    part_.frame.update();
}

void DS_3D_in_2D_array::draw(DS_ABRender& layer) { layer.draw_double_sided_mesh_part(part_); }
