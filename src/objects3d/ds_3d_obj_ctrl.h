// objects3d/ds_3d_obj_ctrl.h: DS_3D_Obj_Ctrl, the description level of the 3D objects drawn
// inside a rectangle (butterflies, clocks).
//
// Names a mesh and an image (the first mesh part) and says how many instances to show and how
// big. Its render object, DS_3DObjArray, asks the kind for its mesh parts, for one frame tree
// per instance (each frame with its part animation), and for which frames each part shows.
// What it does not do: any kind's behaviour (objects3d/ds_butterfly_constructor.h,
// objects3d/ds_clock_constructor.h).
// Depends on objects/ds_view_obj_ctrl.h, stage/mesh_part.h, params. Threading: the render
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "objects/ds_view_obj_ctrl.h"
#include "params/field_list.h"
#include "params/file_link.h"
#include "params/media_param_t.h"
#include "stage/mesh_part.h"

using MeshPartList = std::vector<std::unique_ptr<stage::MeshPart>>;
using InstanceList = std::vector<std::unique_ptr<DS_Frame>>;

class DS_3D_Obj_Ctrl : public DS_ViewObjCtrl {
public:
    static constexpr std::int32_t current_version = 1;
    // More instances than this are not made, whatever a document asks: each is a frame tree
    // and a draw call per part every frame.
    static constexpr std::uint32_t max_instances = 2000;

    ~DS_3D_Obj_Ctrl() override = default;

    // Record: count, size, image key, mesh key, then the DS_ViewObjCtrl record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    // A DS_3DObjArray over a copy of this description.
    [[nodiscard]] std::unique_ptr<DS_ABObj> create_render_object() const override;

    // Fills `parts` with the kind's mesh parts (textures and meshes loaded).
    virtual void load_parts(MeshPartList& parts) = 0;
    // Refills each part's instance list from the instances' frames.
    virtual void arrange_instances(const InstanceList& /*instances*/, MeshPartList& /*parts*/) {}
    // A new instance: its root frame with child frames and part animations.
    [[nodiscard]] virtual std::unique_ptr<DS_Frame> make_instance() = 0;
    // Passed to the layer with the outline.
    [[nodiscard]] virtual std::int32_t outline_flag() const { return 0; }

    // One mesh part from an image and a mesh key, through the current resource manager: the
    // image's first texture (none when it is missing), the mesh's buffers and bounding sphere
    // (none when it cannot be loaded: the part then draws nothing).
    [[nodiscard]] static std::unique_ptr<stage::MeshPart> load_part(const DS_ImageFileLink& image, const DS_MeshFile& mesh, bool two_sided);

    MediaParamT<std::uint32_t> count{1};  // instances
    MediaParamT<std::uint32_t> size{50};  // each kind says how it scales by it
    DS_ImageFileLink image;               // texture of the first part
    DS_MeshFile mesh;                     // mesh of the first part

protected:
    DS_3D_Obj_Ctrl();
    DS_3D_Obj_Ctrl(const DS_3D_Obj_Ctrl&) = default;
};
