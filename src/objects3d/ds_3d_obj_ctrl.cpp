/*
 * Holds what the 3D object kinds share: the record fields, the step from description to render
 * object and the loading of one mesh part. Creating a render object goes through the virtual
 * clone, so the copy keeps its concrete kind, and DS_3DObjArray then asks that copy for its parts
 * and instances.
 */
#include "objects3d/ds_3d_obj_ctrl.h"

#include "media/mesh.h"
#include "objects3d/ds_3d_obj_array.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"

DS_3D_Obj_Ctrl::DS_3D_Obj_Ctrl() { speed.set_value(50); }

void DS_3D_Obj_Ctrl::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_3D_Obj_Ctrl::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_3D_Obj_Ctrl", current_version, *this); }

void DS_3D_Obj_Ctrl::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_3D_Obj_Ctrl::fields(params::FieldList& f)
{
    f.param("count", count, params::Apply::stored, {.min = 0, .max = max_instances});
    f.param("size", size, params::Apply::stored);
    f.link("image", image, params::KeyKind::Picture);
    f.link("mesh", mesh, params::KeyKind::Mesh);
    f.base<DS_ViewObjCtrl>(*this);
}

// The downcast is unchecked, so a new kind must override clone to return its own type. The
// released pointer goes straight into copy, which owns it from then on.
std::unique_ptr<DS_ABObj> DS_3D_Obj_Ctrl::create_render_object() const
{
    // Every kind's clone is a kind of this level.
    std::unique_ptr<DS_3D_Obj_Ctrl> copy(static_cast<DS_3D_Obj_Ctrl*>(clone().release()));
    return std::make_unique<DS_3DObjArray>(std::move(copy));
}

// Returns a part even when there is no manager or no mesh, so the positions in a kind's part list
// stay fixed.
std::unique_ptr<stage::MeshPart> DS_3D_Obj_Ctrl::load_part(const DS_ImageFileLink& image, const DS_MeshFile& mesh, bool two_sided)
{
    auto part = std::make_unique<stage::MeshPart>();
    part->two_sided = two_sided;
    if (DS_DocResManager* manager = resources::current_resource_manager()) {
        part->texture = DS_DocResManager::first_texture(manager->textures(image.key())).texture;
        part->mesh = manager->mesh(mesh.key());
    }
    if (part->mesh) {
        const media::BoundingSphere& sphere = part->mesh->bounds();
        part->frame.bounds = {sphere.radius, sphere.x, sphere.y, sphere.z};
    }
    return part;
}
