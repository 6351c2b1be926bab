// objects3d/ds_butterfly_constructor.h: DS_ButterflyConstructor, butterflies flying inside the
// object's rectangle.
//
// Each instance is a body frame (the body mesh and image) with two wing frames (the level's
// wing mesh and image, drawn two-sided): AC_Butterfly flies the body and flaps the wings
// (objects3d/ac_butterfly.h). Size 100 draws the meshes at their own size; the wing size
// scales each wing.
// Depends on objects3d/ds_3d_obj_ctrl.h, objects3d/ac_butterfly.h, params. Threading: the
// render thread only.
#pragma once

#include <cstdint>

#include "objects3d/ds_3d_obj_ctrl.h"
#include "params/field_list.h"
#include "params/scaled_param.h"

class DS_ButterflyConstructor final : public DS_3D_Obj_Ctrl {
public:
    static constexpr std::int32_t current_version = 2;

    DS_ButterflyConstructor();
    DS_ButterflyConstructor(const DS_ButterflyConstructor&) = default;

    // Record: body image, body mesh, two spare values, wing size (version 2), then the
    // DS_3D_Obj_Ctrl record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    // Mesh part 0 the body, mesh part 1 the wings (two-sided).
    void load_parts(MeshPartList& parts) override;
    // Mesh part 0 shows every body, mesh part 1 every wing.
    void arrange_instances(const InstanceList& instances, MeshPartList& parts) override;
    [[nodiscard]] std::unique_ptr<DS_Frame> make_instance() override;

    DS_ImageFileLink body_image;     // default: resource_ids::butterfly_body_picture
    DS_MeshFile body_mesh;           // default: resource_ids::butterfly_body_mesh
    UINTSclaleTo<float> spare1{50};  // stored and written, never consulted
    UINTSclaleTo<float> spare2{50};
    float wing_size = 1.0f;  // scale of each wing frame
};
